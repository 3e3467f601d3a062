// tolvane-cli's batch: the selection through every filter, the preview and
// its summary, the very bytes the core stages, and bad arguments refused.
#include "CliFixture.h"

#include "exchange/Batch.h"
#include "rom/LoadedRom.h"
#include "rom/RomDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace tolvane;
using tolvane::testing::Backups;
using tolvane::testing::CliTest;
using tolvane::testing::Outcome;
using tolvane::testing::ReadBytes;

namespace {

// The selection through every filter (two classes, a name in another case),
// the preview and its summary, and the very bytes the core stages.
TEST_F(CliTest, BatchPrintsItsChangesAndWritesWhatTheCoreStages) {
    // Every run works on the same sample, and `before` is the image both the CLI runs and the
    // core's own plan start from.
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    // Range 0-F, classes 3 and 4, and "jOE" in another case than the stored "Joe" together leave
    // only trainer 001; the edits are levels at 110% and flag 0x100 set.
    const std::vector<std::string> args = {
        "batch", rom,      "--range", "0-F",      "--class", "3",           "--class",
        "4",     "--name", "jOE",     "--levels", "110%",    "--set-flags", "0x100"};
    // Only the last argument differs, so the dry run and the saving run share one selection and
    // one set of edits.
    auto run = [&](const char* last) {
        std::vector<std::string> all = args;
        all.push_back(last);
        return Cli(all);
    };
    // 110% of 6 is 6.6 and of 9 is 9.9, printed as 7 and 10; Unknown 3 with 0x100 set is 0x103,
    // which is 259.
    const std::string changes = "001 Joe Level of member 1: 6 -> 7\n"
                                "001 Joe Level of member 2: 9 -> 10\n"
                                "001 Joe Unknown: 3 -> 259 (0x00000003 -> 0x00000103)\n";
    const Outcome dry = run("--dry-run");
    EXPECT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_EQ(dry.Out, changes + "Dry run: 1 trainer would be saved; nothing was written.\n");
    EXPECT_EQ(ReadBytes(rom), before);

    // --no-backup keeps the run from leaving a backup beside the sample.
    const Outcome saved = run("--no-backup");
    EXPECT_EQ(saved.Code, 0) << saved.Err;
    EXPECT_EQ(saved.Out, changes + "1 trainer saved.\n");
    // The expected bytes come from the core itself: the pre-run image is loaded, planned and
    // staged with the same filters and edits the command line gave.
    MemoryRomFile image(before, false);
    auto opened = LoadRom(image);
    ASSERT_TRUE(opened.ok());
    // TrainerRange{0, 0xF}, classes {3, 4} and u"jOE" mirror --range, --class and --name;
    // LevelPercent and SetFlags mirror --levels 110% and --set-flags 0x100.
    auto plan = PlanBatch(image, opened->Rom, opened->Lists, {TrainerRange{0, 0xF}, {3, 4}, u"jOE"},
                          {.LevelPercent = 110, .SetFlags = 0x100});
    ASSERT_TRUE(plan.ok());
    ChangeBuilder change(image);
    ASSERT_TRUE(StageBatch(change, *plan).ok());
    std::vector<uint8_t> expected = before;
    // Copying each staged write's After bytes over the old image at its Offset gives the file the
    // CLI must have written.
    for (const RomWrite& w : change.Finish(kBatchLabel).Writes)
        std::copy(w.After.begin(), w.After.end(), expected.begin() + w.Offset);
    EXPECT_EQ(ReadBytes(rom), expected);

    // A selection with nothing to change names what it skipped and writes nothing.
    const Outcome none = Cli({"batch", rom, "--range", "0-0", "--levels", "+1"});
    EXPECT_EQ(none.Code, 0) << none.Err;
    // Trainer 000 has party offset 0, so a level edit has nothing to act on; it is reported as
    // skipped and the file still equals `expected`.
    EXPECT_EQ(none.Out,
              "000 skipped: no party (party offset 0)\nNo changes; nothing was written.\n");
    EXPECT_EQ(ReadBytes(rom), expected);
}

TEST_F(CliTest, BatchRefusesBadArgumentsAndWritesNothing) {
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    struct Case {
        std::vector<std::string> Args;
        int Code;
        const char* Words; // on stderr
    };
    // "5" with neither sign nor percent is no level change, and "0-FFF" runs past this sample's
    // last trainer, 2E6.
    const Case cases[] = {
        {{}, 1, "batch needs something to do"},
        {{"--levels", "5"}, 1, "--levels: \"5\" is no level change"},
        {{"--levels", "+1", "--levels", "-1"}, 1, "not two"},
        {{"--min-level", "0"}, 1, "lowest level 0 is outside 1 to 100"},
        {{"--max-level", "101"}, 1, "highest level 101 is outside 1 to 100"},
        {{"--min-level", "ten"}, 1, "--min-level: \"ten\" is not a whole decimal number"},
        {{"--min-level", "50", "--max-level", "10"}, 1, "is above the highest level"},
        {{"--ai-value", "256"}, 1, "AI value 256 is outside 0 to 255"},
        {{"--set-flags", "zz"}, 1, "--set-flags: \"zz\" is no flag value"},
        {{"--clear-flags", "123456789"}, 1, "is no flag value"},
        {{"--range", "1FF-100", "--levels", "+1"}, 1, "is reversed"},
        {{"--range", "100", "--levels", "+1"}, 1, "is no trainer range"},
        {{"--range", "0-FFF", "--levels", "+1"},
         1,
         "reaches past the list, which holds 000 to 2E6"},
        {{"--class", "250", "--levels", "+1"}, 1, "Class 250 is not in this ROM's class list"},
        {{"--levels", "+1", "--bogus"}, 1, "--bogus"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"batch", rom};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        std::string line;
        for (const auto& a : c.Args)
            line += a + " ";
        SCOPED_TRACE(line);
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, c.Code) << run.Err;
        EXPECT_NE(run.Err.find(c.Words), std::string::npos) << run.Err;
        // Refusals happen before any preview, so stdout stays empty.
        EXPECT_TRUE(run.Out.empty()) << run.Out;
    }
    // A missing ROM exits with 2, unlike the argument errors above, which exit with 1.
    const Outcome missing = Cli({"batch", Path("missing.gba").string(), "--levels", "+1"});
    EXPECT_EQ(missing.Code, 2) << missing.Err;
    EXPECT_EQ(ReadBytes(rom), before);
    // No run saved anything, so no backup appears in the test directory.
    EXPECT_TRUE(Backups(m_dir).empty());
}

} // namespace
