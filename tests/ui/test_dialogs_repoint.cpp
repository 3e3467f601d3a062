// The "Repoint" dialog driven through its widgets: moving a party that
// outgrew its bytes (the whole request from the fourth member to the save),
// its key filter and change rule, its layout and accessible names, and
// parties that need no scan or lie outside the ROM. Every write is checked
// against the whole file.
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

// The file after kThreeMembers' party, grown to four members, moved to
// `target` with `fill` over its old 48 bytes: the old party, the record and
// the party at its new place change, nothing else.
std::vector<uint8_t> AfterFourthMemberMove(std::vector<uint8_t> bytes,
                                           const samples::SampleLayout& layout,
                                           const MainWindow& window, int32_t target, uint8_t fill) {
    // The four-member party is encoded in full and must come to 64 bytes, four members of 16. Its
    // first 48 bytes must equal what already stands at the old offset, so the three members that
    // were there are unchanged and only the fourth is new.
    const int32_t oldOffset = layout.PartyOffsets[kThreeMembers];
    const auto party = EncodeParty(1, 4, window.Editor().CurrentParty());
    EXPECT_EQ(party.size(), 64u);
    EXPECT_TRUE(std::equal(party.begin(), party.begin() + 48, bytes.begin() + oldOffset));
    // Only the old three-member span of 48 bytes is overwritten with the fill byte; the file's
    // other bytes stay as they were.
    std::fill_n(bytes.begin() + oldOffset, 3 * 16, fill);
    // Trainer records are 40 bytes apart from the table's start. The member count sits at byte 32
    // of the record and the party pointer at byte 36.
    uint8_t* record = &bytes[static_cast<size_t>(layout.TrainerOffset + kThreeMembers * 40)];
    PutU32(record + 32, 4);
    PutU32(record + 36, static_cast<uint32_t>(OffsetToPointer(target)));
    // All 64 bytes go to the target, so the bytes from target to target + 3F change.
    std::copy(party.begin(), party.end(), bytes.begin() + target);
    return bytes;
}

// ---- Repoint

