// Edit > Copy Party as Text and Paste Party from Text: a party copied from
// one trainer and pasted into another is an edit of the boxes that Save
// writes, and only into the trainer's own record and party; a text the ROM
// cannot take changes nothing.
#include "MainWindowFixture.h"

#include "exchange/PartyText.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTreeView>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

class PartyClipboardTest : public MainWindowTest {
  protected:
    QString CopyParty(int trainer) {
        Select(trainer);
        QGuiApplication::clipboard()->clear();
        Get<QAction>("mnuCopyParty")->trigger();
        return QGuiApplication::clipboard()->text();
    }
};

TEST_F(PartyClipboardTest, PastedPartyIsSavedIntoTheTrainersOwnBytes) {
    const QString path = WriteRom(QStringLiteral("rom.gba"));
    Open(path);
    const std::vector<uint8_t> before = uitest::ReadFileBytes(path);

    const QString joe = CopyParty(st::kJoe);
    EXPECT_TRUE(joe.contains(QStringLiteral("\nAI Value: "))) << joe.toStdString();
    EXPECT_EQ(joe.count(QStringLiteral("Level: ")), 2);

    Select(st::kFullParty);
    QGuiApplication::clipboard()->setText(joe);
    Get<QAction>("mnuPasteParty")->trigger();
    EXPECT_TRUE(Warnings.empty());
    EXPECT_EQ(Box("txtAmount")->text(), "2");
    EXPECT_TRUE(Window->isWindowModified());
    QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton);
    ASSERT_TRUE(Warnings.empty()) << Warnings[0].Text.toStdString();

    // Read back from the file: the same text, and no byte changed outside the
    // trainer's record and the six members its party had.
    Open(path);
    EXPECT_EQ(CopyParty(st::kFullParty), joe);
    const std::vector<uint8_t> after = uitest::ReadFileBytes(path);
    ASSERT_EQ(after.size(), before.size());
    const size_t record = static_cast<size_t>(Layout.TrainerOffset + st::kFullParty * 40);
    const size_t party = static_cast<size_t>(Layout.PartyOffsets[st::kFullParty]);
    for (size_t i : tolvane::testing::ChangedOffsets(before, after)) {
        const bool owned = (i >= record && i < record + 40) || (i >= party && i < party + 6 * 16);
        EXPECT_TRUE(owned) << "offset " << i;
    }
}

TEST_F(PartyClipboardTest, TextTheRomCannotTakeChangesNothing) {
    const QString path = WriteRom(QStringLiteral("rom.gba"));
    Open(path);
    Select(st::kJoe);
    const QString shown = Box("txtAmount")->text();
    const char* texts[] = {"Nosuchmon\nLevel: 5\n", "", "- Tackle\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Warnings.clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        Get<QAction>("mnuPasteParty")->trigger();
        ASSERT_EQ(Warnings.size(), 1u);
        EXPECT_TRUE(Warnings[0].Text.startsWith("The clipboard holds no party"))
            << Warnings[0].Text.toStdString();
        EXPECT_EQ(Box("txtAmount")->text(), shown);
        EXPECT_FALSE(Window->isWindowModified());
    }
    EXPECT_TRUE(Warnings[0].Text.contains("line ")) << Warnings[0].Text.toStdString();
}

} // namespace
