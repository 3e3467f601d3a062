// The party table below the "Pokémon Data" boxes of a grown window, driven
// with keys and clicks: it shows every member as the boxes show it, its
// current row is the member the boxes show, edits in it and in the boxes show
// in each other at once, its edits save the very bytes the same edits in the
// boxes save (whole files compared) and can be taken back with Ctrl+Z.
#include "MainWindowFixture.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

enum Column { kSpecies, kLevel, kHeldItem, kAiValue, kAttack1, kAttack4 = kAttack1 + 3 };

class PartyTableTest : public MainWindowTest {
  public:
    // A ROM open in a grown window, the "Pokémon Data" panel shown.
    void OpenGrown(const QString& path) {
        Window->resize(1280, 800);
        Open(path);
        if (!Get<QWidget>("fraPokemon")->isVisible()) Get<QPushButton>("cmdSwitch")->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(Table()->isVisible());
    }
    QTableView* Table() const { return Get<QTableView>("tblParty"); }
    QString Cell(int row, int column) const {
        return Table()->model()->index(row, column).data().toString();
    }
    void ClickCell(int row, int column) {
        const QRect cell = Table()->visualRect(Table()->model()->index(row, column));
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Types into a cell as a user does: the keys start the editor, Enter ends it.
    void TypeInCell(int row, int column, const QString& text) {
        ClickCell(row, column);
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // What the one-member boxes show, in the table's columns.
    QStringList Boxes() const {
        return {Combo("cboSpecies")->currentText(),  Box("txtLevel")->text(),
                Combo("cboHeldItem")->currentText(), Box("txtAIValue")->text(),
                Combo("cboAttack0")->currentText(),  Combo("cboAttack1")->currentText(),
                Combo("cboAttack2")->currentText(),  Combo("cboAttack3")->currentText()};
    }
    QStringList Row(int row) const {
        QStringList cells;
        for (int column = 0; column <= kAttack4; ++column)
            cells << Cell(row, column);
        return cells;
    }
    bool Editable(int row, int column) const {
        return Table()->model()->flags(Table()->model()->index(row, column)) & Qt::ItemIsEditable;
    }
};

TEST_F(PartyTableTest, OnlyAGrownWindowHasRoomForIt) {
    Open(WriteRom("small.gba"));
    Get<QPushButton>("cmdSwitch")->click();
    EXPECT_FALSE(Table()->isVisible());
    Window->resize(Window->width(), Window->height() + 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Table()->isVisible());
    EXPECT_GE(Table()->height(),
              Table()->horizontalHeader()->height() + Table()->verticalHeader()->sectionSize(0));
}

TEST_F(PartyTableTest, RowsAreTheMembersAsTheBoxesShowThem) {
    OpenGrown(WriteRom("show.gba"));
    const QStringList captions{"Species",  "Level",    "Held Item", "AI Value",
                               "Attack 1", "Attack 2", "Attack 3",  "Attack 4"};
    for (int column = 0; column < captions.size(); ++column)
        EXPECT_EQ(Table()->model()->headerData(column, Qt::Horizontal).toString(),
                  captions[column]);
    const struct {
        int Trainer, Rows;
        bool HeldItems, Attacks;
    } cases[] = {{st::kJoe, 2, true, true},
                 {st::kFullParty, 6, true, true},
                 {st::kSharedA, 3, false, false},
                 {st::kTypeOneSpare, 2, false, true},
                 {st::kEmpty, 0, false, false}};
    auto* slot = Get<QScrollBar>("vsbPoke");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trainer);
        Select(c.Trainer);
        ASSERT_EQ(Table()->model()->rowCount(), c.Rows);
        for (int row = 0; row < c.Rows; ++row) {
            SCOPED_TRACE(row);
            // Clicking a row shows its member in the boxes.
            ClickCell(row, kLevel);
            EXPECT_EQ(Box("txtSelectedPoke")->text(), QString::number(row + 1));
            EXPECT_EQ(slot->value(), row);
            EXPECT_EQ(Row(row), Boxes());
            EXPECT_EQ(Editable(row, kHeldItem), c.HeldItems);
            EXPECT_EQ(Editable(row, kAttack4), c.Attacks);
        }
    }
    // The slot bar moves the row; the arrow keys in the table move the boxes.
    Select(st::kFullParty);
    slot->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Table()->currentIndex().row(), 1);
    Table()->setFocus();
    QTest::keyClick(Table(), Qt::Key_Down);
    EXPECT_EQ(slot->value(), 2);
    EXPECT_EQ(Row(2), Boxes());
    // Fewer members, fewer rows.
    Type(Box("txtAmount"), "4");
    EXPECT_EQ(Table()->model()->rowCount(), 4);
}