TEST_F(DialogTest, FourthMemberFromAlertToSave) {
    const QString path = WriteRom("fourth.gba");
    Open(path);
    Select(kThreeMembers);
    ShowPokemonPanel();
    const auto before = uitest::ReadFileBytes(path);
    const int32_t oldOffset = Layout.PartyOffsets[kThreeMembers];

    // Four members no longer fit in the 48 bytes the party had. The alert shows, and Save refuses
    // with the pending-repoint message before anything is written.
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
    // 40 hex is 64 bytes: four members of 16.
    EXPECT_EQ(In(dialog, "txtNeededSpace")->text(), "40"); // 4 members of 16 bytes
    // The suggestion is recomputed from the file with the dialog's own scan sizes. It must fall
    // inside the sample's FF-filled free area, and strictly after its first byte.
    const auto suggestion =
        SuggestFreeSpace(path.toStdString(), oldOffset, kPartyScanNeeded, kPartyScanChunk);
    ASSERT_TRUE(suggestion);
    EXPECT_GT(*suggestion, Layout.FreeFFOffset);
    EXPECT_LT(*suggestion, Layout.FreeFFOffset + Layout.FreeFFLength);
    EXPECT_EQ(In(dialog, "txtSuggested")->text(), QString::number(*suggestion, 16).toUpper());
    EXPECT_EQ(In(dialog, "txtNewOffset")->maxLength(), 10); // "0x" and a pointer's 8 digits
    // OK stays disabled until a valid new offset is typed.
    EXPECT_FALSE(In<QPushButton>(dialog, "cmdOK")->isEnabled());

    Type(In(dialog, "txtNewOffset"), Hex(*suggestion));
    EXPECT_TRUE(In<QPushButton>(dialog, "cmdOK")->isEnabled());
    ChooseFill(dialog, 0xFF);
    Click(dialog, "cmdOK");

    // The only warning is still the one Save gave above; the move itself adds none.
    EXPECT_TRUE(Warnings.size() == 1u);
    EXPECT_TRUE(Gone(dialog));
    EXPECT_FALSE(Get<QWidget>("picAlert")->isVisible());
    EXPECT_EQ(Box("txtPokemonOffset")->text(), QString::number(*suggestion, 16).toUpper());
    EXPECT_EQ(Window->Editor().Room().Count, 4);

    // The expected file is built from the bytes read before the move, so any other changed byte
    // shows up in the Differences output.
    const auto expected = AfterFourthMemberMove(before, Layout, *Window, *suggestion, 0xFF);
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
    // Three members of 16 bytes; the file is 4 MiB.
    const QString outside = QStringLiteral(" lies outside the file, which ends at 400000.");
    struct Case {
        const char* Name;
        QString Input;
        bool Paste;
        QString Shown;
        QString Refusal; // beside the suggestion; OK is enabled when it is empty
    };
    // The refusals are matched word for word. The same text must also appear as the box's
    // accessible description.
    const QString tooShort = QStringLiteral("Six or seven hex digits are needed.");
    const QString misaligned = QStringLiteral("A party starts at a multiple of 4.");
    // Typed input is filtered one key at a time: non-hex characters are dropped, except "x" after
    // a leading 0, and hex digits are uppercased. Pasted text is kept as pasted when refused, but
    // uppercased when accepted. Past the end, the refusal names the party's span: F00A4C to F00A7B
    // is 48 bytes (F00A7B − F00A4C = 2F, plus one), three members of 16. A pointer with its 08
    // stands for the offset after it, so 09000000 is 1000000.
    const Case cases[] = {
        {"one digit", "0", false, "0", tooShort},
        {"five digits", "12345", false, "12345", tooShort},
        {"not a multiple of 4", "233D39", false, "233D39", misaligned},
        {"odd, at the top of 16 MiB", "FFFFFF", false, "FFFFFF", misaligned},
        {"a multiple of 4", "123458", false, "123458", ""},
        {"lower case typed", "300a4c", false, "300A4C", ""},
        {"lower case pasted", "300a4c", true, "300A4C", ""},
        {"pasted, misaligned, stays as pasted", "300a4d", true, "300a4d", misaligned},
        {"pasted, not hexadecimal", "12345G", true, "12345G", "Not a hexadecimal number."},
        {"past the end of the file", "F00A4C", false, "F00A4C", "F00A4C\u2013F00A7B" + outside},
        {"other characters dropped", "1x2-3G4 58", false, "123458", ""},
        {"leading zero", "0F0000", false, "0F0000", ""},
        {"seven digits", "0300A4C", false, "0300A4C", ""},
        {"0x typed", "0x300a4c", false, "0x300A4C", ""},
        {"0X pasted", "0X300A4C", true, "0x300A4C", ""},
        {"a pointer", "08300A4C", false, "08300A4C", ""},
        {"0x and a pointer", "0x08300a4c", false, "0x08300A4C", ""},
        {"a pointer past the file", "09000000", false, "09000000",
         "1000000\u2013100002F" + outside},
        {"eight digits, no pointer", "0A300A4C", false, "0A300A4C",
         "Eight digits are a pointer: 08000000 to 09FFFFFF."},
        {"pasted past the maximum length", "123456789AB", true, "123456789A",
         "Too many digits for an offset."},
        {"the old offset", old, false, old, "This is the party's offset now."},
        {"the old offset as a pointer", "08" + old, false, "08" + old,
         "This is the party's offset now."},
    };
    QPointer<QWidget> dialog = OpenDialog<RepointPartyDialog>();
    ASSERT_TRUE(dialog);
    QLineEdit* box = In(dialog, "txtNewOffset");
    auto* ok = In<QPushButton>(dialog, "cmdOK");
    auto* refusal = In<QLabel>(dialog, "lblTarget");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Select All before Ctrl+V makes the paste replace the box's text rather than insert into
        // it.
        if (c.Paste) {
            QGuiApplication::clipboard()->setText(c.Input);
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            Type(box, c.Input);
        }
        EXPECT_EQ(box->text(), c.Shown);
        EXPECT_EQ(refusal->text(), c.Refusal);
        EXPECT_EQ(box->accessibleDescription(), c.Refusal);
        // OK is enabled exactly when the refusal label is empty.
        EXPECT_EQ(ok->isEnabled(), c.Refusal.isEmpty());
        if (c.Refusal.isEmpty()) {
            // An accepted entry leaves the cursor at the end, even after its letters were
            // uppercased.
            EXPECT_EQ(box->cursorPosition(), box->text().size());
        }
    }
    // A free offset enables OK; typed back to the old offset (its last digit
    // in lower case), OK is disabled again.
    Type(box, "300A4C");
    EXPECT_TRUE(ok->isEnabled());
    // The old offset goes in as its first five digits, then its last digit in lower case. The
    // uppercasing must still bring it back to the old offset, and the change rule must turn OK off
    // again.
    Type(box, old.left(5));
    QTest::keyClicks(box, old.right(1).toLower());
    EXPECT_EQ(box->text(), old);
    EXPECT_FALSE(ok->isEnabled());

    // Another trainer's party is refused, and the dialog says whose it is.
    const int32_t joe = Layout.PartyOffsets[st::kJoe];
    // The offset of Joe's party overlaps a party already in use. The refusal starts with the span,
    // offset then an en dash (U+2013), and names whose party it is.
    Type(box, Hex(joe));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(refusal->text().startsWith(QString::number(joe, 16).toUpper() + QChar(0x2013)))
        << refusal->text().toStdString();
    EXPECT_TRUE(refusal->text().contains("holds the party of 001"));
    EXPECT_TRUE(Warnings.empty());
}

