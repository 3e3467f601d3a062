// The window's ROM document: every kind of change undone and redone from the
// Edit menu's keys, byte for byte; the question about unsaved edits before
// they go, from each place that would drop them; the question when another
// program changed the file, for every command that commits; backups; and the
// title's file name and modified mark. Every write is checked against the
// whole file.
#include "MainWindowFixture.h"

#include "exchange/TrainerData.h"
#include "ui/BatchEditDialog.h"
#include "ui/RepointPartyDialog.h"
#include "ui/ResizeTrainerTableDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>

#include <filesystem>
#include <type_traits>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

constexpr int kThreeMembers = 17; // three members of type 1, its own party
constexpr int kOtherTrainer = 13; // six members of type 1

QString Hex(int64_t value, int digits = 6) {
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

// Answers the next file dialog with `path`, as a user choosing it would.
class FileDialogAnswer {
  public:
    explicit FileDialogAnswer(QString path) : m_path(std::move(path)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            m_timer.stop();
            dialog->selectFile(m_path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        m_timer.start();
    }

  private:
    QString m_path;
    QTimer m_timer;
};

// What the window shows of the ROM: the list and the shown trainer.
struct Shown {
    int Rows = 0, Row = -1;
    QString Line, Name, Level, Amount, Offset;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.Rows << " rows, row " << s.Row << " \"" << s.Line.toStdString() << "\" name "
               << s.Name.toStdString() << " level " << s.Level.toStdString() << " amount "
               << s.Amount.toStdString() << " offset " << s.Offset.toStdString();
}

class DocumentWindow : public MainWindowTest {
  public:
    void Trigger(const char* action) { Get<QAction>(action)->trigger(); }
    void ShowPokemonPanel() {
        if (!Get<QWidget>("fraPokemon")->isVisible()) Get<QPushButton>("cmdSwitch")->click();
    }
    // Window shortcuts work in the active window; a dialog may have left none active.
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QTest::keyClick(Window.get(), key, modifiers);
    }
    QString ActionText(const char* action) { return Get<QAction>(action)->text().remove(u'&'); }
    QString Line(int row) {
        return Get<QListView>("lstTrainers")->model()->index(row, 0).data().toString();
    }
    Shown Now() {
        return {RowCount(),
                SelectedRow(),
                Line(SelectedRow()),
                Box("txtTrainerName")->text(),
                Box("txtLevel")->text(),
                Box("txtAmount")->text(),
                Box("txtPokemonOffset")->text()};
    }

    // Opens a relocation dialog as the user does and waits for its scan.
    template <class Dialog> Dialog* OpenDialog() {
        if constexpr (std::is_same_v<Dialog, RepointPartyDialog>) {
            ShowPokemonPanel();
            QTest::mouseClick(Get<QPushButton>("cmdRepoint"), Qt::LeftButton);
        } else {
            Trigger("mnuEditAmount");
        }
        const QList<Dialog*> dialogs = Window->findChildren<Dialog*>();
        EXPECT_FALSE(dialogs.isEmpty());
        if (dialogs.isEmpty()) return nullptr;
        Dialog* dialog = dialogs.last();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        for (int i = 0; i < 400 && dialog->SearchPending(); ++i)
            QTest::qWait(5);
        EXPECT_FALSE(dialog->SearchPending());
        return dialog;
    }
    static QLineEdit* In(QWidget* dialog, const char* name) {
        auto* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(box, nullptr) << name;
        return box;
    }
    static void ClickOk(QWidget* dialog) {
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        ASSERT_TRUE(ok && ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    void Resize(int amount, int32_t offset) {
        QWidget* dialog = OpenDialog<ResizeTrainerTableDialog>();
        ASSERT_TRUE(dialog);
        Type(In(dialog, "txtNewAmount"), QString::number(amount, 16));
        Type(In(dialog, "txtNewOffset"), Hex(offset));
        ClickOk(dialog);
    }

    size_t Record(int trainer, int field = 0) const {
        return static_cast<size_t>(Layout.TrainerOffset + trainer * 40 + field);
    }
    size_t Member(int trainer, int member, int field) const {
        return static_cast<size_t>(Layout.PartyOffsets[static_cast<size_t>(trainer)] + member * 16 +
                                   field);
    }
};

// ---- undo and redo

struct StepCase {
    const char* Name;
    const char* Label;
    int Trainer;                               // shown before the step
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
             ASSERT_TRUE(
                 uitest::WriteFileBytes(joe, *ExportTrainerData(t.Window->Editor().Edited())));
             t.Select(kOtherTrainer);
             {
                 FileDialogAnswer answer(joe);
                 t.Trigger("mnuImport");
             }
             EXPECT_EQ(t.Box("txtTrainerName")->text(), "Joe");
             t.Save();
         }},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Questions.clear();
        Warnings.clear();
        const QString path = WriteRom("steps.gba");
        Open(path);
        Select(c.Trainer);
        const auto before = uitest::ReadFileBytes(path);
        const Shown shownBefore = Now();
        EXPECT_FALSE(Get<QAction>("mnuUndo")->isEnabled());

        c.Make(*this);
        const auto after = uitest::ReadFileBytes(path);
        const Shown shownAfter = Now();
        EXPECT_NE(after, before);
        EXPECT_EQ(ActionText("mnuUndo"), QString("Undo ") + c.Label);
        EXPECT_FALSE(Get<QAction>("mnuRedo")->isEnabled());

        Keys(Qt::Key_Z);
        auto now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, before) << uitest::Differences(before, now);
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
        Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, after) << uitest::Differences(after, now);

        EXPECT_TRUE(Questions.empty());
        EXPECT_TRUE(Warnings.empty());
    }
}

