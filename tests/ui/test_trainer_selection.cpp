// The trainer list, the index box and the panels show one trainer, whichever
// way it came to be shown: a click, a key, either box below the list, a
// question about unsaved edits answered Cancel, a resize of the table.
#include "DocumentWindowFixture.h"

#include "form/SpaceActions.h"
#include "space/Relocation.h"

#include <QCoreApplication>

#include <functional>

using namespace tolvane;
using tolvane::uitest::DocumentWindow;
using tolvane::uitest::Hex;
using tolvane::uitest::Shown;
namespace st = tolvane::samples::trainers;

namespace {

// Checks that the list's highlighted and current line, the trainer in the panels and the index box
// all agree after each way of changing trainer. The fixture clicks lines by model row, which is
// the trainer number while the list keeps its number order, and ExpectShown checks all of these
// places at once. Each Way pairs an action with the trainer and index-box text expected after it.
// One test replays the ways against an unsaved edit answered Cancel and then Discard, one chains
// them on one window, and one compares a resize done by the window with ResizeTrainerTable run on
// the same bytes.
class TrainerSelection : public DocumentWindow {
  public:
    QTreeView* List() { return Get<QTreeView>("lstTrainers"); }
    // A click on the trainer's line, as the mouse makes it.
    void Click(int trainer) {
        const QModelIndex line = List()->model()->index(trainer, 0);
        // Scrolling first puts the line's visualRect inside the viewport, so the click lands on it
        // and not on whatever row is visible there.
        List()->scrollTo(line);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualRect(line).center());
    }
    // The highlighted line, the list's current line, the trainer in the
    // panels and the number in the index box.
    void ExpectShown(int trainer, const QString& index) {
        EXPECT_EQ(SelectedRow(), trainer);
        const QModelIndexList highlighted = List()->selectionModel()->selectedRows();
        EXPECT_EQ(highlighted.size(), 1);
        for (const QModelIndex& line : highlighted)
            EXPECT_EQ(line.row(), trainer);
        // The ID box always shows three hex digits. The index box text is passed in because it
        // depends on how the trainer came to be shown.
        EXPECT_EQ(Box("txtID")->text(), Hex(trainer, 3));
        EXPECT_EQ(Box("txtIndex")->text(), index);
    }
};

// One way to show a trainer, with the trainer and the index box text expected once nothing stops
// it.
struct Way {
    const char* Name;
    std::function<void(TrainerSelection&)> Go;
    int Trainer;
    QString Index; // what the index box shows once the trainer is shown
};

