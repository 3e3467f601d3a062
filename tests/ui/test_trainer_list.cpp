// The trainer list's columns (number, name, class, party size, highest level)
// as the ROM holds them, sorted by a click on a column's title with the list,
// the index box and the panels still showing one trainer; the banner made
// small; and the window's size and place, which fit the screen and are
// remembered with the rest of its layout.
#include "MainWindowFixture.h"

#include "rom/RomFile.h"
#include "ui/BatchEditDialog.h"

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

class TrainerListTest : public MainWindowTest {
  public:
    QTreeView* List() const { return Get<QTreeView>("lstTrainers"); }
    QString Cell(int row, int column) const {
        return List()->model()->index(row, column).data().toString();
    }
    // The row that shows trainer `trainer` in the list's present order.
    int RowOf(int trainer) const {
        for (int row = 0; row < RowCount(); ++row)
            if (Cell(row, 0) == uitest::Hex(trainer, 3)) return row;
        return -1;
    }
    int TrainerOfRow(int row) const { return Cell(row, 0).toInt(nullptr, 16); }
    void ClickTitle(int column) {
        QHeaderView* header = List()->header();
        List()->scrollTo(List()->model()->index(0, column));
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // The list, the index box's placeholder and the panels show `trainer`.
    void ExpectShown(int trainer) {
        const QModelIndex current = List()->currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_EQ(Cell(current.row(), 0), uitest::Hex(trainer, 3));
        EXPECT_EQ(List()->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(Box("txtID")->text(), uitest::Hex(trainer, 3));
    }
};

TEST_F(TrainerListTest, ColumnsFollowTheRomAndSortingKeepsTheShownTrainer) {
    const QString path = WriteRom("list.gba");
    Open(path);
    const auto opened = uitest::ReadFileBytes(path);
    // The columns as the panels show the trainer.
    // A party that cannot be read has no highest level, though the panel
    // shows an empty member; a class beyond the class list shows its number.
    const struct {
        int Trainer;
        bool Party;
    } rows[] = {{st::kJoe, true},          {st::kFullParty, true},        {st::kEmpty, false},
                {st::kTypeAbove3, false},  {st::kBadPartyPointer, false}, {st::kOutOfRange, true},
                {st::kTypeOneSpare, true}, {st::kSpareWord, true}};
    for (const auto& [trainer, party] : rows) {
        SCOPED_TRACE(trainer);
        Select(trainer);
        EXPECT_EQ(Cell(trainer, 1), Box("txtTrainerName")->text());
        const QString className = Combo("cboTrainerClass")->currentText();
        if (className.isEmpty())
            EXPECT_TRUE(Cell(trainer, 2).toInt() > 0) << Cell(trainer, 2).toStdString();
        else
            EXPECT_EQ(Cell(trainer, 2), className);
        EXPECT_EQ(Cell(trainer, 3), Box("txtAmount")->text());
        // The highest level of the members the Pokémon panel steps through.
        int highest = -1;
        auto* slot = Get<QScrollBar>("vsbPoke");
        const int members = Box("txtAmount")->text().toInt();
        for (int m = 0; party && m < members && m < 6; ++m) {
            slot->setValue(m);
            highest = std::max(highest, Box("txtLevel")->text().toInt());
        }
        EXPECT_EQ(Cell(trainer, 4), highest < 0 ? QString() : QString::number(highest));
    }

    // A save, its undo and its redo: the level column follows the file.
    Select(st::kJoe);
    const QString level = Cell(st::kJoe, 4);
    Get<QPushButton>("cmdSwitch")->click();
    Get<QScrollBar>("vsbPoke")->setValue(0);
    Type(Box("txtLevel"), "100");
    EXPECT_EQ(Cell(st::kJoe, 4), level); // typed, not saved
    Save();
    ASSERT_TRUE(Warnings.empty());
    auto expected = opened;
    PutU16(&expected[static_cast<size_t>(Layout.PartyOffsets[st::kJoe] + 2)], 100);
    const auto saved = uitest::ReadFileBytes(path);
    EXPECT_EQ(saved, expected) << uitest::Differences(expected, saved);
    EXPECT_EQ(Cell(st::kJoe, 4), "100");
    Get<QAction>("mnuUndo")->trigger();
    EXPECT_EQ(Cell(st::kJoe, 4), level);
    EXPECT_EQ(uitest::ReadFileBytes(path), opened);
    Get<QAction>("mnuRedo")->trigger();
    EXPECT_EQ(Cell(st::kJoe, 4), "100");

    // Sorted by the highest level, highest first: the shown trainer keeps its line.
    Select(st::kFemale);
    ClickTitle(4);
    ClickTitle(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(0, 4), "100");
    for (int row = 1; row < RowCount() && !Cell(row, 4).isEmpty(); ++row)
        ASSERT_GE(Cell(row - 1, 4).toInt(), Cell(row, 4).toInt()) << row;
    ExpectShown(st::kFemale);
    // The index box and the search box find trainers by number and name,
    // whatever the order; the line clicked is the trainer shown.
    Type(Box("txtIndex"), "1f");
    ExpectShown(0x1F);
    EXPECT_EQ(Box("txtIndex")->text(), "1F");
    Type(Box("txtSearch"), "bo");
    EXPECT_TRUE(Box("txtTrainerName")->text().startsWith("Bo"));
    const int joe = RowOf(st::kJoe);
    List()->scrollTo(List()->model()->index(joe, 1));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                      List()->visualRect(List()->model()->index(joe, 1)).center());
    ExpectShown(st::kJoe);
    EXPECT_EQ(Box("txtIndex")->text(), "1");
    QTest::keyClick(List(), Qt::Key_Down);
    ExpectShown(TrainerOfRow(joe + 1));

    // By number again: line n is trainer n.
    ClickTitle(0);
    for (const int row : {0, 1, 0x1A, RowCount() - 1})
        EXPECT_EQ(Cell(row, 0), uitest::Hex(row, 3));
    EXPECT_TRUE(Warnings.empty());
}

} // namespace

