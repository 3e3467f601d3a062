// The typed trainer without any editor: reading it, the rules of its party,
// and the bytes a save of an edited trainer writes, on a sample ROM.
#include "EditorFixture.h"

#include "rom/Pointers.h"
#include "text/Text.h"
#include "trainer/Trainer.h"

#include <array>
#include <string>

using namespace tolvane;
using tolvane::testing::ChangedOffsets;
namespace st = tolvane::samples::trainers;

namespace {

// Builds a sample ROM in memory with the given game code, keeps the layout the builder reports,
// and loads the same bytes, so each test reads and writes one file that both Opened and Layout
// describe.
struct SampleRom {
    samples::SampleLayout Layout;
    std::shared_ptr<MemoryRomFile> File;
    OpenedRom Opened;
    explicit SampleRom(const char* code = "BPRE") {
        samples::SampleOptions options;
        options.Code = code;
        // Dereferences the build result without a check, so it assumes the build succeeds; Layout
        // is filled here, before LoadRom runs.
        File =
            std::make_shared<MemoryRomFile>(std::move(*samples::BuildSampleRom(options, &Layout)));
        Opened = std::move(*LoadRom(*File));
    }
    // A failed read is only reported by EXPECT_TRUE; the test goes on with a default
    // StoredTrainer.
    StoredTrainer Read(int32_t index) {
        StoredTrainer t;
        EXPECT_TRUE(ReadStoredTrainer(*File, Opened, index, t));
        return t;
    }
    // Plans the save of `edited` over `read` and writes it into the file.
    Status Save(const StoredTrainer& read, const Trainer& edited) {
        // When planning fails, its error is returned and nothing is written.
        auto plan = PlanTrainerSave(Opened, read, edited, File->Length());
        if (!plan) return plan.error();
        return WritePlan(*File, *plan);
    }
};

TEST(Trainer, ReadsTheTypedTrainer) {
    SampleRom rom;
    const StoredTrainer joe = rom.Read(st::kJoe);
    const Trainer& t = joe.Value;
    EXPECT_EQ(t.Index, st::kJoe);
    EXPECT_EQ(DecodeText(t.Record.Name(), false), u"Joe");
    EXPECT_EQ(t.PartyType(), 3);
    EXPECT_EQ(t.PartyCount(), 2);
    EXPECT_EQ(t.Music(), 5);
    EXPECT_FALSE(t.Female());
    EXPECT_EQ(t.ClassName, rom.Opened.Lists.Classes[3]);
    EXPECT_EQ(t.MoneyRate, 10); // class 3 is named twice: the first entry is the game's
    EXPECT_EQ(t.PartyOffset(), rom.Layout.PartyOffsets[st::kJoe]);
    EXPECT_EQ(t.Members[1].Full.Level, 9);
    EXPECT_EQ(PrizeMoney(t, t.MoneyRate, false), 360);
    // Joe's stored room is two members of 16 bytes each, so 32 bytes, matching the party bytes
    // kept in Base.
    EXPECT_EQ(joe.Room.Count, 2);
    EXPECT_EQ(joe.Room.Bytes(), 32);
    EXPECT_EQ(joe.Base.Party.size(), 32u);
}

TEST(Trainer, SaveWritesOnlyTheEditedBytes) {
    SampleRom rom;
    const auto original = rom.File->Bytes();
    const StoredTrainer joe = rom.Read(st::kJoe);

    // Unchanged: nothing is written.
    ASSERT_TRUE(rom.Save(joe, joe.Value));
    // Saving the trainer exactly as read must leave every byte of the file as it was.
    EXPECT_EQ(rom.File->Bytes(), original);

    // One level: exactly its two bytes change.
    Trainer edited = joe.Value;
    *WordsOf(edited.Members[1], 3).Level = 0x123;
    ASSERT_TRUE(rom.Save(joe, edited));
    auto expected = original;
    // The second member starts 16 bytes into the party and its level sits 2 bytes into the entry.
    const size_t level = static_cast<size_t>(rom.Layout.PartyOffsets[st::kJoe] + 16 + 2);
    expected[level] = 0x23, expected[level + 1] = 0x01;
    EXPECT_EQ(rom.File->Bytes(), expected);

    // A new class name is written into the class's 13 bytes.
    const StoredTrainer again = rom.Read(st::kJoe);
    edited = again.Value;
    edited.ClassName = u"ACE";
    // Only planned, never written: the test checks that a changed class name is flagged as a
    // rename.
    auto plan = PlanTrainerSave(rom.Opened, again, edited, rom.File->Length());
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->RenamesClass);
}

