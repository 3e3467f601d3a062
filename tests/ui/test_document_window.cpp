// The window's ROM document: every kind of change undone and redone from the
// Edit menu's keys, byte for byte; backups; and the title's file name and
// modified mark. Every write is checked against the whole file. The questions
// before edits go or over a changed file are in test_document_window_*.cpp.
#include "DocumentWindowFixture.h"

#include "exchange/TrainerData.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <functional>

using namespace tolvane;
using tolvane::uitest::DocumentWindow;
using tolvane::uitest::Hex;
using tolvane::uitest::kThreeMembers;
using tolvane::uitest::Shown;
namespace st = tolvane::samples::trainers;

namespace {

constexpr int kOtherTrainer = 13; // six members of type 1

// Answers the next file dialog with `path`, as a user choosing it would.
class FileDialogAnswer {
  public:
    // The file dialog's exec blocks the call that opens it. A timer therefore polls every 5 ms for
    // the active modal widget and answers the first QFileDialog it finds, then stops. The timer
    // ends with this object.
    explicit FileDialogAnswer(QString path) : m_path(std::move(path)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // When no modal widget is active, or it is not a file dialog, the timer keeps polling.
            if (!dialog) return;
            m_timer.stop();
            dialog->selectFile(m_path);
            // Accepting is queued through the meta-object system by slot name.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        m_timer.start();
    }

  private:
    QString m_path;
    QTimer m_timer;
};

// ---- undo and redo

struct StepCase {
    const char* Name;
    const char* Label;
    int Trainer;                               // shown before the step
    // Trainer 0 is used for the table steps, which do not depend on the selected trainer.
    std::function<void(DocumentWindow&)> Make; // makes the step from the widgets
};

TEST_F(DocumentWindow, UndoAndRedoGiveBackTheBytes) {
    const StepCase cases[] = {
        {"save of a level and a name", "Save 001 Al", st::kJoe,
         [](DocumentWindow& t) {
             t.ShowPokemonPanel();
             Type(t.Box("txtLevel"), "42");
             Type(t.Box("txtTrainerName"), "Al");
             t.Save();
         }},
        {"repoint of a grown party", "Move Party", kThreeMembers,
         [](DocumentWindow& t) {
             t.ShowPokemonPanel();
             Type(t.Box("txtAmount"), "4");
             QWidget* dialog = t.OpenDialog<RepointPartyDialog>();
             ASSERT_TRUE(dialog);
             Type(In(dialog, "txtNewOffset"), Hex(t.Layout.FreeFFOffset));
             ClickOk(dialog);
         }},
        {"table grown in place", "Resize Trainer Table", 0,
         [](DocumentWindow& t) { t.Resize(t.Layout.TrainerCount + 5, t.Layout.TrainerOffset); }},
        {"table moved", "Move Trainer Table", 0,
         [](DocumentWindow& t) { t.Resize(t.Layout.TrainerCount, t.Layout.FreeFFOffset); }},
        {"import, then save", "Import", kOtherTrainer,
         [](DocumentWindow& t) {
             // Joe's data, imported over another trainer.
             const QString joe = t.Dir.filePath("joe.tvd");
             t.Select(st::kJoe);
             // Joe's edited data is exported to a file, and only then is the other trainer
             // selected to import it.
             ASSERT_TRUE(
                 uitest::WriteFileBytes(joe, *ExportTrainerData(t.Window->Editor().Edited())));
             t.Select(kOtherTrainer);
             {
                 // The answer lives only inside this block, so its timer cannot answer a later
                 // dialog.
                 FileDialogAnswer answer(joe);
                 t.Trigger("mnuImport");
             }
             // The import fills the boxes and writes nothing; the save that follows makes the
             // step.
             EXPECT_EQ(t.Box("txtTrainerName")->text(), "Joe");
             t.Save();
         }},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared per case, because the end of each case checks that none came.
        Questions.clear();
        Warnings.clear();
        const QString path = WriteRom("steps.gba");
        Open(path);
        Select(c.Trainer);
        const auto before = uitest::ReadFileBytes(path);
        const Shown shownBefore = Now();
        // A freshly opened ROM has nothing to undo.
        EXPECT_FALSE(Get<QAction>("mnuUndo")->isEnabled());

        c.Make(*this);
        const auto after = uitest::ReadFileBytes(path);
        const Shown shownAfter = Now();
        // The step wrote something, so the undo check below is not empty.
        EXPECT_NE(after, before);
        EXPECT_EQ(ActionText("mnuUndo"), QString("Undo ") + c.Label);
        EXPECT_FALSE(Get<QAction>("mnuRedo")->isEnabled());

        Keys(Qt::Key_Z);
        auto now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, before) << uitest::Differences(before, now);
        // The undo also restores what the window shows, not just the bytes on disk.
        EXPECT_EQ(Now(), shownBefore);
        EXPECT_EQ(ActionText("mnuRedo"), QString("Redo ") + c.Label);
        EXPECT_FALSE(Get<QAction>("mnuUndo")->isEnabled());
        EXPECT_FALSE(Window->isWindowModified());

        Keys(Qt::Key_Y);
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, after) << uitest::Differences(after, now);
        EXPECT_EQ(Now(), shownAfter);
        EXPECT_EQ(ActionText("mnuUndo"), QString("Undo ") + c.Label);

