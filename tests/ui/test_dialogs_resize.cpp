// The "Edit Trainer Amount" dialog driven through its widgets: growing,
// shrinking and moving the trainer table, the flag warning, and the refusal
// to close while it works. Every write is checked against the whole file.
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
namespace st = tolvane::samples::trainers;

namespace {

// ---- Edit Trainer Amount

struct ResizeCase {
    const char* Name;
    // −1000 is a sentinel, not a change: the case types "0", and the dialog must raise it to 1.
    int AmountChange; // added to the old amount; -1000 types "0"
    bool Move;
    uint8_t Fill;
};

TEST_F(DialogTest, ResizeGrowShrinkMove) {
    // The cases cover growing and shrinking in place, moving with growth and FF fill, moving
    // without a change in amount, and the rule that 0 becomes 1.
    const ResizeCase cases[] = {
        {"growth in place", +5, false, 0x00},          {"shrink in place", -7, false, 0x00},
        {"move with growth, FF fill", +2, true, 0xFF}, {"pure move", 0, true, 0x00},
        {"0 becomes 1", -1000, false, 0x00},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteRom(QStringLiteral("resize.gba"));
        Open(path);
        const auto before = uitest::ReadFileBytes(path);
        const int32_t oldAmount = Layout.TrainerCount;
        const int32_t newAmount = c.AmountChange == -1000 ? 1 : oldAmount + c.AmountChange;
        // A move sends the table to the sample's FF-filled free area; otherwise it stays where it
        // was.
        const int32_t newOffset = c.Move ? Layout.FreeFFOffset : Layout.TrainerOffset;

        QPointer<QWidget> dialog = OpenDialog<ResizeTrainerTableDialog>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(In(dialog, "txtOldAmount")->text(), QString::number(oldAmount, 16).toUpper());
        EXPECT_EQ(In(dialog, "txtNewAmount")->text(), In(dialog, "txtOldAmount")->text());
        EXPECT_EQ(In(dialog, "txtOldOffset")->text(),
                  QString::number(Layout.TrainerOffset, 16).toUpper());
        // Before any edit the needed space is one 40-byte record per trainer.
        EXPECT_EQ(In(dialog, "txtNeededSpace")->text(),
                  QString::number(oldAmount * 40, 16).toUpper());
        // The amount is typed in lowercase hex, and the box must show it uppercased.
        Type(In(dialog, "txtNewAmount"),
             c.AmountChange == -1000 ? QString("0") : QString::number(newAmount, 16));
        EXPECT_EQ(In(dialog, "txtNewAmount")->text(), QString::number(newAmount, 16).toUpper());
        Type(In(dialog, "txtNewOffset"), Hex(newOffset).toLower());
        EXPECT_EQ(In(dialog, "txtNewOffset")->text(), Hex(newOffset));
        ASSERT_TRUE(In<QPushButton>(dialog, "cmdOK")->isEnabled());
        // After the edit the needed space counts one record more than the new amount: (newAmount +
        // 1) × 40.
        EXPECT_EQ(In(dialog, "txtNeededSpace")->text(),
                  QString::number((newAmount + 1) * 40, 16).toUpper());
        ChooseFill(dialog, c.Fill);
        Click(dialog, "cmdOK");
        EXPECT_TRUE(Warnings.empty());
        EXPECT_TRUE(Gone(dialog));

        EXPECT_EQ(RowCount(), newAmount);
        // Joe stays shown while the table holds him.
        EXPECT_EQ(SelectedRow(), std::min(st::kJoe, newAmount - 1));
        // The ID box shows the selected row as three hex digits.
        EXPECT_EQ(Box("txtID")->text(), Hex(SelectedRow(), 3));
        EXPECT_EQ(Window->MaxTrainer(), newAmount - 1);
        EXPECT_EQ(Window->TrainerOffset(), newOffset);

        // The file holds what the resize of exactly this request writes.
        ResizeRequest request;
        request.OldAmount = oldAmount;
        request.NewAmount = newAmount;
        request.OldOffset = Layout.TrainerOffset;
        request.NewOffset = newOffset;
        request.Move = c.Move;
        request.TrainerPointer = Layout.Profile.TrainerPointer;
        request.Fill = c.Fill;
        MemoryRomFile image(before);
        ASSERT_TRUE(ResizeTrainerTable(image, request).ok());
        const auto after = uitest::ReadFileBytes(path);
        EXPECT_EQ(after, image.Bytes()) << uitest::Differences(image.Bytes(), after);
        EXPECT_NE(after, before);

        // Opening the ROM again lists the same trainers.
        Open(path);
        EXPECT_EQ(RowCount(), newAmount);
    }
}

TEST_F(DialogTest, ResizeOkNeedsAChange) {
    Open(WriteRom("ok.gba"));
    QPointer<QWidget> dialog = OpenDialog<ResizeTrainerTableDialog>();
    ASSERT_TRUE(dialog);
    auto* ok = In<QPushButton>(dialog, "cmdOK");
    const QString oldAmount = In(dialog, "txtOldAmount")->text();
    const QString oldOffset = In(dialog, "txtOldOffset")->text();
    struct Case {
        const char* Name;
        QString Amount, Offset;
        bool Ok;
    };
    const Case cases[] = {
        {"nothing changed", oldAmount, oldOffset, false},
        {"amount changed", "5", oldOffset, true},
        {"offset changed", oldAmount, "200000", true},
        {"offset misaligned", "5", "200002", false},
        {"offset too short", "5", "20000", false},
        {"amount empty", "", "200000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The offset is typed before the amount, so each case's OK state reflects both boxes as
        // the case sets them.
        Type(In(dialog, "txtNewOffset"), c.Offset);
        Type(In(dialog, "txtNewAmount"), c.Amount);
        // After the empty typing, a Backspace is also sent to the New Amount box.
        if (c.Amount.isEmpty()) QTest::keyClick(In(dialog, "txtNewAmount"), Qt::Key_Backspace);
        EXPECT_EQ(ok->isEnabled(), c.Ok);
    }
}

TEST_F(DialogTest, FlagWarningPastTheGamesRoom) {
    struct Case {
        const char* Code;
        const char* Last; // the last amount without the warning
        const char* First;
    };
    // Each game code has its own last amount that stays clear of the warning, given in the hex the
    // box takes.
    const Case cases[] = {{"BPRE", "300", "301"}, {"AXVE", "300", "301"}, {"BPEE", "360", "361"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        samples::SampleOptions options;
        options.Code = c.Code;
        Open(WriteRom(QStringLiteral("flags.gba"), options));
        QPointer<QWidget> dialog = OpenDialog<ResizeTrainerTableDialog>();
        ASSERT_TRUE(dialog);
        auto* warning = In<QLabel>(dialog, "lblFlagWarning");
        // The offset is set to the old offset, so any change in OK's state comes from the amount
        // alone.
        Type(In(dialog, "txtNewOffset"), In(dialog, "txtOldOffset")->text());
        Type(In(dialog, "txtNewAmount"), c.Last);
        EXPECT_FALSE(warning->isVisible());
        const bool okBefore = In<QPushButton>(dialog, "cmdOK")->isEnabled();
        // Every child's geometry and the dialog's size are recorded before the warning appears,
        // then compared in the same findChildren order afterwards.
        std::vector<QRect> places;
        for (const QWidget* w : dialog->findChildren<QWidget*>())
            places.push_back(w->geometry());
        const QSize size = dialog->size();

        Type(In(dialog, "txtNewAmount"), c.First);
        EXPECT_TRUE(warning->isVisible());
        EXPECT_TRUE(warning->text().contains("\"defeated\" flags overlap other game flags"));
        // The warning names the last amount that would not overlap.
        EXPECT_TRUE(warning->text().contains(c.Last));
        // Nothing else moved or changed state.
        EXPECT_EQ(In<QPushButton>(dialog, "cmdOK")->isEnabled(), okBefore);
        EXPECT_EQ(dialog->size(), size);
        size_t i = 0;
        for (const QWidget* w : dialog->findChildren<QWidget*>())
            EXPECT_EQ(w->geometry(), places[i++]) << w->objectName().toStdString();
        Type(In(dialog, "txtNewAmount"), c.Last);
        EXPECT_FALSE(warning->isVisible());
        dialog->close();
    }
}

TEST_F(DialogTest, ResizeRefusesToCloseWhileBusy) {
    const QString path = WriteRom("busy.gba");
    Open(path);
    QPointer<ResizeTrainerTableDialog> dialog = OpenDialog<ResizeTrainerTableDialog>();
    ASSERT_TRUE(dialog);
    const int32_t newAmount = Layout.TrainerCount + 3;
    Type(In(dialog, "txtNewAmount"), QString::number(newAmount, 16));
    Type(In(dialog, "txtNewOffset"), In(dialog, "txtOldOffset")->text());

    // The main window's list re-read lets queued events run while the
    // dialog works: every way of closing is tried from there.
    struct Attempts {
        bool Ran = false, Busy = false, DialogClosed = false, WindowClosed = false;
    } seen;
    // Queued, this call runs only when the event loop next turns. Here that happens during the
    // main window's list re-read inside the resize, while the dialog reports itself busy.
    QMetaObject::invokeMethod(
        Window.get(),
        [&] {
            seen.Ran = true;
            seen.Busy = dialog && dialog->IsBusy();
            if (!dialog) return;
            // Escape, closing the dialog, closing the window and a Quit event are all tried while
            // the dialog is busy.
            QTest::keyClick(In(dialog, "txtNewAmount"), Qt::Key_Escape);
            seen.DialogClosed = dialog->close();
            seen.WindowClosed = Window->close();
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        },
        Qt::QueuedConnection);
    // click() runs the resize synchronously, so by the next line the queued attempts have already
    // run.
    In<QPushButton>(dialog, "cmdOK")->click();

    EXPECT_TRUE(seen.Ran);
    EXPECT_TRUE(seen.Busy);
    EXPECT_FALSE(seen.DialogClosed);
    EXPECT_FALSE(seen.WindowClosed);
    EXPECT_TRUE(Window->isVisible());
    // The dialog closes itself once the resize has finished, even though every close tried while
    // busy was refused.
    EXPECT_TRUE(Gone(dialog)); // closed by itself once done
    EXPECT_EQ(RowCount(), newAmount);
    // Once the work is done the window closes as usual.
    EXPECT_TRUE(Window->close());
}

} // namespace
