// The AI flags behind the box "Unknown": the check list follows the box, the
// box follows the ticks, and a save writes the value they make; the tool
// tips of "Unknown" and "AI Value" say what the numbers mean.
#include "MainWindowFixture.h"

#include "rom/RomFile.h"
#include "ui/AiFlagsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

// Helpers for the flags dialog opened from the main window; each list row's index is the bit it
// stands for, so row 29 reads "Roaming (bit 29)" and row 12, which has no name, reads "Bit 12".
class AiFlagsTest : public MainWindowTest {
  protected:
    // Clicks the tool button and looks the dialog up among the window's children; a missing dialog
    // fails the expectation and returns null, so callers must ASSERT on the result before using
    // it.
    AiFlagsDialog* OpenFlags() {
        QTest::mouseClick(Get<QToolButton>("cmdAiFlags"), Qt::LeftButton);
        auto* dialog = Window->findChild<AiFlagsDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }
    static QListWidget* Flags(AiFlagsDialog* dialog) {
        return dialog->findChild<QListWidget*>(QStringLiteral("lstFlags"));
    }
    // Collects the ticked rows in row order, so a value of 5 (binary 101) yields {0, 2}.
    static std::vector<int> Ticked(AiFlagsDialog* dialog) {
        std::vector<int> bits;
        for (int bit = 0; bit < Flags(dialog)->count(); ++bit)
            if (Flags(dialog)->item(bit)->checkState() == Qt::Checked) bits.push_back(bit);
        return bits;
    }
    static void Close(AiFlagsDialog* dialog, QDialogButtonBox::StandardButton button) {
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(button), Qt::LeftButton);
        QTest::qWait(0); // let the closed dialog go
        // Runs pending deferred deletes so that a closed dialog does not linger as a child that
        // the next findChild in OpenFlags could return instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(AiFlagsTest, TicksFollowTheBoxAndTheBoxFollowsTheTicks) {
    const QString path = WriteRom(QStringLiteral("rom.gba"));
    Open(path);
    ASSERT_EQ(SelectedRow(), st::kJoe);
    const std::vector<uint8_t> before = uitest::ReadFileBytes(path);
    QLineEdit* unknown = Box("txtUnknown");
    // Joe's stored value is 3, bits 0 and 1, and the tool tip ends with the names of the set bits
    // in bit order.
    EXPECT_EQ(unknown->text(), "3");
    EXPECT_TRUE(unknown->toolTip().endsWith("Check bad move, Check viability"))
        << unknown->toolTip().toStdString();

    // Typed into the box, then ticked: the list opens with the box's bits.
    Type(unknown, QStringLiteral("5"));
    AiFlagsDialog* dialog = OpenFlags();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Ticked(dialog), (std::vector<int>{0, 2}));
    EXPECT_EQ(Flags(dialog)->count(), 32);
    EXPECT_EQ(Flags(dialog)->item(29)->text(), "Roaming (bit 29)");
    EXPECT_EQ(Flags(dialog)->item(12)->text(), "Bit 12");
    Flags(dialog)->item(0)->setCheckState(Qt::Unchecked);
    Flags(dialog)->item(29)->setCheckState(Qt::Checked);
    // The label follows the ticks at once: with bit 0 cleared, bit 2 (4) plus bit 29 (536870912)
    // gives 536870916.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblValue"))->text(), "Unknown: 536870916");
    // Cancel keeps the box as it was.
    Close(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(unknown->text(), "5");

    dialog = OpenFlags();
    ASSERT_NE(dialog, nullptr);
    Flags(dialog)->item(0)->setCheckState(Qt::Unchecked);
    Flags(dialog)->item(29)->setCheckState(Qt::Checked);
    Flags(dialog)->item(31)->setCheckState(Qt::Checked);
    Close(dialog, QDialogButtonBox::Ok);
    // Bit 31 makes the signed number the box shows negative.
    EXPECT_EQ(unknown->text(), "-1610612732");
    EXPECT_TRUE(unknown->toolTip().endsWith("Try to faint, Roaming, First battle"))
        << unknown->toolTip().toStdString();
    // Accepting the dialog counts as an unsaved edit of the window.
    EXPECT_TRUE(Window->isWindowModified());

    QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton);
    std::vector<uint8_t> expected = before;
    // The save writes the 32-bit value 0xA0000004 (bits 31, 29 and 2) at byte 28 of Joe's 40-byte
    // trainer record and changes nothing else; read as signed, that is 2684354564 − 4294967296 =
    // −1610612732, the text checked above.
    PutU32(&expected[static_cast<size_t>(Layout.TrainerOffset + st::kJoe * 40 + 28)], 0xA0000004u);
    const std::vector<uint8_t> after = uitest::ReadFileBytes(path);
    EXPECT_TRUE(after == expected) << uitest::Differences(expected, after);
}

TEST_F(AiFlagsTest, NamesFollowTheGameAndTheAiValueTipGivesTheIvs) {
    struct Case {
        const char* Code;
        const char* Bit1;
        const char* Bit9;
    };
    // The bit names depend on the game code: BPRE and AXVE agree on bits 1 and 9, while BPEE names
    // both differently.
    for (const Case& c : {Case{"BPRE", "Check viability", "Unknown"},
                          Case{"BPEE", "Try to faint", "Try Sunny Day start"},
                          Case{"AXVE", "Check viability", "Unknown"}}) {
        SCOPED_TRACE(c.Code);
        samples::SampleOptions options;
        options.Code = c.Code;
        Open(WriteRom(QStringLiteral("%1.gba").arg(c.Code), options));
        AiFlagsDialog* dialog = OpenFlags();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Flags(dialog)->item(1)->text(), QStringLiteral("%1 (bit 1)").arg(c.Bit1));
        EXPECT_EQ(Flags(dialog)->item(9)->text(), QStringLiteral("%1 (bit 9)").arg(c.Bit9));
        Close(dialog, QDialogButtonBox::Cancel);
    }
    // This runs after the loop, so it acts on the last ROM opened; the tip's closing text gives
    // the figure for the typed value.
    Type(Box("txtAIValue"), QStringLiteral("100"));
    EXPECT_TRUE(Box("txtAIValue")->toolTip().endsWith("(100 gives 12)"))
        << Box("txtAIValue")->toolTip().toStdString();
}

} // namespace