// The dialog's keys and clicks, ending in a move by Enter: Enter does
// nothing while OK is off, Ctrl+A selects the offset typed, a click on the
// suggestion takes it, Escape on the open Fill Byte list closes only the
// list, and a pointer typed with its 08 is the offset it points at.
TEST_F(DialogTest, RepointByKeysAndClicks) {
    const QString path = WriteRom("keys.gba");
    Open(path);
    Select(kThreeMembers);
    ShowPokemonPanel();
    Type(Box("txtAmount"), "4");
    const auto before = uitest::ReadFileBytes(path);
    QPointer<QWidget> dialog = OpenDialog<RepointPartyDialog>();
    ASSERT_TRUE(dialog);
    QLineEdit* box = In(dialog, "txtNewOffset");

    // "0" is refused as too short, so Enter with OK disabled must leave the dialog open.
    Type(box, "0");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(Gone(dialog));

    Type(box, "123456");
    // Home moves the cursor to the start; Ctrl+A must still select the whole text typed.
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), "123456");

    QLineEdit* suggested = In(dialog, "txtSuggested");
    // The suggestion is read back from the read-only box, since clicking that box is what copies
    // it into New Offset.
    const auto suggestion = ParseHex(suggested->text().toStdU16String());
    ASSERT_TRUE(suggestion);
    QTest::mouseClick(suggested, Qt::LeftButton, {}, suggested->rect().center());
    EXPECT_EQ(box->text(), Hex(*suggestion));
    EXPECT_TRUE(In<QPushButton>(dialog, "cmdOK")->isEnabled());

    auto* fill = In<QComboBox>(dialog, "cboFillByte");
    fill->setFocus();
    fill->showPopup();
    QWidget* list = fill->view();
    ASSERT_TRUE(list->isVisible());
    // Escape goes to the open popup list. It must close only the list and not reach the dialog's
    // own Escape handling.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(Gone(dialog));
    ChooseFill(dialog, 0xFF);

    // The "08" prefix turns the suggestion into a pointer to that same offset. The target label
    // stays empty, and the file is untouched until Enter.
    Type(box, "08" + Hex(*suggestion));
    EXPECT_TRUE(In<QLabel>(dialog, "lblTarget")->text().isEmpty());
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
    QTest::keyClick(box, Qt::Key_Return);

    EXPECT_TRUE(Gone(dialog));
    EXPECT_TRUE(Warnings.empty());
    EXPECT_EQ(Box("txtPokemonOffset")->text(), QString::number(*suggestion, 16).toUpper());
    const auto expected =
        AfterFourthMemberMove(before, Layout, *Window, static_cast<int32_t>(*suggestion), 0xFF);
    const auto after = uitest::ReadFileBytes(path);
    EXPECT_EQ(after, expected) << uitest::Differences(expected, after);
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
        // Each caption must be a QLabel whose buddy is the control and whose text is the
        // accessible name followed by a colon.
        for (const QLabel* label : n.Dialog->findChildren<QLabel*>())
            labelled |= label->buddy() == control && label->text() == QString(n.Name) + ":";
        EXPECT_TRUE(labelled);
    }
    for (QWidget* dialog : {repoint.data(), amount.data()}) {
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::Tool));
        // Equal minimum and maximum sizes mean the dialogs cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(dialog->geometry().center(), Window->geometry().center());
        EXPECT_FALSE(In<QPushButton>(dialog, "cmdOK")->isEnabled());
        // Neither button is auto-default, so Enter is handled by the dialog itself rather than by
        // whichever button has focus.
        EXPECT_FALSE(In<QPushButton>(dialog, "cmdOK")->autoDefault());
        EXPECT_FALSE(In<QPushButton>(dialog, "cmdCancel")->autoDefault());
        // Both dialogs open with fill byte 00.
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
    // The amount dialog may be wider than 289, so its right-hand controls are placed from its
    // width. lblTarget runs from x 184 to w − 8. Cancel (width 73 at w − 81) also ends at w − 8,
    // and OK ends at w − 88, 7 pixels to its left.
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
            // The top-left corner may be off by at most 2 pixels in Manhattan distance.
            EXPECT_LE((at.topLeft() - place.Place.topLeft()).manhattanLength(), 2) << place.Control;
            // A zero size in the table marks a caption: only its corner is checked, since its size
            // follows its text.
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
    // The empty party shows old offset 0 and needs 0 bytes, so the dialog runs no free-space scan
    // and shows "N/A".
    EXPECT_EQ(In(dialog, "txtOldOffset")->text(), "0");
    EXPECT_EQ(In(dialog, "txtNeededSpace")->text(), "0");
    EXPECT_EQ(In(dialog, "txtSuggested")->text(), "N/A");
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
    // The pointer leads outside the ROM, so the old offset shows as 0.
    EXPECT_EQ(In(dialog, "txtOldOffset")->text(), "0");
    const int32_t target = Layout.FreeFFOffset;
    Type(In(dialog, "txtNewOffset"), Hex(target));
    Click(dialog, "cmdOK");
    EXPECT_TRUE(Warnings.empty());
    EXPECT_TRUE(Gone(dialog));

    // The expected file differs only in the record's pointer at byte 36 and in the one-member
    // party at the target. The count at byte 32 keeps its value, and no fill is written at offset
    // 0.
    auto expected = before;
    PutU32(&expected[static_cast<size_t>(Layout.TrainerOffset + st::kBadPartyPointer * 40 + 36)],
           static_cast<uint32_t>(OffsetToPointer(target)));
    const auto party = EncodeParty(0, 1, Window->Editor().CurrentParty());
    std::copy(party.begin(), party.end(), expected.begin() + target);
    const auto after = uitest::ReadFileBytes(path);
    EXPECT_EQ(after, expected) << uitest::Differences(expected, after);
}

} // namespace
