// The whole-trainer actions of the main window: export and import through the
// file dialogs (answered by the test as a user would), randomize and erase,
// from the Trainer menu, their shortcuts and the action chooser. None of them
// writes to the ROM; the file is compared whole after each.
#include "MainWindowFixture.h"

#include "exchange/TrainerData.h"
#include "trainer/Records.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

constexpr int kOtherTrainer = 13; // six members of type 1, male, no items

// Answers the next file dialog: `check` sees it as shown, then it takes
// `path`, or is cancelled when `path` is empty.
class FileDialogAnswer {
  public:
    // Each instance polls every 5 ms; the timer fires inside the modal dialog's own event loop
    // while the triggering call is still blocked, so one instance must exist before the action
    // that opens its dialog. The timer dies with the object, so tests scope each answer to keep a
    // stale one from answering a later dialog.
    explicit FileDialogAnswer(QString path, std::function<void(QFileDialog*)> check = {})
        : m_path(std::move(path)), m_check(std::move(check)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }
    bool Shown() const { return m_shown; }

  private:
    void Answer() {
        // Ticks before the dialog is shown find no modal file dialog and return, so polling
        // continues until one appears.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopping first means the check and the answer run once, for the first file dialog only,
        // even if more ticks are queued.
        m_timer.stop();
        m_shown = true;
        if (m_check) m_check(dialog);
        // An empty path cancels, which lets a test look at what the dialog proposes without
        // writing anything.
        if (m_path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(m_path);
        QMetaObject::invokeMethod(dialog, "accept"); // as the dialog's own button does
    }

    QString m_path;
    std::function<void(QFileDialog*)> m_check;
    QTimer m_timer;
    bool m_shown = false;
};

// Checks the export dialog as first shown: a save dialog that keeps the overwrite question, offers
// only the one filter, and proposes `proposed` in the folder it is opened on.
void ExpectExportDialog(QFileDialog* dialog, const QString& proposed) {
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite)); // asks before replacing
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Tolvane Data (*.tvd)"});
    EXPECT_EQ(dialog->defaultSuffix(), "tvd");
    const QString chosen = dialog->selectedFiles().value(0);
    EXPECT_EQ(QFileInfo(chosen).fileName(), proposed);
    // selectedFiles gives a full path, so this ties the proposed name to the dialog's current
    // folder rather than to some other one.
    EXPECT_EQ(QFileInfo(chosen).absolutePath(), dialog->directory().absolutePath());
}

void ExpectImportDialog(QFileDialog* dialog) {
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile); // only an existing file
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Tolvane Data (*.tvd)"});
}

class ActionTest : public MainWindowTest {
  public:
    // The file dialogs remember their last folder in the user's settings;
    // the tests keep theirs apart from the user's.
    static void SetUpTestSuite() {
        MainWindowTest::SetUpTestSuite();
        // Test mode points QStandardPaths, and so the remembered folders, at test locations for
        // the whole suite.
        QStandardPaths::setTestModeEnabled(true);
    }

    // Triggers the action directly, with no regard to focus or an active window.
    void Trigger(const char* action) { Get<QAction>(action)->trigger(); }
    // Window shortcuts work in the active window; after a file dialog the
    // offscreen platform leaves none active, as a desktop would not.
    void Shortcut(Qt::Key key) {
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QTest::keyClick(Window.get(), key, Qt::ControlModifier);
    }
    // Runs the chooser entry at index `action`: Home goes to the first entry and each Down moves
    // one further, so 2 takes Import, Down, Down to Randomize. The assert stops the test if the
    // keys landed elsewhere, before OK runs the wrong action.
    void Choose(int action) {
        QComboBox* chooser = Combo("cboAction");
        chooser->setFocus();
        QTest::keyClick(chooser, Qt::Key_Home);
        for (int i = 0; i < action; ++i)
            QTest::keyClick(chooser, Qt::Key_Down);
        ASSERT_EQ(chooser->currentIndex(), action);
        QTest::mouseClick(Get<QPushButton>("cmdOK"), Qt::LeftButton);
    }
    const Party& CurrentParty() const { return Window->Editor().CurrentParty(); }
    // Copies trainer `trainer`'s 40-byte record out of a ROM image; trainer 13 starts 520 bytes
    // after Layout.TrainerOffset.
    std::vector<uint8_t> Record(const std::vector<uint8_t>& image, int trainer) const {
        const auto at = image.begin() + Layout.TrainerOffset + trainer * 40;
        return std::vector<uint8_t>(at, at + 40);
    }
};

