// The main window's side of its ROM document: what the document controller
// signals, shown in the status bar and the Edit menu; the questions its
// refusals leave to the user (the file changed on disk, unsaved edits); the
// lists and the shown trainer read again after a reload, an undo or a redo;
// the title.
#include "ui/MainWindow.h"
#include "ui/QtConversions.h"
#include "ui_MainWindow.h"

#include "rom/LoadedRom.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "ui/Prompts.h"
#include "ui/TrainerListModel.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QStringListModel>

namespace tolvane {

namespace {

QString ChangedOnDiskText(const QString& path) {
    return QFileInfo(path).fileName() + QString::fromLatin1(kChangedOnDiskText);
}

QString ByteCountText(int64_t bytes) {
    return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
}

// "Saved 19E BROCK: 24 bytes written." for a save; other steps by their name.
QString CommittedText(QString label, qint64 bytes) {
    static const QString kSave = QStringLiteral("Save ");
    if (label.startsWith(kSave)) label = QStringLiteral("Saved ") + label.mid(kSave.size());
    return QStringLiteral("%1: %2 written.").arg(label, ByteCountText(bytes));
}

} // namespace

void MainWindow::ConnectDocument() {
    // Backups follow the menu's choice, which the settings keep.
    m_controller.SetBackupsEnabled(m_ui->mnuKeepBackups->isChecked());
    connect(m_ui->mnuKeepBackups, &QAction::toggled, &m_controller,
            &DocumentController::SetBackupsEnabled);
    connect(
        &m_controller, &DocumentController::committed, this,
        [this](const QString& label, qint64 bytes) { ShowStatus(CommittedText(label, bytes)); });
    connect(&m_controller, &DocumentController::undone, this,
            [this](const QString& label) { ShowStatus(QStringLiteral("Undid %1.").arg(label)); });
    connect(&m_controller, &DocumentController::redone, this,
            [this](const QString& label) { ShowStatus(QStringLiteral("Redid %1.").arg(label)); });
    connect(&m_controller, &DocumentController::historyChanged, this,
            &MainWindow::UpdateHistoryActions);
}

MainWindow::OperationResult MainWindow::RunOperation(const std::function<Status()>& operation) {
    Status done = operation();
    if (done || done.error().Code != Errc::ChangedOnDisk) return {std::move(done)};
    const QString question =
        ChangedOnDiskText(m_controller.Path()) +
        QStringLiteral("\n\nReload reads it again: nothing is written, and your unsaved "
                       "edits stay in the boxes.\nOverwrite writes the bytes you changed "
                       "over it; the rest of the other program's work stays.");
    switch (Ask(this, question, {Choice::Reload, Choice::Overwrite, Choice::Cancel})) {
    case Choice::Overwrite:
        // The operation stages its change again from the same edits; only
        // this run's commit may replace the other program's bytes.
        return {m_controller.RunWith(CommitOptions{true}, operation)};
    case Choice::Reload:
        ReadRomAgain();
        break;
    default:
        break;
    }
    return {std::move(done), true};
}

void MainWindow::AfterCommit() {
    UpdateTitle();
    // A commit may change any trainer's class or party (a batch, a party
    // shared with the saved one, a class renamed).
    ShowTrainerSummaries();
    if (m_controller.IsOpen()) m_ui->fraPokemon->UpdateSharedNote();
}

std::optional<OpenedRom> MainWindow::OpenPassAgain(bool reload) {
    auto opened = [&]() -> Result<OpenedRom> {
        if (reload)
            if (auto s = m_controller.Reload(); !s) return s.error();
        return m_controller.ReadRom();
    }();
    if (!opened) {
        // The file can no longer be read as a ROM: the window lets go of it.
        ShowWarning(this, QString::fromStdString(LoadFailureMessage(opened.error())));
        m_controller.Close();
        ResetMainWindow();
        UpdateTitle();
        return std::nullopt;
    }
    return std::move(*opened);
}

void MainWindow::ReadRomAgain() {
    if (!m_controller.IsOpen()) return;
    auto opened = OpenPassAgain(true);
    if (!opened) return;
    m_editor.ReplaceRomTables(std::move(*opened));
    FillLists();
    RefreshEditor();
    SelectShownTrainer();
}

void MainWindow::ShowRomAgain() {
    if (!m_controller.IsOpen()) return;
    auto opened = OpenPassAgain(false);
    if (!opened) return;
    const int32_t shown = m_editor.CurrentIndex();
    m_editor.Attach(std::move(*opened), m_editor.Opener());
    FillLists();
    // After a reload, an undo or a redo the trainer is read again, and a read
    // that fails says so as a selection does.
    if (const int count = m_trainerModel->rowCount(); count > 0) {
        ShowTrainer(std::clamp(shown, 0, count - 1));
        return;
    }
    RefreshEditor();
    m_ui->fraPokemon->UpdateSharedNote();
    SelectShownTrainer();
}

void MainWindow::StepHistory(bool undo) {
    if (!(undo ? m_controller.CanUndo() : m_controller.CanRedo())) return;
    // The shown trainer is read again afterwards. Saving first would only
    // make the step to undo, so the edits can only go or stay.
    if (!ConfirmUnsavedEdits(undo ? QStringLiteral("Undo") : QStringLiteral("Redo"))) return;
    auto step = [&] { return undo ? m_controller.Undo() : m_controller.Redo(); };
    Status done = step();
    if (!done && done.error().Code == Errc::ChangedOnDisk && m_controller.ChangedOnDisk()) {
        const QString question = ChangedOnDiskText(m_controller.Path()) +
                                 QStringLiteral("\n\nReload it and try again? The step is made "
                                                "only where its bytes are as it left them.");
        if (Ask(this, question, {Choice::Reload, Choice::Cancel}) != Choice::Reload) return;
        if (Status read = m_controller.Reload(); !read)
            done = read;
        else
            done = step();
    }
    if (!done) {
        QString text = done.error().Description.c_str();
        if (done.error().Code == Errc::ChangedOnDisk)
            text = QStringLiteral("The bytes of \"%1\" were changed by another program since. "
                                  "It cannot be %2.")
                       .arg(undo ? m_controller.UndoLabel() : m_controller.RedoLabel(),
                            undo ? QStringLiteral("undone") : QStringLiteral("redone"));
        ShowWarning(this, text);
    }
    ShowRomAgain();
    UpdateTitle();
}

void MainWindow::UpdateHistoryActions() {
    const bool canUndo = m_controller.CanUndo();
    const bool canRedo = m_controller.CanRedo();
    m_ui->mnuUndo->setEnabled(canUndo);
    m_ui->mnuRedo->setEnabled(canRedo);
    m_ui->mnuUndo->setText(canUndo ? QStringLiteral("&Undo ") + m_controller.UndoLabel()
                                   : QStringLiteral("&Undo"));
    m_ui->mnuRedo->setText(canRedo ? QStringLiteral("&Redo ") + m_controller.RedoLabel()
                                   : QStringLiteral("&Redo"));
}

void MainWindow::UpdateTitle() {
    static const QString kTitle = QStringLiteral("Tolvane - Beta");
    if (!m_controller.IsOpen()) {
        setWindowTitle(kTitle);
        setWindowModified(false);
        return;
    }
    setWindowTitle(QFileInfo(m_controller.Path()).fileName() + QStringLiteral("[*] - ") + kTitle);
    setWindowModified(m_editor.HasUnsavedEdits());
}

bool MainWindow::ConfirmUnsavedEdits(const QString& discardingCommand) {
    if (!m_controller.IsOpen() || !m_editor.HasRom() || !m_editor.HasUnsavedEdits()) return true;
    const int32_t index = m_editor.CurrentIndex();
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
    SaveLayout();
    QMainWindow::closeEvent(event);
}

} // namespace tolvane
