// The main window: its start state and places, opening ROMs from the command
// line and the dialog, refused and corrupted ROMs, panels, number boxes and
// typing limits, the members the relocation dialogs use, Japanese ROMs, and
// finding trainers by name and by index.
#include "MainWindowFixture.h"

#include "ui/controls/SpinArrows.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

// Adds two helpers to MainWindowTest. Action fetches a menu command by object name. ExpectNoRom
// checks the state that an empty start, a refused ROM or a cancelled open all have to leave.
class MainWindowTests : public MainWindowTest {
  protected:
    QAction* Action(const char* name) const { return Get<QAction>(name); }

    // What every failed or cancelled open leaves: no facts, no lists, no editor.
    void ExpectNoRom() const {
        for (const char* label : {"lblName", "lblCode", "lblLanguage", "lblVersion"})
            EXPECT_EQ(Get<QLabel>(label)->text(), "???") << label;
        EXPECT_EQ(RowCount(), 0);
        EXPECT_EQ(Combo("cboSpecies")->count(), 0);
        EXPECT_EQ(Combo("cboAttack3")->count(), 0);
        EXPECT_FALSE(Get<QWidget>("lstTrainers")->isEnabled());
        EXPECT_FALSE(Get<QWidget>("fraTrainer")->isEnabled());
        EXPECT_FALSE(Get<QWidget>("cmdSave")->isEnabled());
        EXPECT_TRUE(Box("txtTrainerName")->text().isEmpty());
        EXPECT_TRUE(Box("txtLevel")->text().isEmpty());
        // Each command that needs a ROM is disabled.
        for (const char* item :
             {"mnuSave", "mnuImport", "mnuExport", "mnuRandomize", "mnuErase", "mnuEditAmount"})
            EXPECT_FALSE(Action(item)->isEnabled()) << item;
        // isVisibleTo is measured against the window, so this check does not depend on whether the
        // window itself is shown.
        EXPECT_FALSE(Get<QWidget>("picAlert")->isVisibleTo(Window.get()));
    }
};