TEST_F(ActionTest, ExportImportRoundTripAndSave) {
    const QString path = WriteRom("trip.gba");
    Open(path);
    const auto before = uitest::ReadFileBytes(path);
    const QString file = Dir.filePath("joe.tvd");
    {
        FileDialogAnswer answer(file, [](QFileDialog* d) { ExpectExportDialog(d, "Joe_001.tvd"); });
        Shortcut(Qt::Key_E);
        EXPECT_TRUE(answer.Shown());
    }
    const auto exported = uitest::ReadFileBytes(file);
    // Joe's file is the fixed header followed by his two party members of 16 bytes each.
    EXPECT_EQ(exported.size(), kTrainerDataHeaderSize + 2 * 16);
    EXPECT_EQ(exported, *ExportTrainerData(Window->Editor().Edited()));

    // The import goes into a different trainer, so any field the file fails to set would still
    // show trainer 13's value.
    Select(kOtherTrainer);
    {
        FileDialogAnswer answer(file, ExpectImportDialog);
        Shortcut(Qt::Key_I);
        EXPECT_TRUE(answer.Shown());
    }
    EXPECT_TRUE(Warnings.empty());
    EXPECT_EQ(Box("txtTrainerName")->text(), "Joe");
    EXPECT_EQ(Box("txtAmount")->text(), "2");
    EXPECT_EQ(Combo("cboAttackType")->currentIndex(), 3);
    // The trainer keeps its own party address, not the one in the file.
    const int32_t own = Layout.PartyOffsets[kOtherTrainer];
    // The party address shows as upper-case hexadecimal without a prefix.
    EXPECT_EQ(Box("txtPokemonOffset")->text(), QString::number(own, 16).toUpper());
    EXPECT_EQ(uitest::ReadFileBytes(path), before); // import writes nothing

    // Saved, the trainer's record is Joe's but for its party pointer, and
    // Joe's two members are written where its own party lies; Joe's party
    // stays as it was.
    QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton);
    EXPECT_TRUE(Warnings.empty());
    auto expected = before;
    auto joe = Record(before, st::kJoe);
    // Bytes 36 to 39 of a record are overwritten with trainer 13's own, so only the party pointer
    // differs from Joe's record.
    std::copy_n(before.begin() + Layout.TrainerOffset + kOtherTrainer * 40 + 36, 4,
                joe.begin() + 36);
    std::copy(joe.begin(), joe.end(), expected.begin() + Layout.TrainerOffset + kOtherTrainer * 40);
    // Joe's two members, 32 bytes, are expected at trainer 13's party offset.
    std::copy_n(before.begin() + Layout.PartyOffsets[st::kJoe], 2 * 16, expected.begin() + own);
    const auto after = uitest::ReadFileBytes(path);
    EXPECT_EQ(after, expected) << uitest::Differences(expected, after);
}

TEST_F(ActionTest, DefaultNameCannotLeaveTheFolder) {
    const QString path = WriteRom("names.gba");
    Open(path);
    const auto before = uitest::ReadFileBytes(path);
    struct Case {
        const char* Name;
        const char* Proposed;
    };
    // Characters not allowed in a file name become underscores before the suffix: "A/B" gives
    // "A_B" and then "A_B_001.tvd"; "Why?" gives "Why_" and so "Why__001.tvd", two underscores.
    const Case cases[] = {{"A/B", "A_B_001.tvd"}, {"Why?", "Why__001.tvd"}, {"Joe", "Joe_001.tvd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Type(Box("txtTrainerName"), c.Name);
        ASSERT_EQ(Box("txtTrainerName")->text(), c.Name);
        // A fresh answer each pass, cancelling, so the loop writes no file.
        FileDialogAnswer cancel({}, [&](QFileDialog* d) { ExpectExportDialog(d, c.Proposed); });
        Trigger("mnuExport");
        EXPECT_TRUE(cancel.Shown());
    }
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
    // Only the ROM is left in the folder: no cancelled export created a file.
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
                QStringList{"names.gba"});
}

