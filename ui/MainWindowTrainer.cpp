// The main window and the shown trainer: selecting one in the list, the
// panels' edits and the window's own (a paste, the AI flags list), and the
// editor's state shown again in both panels after each.
#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include "exchange/PartyText.h"
#include "rom/Pointers.h"
#include "trainer/Summary.h"
#include "ui/AiFlagsDialog.h"
#include "ui/Prompts.h"
#include "ui/TextBoxes.h"
#include "ui/TrainerListModel.h"
#include "ui/TrainerSearch.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

namespace tolvane {

// Runs a change on the editor the way a user's edit runs, then shows the result. It does nothing
// while m_refreshing is nonzero, because the window is then filling the boxes itself and their
// signals are not edits. It also does nothing when no ROM is open. A caller that reads a result
// set inside the operation gets it only when the operation ran.
void MainWindow::Edit(const std::function<void(TrainerEditor&)>& operation) {
    if (m_refreshing || !m_editor.HasRom()) return;
    operation(m_editor);
    ShowEdit();
}

// Connected to both panels' Edited signal. It redraws both panels from the editor and sets the
// title's modified mark from the editor's own count of unsaved edits, so an undo back to the saved
// state clears the mark.
void MainWindow::ShowEdit() {
    RefreshEditor();
    setWindowModified(m_editor.HasUnsavedEdits());
}

// Runs on every change of the list's current row. The confirmation is asked only when the line
// belongs to a trainer other than the one being edited. A negative trainer from TrainerOfLine
// means the line stands for none, and nothing is loaded.
void MainWindow::LoadSelectedTrainer() {
    if (m_refreshing || !m_editor.HasRom()) return;
    const int trainer = TrainerOfLine(m_ui->lstTrainers->currentIndex());
    if (trainer < 0) return;
    if (trainer != m_editor.CurrentIndex() && !ConfirmUnsavedEdits()) {
        // Cancel: the list goes back to the trainer being edited, now and
        // again once the click or key that moved it is done with the list
        // (a click goes on to highlight the line clicked).
        SelectShownTrainer();
        // The queued call runs once the event that moved the list has finished, so it wins over
        // the selection that event still makes.
        QMetaObject::invokeMethod(this, &MainWindow::SelectShownTrainer, Qt::QueuedConnection);
        return;
    }
    ShowTrainer(trainer);
}

// The order matters. The panels show the new trainer before their typing is forgotten and the
// modified mark is cleared. The list is moved under the m_refreshing guard, so it does not load
// the trainer again. The warning comes last, over a window that already shows what was read.
void MainWindow::ShowTrainer(int32_t index) {
    m_editor.LoadTrainer(index);
    RefreshEditor();
    ForgetPanelTyping();
    m_ui->fraPokemon->UpdateSharedNote();
    setWindowModified(false);
    SelectShownTrainer();
    WarnIfTrainerUnread();
}

// m_refreshing is a counter, not a flag, so nested guarded sections keep it nonzero until the
// outermost ends. While it is raised, LoadSelectedTrainer ignores the row change caused here. With
// no ROM, or no line for the trainer, the list's selection is cleared.
void MainWindow::SelectShownTrainer() {
    const int32_t shown = m_editor.HasRom() ? m_editor.CurrentIndex() : -1;
    ++m_refreshing;
    if (const QModelIndex line = LineOfTrainer(m_ui->lstTrainers, shown); line.isValid())
        m_ui->lstTrainers->setCurrentIndex(line);
    else
        m_ui->lstTrainers->selectionModel()->clear();
    --m_refreshing;
    if (m_search) m_search->ShowSelectedIndex();
}

// Hands the list model one summary per row, up to its row count, with the class names to show them
// by.
void MainWindow::ShowTrainerSummaries() {
    RomDocument* document = Document();
    if (!document || !m_editor.HasRom()) return;
    // Every record and party, read through one cache of the file's blocks:
    // the system is asked for each block once, not for each trainer.
    CachedRomFile file(document->File());
    m_trainerModel->SetSummaries(
        SummarizeTrainers(file, m_editor.Rom(), m_trainerModel->rowCount()),
        m_editor.Lists().Classes);
}

// Clearing the boxes' typing would otherwise come back as edits through the panels' signals.
void MainWindow::ForgetPanelTyping() {
    ++m_refreshing;
    ForgetTyping(m_ui->fraTrainer);
    ForgetTyping(m_ui->fraPokemon);
    --m_refreshing;
}

// A false Status from the last load means the trainer was read only in part. Its code and
// description go into the message.
void MainWindow::WarnIfTrainerUnread() {
    if (const Status& read = m_editor.LastLoadError(); !read)
        ShowWarning(this, QStringLiteral("Error %1 while reading the trainer.\r\n%2")
                              .arg(static_cast<int>(read.error().Code))
                              .arg(QString::fromStdString(read.error().Description)));
}

// The panels and buttons report to the window, and the window runs the change and redraws. Call
// this once, after setupUi and the panels' Setup.
void MainWindow::ConnectEditor() {
    // The panels run the rules of their own boxes; the window shows the result.
    connect(m_ui->fraTrainer, &EditorPanel::Edited, this, &MainWindow::ShowEdit);
    connect(m_ui->fraPokemon, &EditorPanel::Edited, this, &MainWindow::ShowEdit);
    connect(m_ui->fraTrainer, &TrainerPanel::OkClicked, this, &MainWindow::onOkClicked);
    connect(m_ui->fraTrainer, &TrainerPanel::AiFlagsClicked, this, &MainWindow::onAiFlagsClicked);
    connect(m_ui->fraPokemon, &PokemonPanel::RepointClicked, this, &MainWindow::onRepointClicked);
    connect(m_ui->lstTrainers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::LoadSelectedTrainer);

    connect(m_ui->cmdSwitch, &QPushButton::clicked, this, &MainWindow::onSwitchClicked);
    connect(m_ui->cmdReload, &QPushButton::clicked, this, &MainWindow::onReloadClicked);
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &MainWindow::onSaveClicked);
}