        // The other redo key, once more.
        Keys(Qt::Key_Z);
        // Undo first, so the Ctrl+Shift+Z redo has a step to redo.
        Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, after) << uitest::Differences(after, now);

        EXPECT_TRUE(Questions.empty());
        EXPECT_TRUE(Warnings.empty());
    }
}

// ---- backups

class DocumentWindowBackups : public DocumentWindow {
  public:
    // The choice is kept in the settings: each test starts from the default.
    void SetUp() override {
        // The stored choice is removed before the fixture's own SetUp, so whatever that builds
        // sees no stored choice.
        QSettings().remove(kSetting);
        DocumentWindow::SetUp();
    }
    void TearDown() override {
        DocumentWindow::TearDown();
        // Removed again after the base TearDown, so a choice made here does not carry into later
        // tests.
        QSettings().remove(kSetting);
    }
    static constexpr const char* kSetting = "backups/enabled";
};

TEST_F(DocumentWindowBackups, FirstSaveKeepsTheRomAsOpened) {
    // With no stored choice, keeping backups starts checked.
    EXPECT_TRUE(Get<QAction>("mnuKeepBackups")->isChecked());
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        QDir folder(Dir.filePath("tolvane-backups"));
        ASSERT_TRUE(folder.removeRecursively());
        Get<QAction>("mnuKeepBackups")->setChecked(keep);
        const QString path = WriteRom("backed.gba");
        Open(path);
        const auto opened = uitest::ReadFileBytes(path);
        // Two saves, yet only one backup file is expected: the ROM as it was when opened.
        for (const char* music : {"9", "7"}) {
            Type(Box("txtMusic"), music);
            Save();
        }
        EXPECT_NE(uitest::ReadFileBytes(path), opened);
        const QStringList files = folder.entryList(QDir::Files);
        if (!keep) {
            EXPECT_TRUE(files.isEmpty());
            continue;
        }
        ASSERT_EQ(files.size(), 1);
        // The backup's name starts with the ROM's file name and a dot.
        EXPECT_TRUE(files[0].startsWith("backed.gba.")) << files[0].toStdString();
        EXPECT_EQ(uitest::ReadFileBytes(folder.filePath(files[0])), opened);
    }
    EXPECT_TRUE(Warnings.empty());
}

// ---- the title

TEST_F(DocumentWindow, TitleNamesTheFileAndMarksEdits) {
    // With nothing open, the title has no file name.
    EXPECT_EQ(Window->windowTitle(), "Tolvane - Beta");
    const QString path = WriteRom("titled.gba");
    Open(path);
    EXPECT_EQ(Window->windowTitle(), "titled.gba[*] - Tolvane - Beta");
    struct Step {
        const char* Name;
        std::function<void(DocumentWindow&)> Do;
        bool Modified;
    };
    // The modified mark follows the boxes against what is stored. Typing back the old value clears
    // it, and saving, undoing or moving to another trainer after a discard clears it too.
    const Step steps[] = {
        {"opened", [](DocumentWindow&) {}, false},
        {"edited", [](DocumentWindow& t) { Type(t.Box("txtMusic"), "9"); }, true},
        {"typed back", [](DocumentWindow& t) { Type(t.Box("txtMusic"), "5"); }, false},
        {"edited again", [](DocumentWindow& t) { Type(t.Box("txtMusic"), "9"); }, true},
        {"saved", [](DocumentWindow& t) { t.Save(); }, false},
        {"undone", [](DocumentWindow& t) { t.Keys(Qt::Key_Z); }, false},
        {"edited after undo", [](DocumentWindow& t) { Type(t.Box("txtSprite"), "3"); }, true},
        {"other trainer, edits discarded", [](DocumentWindow& t) { t.Select(st::kFemale); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Do(*this);
        EXPECT_EQ(Window->isWindowModified(), s.Modified);
        EXPECT_EQ(Window->windowTitle(), "titled.gba[*] - Tolvane - Beta");
    }
    // The only question comes from leaving the edited trainer.
    EXPECT_EQ(Questions.size(), 1u); // the discarded edit's
    Open(WriteRom("second.gba"));
    EXPECT_EQ(Window->windowTitle(), "second.gba[*] - Tolvane - Beta");
    // A newly opened file starts unmarked.
    EXPECT_FALSE(Window->isWindowModified());
}

} // namespace
