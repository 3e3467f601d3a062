// Moved data goes only where nothing lies: no table, no other trainer's
// party, nothing past the end. A party's old bytes stay where another
// trainer's party still uses them. New party members never come from another
// trainer.
#include "EditorFixture.h"

#include "form/SpaceActions.h"
#include "rom/Pointers.h"
#include "space/FreeSpace.h"
#include "space/Occupancy.h"
#include "space/Relocation.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <gtest/gtest.h>

namespace tolvane::testing {
namespace {

namespace st = samples::trainers;

// Pads the hex text with zeros to at least six digits and leaves a longer text whole: 0x1A becomes
// "00001A".
std::u16string Hex6(int64_t offset) {
    std::u16string text = ToHexU(offset);
    if (text.size() < 6) text.insert(0, 6 - text.size(), u'0');
    return text;
}

// Each target gets a fresh fixture with Joe grown to three members, so the alert is up before any
// move. A refused target must give the same text from RepointTargetRefusal and from RepointParty's
// error, write no byte, and leave the alert showing.
TEST(Occupancy, RepointRefusesTargetsInUse) {
    EditorFixture probe;
    const LoadedRom& rom = probe.Editor.Rom();
    // The free-space target is the first offset past the fixture's FreeFFOffset, passed through
    // AlignOffset.
    const int32_t free = AlignOffset(probe.Layout.FreeFFOffset + 1);
    const int64_t fileEnd = static_cast<int64_t>(probe.Bytes().size());
    struct Case {
        const char* Name;
        int64_t Target;
        std::string Holds; // empty: the move goes through
    };
    // The table target lies inside the trainer table, not at its start. The target past the end is
    // rounded down to four bytes and lies 16 or fewer bytes before the end of the file, too little
    // for the 48 bytes of three members, so the range reaches past the file.
    const Case cases[] = {
        {"another trainer's party", probe.Layout.PartyOffsets[st::kFullParty], "the party of 007"},
        {"the trainer table", rom.TrainerOffset + 40 * 3, "the trainer table"},
        {"the class names", rom.ClassNamesOffset, "the trainer class names"},
        {"the money rates", rom.MoneyTableOffset, "the money-rate table"},
        {"the sprite table", rom.SpriteTableOffset, "the trainer sprite table"},
        {"the move names", rom.MovesOffset, "the move names"},
        {"past the end", (fileEnd - 16) & ~3, "lies outside the file"},
        {"free space", free, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditorFixture f;
        TrainerEditor& e = f.Editor;
        e.LoadTrainer(st::kJoe);
        e.SetPartySize(u"3");
        ASSERT_TRUE(e.View().AlertVisible);
        // A copy of the whole file, so a refused move can be shown to change no byte.
        const auto before = f.Bytes();
        const std::string refusal = RepointTargetRefusal(e, c.Target);
        const Status moved = RepointParty(e, e.View().PartyAddress, Hex6(c.Target), 0xFF);
        if (c.Holds.empty()) {
            EXPECT_TRUE(refusal.empty()) << refusal;
            EXPECT_TRUE(moved.ok()) << moved.error().Description;
            continue;
        }
        EXPECT_NE(refusal.find(c.Holds), std::string::npos) << refusal;
        ASSERT_FALSE(moved.ok());
        EXPECT_EQ(moved.error().Description, refusal);
        EXPECT_EQ(f.Bytes(), before);
        EXPECT_TRUE(e.View().AlertVisible); // the editor is as it was
    }
}

TEST(Occupancy, RangeMessageNamesBothEnds) {
    EditorFixture f;
    f.Editor.LoadTrainer(st::kJoe);
    f.Editor.SetPartySize(u"3"); // 48 bytes
    const int32_t at = f.Layout.PartyOffsets[st::kFullParty];
    // The message gives the first and last byte of the 48-byte range, at and at + 47, joined by an
    // en dash, then the party's owner and that trainer's name.
    EXPECT_EQ(RepointTargetRefusal(f.Editor, at),
              ToHex(at) + "\u2013" + ToHex(at + 47) + " holds the party of 007 " +
                  ToUtf8(f.Editor.Lists().Trainers[st::kFullParty]) + ".");
}

TEST(Occupancy, FillSkipsBytesAnotherPartyUses) {
    struct Case {
        int Trainer;
        bool Shared;
    };
    // kSharedA's party bytes are also used by kSharedB, while Joe's are used by no one else.
    for (const Case c : {Case{st::kSharedA, true}, Case{st::kJoe, false}}) {
        SCOPED_TRACE(c.Trainer);
        EditorFixture f;
        TrainerEditor& e = f.Editor;
        e.LoadTrainer(c.Trainer);
        const int32_t oldSpace = e.PartyOldSpace();
        // Grows the party by one member, so it needs the move made below.
        e.SetPartySize(ToDecimalU(e.CurrentRecord().PartyCount() + 1));
        const auto before = f.Bytes();
        const int32_t target = AlignOffset(f.Layout.FreeFFOffset + 1);
        RepointReport report;
        // The fill byte is 0x00, so freed bytes read as zeros and kept bytes read as they were
        // before.
        ASSERT_TRUE(RepointParty(e, e.View().PartyAddress, Hex6(target), 0x00, &report));
        const auto old = static_cast<size_t>(f.Layout.PartyOffsets[c.Trainer]);
        // Only the party's old space is checked. When shared it must be untouched, and otherwise
        // every byte is the fill byte.
        for (size_t i = 0; i < static_cast<size_t>(oldSpace); ++i)
            ASSERT_EQ(f.Bytes()[old + i], c.Shared ? before[old + i] : 0x00) << i;
        // KeptFor names the trainers whose use kept the old bytes, and is empty when nobody else
        // uses them.
        EXPECT_EQ(report.KeptFor,
                  c.Shared ? std::vector<int32_t>{st::kSharedB} : std::vector<int32_t>{});
    }
}

TEST(Occupancy, NewMembersCopyTheLastMemberNeverAnotherTrainer) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    // Loading the six-member trainer first leaves its members in the editor's slots, so the later
    // checks can show they are not reused.
    e.LoadTrainer(st::kFullParty); // six members fill every slot
    e.LoadTrainer(st::kJoe);       // two members
    const Party joe = e.CurrentParty();
    e.SetPartySize(u"4");
    // Each slot is encoded as a one-member party of layout 3, so every stored field of the two
    // members is compared.
    for (size_t slot : {2u, 3u})
        EXPECT_EQ(EncodeParty(3, 1, Party{e.CurrentParty()[slot]}),
                  EncodeParty(3, 1, Party{joe[1]}))
            << slot;
    EXPECT_TRUE(e.MembersWithoutPokemon().empty());
    // Down to two and up again: the copies come back, not the full party's members.
    e.SetPartySize(u"2");
    e.SetPartySize(u"3");
    EXPECT_EQ(EncodeParty(3, 1, Party{e.CurrentParty()[2]}), EncodeParty(3, 1, Party{joe[1]}));

    // A trainer without members gets an empty one, which a save flags.
    e.LoadTrainer(st::kFullParty);
    e.LoadTrainer(st::kEmpty);
    e.SetPartySize(u"1");
    // Sixteen zero bytes: the new member has species 0 and every other field 0 too.
    EXPECT_EQ(EncodeParty(3, 1, Party{e.CurrentParty()[0]}), std::vector<uint8_t>(16, 0));
    // The empty member is listed as slot 0 without a Pokémon, the check a save uses.
    EXPECT_EQ(e.MembersWithoutPokemon(), std::vector<int>{0});
}

} // namespace
} // namespace tolvane::testing