// ---- unsaved edits

// A place that lets the shown trainer's edits go.
struct Leave {
    const char* Name;
    std::function<void(DocumentWindow&)> Run;
    // Checks the window once it went on (the answer was Save or Discard).
    std::function<void(DocumentWindow&, Choice)> WentOn;
    bool Undoes = false; // the step before the edit is undone when the edit goes
};

TEST_F(DocumentWindow, UnsavedEditsAreAskedAbout) {
    // Joe's music is 5 in the file.
    auto music = [](Choice answer) { return answer == Choice::Save ? "9" : "5"; };
    const Leave triggers[] = {
        {"another trainer selected", [](DocumentWindow& t) { t.Select(st::kFemale); },
         [](DocumentWindow& t, Choice) {
             EXPECT_EQ(t.SelectedRow(), st::kFemale);
             EXPECT_EQ(t.Box("txtID")->text(), Hex(st::kFemale, 3));
         }},
        {"Reload button",
         [](DocumentWindow& t) {
             QTest::mouseClick(t.Get<QPushButton>("cmdReload"), Qt::LeftButton);
         },
         [music](DocumentWindow& t, Choice answer) {
             EXPECT_EQ(t.SelectedRow(), st::kJoe);
             EXPECT_EQ(t.Box("txtMusic")->text(), music(answer));
         }},
        {"File Open",
         [](DocumentWindow& t) {
             t.ChooserAnswer = t.Dir.filePath("ask.gba");
             t.Trigger("mnuOpen");
         },
         [music](DocumentWindow& t, Choice answer) {
             EXPECT_EQ(t.ChooserCalls, 1);
             EXPECT_EQ(t.SelectedRow(), st::kJoe);
             EXPECT_EQ(t.Box("txtMusic")->text(), music(answer));
         }},
        {"Undo", [](DocumentWindow& t) { t.Trigger("mnuUndo"); },
         [](DocumentWindow& t, Choice) {
             EXPECT_EQ(t.Box("txtMusic")->text(), "5");
             EXPECT_TRUE(t.Get<QAction>("mnuRedo")->isEnabled());
         },
         true},
        // close() is false when the window stays.
        {"window closed",
         [](DocumentWindow& t) { EXPECT_EQ(t.Window->close(), t.Answer != Choice::Cancel); },
         [](DocumentWindow& t, Choice) { EXPECT_FALSE(t.Window->isVisible()); }},
    };
    for (const Leave& trigger : triggers) {
        for (const Choice answer : {Choice::Cancel, Choice::Discard, Choice::Save}) {
            // Undo offers no Save: it would undo the save the answer just made.
            if (trigger.Undoes && answer == Choice::Save) continue;
            SCOPED_TRACE(std::string(trigger.Name) + ", answer " +
                         std::to_string(static_cast<int>(answer)));
            Window->show();
            Answer = Choice::Discard; // the last case's edit
            const QString path = WriteRom("ask.gba");
            Open(path);
            Questions.clear();
            ChooserCalls = 0;
            const auto opened = uitest::ReadFileBytes(path);
            // A saved step first (for Undo), then the edit.
            Type(Box("txtSprite"), "3");
            Save();
            const auto saved = uitest::ReadFileBytes(path);
            Type(Box("txtMusic"), "9");
            ASSERT_TRUE(Questions.empty());

            Answer = answer;
            trigger.Run(*this);
            EXPECT_EQ(Questions,
                      std::vector<QString>{trigger.Undoes ? "Undo discards the unsaved changes "
                                                            "to 001 Joe."
                                                          : "Save changes to 001 Joe?"});
            auto expected = saved;
            if (answer == Choice::Save) expected[Record(st::kJoe, 2)] = 9;
            if (answer == Choice::Discard && trigger.Undoes) expected = opened;
            const auto now = uitest::ReadFileBytes(path);
            EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
            if (answer == Choice::Cancel) {
                EXPECT_TRUE(Window->isVisible());
                EXPECT_EQ(SelectedRow(), st::kJoe);
                EXPECT_EQ(Box("txtMusic")->text(), "9");
                EXPECT_EQ(Box("txtSprite")->text(), "3");
                EXPECT_TRUE(Window->isWindowModified());
                EXPECT_EQ(ChooserCalls, 0);
            } else {
                trigger.WentOn(*this, answer);
                EXPECT_TRUE(!Window->isVisible() || !Window->isWindowModified());
            }
        }
    }
    EXPECT_TRUE(Warnings.empty());
}

