// What a save owns: the bytes the user's edits change, nothing else. Unsaved
// edits are known as such, and bytes another program changed meanwhile stay.
#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace tolvane::testing {
namespace {

namespace st = samples::trainers;

TEST(EditorBaseline, LoadedTrainersHaveNoUnsavedEdits) {
    for (const char* code : {"BPRE", "BPEE", "AXVE", "BPRJ"}) {
        SCOPED_TRACE(code);
        EditorFixture f(code);
        TrainerEditor& e = f.Editor;
        EXPECT_FALSE(e.HasUnsavedEdits()); // nothing selected yet
        for (int32_t i = 0; i < static_cast<int32_t>(e.Lists().Trainers.size()); ++i) {
            e.LoadTrainer(i);
            ASSERT_FALSE(e.HasUnsavedEdits()) << "trainer " << i;
        }
        e.LoadTrainer(st::kJoe);
        e.SetLevel(u"42");
        EXPECT_TRUE(e.HasUnsavedEdits());
        ASSERT_TRUE(e.Save());
        EXPECT_FALSE(e.HasUnsavedEdits());
        e.SetPartySize(u"6"); // grows the party: a repoint is pending
        EXPECT_TRUE(e.HasUnsavedEdits());
    }
}

// Another program renames the trainer and changes every money rate while the
// editor shows it; a save of a level writes the level and keeps their work.
TEST(EditorBaseline, SaveKeepsWhatAnotherProgramChanged) {
    EditorFixture reference, f;
    for (EditorFixture* fixture : {&reference, &f}) {
        fixture->Editor.LoadTrainer(st::kJoe);
        fixture->Editor.SetLevel(u"42");
    }
    const auto clean = reference.Bytes();
    ASSERT_TRUE(reference.Editor.Save());
    const auto changedByEdit = ChangedOffsets(clean, reference.Bytes());
    ASSERT_FALSE(changedByEdit.empty());

    std::vector<uint8_t>& bytes = f.File->Bytes();
    const auto name = static_cast<size_t>(f.RecordOffset(st::kJoe) + 4);
    bytes[name] ^= 0x01;
    for (size_t entry = 0; entry < f.Editor.Rom().MoneyTable.size(); ++entry)
        bytes[static_cast<size_t>(f.Layout.MoneyTableOffset) + entry * 4 + 1] ^= 0x10;
    auto expected = bytes;
    for (size_t at : changedByEdit)
        expected[at] = reference.Bytes()[at];

    ASSERT_TRUE(f.Editor.Save());
    EXPECT_EQ(f.Bytes(), expected);
}

} // namespace
} // namespace tolvane::testing
