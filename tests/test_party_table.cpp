// The party table on plain values: every member as the boxes show it when it
// is the shown slot, edits of any member that write what the same edit in the
// boxes writes, the edits it refuses, and its steps taken back and made again.
#include "EditorFixture.h"

#include "form/EditSteps.h"

using namespace tolvane;
using tolvane::testing::EditorFixture;
namespace st = tolvane::samples::trainers;

namespace {

// One fixture loads each trainer in turn, so every row must come from the trainer just loaded.
// Every row is checked against what the boxes show once that row is the shown slot.
TEST(PartyTable, MembersShowAsTheBoxesShowThem) {
    const struct {
        int Trainer, Rows;
    } cases[] = {{st::kJoe, 2},          {st::kSharedA, 3},    {st::kFullParty, 6},
                 {st::kOutOfRange, 1},   {st::kTypeAbove3, 2}, {st::kSpareWord, 2},
                 {st::kTypeOneSpare, 2}, {st::kEmpty, 0}};
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trainer);
        e.LoadTrainer(c.Trainer);
        ASSERT_EQ(e.PartyRows(), c.Rows);
        // The row one past the last is never editable; for kEmpty that is row 0.
        EXPECT_FALSE(e.Member(c.Rows).Editable);
        // Editability follows whether the party layout is known, and held item and attacks also
        // need their boxes enabled.
        const bool writable = IsKnownPartyType(e.CurrentRecord().PartyType());
        for (int row = 0; row < c.Rows; ++row) {
            SCOPED_TRACE(row);
            const MemberView m = e.Member(row);
            // Member was read before the move, so it is compared with the boxes after MoveSlot
            // makes that row the shown slot.
            e.MoveSlot(row);
            const EditorView& v = e.View();
            EXPECT_EQ(m.Species, v.Species);
            EXPECT_EQ(m.HeldItem, v.HeldItem);
            EXPECT_EQ(m.Attacks, v.Attacks);
            EXPECT_EQ(std::to_string(m.Level), ToUtf8(v.Level.Text()));
            EXPECT_EQ(std::to_string(m.AiValue), ToUtf8(v.AiValue.Text()));
            EXPECT_EQ(m.Editable, writable);
            EXPECT_EQ(m.HeldItemEditable, writable && v.HeldItemEnabled);
            EXPECT_EQ(m.AttacksEditable, writable && v.AttacksEnabled);
        }
    }
    // Fewer members: the rows past the new count go.
    e.LoadTrainer(st::kFullParty);
    e.SetPartySize(u"4");
    EXPECT_EQ(e.PartyRows(), 4);
}

