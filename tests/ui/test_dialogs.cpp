// The two relocation dialogs driven through their widgets: "Repoint" moving
// a party that outgrew its bytes (the whole request from the fourth member to
// the save), its key filter and change rule, and "Edit Trainer Amount"
// growing, shrinking and moving the trainer table, with the flag warning, the
// refusal to close while it works, and ROM files that cannot be written.
// Every write is checked against the whole file.
#include "MainWindowFixture.h"

#include "form/NumberBox.h"
#include "form/SpaceActions.h"
#include "rom/Pointers.h"
#include "space/Relocation.h"
#include "trainer/Records.h"
#include "ui/RepointPartyDialog.h"
#include "ui/ResizeTrainerTableDialog.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <type_traits>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

constexpr int kThreeMembers = 17; // an ordinary trainer: three members of type 1, its own party

QString Hex(int64_t value, int digits = 6) {
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

class DialogTest : public MainWindowTest {
  public:
    void ShowPokemonPanel() {
        if (!Get<QWidget>("fraPokemon")->isVisible()) Get<QPushButton>("cmdSwitch")->click();
    }

    // Opens a dialog as the user does and waits for its first-activation scan.
    template <class Dialog> Dialog* OpenDialog() {
        if constexpr (std::is_same_v<Dialog, RepointPartyDialog>) {
            ShowPokemonPanel();
            QTest::mouseClick(Get<QPushButton>("cmdRepoint"), Qt::LeftButton);
        } else {
            Get<QAction>("mnuEditAmount")->trigger();
        }
        // The newest one: each opening makes a dialog of its own.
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

    template <class T = QLineEdit> static T* In(QWidget* dialog, const char* name) {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void Click(QWidget* dialog, const char* button) {
        QTest::mouseClick(In<QPushButton>(dialog, button), Qt::LeftButton);
    }
    static void ChooseFill(QWidget* dialog, uint8_t fill) {
        auto* list = In<QComboBox>(dialog, "cboFillByte");
        list->setFocus();
        QTest::keyClick(list, fill ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(list->currentText(), fill ? "FF" : "00");
    }
    // A closed dialog is gone once the events that delete it have run.
    template <class T> static bool Gone(const QPointer<T>& dialog) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    // The file's place taken by a folder: nothing can open it, whoever runs the test.
    void LockRom(const QString& path) {
        ASSERT_TRUE(QFile::rename(path, path + ".away"));
        ASSERT_TRUE(QDir().mkdir(path));
    }
    void UnlockRom(const QString& path) {
        ASSERT_TRUE(QDir().rmdir(path));
        ASSERT_TRUE(QFile::rename(path + ".away", path));
    }
};

// ---- Repoint

TEST_F(DialogTest, FourthMemberFromAlertToSave) {
    const QString path = WriteRom("fourth.gba");
    Open(path);
    Select(kThreeMembers);
    ShowPokemonPanel();
    const auto before = uitest::ReadFileBytes(path);
    const int32_t oldOffset = Layout.PartyOffsets[kThreeMembers];

    Type(Box("txtAmount"), "4");
    EXPECT_TRUE(Get<QWidget>("picAlert")->isVisible());
    QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton);
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0].Text, kRepointPendingMessage);
    EXPECT_EQ(uitest::ReadFileBytes(path), before);

    QPointer<QWidget> dialog = OpenDialog<RepointPartyDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Repoint");
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(dialog->parentWidget(), Window.get());
    EXPECT_FALSE(Window->isHidden()); // modeless: the main window stays usable
    EXPECT_EQ(In(dialog, "txtOldOffset")->text(), QString::number(oldOffset, 16).toUpper());
    EXPECT_EQ(In(dialog, "txtNeededSpace")->text(), "40"); // 4 members of 16 bytes
    const auto suggestion =
        SuggestFreeSpace(path.toStdString(), oldOffset, kPartyScanNeeded, kPartyScanChunk);
    ASSERT_TRUE(suggestion);
    EXPECT_GT(*suggestion, Layout.FreeFFOffset);
    EXPECT_LT(*suggestion, Layout.FreeFFOffset + Layout.FreeFFLength);
    EXPECT_EQ(In(dialog, "txtSuggested")->text(), QString::number(*suggestion, 16).toUpper());
    EXPECT_EQ(In(dialog, "txtNewOffset")->maxLength(), 6); // a 4 MiB file
    EXPECT_FALSE(In<QPushButton>(dialog, "cmdOK")->isEnabled());

    Type(In(dialog, "txtNewOffset"), Hex(*suggestion));
    EXPECT_TRUE(In<QPushButton>(dialog, "cmdOK")->isEnabled());
    ChooseFill(dialog, 0xFF);
    Click(dialog, "cmdOK");

    EXPECT_TRUE(Warnings.size() == 1u);
    EXPECT_TRUE(Gone(dialog));
    EXPECT_FALSE(Get<QWidget>("picAlert")->isVisible());
    EXPECT_EQ(Box("txtPokemonOffset")->text(), QString::number(*suggestion, 16).toUpper());
    EXPECT_EQ(Window->Editor().Room().Count, 4);

    // Only the old party (filled), the record and the party at its new place changed.
    auto expected = before;
    std::fill_n(expected.begin() + oldOffset, 3 * 16, uint8_t{0xFF});
    uint8_t* record = &expected[static_cast<size_t>(Layout.TrainerOffset + kThreeMembers * 40)];
    PutU32(record + 32, 4);
    PutU32(record + 36, static_cast<uint32_t>(OffsetToPointer(*suggestion)));
    const auto party = EncodeParty(1, 4, Window->Editor().CurrentParty());
    ASSERT_EQ(party.size(), 64u);
    EXPECT_TRUE(std::equal(party.begin(), party.begin() + 48, before.begin() + oldOffset));
    std::copy(party.begin(), party.end(), expected.begin() + *suggestion);
    const auto after = uitest::ReadFileBytes(path);
    EXPECT_EQ(after, expected) << uitest::Differences(expected, after);

    // The saved trainer reads back with four members from the new place.
    QTest::mouseClick(Get<QPushButton>("cmdReload"), Qt::LeftButton);
    EXPECT_EQ(Box("txtAmount")->text(), "4");
    EXPECT_FALSE(Get<QWidget>("picAlert")->isVisible());
}

TEST_F(DialogTest, NewOffsetKeyFilterAndChangeRule) {
    Open(WriteRom("rule.gba"));
    Select(kThreeMembers);
    const QString old = Hex(Layout.PartyOffsets[kThreeMembers]);
    struct Case {
        const char* Name;
        QString Input;
        bool Paste;
        QString Shown;
        bool Ok;
    };
    const Case cases[] = {
        {"five digits", "12345", false, "12345", false},
        {"not a multiple of 4", "123456", false, "123456", false},
        {"a multiple of 4", "123458", false, "123458", true},
        {"lower case typed", "300a4c", false, "300A4C", true},
        {"lower case pasted", "300a4c", true, "300A4C", true},
        {"pasted, misaligned, stays as pasted", "300a4d", true, "300a4d", false},
        {"past the end of the file", "F00A4C", false, "F00A4C", false},
        {"other characters dropped", "1x2-3G4 58", false, "123458", true},
        {"leading zero", "0F0000", false, "0F0000", true},
        {"the old offset", old, false, old, false},
        {"pasted past the maximum length", "1234567890", true, "123456", false},
    };
    QPointer<QWidget> dialog = OpenDialog<RepointPartyDialog>();
    ASSERT_TRUE(dialog);
    QLineEdit* box = In(dialog, "txtNewOffset");
    auto* ok = In<QPushButton>(dialog, "cmdOK");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Paste) {
            QGuiApplication::clipboard()->setText(c.Input);
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            Type(box, c.Input);
        }
        EXPECT_EQ(box->text(), c.Shown);
        EXPECT_EQ(ok->isEnabled(), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(box->cursorPosition(), box->text().size());
        }
    }
    // A free offset enables OK; typed back to the old offset (its last digit
    // in lower case), OK is disabled again.
    Type(box, "300A4C");
    EXPECT_TRUE(ok->isEnabled());
    Type(box, old.left(5));
    QTest::keyClicks(box, old.right(1).toLower());
    EXPECT_EQ(box->text(), old);
    EXPECT_FALSE(ok->isEnabled());

    // Another trainer's party is refused, and the dialog says whose it is.
    const int32_t joe = Layout.PartyOffsets[st::kJoe];
    Type(box, Hex(joe));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(In<QLabel>(dialog, "lblTarget")
                    ->text()
                    .startsWith(QString::number(joe, 16).toUpper() + QChar(0x2013)))
        << In<QLabel>(dialog, "lblTarget")->text().toStdString();
    EXPECT_TRUE(In<QLabel>(dialog, "lblTarget")->text().contains("holds the party of 001"));
    // A click on the suggestion takes it.
    QTest::mouseClick(In(dialog, "txtSuggested"), Qt::LeftButton);
    EXPECT_EQ(box->text(), In(dialog, "txtSuggested")->text().rightJustified(6, u'0'));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(In<QLabel>(dialog, "lblTarget")->text().isEmpty());
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(DialogTest, LayoutAndAccessibleNames) {
    Open(WriteRom("names.gba"));
    QPointer<QWidget> repoint = OpenDialog<RepointPartyDialog>();
    ASSERT_TRUE(repoint);
    QPointer<QWidget> amount = OpenDialog<ResizeTrainerTableDialog>();
    ASSERT_TRUE(amount);
    struct Named {
        QWidget* Dialog;
        const char* Control;
        const char* Name;
    };
    const Named named[] = {
        {repoint, "txtOldOffset", "Old Offset"},    {repoint, "txtNewOffset", "New Offset"},
        {repoint, "cboFillByte", "Fill Byte"},      {repoint, "txtNeededSpace", "Needed Bytes"},
        {repoint, "txtSuggested", "Suggested"},     {amount, "txtOldAmount", "Old Amount"},
        {amount, "txtNewAmount", "New Amount"},     {amount, "cboFillByte", "Fill Byte"},
        {amount, "txtOldOffset", "Old Offset"},     {amount, "txtNewOffset", "New Offset"},
        {amount, "txtNeededSpace", "Needed Bytes"}, {amount, "txtSuggested", "Suggested"},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.Control);
        QWidget* control = In<QWidget>(n.Dialog, n.Control);
        EXPECT_EQ(control->accessibleName(), n.Name);
        // The caption's label has the control as its buddy.
        bool labelled = false;
        for (const QLabel* label : n.Dialog->findChildren<QLabel*>())
            labelled |= label->buddy() == control && label->text() == QString(n.Name) + ":";
        EXPECT_TRUE(labelled);
    }
    for (QWidget* dialog : {repoint.data(), amount.data()}) {
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::Tool));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(dialog->geometry().center(), Window->geometry().center());
        EXPECT_FALSE(In<QPushButton>(dialog, "cmdOK")->isEnabled());
        EXPECT_FALSE(In<QPushButton>(dialog, "cmdOK")->autoDefault());
        EXPECT_FALSE(In<QPushButton>(dialog, "cmdCancel")->autoDefault());
        EXPECT_EQ(In<QComboBox>(dialog, "cboFillByte")->currentText(), "00");
        EXPECT_TRUE(In(dialog, "txtOldOffset")->isReadOnly());
        EXPECT_TRUE(In(dialog, "txtSuggested")->isReadOnly());
    }
    EXPECT_EQ(In<QLabel>(repoint, "Label5")->text(), "NOTE: everything here is in hex.");
    EXPECT_EQ(In<QLabel>(amount, "Label8")->text(), "NOTE: everything here is in hex.");

    // The forms' layouts put each control where the dialogs always had it (a
    // caption by its corner, the rest whole; a pixel or two of play).
    EXPECT_EQ(repoint->size(), QSize(289, 147));
    const struct {
        const char* Control;
        QRect Place;
    } places[] = {
        {"lblOldOffset", {8, 8, 0, 0}},      {"lblNewOffset", {96, 8, 0, 0}},
        {"lblFillByte", {184, 8, 0, 0}},     {"txtOldOffset", {8, 24, 81, 20}},
        {"txtNewOffset", {96, 24, 81, 20}},  {"cboFillByte", {184, 24, 97, 21}},
        {"lblNeededSpace", {8, 52, 0, 0}},   {"lblSuggested", {96, 52, 0, 0}},
        {"txtNeededSpace", {8, 68, 81, 20}}, {"txtSuggested", {96, 68, 81, 20}},
        {"lblTarget", {184, 52, 97, 42}},    {"Label5", {8, 98, 0, 0}},
        {"cmdOK", {128, 116, 73, 23}},       {"cmdCancel", {208, 116, 73, 23}},
    };
    const int w = amount->width();
    EXPECT_GE(w, 289);
    EXPECT_EQ(amount->height(), 211);
    const struct {
        const char* Control;
        QRect Place;
    } amountPlaces[] = {
        {"txtOldAmount", {8, 24, 81, 20}},   {"txtNewAmount", {96, 24, 81, 20}},
        {"cboFillByte", {184, 24, 97, 21}},  {"txtOldOffset", {8, 68, 81, 20}},
        {"txtNewOffset", {96, 68, 81, 20}},  {"txtNeededSpace", {8, 112, 81, 20}},
        {"txtSuggested", {96, 112, 81, 20}}, {"lblTarget", {184, 96, w - 192, 44}},
        {"Label8", {8, 142, 0, 0}},          {"lblFlagWarning", {8, 160, 0, 0}},
        {"cmdOK", {w - 161, 180, 73, 23}},   {"cmdCancel", {w - 81, 180, 73, 23}},
    };
    auto expectPlaces = [](QWidget* dialog, const auto& table) {
        for (const auto& place : table) {
            const QRect at = In<QWidget>(dialog, place.Control)->geometry();
            EXPECT_LE((at.topLeft() - place.Place.topLeft()).manhattanLength(), 2) << place.Control;
            if (!place.Place.size().isEmpty()) {
                EXPECT_EQ(at.size(), place.Place.size()) << place.Control;
            }
        }
    };
    expectPlaces(repoint, places);
    expectPlaces(amount, amountPlaces);
    EXPECT_EQ(amount->windowTitle(), "Edit Trainer Amount");
}