TEST_F(ActionTest, ImportAsksBeforeChangingTheSharedClass) {
    // No runs first and Yes second, each on its own ROM copy, so Yes cannot be judged against a
    // ROM the No run changed.
    for (const Choice answer : {Choice::No, Choice::Yes}) {
        SCOPED_TRACE(answer == Choice::Yes ? "Yes" : "No");
        const QString path = WriteRom(answer == Choice::Yes ? "yes.gba" : "no.gba");
        Open(path);
        const auto before = uitest::ReadFileBytes(path);
        // Trainer 001's own file, but with another name and money rate for
        // its class, as a file from another game has.
        auto file = *ExportTrainerData(Window->Editor().Edited());
        // Byte 1 of the file is the trainer's class, which picks the class name's place in the
        // ROM.
        const int cls = file[1];
        // Adding 7 modulo 256 and swapping 0xBB with 0xBC both ensure each byte differs from what
        // the exporter wrote, whatever it was.
        file[40] = static_cast<uint8_t>(file[40] + 7);
        file[41] = static_cast<uint8_t>(file[41] == 0xBB ? 0xBC : 0xBB);
        const QString tvd = Dir.filePath("other.tvd");
        ASSERT_TRUE(uitest::WriteFileBytes(tvd, file));

        // Only questions asked by this import are counted; exactly one must be asked.
        Questions.clear();
        Answer = answer;
        {
            FileDialogAnswer dialog(tvd);
            Trigger("mnuImport");
            EXPECT_TRUE(dialog.Shown());
        }
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_TRUE(Questions[0].contains("class name and money rate"))
            << Questions[0].toStdString();
        EXPECT_TRUE(Questions[0].contains("shared with")) << Questions[0].toStdString();
        // From here every question is answered Save, so the save itself goes ahead.
        Answer = Choice::Save;
        QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton);
        EXPECT_TRUE(Warnings.empty());

        // No keeps the ROM as it was; Yes changes the class's name and its
        // money rate, and nothing else.
        const auto after = uitest::ReadFileBytes(path);
        // Class names are 13 bytes each, so the class name starts 13 * cls bytes after
        // Layout.ClassNamesOffset.
        const size_t nameAt = static_cast<size_t>(Layout.ClassNamesOffset + 13 * cls);
        if (answer == Choice::No) {
            EXPECT_EQ(after, before) << uitest::Differences(before, after);
        } else {
            // The changed file byte 41 is now the first byte of the class name in the ROM.
            EXPECT_EQ(after[nameAt], file[41]);
            auto expected = after;
            // Restoring the name and the whole money table, 4 bytes for each of MaxMoney + 1
            // entries, from `before` must give `before` back, so Yes changed nothing outside those
            // two places.
            std::copy_n(before.begin() + nameAt, 13, expected.begin() + nameAt);
            const auto money = before.begin() + Layout.MoneyTableOffset;
            std::copy(money, money + 4 * (Layout.Profile.MaxMoney + 1),
                      expected.begin() + Layout.MoneyTableOffset);
            EXPECT_EQ(expected, before) << uitest::Differences(before, expected);
            // And it did change something, so Yes was not ignored.
            EXPECT_NE(after, before);
        }
    }
}

