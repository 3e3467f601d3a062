// The two relocation dialogs, "Repoint" and "Edit Trainer Amount", left
// without writing, on ROM files that cannot be written, after the window
// moved on, and when the lists are read again while one is open. Every write
// is checked against the whole file. Each dialog's own work is in
// test_dialogs_repoint.cpp and test_dialogs_resize.cpp.
#include "DialogFixture.h"

#include "form/NumberBox.h"
#include "form/SpaceActions.h"
#include "rom/Pointers.h"
#include "space/Relocation.h"
#include "trainer/Records.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace tolvane;
using tolvane::uitest::DialogTest;
using tolvane::uitest::Hex;
using tolvane::uitest::kThreeMembers;
namespace st = tolvane::samples::trainers;

namespace {

// ---- leaving without writing, and files that cannot be written

TEST_F(DialogTest, EscapeAndCancelWriteNothing) {
    const QString path = WriteRom("leave.gba");
    struct Case {
        const char* Name;
        bool Amount;
        const char* Control; // the key pressed here; nullptr: Cancel clicked
        Qt::Key Key = Qt::Key_Escape;
    };
    const Case cases[] = {
        {"Repoint, Escape in New Offset", false, "txtNewOffset"},
        {"Repoint, Escape in Fill Byte", false, "cboFillByte"},
        {"Repoint, Cancel", false, nullptr},
        {"Repoint, Enter on Cancel", false, "cmdCancel", Qt::Key_Return},
        {"Amount, Escape in New Amount", true, "txtNewAmount"},
        {"Amount, Escape in Fill Byte", true, "cboFillByte"},
        {"Amount, Cancel", true, nullptr},
    };
    Open(path);
    Select(kThreeMembers);
    const auto before = uitest::ReadFileBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<QWidget> dialog =
            c.Amount ? static_cast<QWidget*>(OpenDialog<ResizeTrainerTableDialog>())
                     : OpenDialog<RepointPartyDialog>();
        ASSERT_TRUE(dialog);
        if (c.Amount) Type(In(dialog, "txtNewAmount"), "5");
        Type(In(dialog, "txtNewOffset"), Hex(Layout.FreeFFOffset));
        ChooseFill(dialog, 0xFF);
        ASSERT_TRUE(In<QPushButton>(dialog, "cmdOK")->isEnabled());
        if (c.Control) {
            QWidget* control = In<QWidget>(dialog, c.Control);
            control->setFocus();
            QTest::keyClick(control, c.Key);
        } else {
            Click(dialog, "cmdCancel");
        }
        EXPECT_TRUE(Gone(dialog));
        EXPECT_EQ(uitest::ReadFileBytes(path), before);
    }
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(DialogTest, RomThatCannotBeWrittenChangesNothing) {
    for (const bool amount : {false, true}) {
        SCOPED_TRACE(amount ? "Edit Trainer Amount" : "Repoint");
        Warnings.clear();
        const QString path = WriteRom("locked.gba");
        Open(path);
        Select(kThreeMembers);
        ShowPokemonPanel();
        Type(Box("txtAmount"), "4");
        const auto before = uitest::ReadFileBytes(path);
        QPointer<QWidget> dialog =
            amount ? static_cast<QWidget*>(OpenDialog<ResizeTrainerTableDialog>())
                   : OpenDialog<RepointPartyDialog>();
        ASSERT_TRUE(dialog);
        if (amount) Type(In(dialog, "txtNewAmount"), "5");
        Type(In(dialog, "txtNewOffset"), Hex(Layout.FreeFFOffset));
        ChooseFill(dialog, 0xFF);

        LockRom(path);
        Click(dialog, "cmdOK");
        UnlockRom(path);
        ASSERT_EQ(Warnings.size(), 1u);
        EXPECT_EQ(Warnings[0].Text.section("\r\n", 0, 0),
                  amount ? "Error 1 while resizing the trainer table."
                         : "Error 1 while repointing the party.");
        EXPECT_TRUE(Warnings[0].Text.contains(path));
        EXPECT_EQ(uitest::ReadFileBytes(path), before);
        // The dialog stays for another try; the window shows what it showed.
        EXPECT_TRUE(dialog && dialog->isVisible());
        EXPECT_TRUE(In<QPushButton>(dialog, "cmdOK")->isEnabled());
        EXPECT_TRUE(In<QPushButton>(dialog, "cmdCancel")->isEnabled());
        EXPECT_EQ(RowCount(), Layout.TrainerCount);
        EXPECT_EQ(SelectedRow(), kThreeMembers);
        EXPECT_EQ(Box("txtPokemonOffset")->text(),
                  QString::number(Layout.PartyOffsets[kThreeMembers], 16).toUpper());
        EXPECT_TRUE(Get<QWidget>("picAlert")->isVisible());

        // With the file back, the same OK goes through.
        Click(dialog, "cmdOK");
        EXPECT_EQ(Warnings.size(), 1u);
        EXPECT_TRUE(Gone(dialog));
        EXPECT_NE(uitest::ReadFileBytes(path), before);
    }
}

TEST_F(DialogTest, OkRefusedOnceTheWindowMovedOn) {
    // Modeless dialogs: the user may pick another trainer, or resize the
    // table, while a dialog is open. Its OK then writes nothing.
    const QString path = WriteRom("moved.gba");
    Open(path);
    Select(kThreeMembers);
    const auto before = uitest::ReadFileBytes(path);
    QPointer<QWidget> repoint = OpenDialog<RepointPartyDialog>();
    ASSERT_TRUE(repoint);
    Type(In(repoint, "txtNewOffset"), Hex(Layout.FreeFFOffset));
    Select(st::kJoe);
    Click(repoint, "cmdOK");
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
    repoint->close();

    QPointer<QWidget> first = OpenDialog<ResizeTrainerTableDialog>();
    QPointer<QWidget> second = OpenDialog<ResizeTrainerTableDialog>();
    ASSERT_TRUE(first && second);
    for (QWidget* dialog : {first.data(), second.data()}) {
        Type(In(dialog, "txtNewAmount"), "5");
        Type(In(dialog, "txtNewOffset"), In(dialog, "txtOldOffset")->text());
    }
    Click(first, "cmdOK");
    EXPECT_EQ(Warnings.size(), 1u);
    const auto resized = uitest::ReadFileBytes(path);
    EXPECT_NE(resized, before);
    Click(second, "cmdOK");
    ASSERT_EQ(Warnings.size(), 2u);
    EXPECT_EQ(uitest::ReadFileBytes(path), resized);
    EXPECT_EQ(RowCount(), 5);
}

TEST_F(DialogTest, AnOpenDialogKeepsItsFillByteWhenTheListsAreReadAgain) {
    // An undo fills the window's name lists anew and leaves its list boxes
    // without a selection; the fill byte chosen in a dialog open beside the
    // window is no such list and stays what the user chose.
    const QString path = WriteRom("fill.gba");
    Open(path);
    Select(kThreeMembers);
    Type(Box("txtMusic"), "5");
    Save();
    ASSERT_TRUE(Get<QAction>("mnuUndo")->isEnabled());
    QPointer<QWidget> repoint = OpenDialog<RepointPartyDialog>();
    ASSERT_TRUE(repoint);
    ChooseFill(repoint, 0xFF);
    QPointer<QWidget> amount = OpenDialog<ResizeTrainerTableDialog>();
    ASSERT_TRUE(amount);
    ChooseFill(amount, 0xFF);
    Get<QAction>("mnuUndo")->trigger();
    ASSERT_FALSE(Get<QAction>("mnuUndo")->isEnabled());
    EXPECT_EQ(Combo("cboSpecies")->currentIndex(), Window->Editor().View().Species);
    for (QWidget* dialog : {repoint.data(), amount.data()})
        EXPECT_EQ(In<QComboBox>(dialog, "cboFillByte")->currentText(), "FF");
    EXPECT_TRUE(Warnings.empty());
}

} // namespace
