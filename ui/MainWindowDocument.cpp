// The main window and its ROM document: commits, the changed-on-disk
// question, undo and redo, unsaved edits, the title.
#include "ui/MainWindow.h"
#include "ui/QtConversions.h"
#include "ui_MainWindow.h"

#include "exchange/Patch.h"
#include "rom/LoadedRom.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "ui/CreatePatchDialog.h"
#include "ui/Prompts.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QListView>
#include <QSettings>
#include <QStatusBar>
#include <QStringListModel>

namespace tolvane {

namespace {

// Where the last clean ROM a patch was made from is remembered.
const QString kLastCleanRomKey = QStringLiteral("patch/cleanRom");

QString ChangedOnDiskText(const QString& path) {
    return QFileInfo(path).fileName() + QString::fromLatin1(kChangedOnDiskText);
}

QString ByteCountText(int64_t bytes) {
    return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
}

// "Saved 19E BROCK: 24 bytes written." for a save; other steps by their name.
QString CommittedText(const RomChange& change) {
    QString label = QString::fromStdString(change.Label);
    static const QString kSave = QStringLiteral("Save ");
    if (label.startsWith(kSave)) label = QStringLiteral("Saved ") + label.mid(kSave.size());
    return QStringLiteral("%1: %2 written.").arg(label, ByteCountText(change.ByteCount()));
}

} // namespace

Status MainWindow::CommitChange(RomChange change) {
    if (!m_document) return MakeError(Errc::InvalidArgument, "No ROM is loaded.");
    m_document->SetBackupsEnabled(m_ui->mnuKeepBackups->isChecked());
    Status committed = m_document->Commit(change);
    if (!committed && committed.error().Code == Errc::ChangedOnDisk) {
        const QString question =
            ChangedOnDiskText(m_loadedFile) +
            QStringLiteral("\n\nReload reads it again: nothing is written, and your unsaved "
                           "edits stay in the boxes.\nOverwrite writes the bytes you changed "
                           "over it; the rest of the other program's work stays.");
        switch (Ask(this, question, {Choice::Reload, Choice::Overwrite, Choice::Cancel})) {
        case Choice::Overwrite:
            committed = m_document->Commit(std::move(change), CommitOptions{true});
            break;
        case Choice::Reload:
            m_readAgainAsked = true;
            m_quietFailure = true;
            break;
        default:
            m_quietFailure = true;
            break;
        }
    }
    if (committed) ShowStatus(CommittedText(change));
    return committed;
}

void MainWindow::AfterCommit() {
    m_quietFailure = false;
    if (m_readAgainAsked) {
        m_readAgainAsked = false;
        ReadRomAgain();
    }
    UpdateHistoryActions();
    UpdateTitle();
    if (m_document) m_ui->fraPokemon->UpdateSharedNote();
}

std::optional<OpenedRom> MainWindow::OpenPassAgain(bool reload) {
    auto opened = [&]() -> Result<OpenedRom> {
        if (reload)
            if (auto s = m_document->Reload(); !s) return s.error();
        return LoadRom(m_document->File());
    }();
    if (!opened) {
        // The file can no longer be read as a ROM: the window lets go of it.
        ShowWarning(this, QString::fromStdString(LoadFailureMessage(opened.error())));
        m_document.reset();
        ResetMainWindow();
        UpdateTitle();
        return std::nullopt;
    }
    opened->Rom.LoadedFile = m_document->Path();
    return std::move(*opened);
}

void MainWindow::ReadRomAgain() {
    if (!m_document) return;
    auto opened = OpenPassAgain(true);
    if (!opened) return;
    m_editor.ReplaceRomTables(std::move(*opened));
    FillLists();
    ++m_refreshing;
    SelectTrainer(m_editor.CurrentTrainerIndex);
    --m_refreshing;
    RefreshEditor();
}

void MainWindow::ShowRomAgain() {
    if (!m_document) return;
    auto opened = OpenPassAgain(false);
    if (!opened) return;
    const int32_t shown = m_editor.CurrentTrainerIndex;
    m_editor.Attach(std::move(*opened), m_editor.Opener());
    FillLists();
    const int row = std::clamp(shown, 0, std::max(m_trainerModel->rowCount() - 1, 0));
    ++m_refreshing;
    SelectTrainer(row);
    --m_refreshing;
    if (m_trainerModel->rowCount() > 0) m_editor.LoadTrainer(row);
    RefreshEditor();
    m_ui->fraPokemon->UpdateSharedNote();
    // After a reload, an undo or a redo the trainer is read again, and a read
    // that fails says so as a selection does.
    if (m_trainerModel->rowCount() > 0) WarnIfTrainerUnread();
}

void MainWindow::StepHistory(bool undo) {
    if (!m_document || !(undo ? m_document->CanUndo() : m_document->CanRedo())) return;
    // The shown trainer is read again afterwards. Saving first would only
    // make the step to undo, so the edits can only go or stay.
    if (!ConfirmUnsavedEdits(undo ? QStringLiteral("Undo") : QStringLiteral("Redo"))) return;
    auto step = [&] { return undo ? m_document->Undo() : m_document->Redo(); };
    const QString stepLabel =
        QString::fromStdString(undo ? m_document->UndoLabel() : m_document->RedoLabel());
    m_document->SetBackupsEnabled(m_ui->mnuKeepBackups->isChecked());
    Status done = step();
    if (!done && done.error().Code == Errc::ChangedOnDisk && m_document->ChangedOnDisk()) {
        const QString question = ChangedOnDiskText(m_loadedFile) +
                                 QStringLiteral("\n\nReload it and try again? The step is made "
                                                "only where its bytes are as it left them.");
        if (Ask(this, question, {Choice::Reload, Choice::Cancel}) != Choice::Reload) return;
        if (Status read = m_document->Reload(); !read)
            done = read;
        else
            done = step();
    }
    if (!done) {
        QString text = done.error().Description.c_str();
        if (done.error().Code == Errc::ChangedOnDisk)
            text = QStringLiteral("The bytes of \"%1\" were changed by another program since. "
                                  "It cannot be %2.")
                       .arg(QString::fromStdString(undo ? m_document->UndoLabel()
                                                        : m_document->RedoLabel()),
                            undo ? QStringLiteral("undone") : QStringLiteral("redone"));
        ShowWarning(this, text);
    } else {
        ShowStatus(
            (undo ? QStringLiteral("Undid %1.") : QStringLiteral("Redid %1.")).arg(stepLabel));
    }
    ShowRomAgain();
    UpdateHistoryActions();
    UpdateTitle();
}

void MainWindow::UpdateHistoryActions() {
    const bool canUndo = m_document && m_document->CanUndo();
    const bool canRedo = m_document && m_document->CanRedo();
    m_ui->mnuUndo->setEnabled(canUndo);
    m_ui->mnuRedo->setEnabled(canRedo);
    m_ui->mnuUndo->setText(canUndo ? QStringLiteral("&Undo ") +
                                         QString::fromStdString(m_document->UndoLabel())
                                   : QStringLiteral("&Undo"));
    m_ui->mnuRedo->setText(canRedo ? QStringLiteral("&Redo ") +
                                         QString::fromStdString(m_document->RedoLabel())
                                   : QStringLiteral("&Redo"));
}

void MainWindow::UpdateTitle() {
    static const QString kTitle = QStringLiteral("Tolvane - Beta");
    if (!m_document) {
        setWindowTitle(kTitle);
        setWindowModified(false);
        return;
    }
    setWindowTitle(QFileInfo(m_loadedFile).fileName() + QStringLiteral("[*] - ") + kTitle);
    setWindowModified(m_editor.HasUnsavedEdits());
}

bool MainWindow::ConfirmUnsavedEdits(const QString& discardingCommand) {
    if (!m_document || !m_editor.HasRom() || !m_editor.HasUnsavedEdits()) return true;
    const int32_t index = m_editor.CurrentTrainerIndex;
    QString name = QString::fromStdString(ToHexLowDigits(index, 3));
    const NameList& trainers = m_editor.Lists().Trainers;
    if (index >= 0 && static_cast<size_t>(index) < trainers.size())
        name += QLatin1Char(' ') + ToQString(trainers[static_cast<size_t>(index)]);
    if (!discardingCommand.isEmpty())
        return Ask(this,
                   QStringLiteral("%1 discards the unsaved changes to %2.")
                       .arg(discardingCommand, name),
                   {Choice::Discard, Choice::Cancel}) == Choice::Discard;
    switch (Ask(this, QStringLiteral("Save changes to %1?").arg(name),
                {Choice::Save, Choice::Discard, Choice::Cancel})) {
    case Choice::Save:
        onSaveClicked();
        return !m_editor.HasUnsavedEdits();
    case Choice::Discard:
        return true;
    default:
        return false;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!ConfirmUnsavedEdits()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::onCreatePatchTriggered() {
    if (!m_document) return;
    QSettings settings;
    const QString lastCleanRom = settings.value(kLastCleanRomKey).toString();
    auto* dialog =
        new CreatePatchDialog(m_loadedFile, m_document->Length(),
                              QString::fromStdString(m_document->BackupPath()), lastCleanRom, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const CreatePatchRequest request = dialog->request();
        // The patch ends at the file as saved: edits in the boxes are not in it.
        const auto written =
            WritePatchFile(LocalFilePath(request.Source), LocalFilePath(m_loadedFile),
                           LocalFilePath(request.PatchFile), request.Format);
        if (!written) {
            ShowWarning(this, QString::fromStdString(written.error().Description));
            return;
        }
        if (!request.FromBackup) QSettings().setValue(kLastCleanRomKey, request.Source);
        const QString text = QStringLiteral("Wrote %1: %2 bytes, %3 changed range(s).")
                                 .arg(request.PatchFile)
                                 .arg(written->Bytes)
                                 .arg(written->Ranges);
        ShowStatus(text);
        ShowInformation(this, text);
    });
    dialog->open();
}

} // namespace tolvane