TEST(Trainer, SavesThatCannotBeWrittenWhereTheyAre) {
    SampleRom rom;
    const auto original = rom.File->Bytes();
    const StoredTrainer joe = rom.Read(st::kJoe);
    struct Case {
        const char* What;
        void (*Edit)(Trainer&, const PartyRoom&);
        Errc Code;
        const char* Message;
    };
    // Each edit makes the save impossible in place, and each case gives the error code and a
    // phrase its description must contain.
    const Case cases[] = {
        {"a third member in place",
         [](Trainer& t, const PartyRoom& room) { SetPartyCount(t, room, 3); }, Errc::RepointPending,
         kRepointPendingMessage},
        {"a party pointer past the end",
         [](Trainer& t, const PartyRoom&) { t.Record.SetPartyPointer(0x09FFFFF0); },
         Errc::OutsideFile, "past the end of the file"},
        {"a party pointer into the header",
         [](Trainer& t, const PartyRoom&) { t.Record.SetPartyPointer(0x08000010); },
         Errc::OutsideFile, "would lie in the cartridge header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Every case edits its own copy of Joe's trainer, so no case sees another's edit.
        Trainer edited = joe.Value;
        c.Edit(edited, joe.Room);
        auto plan = PlanTrainerSave(rom.Opened, joe, edited, rom.File->Length());
        ASSERT_FALSE(plan);
        EXPECT_EQ(plan.error().Code, c.Code);
        EXPECT_NE(plan.error().Description.find(c.Message), std::string::npos)
            << plan.error().Description;
    }
    // Failed plans are never written, so the file still holds its original bytes.
    EXPECT_EQ(rom.File->Bytes(), original);
}

TEST(TrainerRules, NewMembersStartAsTheLastOne) {
    SampleRom rom;
    const StoredTrainer joe = rom.Read(st::kJoe);
    Trainer t = joe.Value;
    // After shrinking to one member and growing to four, slot 1 comes back with its old values and
    // slots 2 and 3 take the same values.
    SetPartyCount(t, joe.Room, 1); // shrinking keeps the second member's values
    SetPartyCount(t, joe.Room, 4);
    EXPECT_EQ(t.PartyCount(), 4);
    EXPECT_EQ(t.Members[1], joe.Value.Members[1]);
    EXPECT_EQ(t.Members[2], joe.Value.Members[1]);
    EXPECT_EQ(t.Members[3], joe.Value.Members[1]);
    // The room holds two entries: four members of type 3 need more room, while two fit.
    EXPECT_TRUE(NeedsRepoint(joe.Room, 3, 4));
    EXPECT_FALSE(NeedsRepoint(joe.Room, 3, 2));
    EXPECT_TRUE(NeedsRepoint(PartyRoom{2, 6}, 1, 1)); // larger entries
}

TEST(TrainerRules, PartyLayoutConversion) {
    // From each stored layout to each other: what the chosen layout's entry holds.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
            SCOPED_TRACE(std::to_string(a) + " -> " + std::to_string(b));
            Party party{};
            PartySlot& slot = party[0];
            slot.Plain = {1, 2, 3, 4};
            slot.Attack = {11, 12, 13, {14, 15, 16, 17}, 18};
            slot.Full = {21, 22, 23, 24, {25, 26, 27, 28}};
            const PartySlot before = slot;
            ConvertParty(party, a, b);
            // Row a holds the first three fields as layout a stores them; layouts 0 and 2 both use
            // Plain, 1 uses Attack and 3 uses Full.
            const int16_t from[4][3] = {{1, 2, 3}, {11, 12, 13}, {1, 2, 3}, {21, 22, 23}};
            const int16_t* first = from[a];
            // Two even layouts share the Plain entry, so the slot must come out unchanged.
            if (a == b || (a % 2 == 0 && b % 2 == 0)) {
                EXPECT_EQ(slot, before); // nothing to convert
                continue;
            }
            switch (b) {
            case 0:
            case 2:
                // The fourth Plain field is carried only from Full (24) into layout 2; every other
                // conversion into Plain clears it.
                EXPECT_EQ(slot.Plain,
                          (PlainEntry{first[0], first[1], first[2],
                                      static_cast<int16_t>(a == 3 && b == 2 ? 24 : 0)}));
                break;
            case 1: {
                // Attacks survive only when converting from Full; converting from a Plain layout
                // gives zeros.
                const std::array<int16_t, 4> attacks =
                    a == 3 ? std::array<int16_t, 4>{25, 26, 27, 28} : std::array<int16_t, 4>{};
                EXPECT_EQ(slot.Attack, (AttackEntry{first[0], first[1], first[2], attacks, 0}));
                break;
            }
            case 3: {
                // Full takes its attacks only from an Attack entry, and its fourth field only from
                // layout 2's Plain entry (4).
                const std::array<int16_t, 4> attacks =
                    a == 1 ? std::array<int16_t, 4>{14, 15, 16, 17} : std::array<int16_t, 4>{};
                EXPECT_EQ(slot.Full, (FullEntry{first[0], first[1], first[2],
                                                static_cast<int16_t>(a == 2 ? 4 : 0), attacks}));
                break;
            }
            }
        }
}

} // namespace