TEST_F(DialogTest, EmptyPartyNeedsNoScan) {
    Open(WriteRom("empty.gba"));
    Select(st::kEmpty);
    QPointer<QWidget> dialog = OpenDialog<RepointPartyDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(In(dialog, "txtOldOffset")->text(), "0");
    EXPECT_EQ(In(dialog, "txtNeededSpace")->text(), "0");
    EXPECT_EQ(In(dialog, "txtSuggested")->text(), "N/A");
    EXPECT_EQ(In(dialog, "txtNewOffset")->maxLength(), 7);
}

TEST_F(DialogTest, PartyOutsideTheRomClearsNoHeaderBytes) {
    // The party pointer leads nowhere: the box shows "0", yet the record
    // counts one member. Nothing stands at offset 0 to be cleared.
    const QString path = WriteRom("nowhere.gba");
    Open(path);
    Select(st::kBadPartyPointer);
    const auto before = uitest::ReadFileBytes(path);
    QPointer<QWidget> dialog = OpenDialog<RepointPartyDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(In(dialog, "txtOldOffset")->text(), "0");
    const int32_t target = Layout.FreeFFOffset;
    Type(In(dialog, "txtNewOffset"), Hex(target));
    Click(dialog, "cmdOK");
    EXPECT_TRUE(Warnings.empty());
    EXPECT_TRUE(Gone(dialog));

    auto expected = before;
    PutU32(&expected[static_cast<size_t>(Layout.TrainerOffset + st::kBadPartyPointer * 40 + 36)],
           static_cast<uint32_t>(OffsetToPointer(target)));
    const auto party = EncodeParty(0, 1, Window->Editor().CurrentParty());
    std::copy(party.begin(), party.end(), expected.begin() + target);
    const auto after = uitest::ReadFileBytes(path);
    EXPECT_EQ(after, expected) << uitest::Differences(expected, after);
}

