// BPS and IPS patches: applied by the appliers of PatchAppliers.h, each patch
// must give the whole target back; and the check that both ROMs are one game.
#include "PatchAppliers.h"

#include "exchange/Patch.h"
#include "samples/SampleRom.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace tolvane;
using tolvane::testing::ApplyBps;
using tolvane::testing::ApplyIps;
using tolvane::testing::Crc32;
using tolvane::testing::Le32At;
using tolvane::testing::ReadBpsNumber;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kMiB = 1024 * 1024;
// Several cases put changes at or across this offset, where an IPS record offset would read the
// same as the closing marker.
constexpr size_t kEof = 0x454F46; // the IPS offset that reads as "EOF"

// Each byte is the low eight bits of a 32-bit mt19937 draw, so a given seed gives the same bytes
// on every call; Noise(4096, 1) twice makes two equal files.
Bytes Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// The first vector is taken by value and appended to as a copy, so nested calls build source plus
// tail without touching the caller's vectors.
Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A hack of the sample ROM: scattered edits, a long rewritten block, a
// cleared stretch, and the ROM expanded to 12 MiB with 0xFF.
std::pair<Bytes, Bytes> SampleHack() {
    samples::SampleOptions options;
    options.RomSize = 8 * kMiB;
    auto built = samples::BuildSampleRom(options);
    // EXPECT rather than ASSERT: gtest's fatal assertions only work in functions returning void,
    // and this one returns the pair.
    EXPECT_TRUE(built.ok());
    Bytes source = std::move(*built), target = source;
    // A fixed seed keeps the hack, and so the MaxPatch bound checked on it, the same on every run.
    std::mt19937 random(0xB95);
    for (int edit = 0; edit < 300; ++edit) {
        // at is below size - 64 and length is 1 to 64, so each edit ends inside the source; edits
        // may overlap, and a random byte may equal the one it replaces.
        const size_t at = random() % (source.size() - 64), length = 1 + random() % 64;
        for (size_t i = 0; i < length; ++i)
            target[at + i] = static_cast<uint8_t>(random());
    }
    const Bytes block = Noise(0x20000, 7);
    // The 0x20000 noise bytes start at an odd offset and must be carried literally, which is most
    // of this case's bound of 0x20000 + 300 * 80.
    std::copy(block.begin(), block.end(), target.begin() + 0x300001);
    std::fill_n(target.begin() + 0x500000, 0x12345, 0x00);
    // Grows from 8 to 12 MiB; only the added 4 MiB take 0xFF, and the rest keeps the edits above.
    target.resize(12 * kMiB, 0xFF);
    return {std::move(source), std::move(target)};
}

// The header, the sizes and the three CRC-32s of a BPS patch.
void CheckBpsFields(const Bytes& source, const Bytes& target, const Bytes& patch) {
    // The minimum is the four-byte magic, three one-byte numbers and the 12-byte footer; checked
    // first so patch.size() - 12 cannot wrap, and ASSERT returns from this void helper.
    ASSERT_GE(patch.size(), 4u + 3 + 12);
    EXPECT_EQ(std::string(patch.begin(), patch.begin() + 4), "BPS1");
    size_t at = 4;
    // ReadBpsNumber moves at past each number, so these three calls read the source size, target
    // size and metadata size in turn.
    EXPECT_EQ(ReadBpsNumber(patch, at), source.size());
    EXPECT_EQ(ReadBpsNumber(patch, at), target.size());
    EXPECT_EQ(ReadBpsNumber(patch, at), 0u); // no metadata
    // The footer is three little-endian CRC-32s: source, target, then the patch itself.
    const size_t footer = patch.size() - 12;
    EXPECT_EQ(Le32At(patch, footer), crc32_z(0, source.data(), source.size()));
    EXPECT_EQ(Le32At(patch, footer + 4), crc32_z(0, target.data(), target.size()));
    // The patch CRC covers every byte before its own four, including the two CRCs ahead of it;
    // crc32_z with seed 0 is zlib's plain CRC-32.
    EXPECT_EQ(Le32At(patch, footer + 8), crc32_z(0, patch.data(), footer + 8));
}