TEST_F(TrainerSelection, CancelKeepsTheShownTrainerEverywhere) {
    const Way ways[] = {
        {"click", [](TrainerSelection& t) { t.Click(st::kFemale); }, st::kFemale, "000"},
        {"key in the list",
         [](TrainerSelection& t) {
             t.List()->setFocus();
             QTest::keyClick(t.List(), Qt::Key_Down);
         },
         st::kJoe + 1, "000"},
        {"search box", [](TrainerSelection& t) { Type(t.Box("txtSearch"), "bo"); }, 6, "000"},
        // Last: the index box keeps its number from one ROM to the next.
        {"index box", [](TrainerSelection& t) { Type(t.Box("txtIndex"), "9"); }, 9, "9"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        const QString path = WriteRom("cancel.gba");
        Open(path);
        const auto opened = uitest::ReadFileBytes(path);
        // The music edit leaves unsaved changes, so every way away from the first trainer has to
        // ask first.
        Type(Box("txtMusic"), "9");
        // Cancel twice: a second try on the same line is refused as well.
        Answer = Choice::Cancel;
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            way.Go(*this);
            QCoreApplication::processEvents();
            // After a refused move, only the index-box way changes that box's text, back to "1".
            // The other ways leave the "000" it showed after opening.
            ExpectShown(st::kJoe, way.Index == "000" ? "000" : "1");
            EXPECT_EQ(Box("txtMusic")->text(), "9");
            EXPECT_TRUE(Window->isWindowModified());
        }
        // Discard drops the music edit without writing it, so the file still matches its bytes
        // from before the edit.
        Answer = Choice::Discard;
        way.Go(*this);
        QCoreApplication::processEvents();
        ExpectShown(way.Trainer, way.Index);
        EXPECT_FALSE(Window->isWindowModified());
        const auto now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, opened) << uitest::Differences(opened, now);
        EXPECT_FALSE(Questions.empty());
        Questions.clear();
    }
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(TrainerSelection, IndexBoxFollowsTheShownTrainer) {
    const QString path = WriteRom("follow.gba");
    Open(path);
    const int count = RowCount();
    // The steps share one window in order, each starting from the trainer the step before left
    // shown.
    const Way steps[] = {
        {"number typed", [](TrainerSelection& t) { Type(t.Box("txtIndex"), "1f"); }, 0x1F, "1F"},
        {"half a number left behind",
         [](TrainerSelection& t) {
             // Backspace leaves "1" in the box, but moving focus to the list brings back "1F": a
             // half-typed number does not select trainer 1.
             QTest::keyClick(t.Box("txtIndex"), Qt::Key_Backspace);
             EXPECT_EQ(t.Box("txtIndex")->text(), "1");
             t.List()->setFocus();
         },
         0x1F, "1F"},
        {"click", [](TrainerSelection& t) { t.Click(3); }, 3, "3"},
        {"key in the list", [](TrainerSelection& t) { QTest::keyClick(t.List(), Qt::Key_Down); }, 4,
         "4"},
        {"search box", [](TrainerSelection& t) { Type(t.Box("txtSearch"), "bo"); }, 6, "6"},
        {"index box entered", [](TrainerSelection& t) { t.Box("txtIndex")->setFocus(); }, 6, "6"},
        {"number past the end", [](TrainerSelection& t) { Type(t.Box("txtIndex"), "FFF"); },
         count - 1, QString::number(count - 1, 16).toUpper()},
        {"undo of a save",
         [](TrainerSelection& t) {
             // The save is undone at once, so nothing is left unsaved and no question is asked.
             Type(t.Box("txtMusic"), "9");
             t.Save();
             t.Keys(Qt::Key_Z);
         },
         count - 1, QString::number(count - 1, 16).toUpper()},
        {"table grown",
         [count](TrainerSelection& t) { t.Resize(count + 5, t.Layout.TrainerOffset); }, count - 1,
         QString::number(count - 1, 16).toUpper()},
        {"table shrunk past it",
         [](TrainerSelection& t) { t.Resize(0x20, t.Layout.TrainerOffset); }, 0x1F, "1F"},
    };
    for (const Way& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Go(*this);
        QCoreApplication::processEvents();
        ExpectShown(step.Trainer, step.Index);
        EXPECT_FALSE(Window->isWindowModified());
    }
    // The last step shrank the table to 0x20 trainers, which makes the shown 0x1F the last line.
    EXPECT_EQ(RowCount(), 0x20);
    EXPECT_TRUE(Questions.empty());
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(TrainerSelection, ResizeKeepsTheShownTrainer) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "in place");
        const QString path = WriteRom("resize.gba");
        Open(path);
        const auto before = uitest::ReadFileBytes(path);
        Click(st::kFemale);
        QCoreApplication::processEvents();
        const Shown shown = Now();
        const int32_t offset = move ? Layout.FreeFFOffset : Layout.TrainerOffset;
        Resize(Layout.TrainerCount + 2, offset);
        EXPECT_TRUE(Warnings.empty());
        ExpectShown(st::kFemale, "000");
        Shown expected = shown;
        // The resize adds two rows, and everything else Now() reports must stay as it was before
        // the resize.
        expected.Rows += 2;
        EXPECT_EQ(Now(), expected);

        // The same resize run on an in-memory copy of the bytes from before it gives exactly what
        // the window must have written to the file.
        ResizeRequest request;
        request.OldAmount = Layout.TrainerCount;
        request.NewAmount = Layout.TrainerCount + 2;
        request.OldOffset = Layout.TrainerOffset;
        request.NewOffset = offset;
        request.Move = move;
        request.TrainerPointer = Layout.Profile.TrainerPointer;
        MemoryRomFile image(before);
        ASSERT_TRUE(ResizeTrainerTable(image, request).ok());
        const auto after = uitest::ReadFileBytes(path);
        EXPECT_EQ(after, image.Bytes()) << uitest::Differences(image.Bytes(), after);
    }
}

} // namespace
