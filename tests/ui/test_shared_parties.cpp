// The window and parties that several trainers use, members without a
// Pokemon, and the trainer table dialog's refusals.
#include "MainWindowFixture.h"

#include "trainer/Records.h"
#include "ui/ResizeTrainerTableDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace tolvane::uitest {
namespace {

namespace st = samples::trainers;

class SharedPartyTest : public MainWindowTest {
  public:
};

TEST_F(SharedPartyTest, PanelNamesTheTrainersThatShareTheParty) {
    Open(WriteRom("shared.gba"));
    struct Case {
        int Trainer;
        QString Note;
    };
    for (const Case& c : {Case{st::kSharedA, "Shared with 003 "},
                          Case{st::kSharedB, "Shared with 002 "}, Case{st::kJoe, ""}}) {
        SCOPED_TRACE(c.Trainer);
        Select(c.Trainer);
        const QString note = Get<QLabel>("lblShared")->text();
        EXPECT_TRUE(c.Note.isEmpty() ? note.isEmpty() : note.startsWith(c.Note))
            << note.toStdString();
    }
}

// A level edit in a shared party: the save asks first and names the other
// trainer; Cancel writes nothing, Save writes the level.
TEST_F(SharedPartyTest, SaveOfSharedBytesAsksFirst) {
    for (const Choice answer : {Choice::Cancel, Choice::Save}) {
        SCOPED_TRACE(static_cast<int>(answer));
        const QString path = WriteRom("shared.gba");
        Open(path);
        Select(st::kSharedA);
        const auto before = ReadFileBytes(path);
        Get<QPushButton>("cmdSwitch")->click();
        Type(Box("txtLevel"), "77");
        Questions.clear();
        Answer = answer;
        Save();
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_TRUE(Questions[0].contains("saving also changes the party of 003"))
            << Questions[0].toStdString();
        const auto after = ReadFileBytes(path);
        if (answer == Choice::Cancel)
            EXPECT_EQ(after, before);
        else
            EXPECT_NE(after, before);
        Answer = Choice::Discard;
    }
}

// A member with level 0 is no Pokemon the game can use: the save says so first.
TEST_F(SharedPartyTest, EmptyMemberIsFlaggedBeforeASave) {
    const QString path = WriteRom("empty.gba");
    Open(path);
    Select(st::kJoe);
    Get<QPushButton>("cmdSwitch")->click();
    Type(Box("txtLevel"), "0");
    const auto before = ReadFileBytes(path);
    Questions.clear();
    Answer = Choice::Cancel;
    Save();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].startsWith("Member 1 of 001 ")) << Questions[0].toStdString();
    EXPECT_EQ(ReadFileBytes(path), before);
    Answer = Choice::Save;
    Save();
    EXPECT_NE(ReadFileBytes(path), before);
}

// The table dialog keeps OK disabled while the table would overlap other
// data or leave the file, and says why.
TEST_F(SharedPartyTest, TableDialogRefusesPlacesInUse) {
    Open(WriteRom("table.gba"));
    Get<QAction>("mnuEditAmount")->trigger();
    auto* dialog = Window->findChild<ResizeTrainerTableDialog*>();
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 400 && dialog->SearchPending(); ++i)
        QTest::qWait(5);
    auto* ok = dialog->findChild<QPushButton*>("cmdOK");
    auto* offset = dialog->findChild<QLineEdit*>("txtNewOffset");
    auto* reason = dialog->findChild<QLabel*>("lblTarget");
    struct Case {
        const char* Name;
        QString Offset;
        QString Reason; // empty: OK enabled
    };
    const QString party = QString::number(Layout.PartyOffsets[st::kJoe], 16).toUpper();
    const Case cases[] = {
        {"another trainer's party", party.rightJustified(6, u'0'), "holds the party of"},
        {"past the end", "3FFFF0", "lies outside the file"},
        {"the suggestion", dialog->findChild<QLineEdit*>("txtSuggested")->text(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Type(offset, c.Offset.rightJustified(6, u'0'));
        EXPECT_EQ(ok->isEnabled(), c.Reason.isEmpty());
        EXPECT_TRUE(c.Reason.isEmpty() ? reason->text().isEmpty()
                                       : reason->text().contains(c.Reason))
            << reason->text().toStdString();
    }
    // "Needed Bytes" follows the amount as it is typed.
    Type(dialog->findChild<QLineEdit*>("txtNewAmount"), "10");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("txtNeededSpace")->text(),
              QString::number(0x11 * 40, 16).toUpper());
    dialog->close();
}

} // namespace
} // namespace tolvane::uitest
