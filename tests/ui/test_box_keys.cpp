// Keys pressed in the window's boxes: undo and redo reach a box's own typing
// only as far back as the trainer's load or save, and the document's steps
// beyond it; the menus' other keys run their items from inside a box.
#include "DocumentWindowFixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

using namespace tolvane;
using tolvane::uitest::DocumentWindow;
namespace st = tolvane::samples::trainers;

namespace {

// A key pressed where the focus is: the box keeps it throughout (a dialog
// gives it back as it closes).
void Press(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    box->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, key, modifiers);
}

struct TypedBox {
    const char* Box;
    QString Opened, Typed, More; // as read, typed over it, then added to the end
    QString Female;              // what the box shows for another trainer
    int Field, Length;           // the bytes of Joe's record a save of the box writes
};

TEST_F(DocumentWindow, UndoInABoxStopsWhereTheTrainerWasSaved) {
    const TypedBox boxes[] = {
        {"txtTrainerName", "Joe", "Al", "x", "Resuka", 4, 12},
        {"txtMusic", "5", "9", "1", "5", 2, 1}, // a number box, which takes no other Ctrl key
    };
    for (const TypedBox& c : boxes) {
        SCOPED_TRACE(c.Box);
        const QString path = WriteRom("keys.gba");
        Open(path);
        Questions.clear();
        const auto opened = uitest::ReadFileBytes(path);
        QLineEdit* box = Box(c.Box);
        Type(box, c.Typed);
        Press(box, Qt::Key_S);
        const auto saved = uitest::ReadFileBytes(path);
        for (const size_t at : tolvane::testing::ChangedOffsets(opened, saved))
            EXPECT_TRUE(at >= Record(st::kJoe, c.Field) &&
                        at < Record(st::kJoe, c.Field) + c.Length)
                << at;
        ASSERT_NE(saved, opened);
        EXPECT_FALSE(Window->isWindowModified());

        // The typing before the save is the saved step's: Ctrl+Z undoes that step.
        Press(box, Qt::Key_Z);
        auto now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, opened) << uitest::Differences(opened, now);
        EXPECT_EQ(box->text(), c.Opened);
        EXPECT_FALSE(Window->isWindowModified());
        Press(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, saved) << uitest::Differences(saved, now);
        EXPECT_EQ(box->text(), c.Typed);

        // Typing since the step is the box's own, with both redo keys.
        box->end(false);
        QTest::keyClicks(box, c.More);
        EXPECT_TRUE(Window->isWindowModified());
        for (const Qt::KeyboardModifiers redo : {Qt::ControlModifier | Qt::ShiftModifier,
                                                 Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            Press(box, Qt::Key_Z);
            EXPECT_EQ(box->text(), c.Typed);
            EXPECT_FALSE(Window->isWindowModified());
            Press(box, redo == Qt::ControlModifier ? Qt::Key_Y : Qt::Key_Z, redo);
            EXPECT_EQ(box->text(), c.Typed + c.More);
            EXPECT_TRUE(Window->isWindowModified());
        }
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, saved) << uitest::Differences(saved, now);
        // Once that is undone, the document's step comes next.
        Press(box, Qt::Key_Z);
        Press(box, Qt::Key_Z);
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, opened) << uitest::Differences(opened, now);
        EXPECT_EQ(box->text(), c.Opened);

        // Typing taken back is still the box's to undo, until another
        // trainer is shown (even one whose value leaves the box's text as it is).
        Type(box, c.Typed);
        Type(box, c.Opened);
        EXPECT_FALSE(Window->isWindowModified());
        Select(st::kFemale);
        box->setFocus();
        Press(box, Qt::Key_Z); // nothing left to undo anywhere
        EXPECT_EQ(box->text(), c.Female);
        EXPECT_FALSE(Window->isWindowModified());
        Press(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, saved) << uitest::Differences(saved, now);
        EXPECT_EQ(box->text(), c.Female);
        EXPECT_EQ(SelectedRow(), st::kFemale);
        EXPECT_TRUE(Questions.empty());
    }
    EXPECT_TRUE(Warnings.empty());
}

// Rejects the file dialogs that open while it lives, counting them.
class FileDialogCounter {
  public:
    FileDialogCounter() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ++Count;
                dialog->reject();
            }
        });
        m_timer.start();
    }
    int Count = 0;

  private:
    QTimer m_timer;
};

TEST_F(DocumentWindow, MenuKeysWorkFromInsideABox) {
    // Text boxes of each kind, a locked one, lists with an edit field, the
    // index and search boxes.
    const char* const places[] = {"txtTrainerName", "txtMusic", "txtPrizeMoney", "cboItem0",
                                  "cboSpecies",     "txtLevel", "txtIndex",      "txtSearch"};
    for (const char* place : places) {
        SCOPED_TRACE(place);
        const QString path = WriteRom("menus.gba");
        Open(path);
        const auto opened = uitest::ReadFileBytes(path);
        Type(Box("txtSprite"), "3");
        Save();
        const auto saved = uitest::ReadFileBytes(path);
        auto* widget = Get<QWidget>(place);
        if (!widget->isVisible()) Get<QPushButton>("cmdSwitch")->click();
        widget->setFocus();
        {
            FileDialogCounter dialogs;
            Press(widget, Qt::Key_E);
            EXPECT_EQ(dialogs.Count, 1);
        }
        // Nothing typed here: Undo and Redo are the document's.
        Press(widget, Qt::Key_Z);
        auto now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, opened) << uitest::Differences(opened, now);
        Press(widget, Qt::Key_Y);
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, saved) << uitest::Differences(saved, now);
        ChooserAnswer = path;
        ChooserCalls = 0;
        Press(widget, Qt::Key_O);
        EXPECT_EQ(ChooserCalls, 1);
    }
    EXPECT_TRUE(Questions.empty());
    EXPECT_TRUE(Warnings.empty());
}

// A menu key that a box claims for itself on every desktop, as some claim
// Ctrl+E for the end of the line: the menu's item runs all the same.
TEST_F(DocumentWindow, MenuKeyABoxClaimsRunsTheMenuItem) {
    Open(WriteRom("claimed.gba"));
    auto* erase = Get<QAction>("mnuErase");
    erase->setShortcut(QKeySequence::SelectAll);
    int erased = 0;
    QObject::connect(erase, &QAction::triggered, [&erased] { ++erased; });
    for (const char* place : {"txtTrainerName", "txtMusic", "cboTrainerClass"}) {
        SCOPED_TRACE(place);
        auto* widget = Get<QWidget>(place);
        widget->setFocus();
        Press(widget, Qt::Key_A);
    }
    EXPECT_EQ(erased, 3);
    EXPECT_TRUE(Warnings.empty());
}

} // namespace