// A file named by a drop, the recent list or the command line is not opened
// when the user keeps the unsaved edits: the window still works on the ROM
// that is open, under its name.
TEST_F(DocumentWindow, OpenCancelledForUnsavedEditsKeepsTheOpenRom) {
    const QString path = WriteRom("kept.gba");
    Open(path);
    auto suggestion = [this] {
        QPointer<QWidget> dialog = OpenDialog<ResizeTrainerTableDialog>();
        if (!dialog) return QString();
        const QString text = In(dialog, "txtSuggested")->text();
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return text;
    };
    const QString suggested = suggestion();
    EXPECT_NE(suggested, "N/A");
    // Another file, without free space anywhere.
    const QString full = Dir.filePath("full.gba");
    ASSERT_TRUE(uitest::WriteFileBytes(full, std::vector<uint8_t>(4 * 1024 * 1024, 0x11)));

    Type(Box("txtMusic"), "9");
    Questions.clear();
    Answer = Choice::Cancel;
    Window->OpenRomFile(full);
    EXPECT_EQ(Questions, std::vector<QString>{"Save changes to 001 Joe?"});
    EXPECT_EQ(Window->LoadedFile(), path);
    EXPECT_EQ(suggestion(), suggested);
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(DocumentWindow, NoQuestionWithoutEdits) {
    struct State {
        const char* Name;
        std::function<void(DocumentWindow&)> Make;
    };
    const State states[] = {
        {"just opened", [](DocumentWindow&) {}},
        {"after a save",
         [](DocumentWindow& t) {
             Type(t.Box("txtMusic"), "9");
             t.Save();
         }},
        {"an edit typed back",
         [](DocumentWindow& t) {
             Type(t.Box("txtMusic"), "9");
             Type(t.Box("txtMusic"), "5");
         }},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.Name);
        Window->show();
        const QString path = WriteRom("calm.gba");
        Open(path);
        s.Make(*this);
        const auto before = uitest::ReadFileBytes(path);
        EXPECT_FALSE(Window->isWindowModified());
        QTest::mouseClick(Get<QPushButton>("cmdReload"), Qt::LeftButton);
        Select(st::kFemale);
        EXPECT_EQ(SelectedRow(), st::kFemale);
        ChooserAnswer = path;
        Trigger("mnuOpen");
        EXPECT_TRUE(Window->close());
        EXPECT_TRUE(Questions.empty());
        EXPECT_EQ(uitest::ReadFileBytes(path), before);
    }
}