TEST(PartyTable, AnEditWritesWhatTheSameEditInTheBoxesWrites) {
    // Each edit is made through EditMember in one fixture and through the boxes in another.
    // MemberField::Attack4 pairs with SelectAttack(3, ...), since the attack boxes count from 0.
    const struct {
        int Trainer, Row;
        MemberField Field;
        int Value;
        std::function<void(TrainerEditor&)> InTheBoxes;
    } cases[] = {
        {st::kJoe, 1, MemberField::Level, 42, [](TrainerEditor& e) { e.SetLevel(u"42"); }},
        {st::kJoe, 1, MemberField::AiValue, 200, [](TrainerEditor& e) { e.SetAiValue(u"200"); }},
        {st::kJoe, 0, MemberField::Species, 20, [](TrainerEditor& e) { e.SelectSpecies(20); }},
        {st::kJoe, 1, MemberField::HeldItem, 9, [](TrainerEditor& e) { e.SelectHeldItem(9); }},
        {st::kJoe, 1, MemberField::Attack4, 33, [](TrainerEditor& e) { e.SelectAttack(3, 33); }},
        {st::kSharedA, 2, MemberField::Level, 100, [](TrainerEditor& e) { e.SetLevel(u"100"); }},
        {st::kTypeOneSpare, 1, MemberField::Attack1, 0,
         [](TrainerEditor& e) { e.SelectAttack(0, 0); }},
        {st::kFullParty, 5, MemberField::Species, 1, [](TrainerEditor& e) { e.SelectSpecies(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Trainer) + " member " + std::to_string(c.Row));
        EditorFixture table, boxes;
        // The bytes are taken before the load, so the later check compares the file as saved with
        // the file as it started.
        const std::vector<uint8_t> before = table.Bytes();
        table.Editor.LoadTrainer(c.Trainer);
        ASSERT_TRUE(table.Editor.EditMember(c.Row, c.Field, c.Value));
        // EditMember also makes the edited row the shown slot.
        EXPECT_EQ(table.Editor.View().Slot, c.Row);
        boxes.Editor.LoadTrainer(c.Trainer);
        boxes.Editor.MoveSlot(c.Row);
        c.InTheBoxes(boxes.Editor);
        ASSERT_TRUE(table.Editor.Save());
        ASSERT_TRUE(boxes.Editor.Save());
        // Without this check, two edits that changed nothing would pass the equality below.
        EXPECT_NE(table.Bytes(), before);
        EXPECT_EQ(table.Bytes(), boxes.Bytes());
    }
}

TEST(PartyTable, RefusedEditsChangeNothing) {
    const struct {
        const char* Name;
        int Trainer, Row;
        MemberField Field;
        int Value;
    } cases[] = {
        {"a row past the party", st::kJoe, 2, MemberField::Level, 5},
        {"a held item without room for one", st::kSharedA, 0, MemberField::HeldItem, 1},
        {"an attack without room for one", st::kSpareWord, 1, MemberField::Attack2, 1},
        {"a layout the list has not", st::kTypeAbove3, 0, MemberField::Species, 1},
        {"a level the box refuses", st::kJoe, 1, MemberField::Level, 101},
        {"an AI value the box refuses", st::kJoe, 1, MemberField::AiValue, 256},
        {"a species without a name", st::kJoe, 1, MemberField::Species, 100000},
        {"no attack", st::kJoe, 1, MemberField::Attack1, kNoSelection},
    };
    // One fixture is reused, since a refused edit changes nothing for the next case to see.
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        e.LoadTrainer(c.Trainer);
        // IsAt compares the editor with this mark, showing the refused edit left no change.
        const auto mark = e.MarkEdits();
        EXPECT_FALSE(e.EditMember(c.Row, c.Field, c.Value));
        EXPECT_TRUE(e.IsAt(*mark));
        EXPECT_EQ(e.View().Slot, 0);
        EXPECT_FALSE(e.HasUnsavedEdits());
    }
}

TEST(PartyTable, StepsAreTakenBackUntilTheTrainerChangesOtherwise) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    EditSteps steps;
    // The captures are by reference, which holds because Run calls the inner lambda at once.
    auto edit = [&](int row, MemberField field, int value) {
        return steps.Run(e, [&](TrainerEditor& t) { return t.EditMember(row, field, value); });
    };
    e.LoadTrainer(st::kJoe);
    const auto loaded = e.MarkEdits();
    EXPECT_FALSE(steps.CanUndo(e));
    ASSERT_TRUE(edit(1, MemberField::Level, 42));
    const auto first = e.MarkEdits();
    ASSERT_TRUE(edit(0, MemberField::Species, 20));
    // The same value again is no step.
    ASSERT_TRUE(edit(0, MemberField::Species, 20));

    ASSERT_TRUE(steps.Undo(e));
    EXPECT_TRUE(e.IsAt(*first));
    EXPECT_EQ(e.View().Slot, 1); // the boxes show the member of the step taken back
    ASSERT_TRUE(steps.Undo(e));
    EXPECT_TRUE(e.IsAt(*loaded));
    EXPECT_FALSE(e.HasUnsavedEdits());
    EXPECT_FALSE(steps.Undo(e));
    ASSERT_TRUE(steps.Redo(e));
    EXPECT_TRUE(e.IsAt(*first));
    EXPECT_EQ(e.View().Level.Text(), u"42");

    // An edit in a box ends the steps; taking that edit back revives them.
    e.SetMusic(9);
    EXPECT_FALSE(steps.CanUndo(e));
    EXPECT_FALSE(steps.CanRedo(e));
    // Setting the music back to 5 takes the box edit back, and CanUndo is true again.
    e.SetMusic(5);
    EXPECT_TRUE(steps.CanUndo(e));

    // A new step drops those undone; a save ends them all.
    ASSERT_TRUE(edit(1, MemberField::AiValue, 7));
    EXPECT_FALSE(steps.CanRedo(e));
    ASSERT_TRUE(e.Save());
    EXPECT_FALSE(steps.CanUndo(e));

    // So does a load.
    ASSERT_TRUE(edit(1, MemberField::AiValue, 8));
    // Loading drops the unsaved AI value 8, so the member shows the saved 7 and no step is left to
    // take back.
    e.LoadTrainer(st::kJoe);
    EXPECT_FALSE(steps.Undo(e));
    EXPECT_EQ(e.Member(1).AiValue, 7);
}

} // namespace