// The state before any ROM is opened, including the italic "Start Search" text that the search box
// holds as its text, and the disabled index box showing "000".
TEST_F(MainWindowTests, StartState) {
    EXPECT_EQ(Window->windowTitle(), "Tolvane - Beta");
    // The client area has this exact size in pixels.
    EXPECT_EQ(Get<QWidget>("client")->size(), QSize(617, 473));
    // Where each control stands, and how the window grows: test_window_layout.cpp.
    ExpectNoRom();
    EXPECT_EQ(Box("txtSearch")->text(), "Start Search");
    EXPECT_TRUE(Box("txtSearch")->font().italic());
    EXPECT_EQ(Box("txtIndex")->text(), "000");
    EXPECT_FALSE(Box("txtIndex")->isEnabled());
    EXPECT_EQ(Combo("cboAction")->currentText(), "Import");
    EXPECT_EQ(Get<QPushButton>("cmdSwitch")->text(), "-> Pokémon Data");
    EXPECT_TRUE(Get<QWidget>("fraTrainer")->isVisible());
    EXPECT_FALSE(Get<QWidget>("fraPokemon")->isVisible());
    EXPECT_FALSE(Get<QLabel>("lblCopyright")->text().isEmpty());
    EXPECT_TRUE(Action("mnuOpen")->isEnabled());
    EXPECT_TRUE(Action("mnuAbout")->isEnabled());
    EXPECT_FALSE(Action("mnuAdvanced")->isEnabled());
    EXPECT_FALSE(Action("mnuTools")->isVisible());
    EXPECT_FALSE(Action("mnuTrainersEye")->isVisible());
    EXPECT_FALSE(Action("mnuLiveUpdate")->isVisible());
    EXPECT_TRUE(Action("mnuAutoCheck")->isChecked());
    EXPECT_EQ(Action("mnuOpen")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(Action("mnuSave")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(Action("mnuRandomize")->shortcut(), QKeySequence("Ctrl+R"));
}

// Each case is run in a fresh MainWindow, replacing the previous one, so no loaded file carries
// over. .gba, .agb and .bin open in any letter case. A quoted path opens, and a path split at its
// space is joined back together. A missing file, a .txt file, a folder and no arguments all open
// nothing, with no warning and no file chooser.
TEST_F(MainWindowTests, CommandLine) {
    const QString rom = WriteRom("fire red.gba");
    const auto bytes = uitest::ReadFileBytes(rom);
    for (const char* name : {"rom.GBA", "rom.agb", "rom.bin", "notes.txt"})
        ASSERT_TRUE(uitest::WriteFileBytes(Dir.filePath(name), bytes));
    // A folder named like a ROM must be refused. A file with no extension of its own, whose only
    // dot is in the folder name, must be refused too, so the extension is taken from the file name
    // alone.
    ASSERT_TRUE(QDir(Dir.path()).mkpath("dir.gba"));
    ASSERT_TRUE(uitest::WriteFileBytes(Dir.filePath("dir.gba/file"), bytes));

    const QString d = Dir.path();
    const struct {
        const char* Name;
        QStringList Arguments;
        QString Opens; // the file that opens; empty: nothing opens
    } cases[] = {
        {"quoted path with a space", {'"' + rom + '"'}, rom},
        {"path split at its space", {d + "/fire", "red.gba"}, rom},
        {"upper-case extension", {d + "/rom.GBA"}, d + "/rom.GBA"},
        {"agb", {d + "/rom.agb"}, d + "/rom.agb"},
        {"bin", {d + "/rom.bin"}, d + "/rom.bin"},
        {"missing file", {d + "/missing.gba"}, {}},
        {"text file", {d + "/notes.txt"}, {}},
        {"nothing", {}, {}},
        {"folder named like a ROM", {d + "/dir.gba"}, {}},
        {"dot only in a folder name", {d + "/dir.gba/file"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Window = std::make_unique<MainWindow>();
        Window->show();
        Window->OpenCommandLineFile(c.Arguments);
        EXPECT_EQ(ChooserCalls, 0);
        EXPECT_TRUE(Warnings.empty());
        EXPECT_EQ(Window->LoadedFile(), c.Opens);
        if (c.Opens.isEmpty()) {
            ExpectNoRom();
        } else {
            EXPECT_EQ(Get<QLabel>("lblCode")->text(), "BPRE");
            // A successful open selects trainer row 1.
            EXPECT_EQ(SelectedRow(), 1);
        }
    }
}

TEST_F(MainWindowTests, OpenShowsTrainer001) {
    Open(WriteRom("fr.gba"));
    ASSERT_TRUE(Warnings.empty());
    // The whole 12-character title is shown, including its trailing space.
    EXPECT_EQ(Get<QLabel>("lblName")->text(), "SAMPLE BPRE "); // all 12 title characters
    EXPECT_EQ(Get<QLabel>("lblCode")->text(), "BPRE");
    EXPECT_EQ(Get<QLabel>("lblLanguage")->text(), "English");
    EXPECT_EQ(Get<QLabel>("lblVersion")->text(), "1.0");
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), Get<QWidget>("lstTrainers"));
    EXPECT_EQ(Box("txtID")->text(), "001");
    EXPECT_EQ(Box("txtTrainerName")->text(), "Joe");
    EXPECT_TRUE(Box("txtTrainerName")->isEnabled());
    EXPECT_TRUE(Box("txtID")->isReadOnly());
    // Each list line is the trainer's three-digit uppercase hex ID, a tab, and the trainer's name.
    EXPECT_EQ(Line(1), "001\tJoe");
    EXPECT_EQ(Line(0x1A), "01A\tUlfe");
    // Rows run from 0 to MaxTrainer, so there is one more row than MaxTrainer.
    EXPECT_EQ(RowCount(), Layout.Profile.MaxTrainer + 1);

    // Every command but Undo and Redo, which wait for a change to the ROM.
    for (QAction* action : Window->menuBar()->findChildren<QAction*>())
        if (action->isVisible() && action != Action("mnuUndo") && action != Action("mnuRedo")) {
            EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        }
    EXPECT_FALSE(Action("mnuUndo")->isEnabled());
    EXPECT_FALSE(Action("mnuRedo")->isEnabled());
    EXPECT_FALSE(Action("mnuTools")->isVisible());
    EXPECT_FALSE(Action("mnuTrainersEye")->isVisible());

    const GameProfile& p = Layout.Profile;
    // Control limits come from the game profile. The species, class and attack boxes have one
    // entry for each value from 0 to the maximum. The item boxes have one entry more than that,
    // and their first entry is the dash line.
    EXPECT_EQ(Window->findChild<SpinArrows*>("udSprite")->Max(), p.MaxSprite);
    EXPECT_EQ(Combo("cboSpecies")->count(), p.MaxSpecies + 1);
    EXPECT_EQ(Combo("cboTrainerClass")->count(), p.MaxClass + 1);
    EXPECT_EQ(Combo("cboItem0")->itemText(0), "--------");
    // One list of names behind all attack boxes and one behind all item
    // boxes, each box with a selection of its own.
    for (const char* name : {"cboAttack1", "cboAttack2", "cboAttack3"})
        EXPECT_EQ(Combo(name)->model(), Combo("cboAttack0")->model()) << name;
    for (const char* name : {"cboItem1", "cboItem2", "cboItem3"})
        EXPECT_EQ(Combo(name)->model(), Combo("cboHeldItem")->model()) << name;
    EXPECT_EQ(Combo("cboAttack0")->count(), p.MaxMove + 1);
    EXPECT_EQ(Combo("cboItem0")->count(), p.MaxItem + 2);
    // Down moves only cboItem0 to entry 1, while cboItem1 stays at 0. The model is shared, but
    // each box keeps its own selection.
    Combo("cboItem0")->setFocus();
    QTest::keyClick(Combo("cboItem0"), Qt::Key_Down);
    EXPECT_EQ(Combo("cboItem0")->currentIndex(), 1);
    EXPECT_EQ(Combo("cboItem1")->currentIndex(), 0);
}

TEST_F(MainWindowTests, RefusedAndBrokenRoms) {
    const QString good = WriteRom("good.gba");
    // Returns a sample modifier that overwrites the single byte at the given offset with the given
    // value.
    auto patchByte = [](int32_t at, uint8_t value) {
        return [at, value](std::vector<uint8_t>& bytes, const samples::SampleLayout&) {
            bytes[static_cast<size_t>(at)] = value;
        };
    };
    samples::SampleOptions corrupt;
    corrupt.CorruptTrainerPointer = true;
    ASSERT_TRUE(uitest::WriteFileBytes(Dir.filePath("short.gba"), std::vector<uint8_t>(0x40, 0)));
    const struct {
        const char* Name;
        QString Path;
        QString Message;   // the whole message, or its first line
        QString CodeShown; // lblCode while the message is up
    } cases[] = {
        {"unknown region letter", WriteRom("region.gba", {}, patchByte(0xAF, 'X')),
         kNotSupportedMessage, "BPRX"},
        {"unknown version", WriteRom("version.gba", {}, patchByte(0xBC, 9)), kNotSupportedMessage,
         "BPRE"},
        {"file shorter than a header", Dir.filePath("short.gba"), kNotSupportedMessage, ""},
        {"trainer pointer before the file", WriteRom("corrupt.gba", corrupt), kCorruptedMessage,
         "BPRE"},
        {"missing file", Dir.filePath("gone.gba"), "Error 1 while loading the ROM.", "???"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(good);
        ASSERT_GT(RowCount(), 0);
        Warnings.clear();
        QString codeShown;
        // The callback captures codeShown by reference, and codeShown belongs to this pass only,
        // so the callback is cleared right after the open.
        OnWarning = [&] { codeShown = Get<QLabel>("lblCode")->text(); };
        ChooserAnswer = c.Path;
        Action("mnuOpen")->trigger();
        OnWarning = nullptr;
        ASSERT_EQ(Warnings.size(), 1u);
        EXPECT_EQ(Warnings[0].Title, "Tolvane");
        EXPECT_EQ(Warnings[0].Text.section("\r\n", 0, 0), c.Message);
        EXPECT_EQ(codeShown, c.CodeShown);
        ExpectNoRom();
        // "Advanced" stays enabled; only its item is switched off.
        EXPECT_TRUE(Action("mnuAdvanced")->isEnabled());
        EXPECT_EQ(Window->LoadedFile(), c.Path);
    }
    // Warnings is cleared at the start of each pass, so after the loop it holds only the
    // missing-file warning, and that warning names the file.
    EXPECT_TRUE(Warnings[0].Text.contains("gone.gba"));
}

// Ctrl+O with an empty chooser answer is a cancelled dialog. It unloads the open ROM instead of
// keeping it, with no warning.
TEST_F(MainWindowTests, CancelledDialogPutsTheRomAway) {
    Open(WriteRom("fr.gba"));
    ASSERT_EQ(SelectedRow(), 1);
    ChooserAnswer.clear();
    QTest::keyClick(Window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ChooserCalls, 1);
    EXPECT_TRUE(Warnings.empty());
    EXPECT_TRUE(Window->LoadedFile().isEmpty());
    ExpectNoRom();
}

TEST_F(MainWindowTests, PanelsTakeTurns) {
    auto* button = Get<QPushButton>("cmdSwitch");
    auto* trainer = Get<QWidget>("fraTrainer");
    auto* pokemon = Get<QWidget>("fraPokemon");
    Open(WriteRom("fr.gba"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), "<- Trainer Data");
    EXPECT_TRUE(pokemon->isVisible());
    EXPECT_FALSE(trainer->isVisible());
    // Opening a ROM keeps the panel that is shown.
    Open(Window->LoadedFile());
    EXPECT_TRUE(pokemon->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), "-> Pokémon Data");
    EXPECT_TRUE(trainer->isVisible());
    EXPECT_FALSE(pokemon->isVisible());
}

// Each keystroke that is not a digit, or that would take the value out of [Min, Max], is dropped.
// For example, "200" in the music box keeps "20", because 200 is above 127. "9x9" becomes "99".
TEST_F(MainWindowTests, NumberBoxes) {
    Open(WriteRom("fr.gba"));
    const struct {
        const char* Box;
        const char* Arrows;
        int Min, Max;
        const char* Typed;
        const char* Shown;
    } cases[] = {
        {"txtMusic", "udMusic", 0, 127, "200", "20"},
        {"txtSprite", "udSprite", 0, Layout.Profile.MaxSprite, "9x9", "99"},
        {"txtMoneyRate", "udMoneyRate", 1, 255, "0", "10"},
        {"txtLevel", "udLevel", 0, 100, "4a2", "42"},
        {"txtAIValue", "udAIValue", 0, 255, "2567", "25"}, // 256 is out of range, 257 too
        {"txtAmount", "udAmount", 1, 6, "7", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box);
        auto* arrows = Window->findChild<SpinArrows*>(c.Arrows);
        ASSERT_NE(arrows, nullptr);
        EXPECT_EQ(arrows->Min(), c.Min);
        EXPECT_EQ(arrows->Max(), c.Max);
        EXPECT_TRUE(arrows->Enabled());
        Type(Box(c.Box), c.Typed);
        EXPECT_EQ(Box(c.Box)->text(), c.Shown);
    }
    // The count box accepts 0 only while a trainer without a party is shown.
    auto* amount = Window->findChild<SpinArrows*>("udAmount");
    Get<QTreeView>("lstTrainers")
        ->setCurrentIndex(Get<QTreeView>("lstTrainers")->model()->index(st::kEmpty, 0));
    EXPECT_EQ(amount->Min(), 0);
    EXPECT_EQ(Box("txtAmount")->text(), "0");
    EXPECT_FALSE(Get<QScrollBar>("vsbPoke")->isEnabled());
    Get<QTreeView>("lstTrainers")
        ->setCurrentIndex(Get<QTreeView>("lstTrainers")->model()->index(st::kJoe, 0));
    EXPECT_EQ(amount->Min(), 1);
}

TEST_F(MainWindowTests, TypingLimitsDoNotCutShownText) {
    // Trainer 1's "Unknown" is the most negative 32-bit number: 11 characters.
    Open(WriteRom(
        "fr.gba", {}, [](std::vector<uint8_t>& bytes, const samples::SampleLayout& layout) {
            // The offset is 40 bytes on, into trainer 1's record, plus 28. The value written is
            // 0x80000000, which shows as INT32_MIN, -2147483648.
            PutU32(&bytes[static_cast<size_t>(layout.TrainerOffset + 40 + 28)], 0x80000000u);
        }));
    QLineEdit* unknown = Box("txtUnknown");
    EXPECT_EQ(unknown->text(), "-2147483648");
    unknown->setFocus();
    // The cursor goes to the end, so the refused 5 would have been appended. Backspace must still
    // work on text that is over the limit.
    unknown->end(false);
    QTest::keyClick(unknown, Qt::Key_5);
    EXPECT_EQ(unknown->text(), "-2147483648"); // longer than six: no more typing
    QTest::keyClick(unknown, Qt::Key_Backspace);
    EXPECT_EQ(unknown->text(), "-214748364");

    const struct {
        const char* Box;
        const char* Typed;
        const char* Shown;
    } cases[] = {
        {"txtTrainerName", "Abcdefghijklmn", "Abcdefghijk"},
        {"txtClass", "Abcdefghijklmn", "Abcdefghijkl"},
        {"txtUnknown", "12345678", "123456"},
    };
    // Typing stops at each box's limit: 11 characters for the trainer name, 12 for the class and 6
    // for the unknown value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box);
        Type(Box(c.Box), c.Typed);
        EXPECT_EQ(Box(c.Box)->text(), c.Shown);
    }
    // A name box's edit field has its limit too (10 for species).
    Window->findChild<QPushButton*>("cmdSwitch")->click();
    QComboBox* species = Combo("cboSpecies");
    species->setFocus();
    species->lineEdit()->selectAll();
    QTest::keyClicks(species, "xqxqxqxqxqxqxq");
    EXPECT_EQ(species->lineEdit()->text(), "xqxqxqxqxq");
}

TEST_F(MainWindowTests, NameBoxesComplete) {
    Open(WriteRom("fr.gba"));
    Get<QPushButton>("cmdSwitch")->click();
    QComboBox* species = Combo("cboSpecies");
    // The first species whose name is the only one with its first three letters.
    int entry = -1;
    // findText returns the first entry that starts with the prefix. Equality therefore means no
    // earlier entry shares these three letters, so completion of the prefix must land on entry i.
    for (int i = 1; i < species->count() && entry < 0; ++i) {
        const QString prefix = species->itemText(i).left(3);
        if (prefix.size() == 3 && species->findText(prefix, Qt::MatchStartsWith) == i) entry = i;
    }
    ASSERT_GE(entry, 0);
    const QString name = species->itemText(entry);
    species->setFocus();
    species->lineEdit()->selectAll();
    // The prefix is typed in lower case. Completion ignores case, fills in the full name and
    // selects only the added part.
    QTest::keyClicks(species, name.left(3).toLower());
    EXPECT_EQ(species->lineEdit()->text(), name);
    EXPECT_EQ(species->lineEdit()->selectedText(), name.mid(3));
    EXPECT_EQ(species->currentIndex(), entry);
    // The rule ran: the shown slot holds the species.
    EXPECT_EQ(Window->Editor().View().Species, entry);

    // Leaving a box whose text names nothing selects its first entry.
    species->lineEdit()->selectAll();
    // Moving the focus to the level box is what triggers the fallback to entry 0, in both the box
    // and the editor's view.
    QTest::keyClicks(species, "xq");
    Box("txtLevel")->setFocus();
    EXPECT_EQ(species->currentIndex(), 0);
    EXPECT_EQ(Window->Editor().View().Species, 0);
}

// PartyAddress is uppercase hex without a prefix. The table sizes are record count × record size.
// For example, SetMaxTrainer(9) gives 10 records (0 to 9) × 40 bytes = 400 bytes.
TEST_F(MainWindowTests, MembersForTheRelocationDialogs) {
    Open(WriteRom("fr.gba"));
    EXPECT_EQ(Window->TrainerPointer(), Layout.Profile.TrainerPointer);
    EXPECT_EQ(Window->TrainerOffset(), Layout.TrainerOffset);
    EXPECT_EQ(Window->TrainerSize(), 40);
    EXPECT_EQ(Window->PartyAddress(), QString::number(Layout.PartyOffsets[st::kJoe], 16).toUpper());

    // A count of 40000 is refused with Errc::Overflow, while 899 is accepted and read back by
    // MaxTrainer.
    Status overflow = Window->SetMaxTrainer(40000);
    EXPECT_EQ(overflow.error().Code, Errc::Overflow);
    EXPECT_TRUE(Window->SetMaxTrainer(899).ok());
    EXPECT_EQ(Window->MaxTrainer(), 899);
    ASSERT_TRUE(Window->SetMaxTrainer(9).ok());
    EXPECT_EQ(Window->TrainerOldSpace(), 400);
    // ReloadTrainers rebuilds the list from the new maximum: rows 0 to 9.
    Window->ReloadTrainers();
    EXPECT_EQ(RowCount(), 10);
    // The trainer shown stays shown.
    EXPECT_EQ(SelectedRow(), st::kJoe);
    EXPECT_EQ(Box("txtID")->text(), "001");

    // Three stored members with custom attacks take 48 bytes; six plain
    // members with items need 48 too.
    Get<QTreeView>("lstTrainers")
        ->setCurrentIndex(Get<QTreeView>("lstTrainers")->model()->index(st::kLongName, 0));
    EXPECT_EQ(Window->PartyOldSpace(), 48);
    Type(Box("txtAmount"), "6");
    Combo("cboAttackType")->setCurrentIndex(2);
    EXPECT_EQ(Window->PartyNewSpace(), 48);

    // The address is given as a ROM offset. The stored party pointer adds the GBA ROM base,
    // 0x08000000, to give 0x081F0000.
    Window->SetPartyAddress("1F0000");
    EXPECT_EQ(Window->PartyAddress(), "1F0000");
    EXPECT_EQ(Window->Editor().CurrentRecord().PartyPointer(), 0x081F0000);
}

// A Japanese code (BPRJ) disables the name and class boxes and uses 32-byte trainer records, so 10
// records take 320 bytes. The maximum is set back afterwards so the full table stays in place for
// the rest of the test.
TEST_F(MainWindowTests, JapaneseRom) {
    samples::SampleOptions options;
    options.Code = "BPRJ";
    const QString path = WriteRom("jp.gba", options);
    Open(path);
    ASSERT_TRUE(Warnings.empty());
    EXPECT_EQ(Get<QLabel>("lblLanguage")->text(), "Japanese");
    EXPECT_FALSE(Box("txtTrainerName")->isEnabled());
    EXPECT_FALSE(Box("txtClass")->isEnabled());
    EXPECT_TRUE(Box("txtMusic")->isEnabled());
    EXPECT_EQ(Window->TrainerSize(), 32);
    ASSERT_TRUE(Window->SetMaxTrainer(9).ok());
    EXPECT_EQ(Window->TrainerOldSpace(), 320);
    ASSERT_TRUE(Window->SetMaxTrainer(Layout.Profile.MaxTrainer).ok());

    // The attack lists start with "-": list position = move number + 1.
    QComboBox* attack = Combo("cboAttack0");
    EXPECT_EQ(attack->count(), Layout.Profile.MaxMove + 2);
    EXPECT_EQ(attack->itemText(0), "-");
    // The first attack of the first party member shown.
    const int16_t move = Window->Editor().CurrentParty()[0].Full.Attacks[0];
    EXPECT_EQ(attack->currentIndex(), move + 1);
    EXPECT_EQ(attack->currentText(),
              QString::fromStdU16String(
                  std::u16string(Window->Editor().Lists().Moves[static_cast<size_t>(move)])));

    // Choosing the next entry stores the next move, in the 32-byte record's party.
    const auto before = uitest::ReadFileBytes(path);
    Get<QPushButton>("cmdSwitch")->click();
    attack->setFocus();
    QTest::keyClick(attack, Qt::Key_Down);
    const QString line = Line(1);
    QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton);
    ASSERT_TRUE(Warnings.empty());
    auto expected = before;
    // The only expected change is the 16-bit word 8 bytes into Joe's party, which becomes move +
    // 1. The list line for trainer 1 must stay the same.
    const size_t word = static_cast<size_t>(Layout.PartyOffsets[st::kJoe] + 8);
    PutU16(&expected[word], static_cast<uint16_t>(move + 1));
    const auto after = uitest::ReadFileBytes(path);
    EXPECT_EQ(after, expected) << uitest::Differences(expected, after);
    EXPECT_EQ(Line(1), line);
}