// ---- another program changed the file

TEST_F(DocumentWindow, FileChangedByAnotherProgram) {
    for (const Choice answer : {Choice::Cancel, Choice::Overwrite, Choice::Reload}) {
        SCOPED_TRACE(static_cast<int>(answer));
        Answer = Choice::Discard; // the last case's edit
        const QString path = WriteRom("shared.gba");
        Open(path);
        Questions.clear();
        ShowPokemonPanel();
        Type(Box("txtLevel"), "42");

        // The other program renames another trainer: one byte, in a file of its own.
        auto other = uitest::ReadFileBytes(path);
        const size_t nameAt = Record(st::kSharedA, 4);
        QString name = QString::fromStdString(samples::SampleTrainerName(st::kSharedA));
        const bool startsWithZ = name.startsWith(u'Z');
        other[nameAt] = static_cast<uint8_t>(0xBB + (startsWithZ ? 'Y' : 'Z') - 'A');
        name[0] = startsWithZ ? u'Y' : u'Z';
        ASSERT_TRUE(uitest::WriteFileBytes(path + ".new", other));
        std::filesystem::rename(path.toStdString() + ".new", path.toStdString());
        auto edited = other;
        PutU16(&edited[Member(st::kJoe, 0, 2)], 42);
        ASSERT_NE(edited, other);

        Answer = answer;
        Save();
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_TRUE(Questions[0].startsWith(
            "shared.gba was changed by another program since Tolvane read it."))
            << Questions[0].toStdString();
        const auto& expected = answer == Choice::Overwrite ? edited : other;
        auto now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
        EXPECT_TRUE(Warnings.empty());
        EXPECT_EQ(Box("txtLevel")->text(), "42");
        EXPECT_EQ(Window->isWindowModified(), answer != Choice::Overwrite);

        if (answer == Choice::Reload) {
            // The list reads the other program's name; the edit waits for a save.
            EXPECT_EQ(Line(st::kSharedA), "002\t" + name);
            EXPECT_EQ(SelectedRow(), st::kJoe);
            Save();
            EXPECT_EQ(Questions.size(), 1u);
            now = uitest::ReadFileBytes(path);
            EXPECT_EQ(now, edited) << uitest::Differences(edited, now);
            EXPECT_FALSE(Window->isWindowModified());
        }
    }
}

// Every command that commits meets a file another program replaced with the
// same question, after the command has returned; Overwrite makes it again over
// the other program's file, Reload reads that file so that the next try goes
// through without a question, Cancel leaves it.
struct CommittingCommand {
    const char* Name;
    std::function<void(DocumentWindow&)> Prepare; // all but the click that commits
    std::function<void(DocumentWindow&)> Commit;
    bool KeepsRequest;   // a refused request waits in the boxes or its dialog
    const char* Refusal; // what its dialog says after Cancel or Reload, if anything
};