namespace {
// The small banner gives the list its height; the choice, the window's size
// and place, the splitters and the list's order come back with the next window.
TEST_F(TrainerListTest, TheSmallBannerAndTheWindowsLayoutAreRemembered) {
    const int banner = Get<QLabel>("imgBanner")->height();
    const int list = List()->height();
    QMenuBar* bar = Window->menuBar();
    QTest::keyClick(Window.get(), Qt::Key_V, Qt::AltModifier);
    auto* view = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_S);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Get<QAction>("mnuSmallBanner")->isChecked());
    const int freed = banner - Get<QLabel>("imgBanner")->height();
    EXPECT_GT(freed, 50);
    EXPECT_EQ(List()->height(), list + freed);
    EXPECT_TRUE(bar->isVisible());

    // A size and place that fit the screen, with room for a wider list.
    const QRect free = Window->screen()->availableGeometry();
    const QSize frame = Window->frameGeometry().size() - Window->size();
    Window->resize(free.size() - frame - QSize(40, 30));
    Window->move(free.topLeft() + QPoint(20, 10));
    QCoreApplication::processEvents();
    auto* split = Get<QSplitter>("splitMain");
    ASSERT_GT(split->width(), 300 + 409 + split->handleWidth());
    split->setSizes({300, split->width() - 300 - split->handleWidth()});
    ClickTitle(1); // by name
    QCoreApplication::processEvents();
    const QRect place = Window->geometry();
    const QString first = Cell(0, 1);
    ASSERT_TRUE(Window->close());

    Window = std::make_unique<MainWindow>();
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    EXPECT_TRUE(Get<QAction>("mnuSmallBanner")->isChecked());
    EXPECT_EQ(Get<QLabel>("imgBanner")->height(), banner - freed);
    // Within the frame the window system draws, which a window not yet shown
    // does not know.
    const QRect now = Window->geometry();
    for (const int delta : {now.x() - place.x(), now.y() - place.y(), now.width() - place.width(),
                            now.height() - place.height()})
        EXPECT_LE(std::abs(delta), 8)
            << now.x() << "," << now.y() << " " << now.width() << "x" << now.height();
    EXPECT_EQ(Get<QWidget>("leftPane")->width(), 300);
    Open(WriteRom("again.gba"));
    EXPECT_EQ(Cell(0, 1), first);
    EXPECT_EQ(Box("txtID")->text(), "001"); // the first trainer is shown, wherever it sorts
    ExpectShown(st::kJoe);

    // Back to the large banner: the window's smallest size grows with it.
    Get<QAction>("mnuSmallBanner")->trigger();
    EXPECT_EQ(Get<QLabel>("imgBanner")->height(), banner);
    EXPECT_GE(Get<QWidget>("client")->height(), MainWindow::kClientHeight);
}
} // namespace

namespace {
// The window and its dialogs stay inside the screen's free area: Batch
// Edit's form asks for more height than the offscreen screen has, and its
// buttons can still be clicked.
TEST_F(TrainerListTest, TheWindowAndItsDialogsFitTheScreen) {
    const QRect free = Window->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(Window->frameGeometry())) << free.width() << "x" << free.height();
    // The client area keeps its controls' size and scrolls when it must.
    EXPECT_EQ(Get<QWidget>("client")->size(),
              QSize(MainWindow::kClientWidth, MainWindow::kClientHeight));

    Open(WriteRom("fit.gba"));
    Get<QAction>("mnuBatchEdit")->trigger();
    auto* dialog = Window->findChild<BatchEditDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_TRUE(free.contains(dialog->frameGeometry()));
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        const QRect onScreen(button->mapToGlobal(QPoint()), button->size());
        EXPECT_TRUE(free.contains(onScreen)) << button->text().toStdString();
    }
    dialog->reject();
}
} // namespace