// ---- Edit Trainer Amount

struct ResizeCase {
    const char* Name;
    int AmountChange; // added to the old amount; -1000 types "0"
    bool Move;
    uint8_t Fill;
};

TEST_F(DialogTest, ResizeGrowShrinkMove) {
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
        const int32_t newOffset = c.Move ? Layout.FreeFFOffset : Layout.TrainerOffset;

        QPointer<QWidget> dialog = OpenDialog<ResizeTrainerTableDialog>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(In(dialog, "txtOldAmount")->text(), QString::number(oldAmount, 16).toUpper());
        EXPECT_EQ(In(dialog, "txtNewAmount")->text(), In(dialog, "txtOldAmount")->text());
        EXPECT_EQ(In(dialog, "txtOldOffset")->text(),
                  QString::number(Layout.TrainerOffset, 16).toUpper());
        EXPECT_EQ(In(dialog, "txtNeededSpace")->text(),
                  QString::number(oldAmount * 40, 16).toUpper());
        Type(In(dialog, "txtNewAmount"),
             c.AmountChange == -1000 ? QString("0") : QString::number(newAmount, 16));
        EXPECT_EQ(In(dialog, "txtNewAmount")->text(), QString::number(newAmount, 16).toUpper());
        Type(In(dialog, "txtNewOffset"), Hex(newOffset).toLower());
        EXPECT_EQ(In(dialog, "txtNewOffset")->text(), Hex(newOffset));
        ASSERT_TRUE(In<QPushButton>(dialog, "cmdOK")->isEnabled());
        EXPECT_EQ(In(dialog, "txtNeededSpace")->text(),
                  QString::number((newAmount + 1) * 40, 16).toUpper());
        ChooseFill(dialog, c.Fill);
        Click(dialog, "cmdOK");
        EXPECT_TRUE(Warnings.empty());
        EXPECT_TRUE(Gone(dialog));

        EXPECT_EQ(RowCount(), newAmount);
        EXPECT_EQ(SelectedRow(), 0);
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
        Type(In(dialog, "txtNewOffset"), c.Offset);
        Type(In(dialog, "txtNewAmount"), c.Amount);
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
    const Case cases[] = {{"BPRE", "300", "301"}, {"AXVE", "300", "301"}, {"BPEE", "360", "361"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        samples::SampleOptions options;
        options.Code = c.Code;
        Open(WriteRom(QStringLiteral("flags.gba"), options));
        QPointer<QWidget> dialog = OpenDialog<ResizeTrainerTableDialog>();
        ASSERT_TRUE(dialog);
        auto* warning = In<QLabel>(dialog, "lblFlagWarning");
        Type(In(dialog, "txtNewOffset"), In(dialog, "txtOldOffset")->text());
        Type(In(dialog, "txtNewAmount"), c.Last);
        EXPECT_FALSE(warning->isVisible());
        const bool okBefore = In<QPushButton>(dialog, "cmdOK")->isEnabled();
        std::vector<QRect> places;
        for (const QWidget* w : dialog->findChildren<QWidget*>())
            places.push_back(w->geometry());
        const QSize size = dialog->size();

        Type(In(dialog, "txtNewAmount"), c.First);
        EXPECT_TRUE(warning->isVisible());
        EXPECT_TRUE(warning->text().contains("\"defeated\" flags overlap other game flags"));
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
    QMetaObject::invokeMethod(
        Window.get(),
        [&] {
            seen.Ran = true;
            seen.Busy = dialog && dialog->IsBusy();
            if (!dialog) return;
            QTest::keyClick(In(dialog, "txtNewAmount"), Qt::Key_Escape);
            seen.DialogClosed = dialog->close();
            seen.WindowClosed = Window->close();
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        },
        Qt::QueuedConnection);
    In<QPushButton>(dialog, "cmdOK")->click();

    EXPECT_TRUE(seen.Ran);
    EXPECT_TRUE(seen.Busy);
    EXPECT_FALSE(seen.DialogClosed);
    EXPECT_FALSE(seen.WindowClosed);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Gone(dialog)); // closed by itself once done
    EXPECT_EQ(RowCount(), newAmount);
    // Once the work is done the window closes as usual.
    EXPECT_TRUE(Window->close());
}

// ---- leaving without writing, and files that cannot be written

TEST_F(DialogTest, EscapeAndCancelWriteNothing) {
    const QString path = WriteRom("leave.gba");
    struct Case {
        const char* Name;
        bool Amount;
        const char* Control; // Escape pressed here; nullptr: Cancel clicked
    };
    const Case cases[] = {
        {"Repoint, Escape in New Offset", false, "txtNewOffset"},
        {"Repoint, Escape in Fill Byte", false, "cboFillByte"},
        {"Repoint, Cancel", false, nullptr},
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
            QTest::keyClick(control, Qt::Key_Escape);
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