TEST_F(DocumentWindow, EveryCommittingCommandAsksWhenTheFileChanged) {
    static QPointer<QWidget> dialog;
    auto openBatch = [](DocumentWindow& t) {
        t.Trigger("mnuBatchEdit");
        dialog = t.Window->findChild<BatchEditDialog*>();
        ASSERT_TRUE(dialog);
        dialog->findChild<QRadioButton*>(QStringLiteral("optRange"))->setChecked(true);
        Type(In(dialog, "txtRange"), QStringLiteral("000-00C"));
        Type(In(dialog, "txtSetFlags"), QStringLiteral("80"));
    };
    const CommittingCommand commands[] = {
        {"Save",
         [](DocumentWindow& t) {
             t.ShowPokemonPanel();
             Type(t.Box("txtLevel"), "42");
         },
         [](DocumentWindow& t) { t.Save(); }, true, nullptr},
        {"Repoint",
         [](DocumentWindow& t) {
             t.Select(kThreeMembers);
             dialog = t.OpenDialog<RepointPartyDialog>();
             ASSERT_TRUE(dialog);
             Type(In(dialog, "txtNewOffset"), Hex(t.Layout.FreeFFOffset));
         },
         [](DocumentWindow&) { ClickOk(dialog); }, true, "Error 9 while repointing the party."},
        {"Edit Trainer Amount",
         [](DocumentWindow& t) {
             dialog = t.OpenDialog<ResizeTrainerTableDialog>();
             ASSERT_TRUE(dialog);
             Type(In(dialog, "txtNewAmount"), QString::number(t.Layout.TrainerCount + 5, 16));
             Type(In(dialog, "txtNewOffset"), Hex(t.Layout.TrainerOffset));
         },
         [](DocumentWindow&) { ClickOk(dialog); }, true,
         "Error 9 while resizing the trainer table."},
        {"Batch Edit", openBatch,
         [](DocumentWindow&) {
             auto* ok = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                            ->button(QDialogButtonBox::Ok);
             ASSERT_TRUE(ok->isEnabled());
             QTest::mouseClick(ok, Qt::LeftButton);
         },
         false, nullptr},
    };
    auto closeDialog = [] {
        if (dialog) dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const CommittingCommand& command : commands) {
        SCOPED_TRACE(command.Name);
        // What the command writes when nobody else touches the file.
        Answer = Choice::Discard;
        const QString path = WriteRom("changed.gba");
        const auto opened = uitest::ReadFileBytes(path);
        Open(path);
        command.Prepare(*this);
        command.Commit(*this);
        closeDialog();
        const auto alone = uitest::ReadFileBytes(path);
        ASSERT_NE(alone, opened);
        // The same over another program's file: its bytes where the command
        // writes none.
        std::vector<uint8_t> both;
        auto over = [&](const std::vector<uint8_t>& theirs) {
            both = theirs;
            for (size_t i = 0; i < alone.size(); ++i)
                if (alone[i] != opened[i]) both[i] = alone[i];
        };

        for (const Choice answer : {Choice::Cancel, Choice::Overwrite, Choice::Reload}) {
            SCOPED_TRACE(static_cast<int>(answer));
            Answer = Choice::Discard;
            ASSERT_TRUE(uitest::WriteFileBytes(path, opened));
            Open(path);
            command.Prepare(*this);
            Questions.clear();
            Warnings.clear();

            // The other program renames another trainer, in a file of its own.
            auto theirs = opened;
            theirs[Record(st::kSharedA, 4)] ^= 1;
            ASSERT_TRUE(uitest::WriteFileBytes(path + ".new", theirs));
            std::filesystem::rename(path.toStdString() + ".new", path.toStdString());
            over(theirs);

            Answer = answer;
            command.Commit(*this);
            ASSERT_EQ(Questions.size(), 1u);
            EXPECT_EQ(Questions[0],
                      "changed.gba was changed by another program since Tolvane read it.\n\n"
                      "Reload reads it again: nothing is written, and your unsaved edits stay in "
                      "the boxes.\nOverwrite writes the bytes you changed over it; the rest of "
                      "the other program's work stays.");
            const auto& expected = answer == Choice::Overwrite ? both : theirs;
            auto now = uitest::ReadFileBytes(path);
            EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
            EXPECT_EQ(Get<QAction>("mnuUndo")->isEnabled(), answer == Choice::Overwrite);
            if (answer == Choice::Overwrite || !command.Refusal) {
                EXPECT_TRUE(Warnings.empty());
            } else {
                ASSERT_EQ(Warnings.size(), 1u);
                EXPECT_EQ(Warnings[0].Text.section("\r\n", 0, 0), command.Refusal);
            }

            if (answer == Choice::Reload) {
                // Read again: the next try writes over their file and asks nothing.
                if (!command.KeepsRequest) command.Prepare(*this);
                command.Commit(*this);
                EXPECT_EQ(Questions.size(), 1u);
                now = uitest::ReadFileBytes(path);
                EXPECT_EQ(now, both) << uitest::Differences(both, now);
            }
            closeDialog();
        }
    }
}