TEST_F(PartyTableTest, EditsShowInTheBoxesAndBoxEditsInTheTable) {
    OpenGrown(WriteRom("both.gba"));
    TypeInCell(1, kLevel, "42");
    EXPECT_EQ(Box("txtSelectedPoke")->text(), "2");
    EXPECT_EQ(Box("txtLevel")->text(), "42");
    EXPECT_EQ(Cell(1, kLevel), "42");
    EXPECT_TRUE(Window->isWindowModified());
    // The cell takes the box's keys and range: letters are dropped, and a
    // number past 100 gives way to the last valid one.
    TypeInCell(1, kLevel, "7x0");
    EXPECT_EQ(Cell(1, kLevel), "70");
    TypeInCell(1, kLevel, "999");
    EXPECT_EQ(Cell(1, kLevel), "99");
    // Names by typing, as in the list boxes.
    const QString species = Combo("cboSpecies")->itemText(20);
    TypeInCell(0, kSpecies, species);
    EXPECT_EQ(Combo("cboSpecies")->currentText(), species);
    EXPECT_EQ(Cell(0, kSpecies), species);
    // And the other way round.
    Type(Box("txtAIValue"), "123");
    EXPECT_EQ(Cell(0, kAiValue), "123");
    Choose(Combo("cboAttack2"), Combo("cboAttack2")->itemText(33));
    EXPECT_EQ(Cell(0, kAttack1 + 2), Combo("cboAttack2")->itemText(33));
    // Reload lets every unsaved edit go.
    QTest::mouseClick(Get<QPushButton>("cmdReload"), Qt::LeftButton);
    EXPECT_EQ(Cell(1, kLevel), "9");
    EXPECT_FALSE(Window->isWindowModified());
}

TEST_F(PartyTableTest, CellsWithoutAFieldOpenNoEditor) {
    OpenGrown(WriteRom("plain.gba"));
    Select(st::kSharedA);
    const auto before = uitest::ReadFileBytes(Window->LoadedFile());
    const QModelIndex held = Table()->model()->index(0, kHeldItem);
    QTest::mouseDClick(Table()->viewport(), Qt::LeftButton, {}, Table()->visualRect(held).center());
    EXPECT_EQ(QApplication::focusWidget(), Table()); // no editor took the focus
    QTest::keyClicks(Table(), "Abc");
    EXPECT_FALSE(Window->isWindowModified());
    Save();
    EXPECT_EQ(uitest::ReadFileBytes(Window->LoadedFile()), before);
}

// The same edit made in the table and in the boxes of two copies of one ROM
// saves the same file.
TEST_F(PartyTableTest, SavesTheBytesTheBoxesSave) {
    const struct {
        const char* Name;
        int Trainer, Row;
        std::function<void(PartyTableTest&)> InTheTable, InTheBoxes;
    } cases[] = {
        {"level and AI value", st::kJoe, 1,
         [](PartyTableTest& t) {
             t.TypeInCell(1, kLevel, "42");
             t.TypeInCell(1, kAiValue, "200");
         },
         [](PartyTableTest& t) {
             Type(t.Box("txtLevel"), "42");
             Type(t.Box("txtAIValue"), "200");
         }},
        {"species, held item and an attack", st::kJoe, 1,
         [](PartyTableTest& t) {
             t.TypeInCell(1, kSpecies, t.Combo("cboSpecies")->itemText(20));
             t.TypeInCell(1, kHeldItem, t.Combo("cboHeldItem")->itemText(9));
             t.TypeInCell(1, kAttack4, t.Combo("cboAttack3")->itemText(33));
         },
         [](PartyTableTest& t) {
             Choose(t.Combo("cboSpecies"), t.Combo("cboSpecies")->itemText(20));
             Choose(t.Combo("cboHeldItem"), t.Combo("cboHeldItem")->itemText(9));
             Choose(t.Combo("cboAttack3"), t.Combo("cboAttack3")->itemText(33));
         }},
        {"the last of six", st::kFullParty, 5,
         [](PartyTableTest& t) { t.TypeInCell(5, kLevel, "100"); },
         [](PartyTableTest& t) { Type(t.Box("txtLevel"), "100"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString table = WriteRom("table.gba"), boxes = WriteRom("boxes.gba");
        const auto before = uitest::ReadFileBytes(table);
        OpenGrown(table);
        Select(c.Trainer);
        c.InTheTable(*this);
        Save();
        OpenGrown(boxes);
        Select(c.Trainer);
        Get<QScrollBar>("vsbPoke")->setValue(c.Row);
        c.InTheBoxes(*this);
        Save();
        EXPECT_TRUE(Warnings.empty());
        const auto inTable = uitest::ReadFileBytes(table), inBoxes = uitest::ReadFileBytes(boxes);
        EXPECT_NE(inTable, before);
        EXPECT_EQ(inTable, inBoxes) << uitest::Differences(inBoxes, inTable);
    }
}

TEST_F(PartyTableTest, CtrlZTakesTheTableEditsBack) {
    const QString path = WriteRom("undo.gba");
    OpenGrown(path);
    const auto before = uitest::ReadFileBytes(path);
    TypeInCell(1, kLevel, "42");
    TypeInCell(0, kAiValue, "77");
    QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, kAiValue), "5");
    EXPECT_EQ(Box("txtAIValue")->text(), "5");
    QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(1, kLevel), "9");
    EXPECT_EQ(Box("txtLevel")->text(), "9");
    EXPECT_FALSE(Window->isWindowModified());
    QTest::keyClick(Table(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Cell(1, kLevel), "42");
    EXPECT_TRUE(Window->isWindowModified());
    EXPECT_TRUE(Questions.empty());

    // Saved, the edit is no longer the table's to take back: Ctrl+Z is the
    // window's, which undoes the save.
    Save();
    auto saved = before;
    PutU16(&saved[static_cast<size_t>(Layout.PartyOffsets[st::kJoe] + 16 + 2)], 42);
    EXPECT_EQ(uitest::ReadFileBytes(path), saved);
    Table()->setFocus();
    QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
    EXPECT_EQ(Cell(1, kLevel), "9");
}

} // namespace