// Copies the edited party, unsaved changes included, not the one stored in the file. A trainer
// whose party pointer is not a ROM pointer is refused before any formatting.
void MainWindow::onCopyPartyTriggered() {
    if (!m_editor.HasRom() || m_editor.CurrentIndex() < 0) return;
    if (!IsRomPointer(m_editor.CurrentRecord().PartyPointer())) {
        ShowWarning(this, QStringLiteral("This trainer has no party in the ROM to copy."));
        return;
    }
    const auto text = FormatPartyText(m_editor.Lists(), m_editor.EditedParty());
    if (!text) {
        ShowWarning(this, QString::fromStdString(text.error().Description));
        return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
    ShowStatus(QStringLiteral("Copied the party of %1.").arg(ShownTrainerLabel()));
}

// The clipboard text is parsed against this ROM's names, so a name the ROM lacks fails here. The
// party then goes in through Edit, so it is marked unsaved and the panels are redrawn. For
// example, a Count of 1 reads "1 member" and a Count of 3 reads "3 members".
void MainWindow::onPastePartyTriggered() {
    if (!m_editor.HasRom() || m_editor.CurrentIndex() < 0) return;
    const auto party =
        ParsePartyText(QGuiApplication::clipboard()->text().toStdString(), m_editor.Lists());
    if (!party) {
        ShowWarning(this, QStringLiteral("The clipboard holds no party this ROM can take:\r\n") +
                              QString::fromStdString(party.error().Description));
        return;
    }
    Status set;
    Edit([&](TrainerEditor& e) { set = e.SetParty(*party); });
    if (!set) {
        ShowWarning(this, QString::fromStdString(set.error().Description));
        return;
    }
    ShowStatus(QStringLiteral("Pasted a party of %1 into %2; Save writes it.")
                   .arg(party->Count == 1 ? QStringLiteral("1 member")
                                          : QStringLiteral("%1 members").arg(party->Count))
                   .arg(ShownTrainerLabel()));
}

// The dialog is window-modal without blocking, and it deletes itself on close. The flags are
// written only on accept, through Edit, so a cancel changes nothing.
void MainWindow::onAiFlagsClicked() {
    if (!m_editor.HasRom() || m_editor.CurrentIndex() < 0) return;
    auto* dialog =
        new AiFlagsDialog(m_editor.Rom().Profile.Family, m_editor.CurrentRecord().Unknown(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const auto value = static_cast<int32_t>(dialog->flags());
        Edit([value](TrainerEditor& e) { e.SetUnknown(value); });
    });
    dialog->open();
}

// Both panels are redrawn under the guard, so the values they set are not taken as edits.
void MainWindow::RefreshEditor() {
    ++m_refreshing;
    m_ui->fraTrainer->Refresh();
    m_ui->fraPokemon->Refresh();
    --m_refreshing;
}

} // namespace tolvane