TEST(Patch, AppliedPatchesGiveTheWholeTarget) {
    struct Case {
        const char* Name;
        std::function<std::pair<Bytes, Bytes>()> Make;
        size_t MaxPatch;         // a bound on both patches: runs are not carried byte for byte
        bool IpsRefused = false; // the target is out of an IPS patch's reach
    };
    const Case cases[] = {
        {"identical files",
         [] {
             // Two draws with the same seed give equal files, so a patch carrying no change must
             // fit in 32 bytes.
             return std::pair{Noise(4096, 1), Noise(4096, 1)};
         },
         32},
        {"one changed byte",
         [] {
             Bytes s = Noise(4096, 1), t = s;
             // XOR with 0xFF always changes the byte, whatever the noise put there.
             t[1000] ^= 0xFF;
             return std::pair{s, t};
         },
         40},
        {"changes at the first and the last byte",
         [] {
             Bytes s = Noise(4096, 1), t = s;
             // Changes at offset 0 and at size - 1, the two edges of the file.
             t.front() ^= 1;
             t.back() ^= 1;
             return std::pair{s, t};
         },
         48},
        {"a longer target: new bytes, then more than 0xFFFF of filler",
         [] {
             Bytes s = Noise(4096, 1);
             // The target is the 4096 source bytes, 100 new ones and 0x11170 bytes of 0xFF; the
             // filler is longer than the 16-bit length an IPS run holds, yet both patches must
             // stay under 200 bytes.
             return std::pair{s, Joined(Joined(s, Noise(100, 2)), Bytes(0x11170, 0xFF))};
         },
         200},
        {"a shorter target",
         [] {
             // The target is the first 3000 source bytes with byte 10 flipped, so both patches
             // must express the truncation.
             Bytes s = Noise(4096, 1), t(s.begin(), s.begin() + 3000);
             t[10] ^= 1;
             return std::pair{s, t};
         },
         48},
        {"an empty target",
         [] {
             return std::pair{Noise(4096, 1), Bytes{}};
         },
         32},
        {"a changed byte at 0x454F46",
         [] {
             // The source reaches kEof + 99, so the changed byte at kEof has bytes after it.
             Bytes s = Noise(kEof + 100, 3), t = s;
             t[kEof] ^= 1;
             return std::pair{s, t};
         },
         48},
        {"a run of changed bytes from 0x454F46",
         [] {
             Bytes s(kEof + 100, 0), t = s;
             std::fill_n(t.begin() + kEof, 40, 0xAB);
             return std::pair{s, t};
         },
         48},
        {"a changed block whose second 0xFFFF bytes would begin at 0x454F46",
         [] {
             Bytes s(kEof + 100, 0), t = s;
             // Setting bit 0 makes every block byte nonzero, so each differs from the zero source
             // and the change is one unbroken stretch of 0xFFFF + 10 bytes.
             Bytes block = Noise(0xFFFF + 10, 4);
             for (auto& b : block)
                 b |= 1;
             // The first 0xFFFF bytes end just before kEof and the last 10 begin at it; noise
             // cannot be compressed, hence the bound of 0xFFFF + 64.
             std::copy(block.begin(), block.end(), t.begin() + kEof - 0xFFFF);
             return std::pair{s, t};
         },
         0xFFFF + 64},
        {"a target of 16 MiB changed in its last byte",
         [] {
             // Offset 16 MiB - 1 is the highest a three-byte IPS offset reaches, so IPS must still
             // accept this target.
             Bytes s(16 * kMiB, 0), t = s;
             t.back() = 1;
             return std::pair{s, t};
         },
         48},
        {"a target a byte longer than 16 MiB",
         [] {
             Bytes s(16 * kMiB, 0), t = s;
             // The new byte at offset 16 MiB is beyond three-byte offsets, so the IPS writer must
             // fail with TooLarge while BPS still works.
             t.push_back(1);
             return std::pair{s, t};
         },
         48, true},
        {"a target cut to 16 MiB",
         [] {
             // IPS is refused here too: the cut length 0x1000000 does not fit the three bytes that
             // follow EOF, as the cut case in the next test shows with 0, 0, 2.
             return std::pair{Bytes(16 * kMiB + 1, 0), Bytes(16 * kMiB, 0)};
         },
         48, true},
        {"random changes over a sample ROM, expanded", SampleHack, 0x20000 + 300 * 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto [source, target] = c.Make();

        // BPS is made and checked for every case, including those IPS refuses.
        const auto bps = MakeBpsPatch(source, target);
        ASSERT_TRUE(bps.ok());
        CheckBpsFields(source, target, *bps);
        const auto bpsTarget = ApplyBps(source, *bps);
        ASSERT_TRUE(bpsTarget.has_value());
        EXPECT_TRUE(*bpsTarget == target);
        EXPECT_LE(bps->size(), c.MaxPatch);

        const auto ips = MakeIpsPatch(source, target);
        // A refused IPS case must fail with TooLarge and skips the IPS checks.
        if (c.IpsRefused) {
            ASSERT_FALSE(ips.ok());
            EXPECT_EQ(ips.error().Code, Errc::TooLarge);
            continue;
        }
        ASSERT_TRUE(ips.ok()) << ips.error().Description;
        const auto ipsTarget = ApplyIps(source, *ips);
        ASSERT_TRUE(ipsTarget.has_value());
        EXPECT_TRUE(*ipsTarget == target);
        // The same MaxPatch bound holds for the IPS patch.
        EXPECT_LE(ips->size(), c.MaxPatch);
    }
}

// Small patches byte for byte, so that the writers and the appliers cannot
// share a misreading of a format.
TEST(Patch, SmallPatchesByteForByte) {
    struct Case {
        const char* Name;
        Bytes Source, Target;
        // The expected BPS patch stops before its footer; the three CRCs are computed and appended
        // in the loop.
        Bytes BpsWithoutCrcs, Ips;
    };
    const Bytes ff20(20, 0xFF);
    const Case cases[] = {
        {"a changed byte and a new one",
         {0, 1, 2, 3},
         {0, 9, 2, 3, 4},
         // sizes 4 and 5, no metadata; SourceRead 1, TargetRead 1, SourceRead 2, TargetRead 1
         {'B', 'P', 'S', '1', 0x84, 0x85, 0x80, 0x80, 0x81, 9, 0x84, 0x81, 4},
         {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 1, 9, 0, 0, 4, 0, 1, 4, 'E', 'O', 'F'}},
        {"a cut",
         {0, 1, 2, 3},
         {0, 1},
         {'B', 'P', 'S', '1', 0x84, 0x82, 0x80, 0x84},
         {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F', 0, 0, 2}},
        {"a run past the end: one byte, then a copy of the target from it",
         {0, 0, 0, 0},
         Joined({0, 0, 0, 0}, ff20),
         // SourceRead 4; TargetRead 1; TargetCopy 19 from 4 bytes on
         {'B', 'P', 'S', '1', 0x84, 0x98, 0x80, 0x8C, 0x81, 0xFF, 0xCB, 0x88},
         {'P', 'A', 'T', 'C', 'H', 0, 0, 4, 0, 0, 0, 20, 0xFF, 'E', 'O', 'F'}},
        {"two-byte numbers: 200 bytes unchanged",
         Bytes(200, 5),
         Bytes(200, 5),
         {'B', 'P', 'S', '1', 0x48, 0x80, 0x48, 0x80, 0x80, 0x1C, 0x85},
         {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Copied so the footer can be appended without touching the case.
        Bytes bps = c.BpsWithoutCrcs;
        auto putLe32 = [&bps](uint32_t value) {
            for (int shift = 0; shift < 32; shift += 8)
                bps.push_back(static_cast<uint8_t>(value >> shift));
        };
        // The little-endian footer goes in order: source CRC, target CRC, then the CRC of the
        // bytes so far, which by then include the first two CRCs.
        putLe32(Crc32(c.Source));
        putLe32(Crc32(c.Target));
        putLe32(Crc32(bps));
        EXPECT_EQ(MakeBpsPatch(c.Source, c.Target).value(), bps);
        EXPECT_EQ(MakeIpsPatch(c.Source, c.Target).value(), c.Ips);
    }
}

// code needs at least four characters: the first three become the game code and the fourth the
// region letter.
RomHeader Header(const char* code, uint8_t version = 0, bool complete = true) {
    RomHeader header;
    header.GameCode = std::string(code, 3);
    header.RegionLetter = code[3];
    header.SoftwareVersion = version;
    header.Complete = complete;
    return header;
}

TEST(Patch, BothRomsMustBeTheSameSupportedGame) {
    struct Case {
        RomHeader Clean, Modified;
        Errc Code;
        const char* Message;
    };
    // The region counts as part of the game: BPRJ against BPRE is refused as another game, while a
    // different software version passes. An unsupported clean code or an incomplete modified
    // header gives NotSupported and names the file at fault.
    const Case cases[] = {
        {Header("BPRE"), Header("BPRE"), Errc::Ok, ""},
        // Another revision of the same game: the BPS source CRC tells them apart.
        {Header("BPRE", 1), Header("BPRE", 0), Errc::Ok, ""},
        {Header("BPEE"), Header("BPRE"), Errc::InvalidArgument,
         "clean.gba is a ROM of another game (BPEE) than hack.gba (BPRE); no patch was made."},
        {Header("BPRJ"), Header("BPRE"), Errc::InvalidArgument,
         "clean.gba is a ROM of another game (BPRJ) than hack.gba (BPRE); no patch was made."},
        {Header("ZZZE"), Header("BPRE"), Errc::NotSupported,
         "clean.gba: Loaded ROM is not supported."},
        {Header("BPRE"), Header("BPRE", 0, false), Errc::NotSupported,
         "hack.gba: Loaded ROM is not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Clean.Code() + " " + c.Modified.Code());
        // Passing cases are also read through error(), which must then hold Ok and an empty
        // description.
        const Status checked = CheckSameGame(c.Clean, "clean.gba", c.Modified, "hack.gba");
        EXPECT_EQ(checked.error().Code, c.Code);
        EXPECT_EQ(checked.error().Description, c.Message);
    }
}

} // namespace