// Each step checks the selected row after its keys. Adding a letter searches again; Backspace only
// shortens the text. Enter moves to the next trainer whose name starts with the text, and
// Shift+Enter to the previous one. When there is no match in that direction, the selection stays
// where it is.
TEST_F(MainWindowTests, SearchByName) {
    // Trainer names beginning with "Bo": 006, 016, 026, 036, ... and the last one, 2E6.
    Open(WriteRom("fr.gba"));
    QLineEdit* search = Box("txtSearch");
    search->setFocus();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(search->font().italic());
    const struct {
        const char* Step;
        QString Keys; // typed characters; "\b" Backspace, "\r" Enter, "\x01" Shift+Enter
        int Row;
    } steps[] = {
        {"first letter", "b", 6},
        {"second letter searches from the top", "o", 6},
        {"third letter", "p", 0x16},
        {"Backspace does not search", "\b", 0x16},
        {"typing again searches", "s", 0x26},
        {"back to bo", "\b", 0x26},
        {"Enter: next", "\r", 0x36},
        {"Shift+Enter: previous", "\x01", 0x26},
        {"Shift+Enter again", "\x01\x01", 6},
        {"no earlier match", "\x01", 6},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        for (QChar key : step.Keys) {
            if (key == u'\b')
                QTest::keyClick(search, Qt::Key_Backspace);
            else if (key == u'\r')
                QTest::keyClick(search, Qt::Key_Return);
            else if (key == u'\x01')
                QTest::keyClick(search, Qt::Key_Return, Qt::ShiftModifier);
            else
                QTest::keyClicks(search, QString(key));
        }
        EXPECT_EQ(SelectedRow(), step.Row);
    }
    // After all the steps, the box holds "bo".
    EXPECT_EQ(search->text(), "bo");

    // On the last matching trainer Enter does nothing.
    Get<QTreeView>("lstTrainers")
        ->setCurrentIndex(Get<QTreeView>("lstTrainers")->model()->index(RowCount() - 1, 0));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(SelectedRow(), RowCount() - 1);

    // Backspace in an empty box: the next character does not search, the one after does.
    search->clear();
    Get<QTreeView>("lstTrainers")
        ->setCurrentIndex(Get<QTreeView>("lstTrainers")->model()->index(0, 0));
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClicks(search, "b");
    EXPECT_EQ(SelectedRow(), 0);
    QTest::keyClicks(search, "o");
    EXPECT_EQ(SelectedRow(), 6);

    // Leaving the emptied box brings the placeholder back, whole and without searching.
    search->clear();
    Box("txtIndex")->setFocus();
    EXPECT_EQ(search->text(), "Start Search");
    EXPECT_TRUE(search->font().italic());
    EXPECT_EQ(SelectedRow(), 6);
    // Entering a box that holds typed text selects all of it.
    search->setFocus();
    QTest::keyClicks(search, "bos");
    Box("txtIndex")->setFocus();
    search->setFocus();
    EXPECT_EQ(search->selectedText(), "bos");
}