TEST_F(ActionTest, MalformedFilesImportWithoutHarm) {
    const QString path = WriteRom("bad.gba");
    Open(path);
    const auto before = uitest::ReadFileBytes(path);
    // A zeroed header with the party type in byte 0 and the member count in bytes 32 to 35.
    auto header = [](uint8_t type, uint32_t count) {
        std::vector<uint8_t> bytes(kTrainerDataHeaderSize, 0);
        bytes[0] = type;
        PutU32(&bytes[32], count);
        return bytes;
    };
    // Adds `memberBytes` bytes of 0x41 after the header, so the member count promised and the
    // bytes given can disagree.
    auto withMembers = [&](uint8_t type, uint32_t count, size_t memberBytes) {
        auto bytes = header(type, count);
        bytes.resize(bytes.size() + memberBytes, 0x41);
        return bytes;
    };
    constexpr const char* kNoTrainerFile = "Error 7 while importing the trainer.";
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Warning; // the first line of the warning that refuses it
    };
    const Case cases[] = {
        {"ten bytes", std::vector<uint8_t>(10, 0x33), kNoTrainerFile},
        {"empty", {}, kNoTrainerFile},
        {"four members promised, one given", withMembers(3, 4, 16), kNoTrainerFile},
        {"party type 5", withMembers(5, 2, 32), kNoTrainerFile},
        {"party size 200", withMembers(1, 200, 6 * 16), kNoTrainerFile},
        {"class and items past the lists, double battle 7",
         [&] {
             // A one-member file with only 8 member bytes, class 0xFE in byte 1, 0xFFFF in bytes
             // 16 and 17 and 7 in bytes 24 to 27.
             auto bytes = withMembers(0, 1, 8);
             bytes[1] = 0xFE;
             PutU16(&bytes[16], 0xFFFF);
             PutU32(&bytes[24], 7);
             return bytes;
         }(),
         kNoTrainerFile},
        {"larger than any trainer data file", std::vector<uint8_t>(70000, 0),
         "Error 8 while importing the trainer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Warnings.clear();
        // Joe is selected afresh each pass so that the name compared is his.
        Select(st::kJoe);
        const QString name = Box("txtTrainerName")->text();
        const QString file = Dir.filePath("bad.tvd");
        ASSERT_TRUE(uitest::WriteFileBytes(file, c.Bytes));
        FileDialogAnswer answer(file);
        Trigger("mnuImport");
        ASSERT_TRUE(answer.Shown());
        // Every one is refused with a warning; not a field changes.
        ASSERT_EQ(Warnings.size(), 1u);
        // Warning lines are separated by CRLF; only the first is compared.
        EXPECT_EQ(Warnings[0].Text.section("\r\n", 0, 0), c.Warning);
        EXPECT_EQ(Box("txtTrainerName")->text(), name);
        EXPECT_FALSE(Window->isWindowModified());
        // Even the file promising 200 members leaves the party size shown at six or fewer.
        EXPECT_LE(Window->Editor().PartySizeNumber(), 6);
        EXPECT_EQ(uitest::ReadFileBytes(path), before);
    }
}

TEST_F(ActionTest, ExportToAPlaceThatCannotBeWritten) {
    Open(WriteRom("nowhere.gba"));
    // A name that leads into a folder that does not exist: the dialog sees
    // no file there, the write cannot create one, whoever runs the test.
    const QString file = Dir.filePath("nowhere.tvd");
    // The name is a link into a folder that does not exist: the dialog finds no file there, and a
    // write through the link fails.
    ASSERT_TRUE(QFile::link(Dir.filePath("missing/nowhere.tvd"), file));
    FileDialogAnswer answer(file);
    Trigger("mnuExport");
    ASSERT_TRUE(answer.Shown());
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0].Text.section("\r\n", 0, 0), "Error 1 while exporting the trainer.");
    EXPECT_TRUE(Warnings[0].Text.contains(file));
    // The failed write created nothing, so the link still points at nothing.
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The outcome a case is checked for; each of the four actions can be started from up to three
// places.
enum class Effect { Imported, Exported, Randomized, Erased };

