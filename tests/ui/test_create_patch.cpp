// File > Create Patch: a patch from a clean ROM, or from the backup of the
// ROM as it was opened, to the file as saved, applied back by an independent
// applier; another game refused; the last clean ROM remembered.
#include "MainWindowFixture.h"

#include "PatchAppliers.h"
#include "ui/CreatePatchDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;

namespace {

// Helpers for opening the Create Patch dialog from its menu action, finding its named widgets, and
// confirming it with OK.
class CreatePatchTest : public MainWindowTest {
  protected:
    CreatePatchDialog* OpenDialog() {
        Get<QAction>("mnuCreatePatch")->trigger();
        // Finds the dialog among the window's children, so a closed dialog that has not been
        // deleted yet could be found here in place of the new one.
        auto* dialog = Window->findChild<CreatePatchDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }
    template <class T = QLineEdit> static T* In(QWidget* dialog, const char* name) {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Clicks OK, lets queued work run, then deletes any objects waiting for deferred deletion, so
    // the next OpenDialog finds only a new dialog.
    static void Finish(CreatePatchDialog* dialog) {
        auto* ok = In<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(CreatePatchTest, PatchesTurnTheCleanRomOrTheBackupIntoTheFileAsSaved) {
    // The clean ROM and the edited ROM start from the same sample; the third sample differs only
    // in its game code, for the refusal case.
    const QString clean = WriteRom(QStringLiteral("clean.gba"));
    const QString path = WriteRom(QStringLiteral("rom.gba"));
    samples::SampleOptions emerald;
    emerald.Code = "BPEE";
    const QString other = WriteRom(QStringLiteral("emerald.gba"), emerald);
    Open(path);

    // Before the first save there is no backup to start from.
    CreatePatchDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // No backup exists before the first save, so the backup option cannot be picked.
    EXPECT_FALSE(In<QRadioButton>(dialog, "optBackup")->isEnabled());
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The edit and save make the file differ from the clean ROM and create the backup that the
    // third case patches from.
    Type(Box("txtUnknown"), QStringLiteral("77"));
    QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton);
    const std::vector<uint8_t> saved = uitest::ReadFileBytes(path);
    ASSERT_NE(saved, uitest::ReadFileBytes(clean));
    const std::string backup = Window->Document()->BackupPath();
    ASSERT_FALSE(backup.empty());

    struct Case {
        const char* Name;
        QString Source; // empty: the backup
        int Format;     // 0 BPS, 1 IPS
        bool Refused;
    };
    const Case cases[] = {
        {"bps from the clean ROM", clean, 0, false},
        {"ips from the clean ROM", clean, 1, false},
        {"bps from the backup", {}, 0, false},
        {"another game", other, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Warnings is cleared so that each case can expect exactly one message: the result or the
        // refusal.
        Warnings.clear();
        dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        if (c.Source.isEmpty()) {
            In<QRadioButton>(dialog, "optBackup")->setChecked(true);
        } else {
            Type(In(dialog, "txtCleanRom"), c.Source);
        }
        In<QComboBox>(dialog, "cboFormat")->setCurrentIndex(c.Format);
        const QString patchPath = In(dialog, "txtPatchFile")->text();
        EXPECT_TRUE(patchPath.endsWith(c.Format ? ".ips" : ".bps")) << patchPath.toStdString();
        // Removes a patch left by an earlier case at the same proposed path; otherwise OK would
        // first ask whether to replace it.
        QFile::remove(patchPath);
        Finish(dialog);
        ASSERT_EQ(Warnings.size(), 1u);
        if (c.Refused) {
            EXPECT_TRUE(Warnings[0].Text.contains("is a ROM of another game"))
                << Warnings[0].Text.toStdString();
            EXPECT_FALSE(QFile::exists(patchPath));
            continue;
        }
        EXPECT_TRUE(Warnings[0].Text.startsWith("Wrote " + patchPath))
            << Warnings[0].Text.toStdString();
        const auto source =
            uitest::ReadFileBytes(c.Source.isEmpty() ? QString::fromStdString(backup) : c.Source);
        const auto patch = uitest::ReadFileBytes(patchPath);
        // The patch is applied by a separate applier, and the result must equal the saved file
        // byte for byte.
        const auto applied = c.Format ? tolvane::testing::ApplyIps(source, patch)
                                      : tolvane::testing::ApplyBps(source, patch);
        ASSERT_TRUE(applied.has_value());
        EXPECT_TRUE(*applied == saved);
    }
    // The last clean ROM a patch was made from is offered again.
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(In(dialog, "txtCleanRom")->text(), clean);
    dialog->reject();
    // Making patches never writes to the open ROM file itself.
    EXPECT_EQ(uitest::ReadFileBytes(path), saved);
}

// A patch file that exists already and was not picked for replacing in the
// file dialog is replaced only after the user says so.
TEST_F(CreatePatchTest, AnExistingPatchFileIsReplacedOnlyWhenTheUserSaysSo) {
    const QString clean = WriteRom(QStringLiteral("clean.gba"));
    const QString path = WriteRom(QStringLiteral("rom.gba"));
    Open(path);
    CreatePatchDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    Type(In(dialog, "txtCleanRom"), clean);
    const QString patchPath = In(dialog, "txtPatchFile")->text();
    const std::vector<uint8_t> kept{'k', 'e', 'e', 'p'};
    // Puts a file at the proposed path before OK, so writing the patch has to ask first.
    ASSERT_TRUE(uitest::WriteFileBytes(patchPath, kept));

    // The preset answer to the replace question; Cancel keeps the old file and leaves the dialog
    // open.
    Answer = Choice::Cancel;
    Finish(dialog);
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], patchPath + " already exists.\n\nReplace it with the new patch?");
    EXPECT_EQ(uitest::ReadFileBytes(patchPath), kept);
    EXPECT_TRUE(dialog->isVisible()); // still open, to pick another file
    EXPECT_TRUE(Warnings.empty());

    // The second OK asks again, and this time replacing writes the patch over the four bytes.
    Answer = Choice::Overwrite;
    Finish(dialog);
    EXPECT_EQ(Questions.size(), 2u);
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_TRUE(Warnings[0].Text.startsWith("Wrote " + patchPath))
        << Warnings[0].Text.toStdString();
    EXPECT_NE(uitest::ReadFileBytes(patchPath), kept);
}

} // namespace
