// tolvane-cli's patch: the BPS and IPS patches it makes turn the clean ROM
// into the modified one as a patching tool applies them; the rest is refused.
#include "CliFixture.h"
#include "PatchAppliers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace tolvane;
namespace fs = std::filesystem;
using tolvane::testing::CliTest;
using tolvane::testing::Outcome;
using tolvane::testing::ReadBytes;
using tolvane::testing::WriteBytes;
using tolvane::testing::WriteText;

namespace {

// Builds a modified ROM from the sample, has the CLI write a patch of each kind, and applies it
// with the test's own appliers. It then runs commands that must be refused and checks that none
// prints to stdout, adds or removes a file, or changes either ROM.
TEST_F(CliTest, PatchTurnsTheCleanRomIntoTheModifiedOneAndRefusesTheRest) {
    const std::string clean = Sample({}, "clean.gba");
    const auto cleanBytes = ReadBytes(clean);
    // Four changed ranges: a byte, two bytes, a block of 2,000, and the last
    // byte together with the 64 KiB the ROM grows by.
    auto hack = cleanBytes;
    hack[0x1000] ^= 1;
    // 0x2000 and 0x2001 sit side by side, so the two flips count as one changed range.
    hack[0x2000] ^= 1;
    hack[0x2001] ^= 1;
    for (size_t i = 0x3000; i < 0x3000 + 2000; ++i)
        hack[i] ^= 0x5A;
    // The grown bytes start right after the last byte, so flipping it joins them into one range,
    // which makes the four ranges the output reports.
    hack.back() ^= 1;
    hack.resize(hack.size() + 0x10000, 0xFF);
    const std::string modified = Path("hack.gba").string();
    WriteBytes(modified, hack);

    // The type follows the extension, in either case.
    for (const auto& [name, bps] : {std::pair{"hack.BPS", true}, {"hack.ips", false}}) {
        SCOPED_TRACE(name);
        const std::string out = Path(name).string();
        const Outcome run = Cli({"patch", clean, modified, out});
        ASSERT_EQ(run.Code, 0) << run.Err;
        const auto patch = ReadBytes(out);
        // Keeping the size between 1,000 and 999,999 means it prints with exactly one thousands
        // comma, the form the format below builds.
        ASSERT_TRUE(patch.size() >= 1000 && patch.size() < 1000000);
        char size[48]; // room for any size_t: the compiler cannot see the bound above
        // For example, 12,345 bytes split into 12 and 345, and 1,005 splits into 1 and 5, which
        // %03zu pads to "1,005".
        std::snprintf(size, sizeof size, "%zu,%03zu", patch.size() / 1000, patch.size() % 1000);
        EXPECT_EQ(run.Out, "Wrote " + out + ": " + size + " bytes, 4 changed ranges.\n");
        const auto applied = bps ? tolvane::testing::ApplyBps(cleanBytes, patch)
                                 : tolvane::testing::ApplyIps(cleanBytes, patch);
        EXPECT_TRUE(applied == hack);
    }

    samples::SampleOptions emerald;
    emerald.Code = "BPEE";
    const std::string other = Sample(emerald, "emerald.gba");
    // same.bps is a hard link to the clean ROM and link.ips a symlink to the modified one, so each
    // output name reaches an input file and must be refused.
    fs::create_hard_link(clean, Path("same.bps"));
    fs::create_symlink(modified, Path("link.ips"));
    // Lists the folder's file names without stdout.txt and stderr.txt, so the comparison sees only
    // files a patch run could add or remove.
    auto names = [this] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir))
            found.insert(entry.path().filename().string());
        found.erase("stdout.txt");
        found.erase("stderr.txt");
        return found;
    };
    const auto before = names();
    struct Case {
        std::vector<std::string> Args;
        int Code;
        std::string Message;
    };
    // Code 2 goes with ROMs of different games and with an output that is an input. Code 1 goes
    // with a bad extension, a bare "bps" name with no dot, or no OUT argument at all.
    const Case cases[] = {
        {{"patch", other, modified, Path("x.bps").string()},
         2,
         other + " is a ROM of another game (BPEE) than " + modified +
             " (BPRE); no patch was made."},
        {{"patch", clean, modified, Path("same.bps").string()},
         2,
         "it is the ROM " + clean + " itself."},
        {{"patch", clean, modified, Path("link.ips").string()},
         2,
         "it is the ROM " + modified + " itself."},
        {{"patch", clean, modified, Path("x.txt").string()}, 1, "must end in .bps or .ips."},
        {{"patch", clean, modified, Path("bps").string()}, 1, "must end in .bps or .ips."},
        {{"patch", clean, modified}, 1, "OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const Outcome run = Cli(c.Args);
        EXPECT_EQ(run.Code, c.Code);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_TRUE(run.Out.empty());
        EXPECT_EQ(names(), before);
        // After each run the link must still be a symlink, not a regular file put in its place.
        EXPECT_TRUE(fs::is_symlink(Path("link.ips")));
    }
    EXPECT_TRUE(ReadBytes(clean) == cleanBytes);
    EXPECT_TRUE(ReadBytes(modified) == hack);
}

} // namespace
