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

// The file as the core alone would leave it after the batch, and its preview.
struct Expected {
    std::vector<uint8_t> Bytes;
    QStringList Preview;
};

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
    ChangeBuilder change(file);
    EXPECT_TRUE(StageBatch(change, *plan).ok());
    for (const RomWrite& w : change.Finish(kBatchLabel).Writes)
        std::copy(w.After.begin(), w.After.end(), bytes.begin() + w.Offset);
    expected.Bytes = std::move(bytes);
    return expected;
}

class BatchDialogTest : public MainWindowTest {
  protected:
    BatchEditDialog* OpenDialog() {
        Get<QAction>("mnuBatchEdit")->trigger();
        auto* dialog = Window->findChild<BatchEditDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }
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
    EXPECT_EQ(preview->toPlainText(), "Choose what to change.");
    EXPECT_FALSE(Ok(dialog)->isEnabled());

    In<QRadioButton>(dialog, "optRange")->setChecked(true);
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
    EXPECT_EQ(preview->toPlainText(), expected.Preview.join('\n'));
    ASSERT_TRUE(Ok(dialog)->isEnabled());
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);

    const std::vector<uint8_t> after = uitest::ReadFileBytes(path);
    EXPECT_TRUE(after == expected.Bytes) << uitest::Differences(expected.Bytes, after);
    // The shown trainer is read again: Joe's first member, level 6, is now 9.
    EXPECT_EQ(Box("txtLevel")->text(), "9");
    EXPECT_FALSE(Window->isWindowModified());

    // One step: undo puts every byte back.
    Get<QAction>("mnuUndo")->trigger();
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
}

TEST_F(BatchDialogTest, BadValuesSayWhyAndKeepOkOff) {
    Open(WriteRom(QStringLiteral("rom.gba")));
    BatchEditDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    In<QCheckBox>(dialog, "chkAiValue")->setChecked(true);
    EXPECT_TRUE(Ok(dialog)->isEnabled());
    struct Case {
        const char* Box;
        const char* Text;
    };
    for (const Case& c :
         {Case{"txtRange", "1FF-100"}, Case{"txtRange", "0-FFFF"}, Case{"txtSetFlags", "xyz"}}) {
        SCOPED_TRACE(c.Text);
        In<QRadioButton>(dialog, "optRange")->setChecked(std::string(c.Box) == "txtRange");
        Type(In<QLineEdit>(dialog, c.Box), QString::fromLatin1(c.Text));
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        EXPECT_FALSE(In<QPlainTextEdit>(dialog, "txtPreview")->toPlainText().isEmpty());
        In<QLineEdit>(dialog, c.Box)->clear();
    }
    dialog->reject();
}

} // namespace
