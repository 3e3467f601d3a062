// Trainer > Batch Edit: the dialog previews exactly what the core plans, OK
// commits it as one undoable step with the whole file as the core stages it,
// and the shown trainer is read again.
#include "MainWindowFixture.h"

#include "exchange/Batch.h"
#include "rom/LoadedRom.h"
#include "rom/RomDocument.h"
#include "ui/BatchEditDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

// The file as the core alone would leave it after the batch, its preview
// lines and how many trainers and party members it changes.
struct Expected {
    std::vector<uint8_t> Bytes;
    QStringList Preview;
    int Trainers = 0, Members = 0;
};

// Takes the bytes by value, so the caller's copy is left unchanged. It loads them into an
// in-memory file, plans the batch, and records the preview lines and the counts. It then stages
// the plan and copies each write's After bytes over the local vector at its Offset. The result is
// what the window should leave on disk, worked out without the window.
Expected PlanOutsideTheWindow(std::vector<uint8_t> bytes, const BatchSelection& selection,
                              const BatchEdit& edit) {
    MemoryRomFile file(bytes, false);
    auto opened = LoadRom(file);
    EXPECT_TRUE(opened.ok());
    auto plan = PlanBatch(file, opened->Rom, opened->Lists, selection, edit);
    EXPECT_TRUE(plan.ok());
    Expected expected;
    for (const std::string& line : BatchPreviewLines(*plan, opened->Lists))
        expected.Preview << QString::fromStdString(line);
    expected.Trainers = plan->TrainersChanged;
    expected.Members = plan->MembersChanged;
    ChangeBuilder change(file);
    EXPECT_TRUE(StageBatch(change, *plan).ok());
    for (const RomWrite& w : change.Finish(kBatchLabel).Writes)
        std::copy(w.After.begin(), w.After.end(), bytes.begin() + w.Offset);
    expected.Bytes = std::move(bytes);
    return expected;
}

class BatchDialogTest : public MainWindowTest {
  protected:
    // Opens Batch Edit through its menu action and finds the dialog as a window child; null means
    // a failed expectation, so callers ASSERT on it.
    BatchEditDialog* OpenDialog() {
        Get<QAction>("mnuBatchEdit")->trigger();
        auto* dialog = Window->findChild<BatchEditDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }
    // Looks a child widget up by object name and reports the name when it is missing.
    template <class T> static T* In(QWidget* dialog, const char* name) {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QPushButton* Ok(QWidget* dialog) {
        return In<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    }
};

TEST_F(BatchDialogTest, PreviewIsThePlanAndOkCommitsItAsOneStep) {
    const QString path = WriteRom(QStringLiteral("rom.gba"));
    Open(path);
    ASSERT_EQ(SelectedRow(), st::kJoe);
    const std::vector<uint8_t> before = uitest::ReadFileBytes(path);

    BatchEditDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    auto* preview = In<QPlainTextEdit>(dialog, "txtPreview");
    // With nothing chosen, the preview only asks for a choice and OK stays off.
    EXPECT_EQ(preview->toPlainText(), "Choose what to change.");
    EXPECT_FALSE(Ok(dialog)->isEnabled());

    In<QRadioButton>(dialog, "optRange")->setChecked(true);
    // The range is typed in hex, so 000-00C means trainers 0 to 12, matching TrainerRange{0, 0xC}
    // below; the flags box takes hex too, so 80 becomes 0x80.
    Type(In<QLineEdit>(dialog, "txtRange"), QStringLiteral("000-00C"));
    In<QSpinBox>(dialog, "spnScale")->setValue(150);
    In<QCheckBox>(dialog, "chkScale")->setChecked(true);
    In<QSpinBox>(dialog, "spnMaxLevel")->setValue(40);
    In<QCheckBox>(dialog, "chkMaxLevel")->setChecked(true);
    Type(In<QLineEdit>(dialog, "txtSetFlags"), QStringLiteral("80"));

    BatchSelection selection;
    selection.Range = TrainerRange{0, 0xC};
    BatchEdit edit;
    edit.LevelPercent = 150;
    edit.MaxLevel = 40;
    edit.SetFlags = 0x80;
    const Expected expected = PlanOutsideTheWindow(before, selection, edit);
    // More than one trainer and more than one member must change, or the byte comparison below
    // would prove little.
    ASSERT_GT(expected.Trainers, 1);
    ASSERT_GT(expected.Members, 1);
    // The preview is a count line followed by the core's own lines, joined with newlines.
    EXPECT_EQ(preview->toPlainText(), QStringLiteral("Changes %1 trainers and %2 party members.\n")
                                              .arg(expected.Trainers)
                                              .arg(expected.Members) +
                                          expected.Preview.join('\n'));
    ASSERT_TRUE(Ok(dialog)->isEnabled());
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);

    const std::vector<uint8_t> after = uitest::ReadFileBytes(path);
    EXPECT_TRUE(after == expected.Bytes) << uitest::Differences(expected.Bytes, after);
    // The shown trainer is read again: Joe's first member, level 6, is now 9.
    EXPECT_EQ(Box("txtLevel")->text(), "9");
    // OK writes the batch straight to the file, so no unsaved change is left; 150 percent of 6 is
    // 9, which is under the cap of 40, so the cap leaves it alone.
    EXPECT_FALSE(Window->isWindowModified());