// The index box takes hex and shows it in upper case. An index past the last row selects the last
// row and shows its number. Letters beyond F are dropped, so "g7" gives 7. Typing "0" jumps to row
// 0.
TEST_F(MainWindowTests, JumpByIndex) {
    Open(WriteRom("fr.gba"));
    QLineEdit* index = Box("txtIndex");
    index->setFocus();
    EXPECT_TRUE(index->text().isEmpty());
    const QString last = QString::number(RowCount() - 1, 16).toUpper();
    const struct {
        const char* Typed;
        QString Shown;
        int Row;
    } cases[] = {
        {"1f", "1F", 31}, {"FFF", last, RowCount() - 1},
        {"a", "A", 10},   {"000", "000", 0}, // "0" jumps; the placeholder's text then does not
        {"g7", "7", 7},                      // letters beyond F are dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        index->selectAll();
        QTest::keyClicks(index, c.Typed);
        EXPECT_EQ(index->text(), c.Shown);
        EXPECT_EQ(SelectedRow(), c.Row);
    }
    // Backspace shortens without jumping; Enter jumps to what is shown.
    QTest::keyClicks(index, "2");
    EXPECT_EQ(SelectedRow(), 0x72);
    QTest::keyClick(index, Qt::Key_Backspace);
    EXPECT_EQ(SelectedRow(), 0x72);
    QTest::keyClick(index, Qt::Key_Return);
    EXPECT_EQ(SelectedRow(), 7);

    // A pasted text that is no number selects nothing.
    QApplication::clipboard()->setText("zz");
    index->selectAll();
    // Pasting "zz" leaves the selection on 7, because the text is no number.
    QTest::keyClick(index, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(SelectedRow(), 7);

    // The placeholder's text counts as the placeholder: Enter does not jump,
    // and the box empties on entering.
    index->selectAll();
    // Typing "000" jumps to row 0 as it is typed. After the list is moved to row 5, Enter with
    // "000" in the box does not jump, because that text counts as the placeholder.
    QTest::keyClicks(index, "000");
    QTest::keyClick(index, Qt::Key_Return);
    EXPECT_EQ(SelectedRow(), 0);
    Get<QTreeView>("lstTrainers")
        ->setCurrentIndex(Get<QTreeView>("lstTrainers")->model()->index(5, 0));
    QTest::keyClick(index, Qt::Key_Return);
    EXPECT_EQ(SelectedRow(), 5);
    Box("txtSearch")->setFocus();
    // Taking the focus empties the box; losing it while empty restores the italic "000".
    index->setFocus();
    EXPECT_TRUE(index->text().isEmpty());
    // Left empty, it shows the placeholder again.
    Box("txtSearch")->setFocus();
    EXPECT_EQ(index->text(), "000");
    EXPECT_TRUE(index->font().italic());
}

} // namespace
