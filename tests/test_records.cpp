// Trainer records and party entries: every byte read is written back as it was.
#include "rom/LoadedRom.h"
#include "samples/SampleRom.h"
#include "trainer/Records.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace st = tolvane::samples::trainers;

namespace {

// Builds the sample ROM for a game code and keeps the layout the builder reports, whose offsets
// the tests read records and parties from.
struct Fixture {
    samples::SampleLayout Layout;
    std::vector<uint8_t> Bytes;
    explicit Fixture(const char* code = "BPRE") {
        samples::SampleOptions options;
        options.Code = code;
        Bytes = *samples::BuildSampleRom(options, &Layout);
    }
};

TEST(Records, FieldsOfBothForms) {
    for (const char* code : {"BPRE", "BPRJ"}) {
        SCOPED_TRACE(code);
        Fixture f(code);
        MemoryRomFile file(f.Bytes);
        // The region letter picks the record form: J gives the 32-byte form, the others the
        // 40-byte one.
        const bool jp = code[3] == 'J';
        TrainerRecord joe(jp);
        ASSERT_TRUE(ReadTrainer(file, f.Layout.TrainerOffset, st::kJoe, joe));
        EXPECT_EQ(joe.Size(), jp ? 32 : 40);
        EXPECT_EQ(joe.PartyType(), 3);
        EXPECT_EQ(joe.PartyCount(), 2);
        EXPECT_EQ(joe.TrainerClass(), 3);
        EXPECT_EQ(joe.MusicAndGender(), 5);
        // The stored pointer is the party's file offset plus the GBA ROM base 0x08000000.
        EXPECT_EQ(joe.PartyPointer(), 0x08000000 + f.Layout.PartyOffsets[st::kJoe]);

        TrainerRecord full(jp);
        ASSERT_TRUE(ReadTrainer(file, f.Layout.TrainerOffset, st::kFullParty, full));
        EXPECT_EQ(full.DualBattle(), 1u);
        TrainerRecord odd(jp);
        ASSERT_TRUE(ReadTrainer(file, f.Layout.TrainerOffset, st::kOutOfRange, odd));
        // Out-of-range values are read as stored, not clamped, so writing them back keeps the
        // bytes.
        EXPECT_EQ(odd.Item(0), 900);
        EXPECT_EQ(odd.Item(1), 0x7FFF);
        EXPECT_EQ(odd.Unknown(), static_cast<uint32_t>(st::kOutOfRange * 3));

        // Writing the records back changes no byte of the file.
        const auto before = file.Bytes();
        // Reads and writes records 0 to 39 in place; any field the record dropped or changed would
        // show up in the comparison.
        for (int i = 0; i < 40; ++i) {
            TrainerRecord r(jp);
            ASSERT_TRUE(ReadTrainer(file, f.Layout.TrainerOffset, i, r));
            ASSERT_TRUE(WriteTrainer(file, f.Layout.TrainerOffset, i, r));
        }
        EXPECT_TRUE(file.Bytes() == before);
    }
    TrainerRecord longName;
    MemoryRomFile file(Fixture().Bytes);
    // A second Fixture() supplies only the layout, relying on the sample builder giving the same
    // layout each time.
    ASSERT_TRUE(ReadTrainer(file, Fixture().Layout.TrainerOffset, st::kLongName, longName));
    EXPECT_EQ(longName.Name()[11], 0xFF);
}

TEST(Records, PartiesSurviveAReadAndAWrite) {
    Fixture f;
    MemoryRomFile file(f.Bytes);
    const auto before = file.Bytes();
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        TrainerRecord r;
        ASSERT_TRUE(ReadTrainer(file, f.Layout.TrainerOffset, i, r));
        // Trainers whose layout has party offset 0 have no party to check.
        if (f.Layout.PartyOffsets[static_cast<size_t>(i)] == 0) continue;
        Party party{};
        const int64_t at = f.Layout.PartyOffsets[static_cast<size_t>(i)];
        // Read and write use the record's own type and count at the same offset, so any mismatch
        // between the two directions changes bytes.
        ASSERT_TRUE(ReadParty(file, at, r.PartyType(), r.PartyCount(), party));
        ASSERT_TRUE(WriteParty(file, at, r.PartyType(), r.PartyCount(), party));
    }
    EXPECT_TRUE(file.Bytes() == before);

    // The spare words are kept: type 0's fourth word, type 1's last word.
    Party party{};
    ASSERT_TRUE(ReadParty(file, f.Layout.PartyOffsets[st::kSpareWord], 0, 2, party));
    EXPECT_EQ(party[0].Plain.Fourth, 0x1234);
    ASSERT_TRUE(ReadParty(file, f.Layout.PartyOffsets[st::kTypeOneSpare], 1, 2, party));
    EXPECT_EQ(party[1].Attack.Spare, 0x4321);
}

TEST(Records, OnlyTheNamedLayoutAndSlotsAreTouched) {
    Party party{};
    // Level 77 in every layout of every slot marks what the read must leave alone.
    for (auto& slot : party)
        slot.Plain.Level = slot.Attack.Level = slot.Full.Level = 77;
    // Byte i holds i, so each value read shows where it came from: 0x0302 is bytes 2 and 3
    // little-endian, and 0x1514 is bytes 20 and 21, four bytes into the second 16-byte type-1
    // entry.
    std::vector<uint8_t> bytes(96);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    MemoryRomFile file(bytes);
    ASSERT_TRUE(ReadParty(file, 0, 1, 2, party));
    EXPECT_EQ(party[0].Attack.Level, 0x0302);
    EXPECT_EQ(party[1].Attack.Species, 0x1514);
    EXPECT_EQ(party[0].Plain.Level, 77);  // other layouts untouched
    EXPECT_EQ(party[2].Attack.Level, 77); // other slots untouched

    // Types above 3 transfer nothing; counts above 6 transfer six members.
    Party copy = party;
    // Type 5 reads nothing, so the copy stays equal.
    ASSERT_TRUE(ReadParty(file, 0, 5, 3, copy));
    EXPECT_EQ(copy, party);
    EXPECT_TRUE(EncodeParty(5, 3, party).empty());
    // Count 99 clamps to six type-3 entries of 16 bytes, 96 bytes; a negative count gives none.
    EXPECT_EQ(EncodeParty(3, 99, party).size(), 96u);
    EXPECT_EQ(EncodeParty(0, -1, party).size(), 0u);

    const std::pair<int, int> sizes[] = {{0, 8}, {1, 16}, {2, 8}, {3, 16}};
    for (auto [type, size] : sizes) {
        EXPECT_EQ(EntrySize(type), size);
        EXPECT_EQ(PartyBytes(type, 3), 3 * size);
        EXPECT_EQ(PartyBytes(type, 7), 6 * size);
    }
}

TEST(Records, MoneyTableRoundTrip) {
    // Each entry is four bytes: two one-byte fields and two bytes kept as they are, so entry 1 is
    // bytes 4 to 7 and 0xAA, 0xBB and 0xFF come back unchanged.
    const std::vector<uint8_t> bytes = {3, 10, 0xAA, 0xBB, 3, 20, 0, 1, 0xFF, 5, 9, 9};
    const auto table = DecodeMoneyTable(bytes);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1], (MoneyEntry{3, 20, {0, 1}}));
    EXPECT_EQ(EncodeMoneyTable(table), bytes);
}

} // namespace