TEST_F(ActionTest, MenuShortcutsAndChooserRunTheSameActions) {
    struct Case {
        const char* Name;
        std::function<void(ActionTest&)> Run;
        Effect Expect;
    };
    const Case cases[] = {
        {"menu Import", [](ActionTest& t) { t.Trigger("mnuImport"); }, Effect::Imported},
        {"Ctrl+I", [](ActionTest& t) { t.Shortcut(Qt::Key_I); }, Effect::Imported},
        {"chooser Import", [](ActionTest& t) { t.Choose(0); }, Effect::Imported},
        {"menu Export", [](ActionTest& t) { t.Trigger("mnuExport"); }, Effect::Exported},
        {"Ctrl+E", [](ActionTest& t) { t.Shortcut(Qt::Key_E); }, Effect::Exported},
        {"chooser Export", [](ActionTest& t) { t.Choose(1); }, Effect::Exported},
        {"menu Randomize", [](ActionTest& t) { t.Trigger("mnuRandomize"); }, Effect::Randomized},
        {"Ctrl+R", [](ActionTest& t) { t.Shortcut(Qt::Key_R); }, Effect::Randomized},
        {"chooser Randomize", [](ActionTest& t) { t.Choose(2); }, Effect::Randomized},
        {"menu Erase", [](ActionTest& t) { t.Trigger("mnuErase"); }, Effect::Erased},
        {"chooser Erase", [](ActionTest& t) { t.Choose(3); }, Effect::Erased},
    };
    const QString path = WriteRom("actions.gba");
    // The ROM bytes are read before any Open, so every case is compared with the file as written.
    const auto before = uitest::ReadFileBytes(path);
    // What the imports read: trainer 13 as exported.
    Open(path);
    Select(kOtherTrainer);
    const QString other = Dir.filePath("other.tvd");
    ASSERT_TRUE(uitest::WriteFileBytes(other, *ExportTrainerData(Window->Editor().Edited())));
    const QString otherName = Box("txtTrainerName")->text();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Reopening drops the previous case's edits; since no case saves, each starts again from
        // Joe.
        Open(path);
        ASSERT_EQ(SelectedRow(), st::kJoe);
        const Party party = CurrentParty();
        const QString exported = Dir.filePath("exported.tvd");
        // A file left by an earlier export must not make this case pass.
        QFile::remove(exported);
        std::unique_ptr<FileDialogAnswer> answer;
        // Only import and export show a dialog; Randomize and Erase get no answer object.
        if (c.Expect == Effect::Imported) answer = std::make_unique<FileDialogAnswer>(other);
        if (c.Expect == Effect::Exported) answer = std::make_unique<FileDialogAnswer>(exported);
        c.Run(*this);
        if (answer) {
            EXPECT_TRUE(answer->Shown());
        }

        switch (c.Expect) {
        case Effect::Imported:
            EXPECT_EQ(Box("txtTrainerName")->text(), otherName);
            // Trainer 13 has six members.
            EXPECT_EQ(Box("txtAmount")->text(), "6");
            break;
        case Effect::Exported:
            EXPECT_EQ(uitest::ReadFileBytes(exported),
                      *ExportTrainerData(Window->Editor().Edited()));
            break;
        case Effect::Randomized: {
            // One level and one AI value for the whole party, all six slots.
            const FullEntry& first = CurrentParty()[0].Full;
            EXPECT_NE(CurrentParty(), party);
            for (const PartySlot& slot : CurrentParty()) {
                EXPECT_EQ(slot.Full.Level, first.Level);
                EXPECT_EQ(slot.Full.AiValue, first.AiValue);
            }
            EXPECT_LE(first.Level, 100);
            // The shared AI value is a multiple of 10, the level at most 100.
            EXPECT_EQ(first.AiValue % 10, 0);
            // Randomize changes the party and leaves Joe's name and attack type as they were.
            EXPECT_EQ(Box("txtTrainerName")->text(), "Joe");
            EXPECT_EQ(Combo("cboAttackType")->currentIndex(), 3);
            break;
        }
        case Effect::Erased:
            EXPECT_EQ(Box("txtTrainerName")->text(), "");
            EXPECT_EQ(Box("txtMusic")->text(), "0");
            EXPECT_EQ(Box("txtSprite")->text(), "0");
            EXPECT_EQ(Combo("cboTrainerClass")->currentIndex(), 0);
            EXPECT_EQ(CurrentParty(), Party{});
            // Erase clears the name, music, sprite, class and every party slot; the amount box
            // then shows 2.
            EXPECT_EQ(Box("txtAmount")->text(), "2");
            break;
        }
        EXPECT_TRUE(Warnings.empty());
        EXPECT_EQ(uitest::ReadFileBytes(path), before);
    }
}

TEST_F(ActionTest, ShortcutsWorkFromATextBox) {
    Open(WriteRom("focus.gba"));
    const Party party = CurrentParty();
    Box("txtUnknown")->setFocus();
    // The Ctrl keys go to the focused text box itself, so the window's shortcuts must still take
    // them past it.
    QTest::keyClick(Box("txtUnknown"), Qt::Key_R, Qt::ControlModifier);
    EXPECT_NE(CurrentParty(), party);
    const QString file = Dir.filePath("focus.tvd");
    // Created before Ctrl+E, whose export dialog it answers; the export then writes the file.
    FileDialogAnswer answer(file);
    QTest::keyClick(Box("txtUnknown"), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(answer.Shown());
    EXPECT_TRUE(QFileInfo::exists(file));
}

} // namespace