TEST_F(DocumentWindow, UndoAfterAnotherProgramChangedTheFile) {
    for (const Choice answer : {Choice::Cancel, Choice::Reload}) {
        SCOPED_TRACE(static_cast<int>(answer));
        Questions.clear();
        const QString path = WriteRom("undo.gba");
        Open(path);
        const auto opened = uitest::ReadFileBytes(path);
        ShowPokemonPanel();
        Type(Box("txtLevel"), "42");
        Save();
        const QString level = QString::number(opened[Member(st::kJoe, 0, 2)]);

        // Another program renames another trainer, in a file of its own.
        auto other = uitest::ReadFileBytes(path);
        other[Record(st::kSharedA, 4)] ^= 1;
        ASSERT_TRUE(uitest::WriteFileBytes(path + ".new", other));
        std::filesystem::rename(path.toStdString() + ".new", path.toStdString());

        Answer = answer;
        Keys(Qt::Key_Z);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_TRUE(Questions[0].startsWith("undo.gba" + QString(kChangedOnDiskText)));
        auto expected = other;
        if (answer == Choice::Reload)
            std::copy_n(opened.begin() + static_cast<ptrdiff_t>(Member(st::kJoe, 0, 2)), 2,
                        expected.begin() + static_cast<ptrdiff_t>(Member(st::kJoe, 0, 2)));
        auto now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
        EXPECT_EQ(Box("txtLevel")->text(), answer == Choice::Reload ? level : "42");
        EXPECT_EQ(ActionText(answer == Choice::Reload ? "mnuRedo" : "mnuUndo"),
                  answer == Choice::Reload ? "Redo Save 001 Joe" : "Undo Save 001 Joe");
        EXPECT_TRUE(Warnings.empty());
        if (answer != Choice::Reload) continue;

        // The window saves on the file as it now is.
        Type(Box("txtLevel"), "43");
        Save();
        PutU16(&expected[Member(st::kJoe, 0, 2)], 43);
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
        EXPECT_EQ(Questions.size(), 1u);
        EXPECT_FALSE(Get<QAction>("mnuRedo")->isEnabled());
    }
}

// ---- backups

class DocumentWindowBackups : public DocumentWindow {
  public:
    // The choice is kept in the settings: each test starts from the default.
    void SetUp() override {
        QSettings().remove(kSetting);
        DocumentWindow::SetUp();
    }
    void TearDown() override {
        DocumentWindow::TearDown();
        QSettings().remove(kSetting);
    }
    static constexpr const char* kSetting = "backups/enabled";
};

TEST_F(DocumentWindowBackups, FirstSaveKeepsTheRomAsOpened) {
    EXPECT_TRUE(Get<QAction>("mnuKeepBackups")->isChecked());
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        QDir folder(Dir.filePath("tolvane-backups"));
        ASSERT_TRUE(folder.removeRecursively());
        Get<QAction>("mnuKeepBackups")->setChecked(keep);
        const QString path = WriteRom("backed.gba");
        Open(path);
        const auto opened = uitest::ReadFileBytes(path);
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
        EXPECT_TRUE(files[0].startsWith("backed.gba.")) << files[0].toStdString();
        EXPECT_EQ(uitest::ReadFileBytes(folder.filePath(files[0])), opened);
    }
    EXPECT_TRUE(Warnings.empty());
}

// ---- the title

TEST_F(DocumentWindow, TitleNamesTheFileAndMarksEdits) {
    EXPECT_EQ(Window->windowTitle(), "Tolvane - Beta");
    const QString path = WriteRom("titled.gba");
    Open(path);
    EXPECT_EQ(Window->windowTitle(), "titled.gba[*] - Tolvane - Beta");
    struct Step {
        const char* Name;
        std::function<void(DocumentWindow&)> Do;
        bool Modified;
    };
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
    EXPECT_EQ(Questions.size(), 1u); // the discarded edit's
    Open(WriteRom("second.gba"));
    EXPECT_EQ(Window->windowTitle(), "second.gba[*] - Tolvane - Beta");
    EXPECT_FALSE(Window->isWindowModified());
}

} // namespace