    // One step: undo puts every byte back.
    Get<QAction>("mnuUndo")->trigger();
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
}

// A range typed by the user chooses "Index range:", so OK changes those
// trainers only; a value box is usable only while its operation is ticked.
TEST_F(BatchDialogTest, TypedRangeIsTheRangeChangedAndUntickedValuesAreOff) {
    const QString path = WriteRom(QStringLiteral("rom.gba"));
    Open(path);
    const std::vector<uint8_t> before = uitest::ReadFileBytes(path);
    BatchEditDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // Each spin box is named after its check box with "chk" swapped for "spn" (chkScale becomes
    // spnScale). Every box starts off and turns on with its tick. All but Add are unticked again,
    // which leaves the +1 level change as the only active operation.
    for (const char* check : {"chkScale", "chkAdd", "chkMinLevel", "chkMaxLevel", "chkAiValue"}) {
        SCOPED_TRACE(check);
        auto* box = In<QSpinBox>(dialog, (std::string("spn") + (check + 3)).c_str());
        EXPECT_FALSE(box->isEnabled());
        QTest::mouseClick(In<QCheckBox>(dialog, check), Qt::LeftButton);
        EXPECT_TRUE(box->isEnabled());
        if (std::string(check) != "chkAdd") {
            QTest::mouseClick(In<QCheckBox>(dialog, check), Qt::LeftButton);
            EXPECT_FALSE(box->isEnabled());
        }
    }
    auto* add = In<QSpinBox>(dialog, "spnAdd");
    add->setFocus();
    // Ctrl+A selects the spin box's text, so the typed 1 replaces the old value instead of being
    // added to it.
    QTest::keyClick(add, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(add, QStringLiteral("1"));
    ASSERT_EQ(add->value(), 1);
    // Ticking operations does not touch the selection, which still covers every trainer.
    ASSERT_TRUE(In<QRadioButton>(dialog, "optAllTrainers")->isChecked());

    // Joe's two members, and the three that 002 and 003 share (changed once).
    struct Case {
        const char* Range;
        const char* Summary;
    };
    for (const Case& c : {Case{"1-1", "Changes 1 trainer and 2 party members."},
                          Case{"001-003", "Changes 2 trainers and 5 party members."}}) {
        SCOPED_TRACE(c.Range);
        Type(In<QLineEdit>(dialog, "txtRange"), QString::fromLatin1(c.Range));
        // Typing a range is enough to switch the selection to that range.
        EXPECT_TRUE(In<QRadioButton>(dialog, "optRange")->isChecked());
        EXPECT_FALSE(In<QRadioButton>(dialog, "optAllTrainers")->isChecked());
        // Only the first line, the count summary, is compared.
        EXPECT_EQ(In<QPlainTextEdit>(dialog, "txtPreview")->toPlainText().section('\n', 0, 0),
                  QString::fromLatin1(c.Summary));
    }
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);

    // The last range typed, 001-003, is what OK applied, with the +1 level change as the only
    // operation.
    BatchSelection selection;
    selection.Range = TrainerRange{1, 3};
    BatchEdit edit;
    edit.LevelDelta = 1;
    const Expected expected = PlanOutsideTheWindow(before, selection, edit);
    const std::vector<uint8_t> after = uitest::ReadFileBytes(path);
    EXPECT_TRUE(after == expected.Bytes) << uitest::Differences(expected.Bytes, after);
    // Guards against a plan that changes nothing, which would make the equality above trivially
    // true.
    EXPECT_NE(after, before);
}

TEST_F(BatchDialogTest, BadValuesSayWhyAndKeepOkOff) {
    Open(WriteRom(QStringLiteral("rom.gba")));
    BatchEditDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // The AI value alone is a valid edit, so OK turns on, and each bad entry below is what turns
    // it off.
    In<QCheckBox>(dialog, "chkAiValue")->setChecked(true);
    EXPECT_TRUE(Ok(dialog)->isEnabled());
    struct Case {
        const char* Box;
        const char* Text;
    };
    for (const Case& c :
         {Case{"txtRange", "1FF-100"}, Case{"txtRange", "0-FFFF"}, Case{"txtSetFlags", "xyz"}}) {
        SCOPED_TRACE(c.Text);
        // The range option is ticked only for the range cases, so the flags case runs with all
        // trainers selected; the preview then holds a reason instead of being empty.
        In<QRadioButton>(dialog, "optRange")->setChecked(std::string(c.Box) == "txtRange");
        Type(In<QLineEdit>(dialog, c.Box), QString::fromLatin1(c.Text));
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        EXPECT_FALSE(In<QPlainTextEdit>(dialog, "txtPreview")->toPlainText().isEmpty());
        // Cleared so that the next case's bad entry is the only one.
        In<QLineEdit>(dialog, c.Box)->clear();
    }
    // Rejecting closes the dialog without committing anything.
    dialog->reject();
}

} // namespace
