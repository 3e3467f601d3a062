// The main window's commands on the shown trainer and the ROM: saving, the
// Trainer menu's whole-trainer actions, the batch edit, the relocation
// dialogs and a patch of the ROM as saved.
#include "form/SpaceActions.h"
#include "ui/MainWindow.h"
#include "ui/QtConversions.h"
#include "ui_MainWindow.h"

#include "exchange/Batch.h"
#include "exchange/Patch.h"
#include "exchange/TrainerData.h"
#include "rom/LoadedRom.h"
#include "rom/RomFile.h"
#include "space/FreeSpace.h"
#include "space/Occupancy.h"
#include "space/Relocation.h"
#include "ui/BatchEditDialog.h"
#include "ui/CreatePatchDialog.h"
#include "ui/Prompts.h"
#include "ui/RepointPartyDialog.h"
#include "ui/ResizeTrainerTableDialog.h"
#include "ui/TrainerListModel.h"

#include <QFileInfo>
#include <QSettings>

namespace tolvane {

namespace {

// Where the last clean ROM a patch was made from is remembered.
const QString kLastCleanRomKey = QStringLiteral("patch/cleanRom");

// Builds the two-line warning text "Error N while <action>." followed by the error's description,
// where N is the error code cast to an int; each failure in this file is reported through it.
QString FailureText(const QString& action, const Error& error) {
    return QStringLiteral("Error %1 while %2.\r\n%3")
        .arg(static_cast<int>(error.Code))
        .arg(action, QString::fromStdString(error.Description));
}

// After a save: the trainer's list line and its class's entry show the names
// that were written (Japanese ROMs keep their names as they were read).
void ShowSavedNames(const TrainerEditor& editor, TrainerListModel* trainerModel,
                    TrainerPanel* trainerPanel) {
    if (editor.Rom().IsJapanese()) return;
    const int32_t index = editor.CurrentIndex();
    // CurrentIndex can be negative, or past the end of the trainer list, when no trainer is shown;
    // the list line is updated only for an index inside the list.
    if (index >= 0 && static_cast<size_t>(index) < editor.Lists().Trainers.size())
        trainerModel->SetName(index, editor.Lists().Trainers[static_cast<size_t>(index)]);
    // The class name is shown again even when the index check above skipped the list line.
    trainerPanel->ShowSavedClassName();
}

} // namespace

// Checks run in order: no ROM, a pending alert, an unstorable name, then the plan and its
// questions. The first that fails stops the save before anything is written.
void MainWindow::onSaveClicked() {
    if (!m_editor.HasRom()) return;
    // While the view's alert is up, the save is refused with the repoint message and no plan is
    // made.
    if (m_editor.View().AlertVisible) {
        ShowWarning(this, QString::fromLatin1(kRepointPendingMessage));
        return;
    }
    // A character the game has no glyph for would be saved as a space.
    if (const auto why = m_editor.UnstorableName()) {
        ShowWarning(this, QString::fromStdString(*why));
        return;
    }
    // One plan: the questions are about the very writes the save then makes.
    const Result<SavePlan> plan = m_editor.PlanSave();
    // A failed plan still gets the member question, since ConfirmSaveAsWritten receives null and
    // skips only the shared-party question.
    if (!ConfirmSaveAsWritten(plan ? &*plan : nullptr)) return;
    // A failed plan is wrapped as an OperationResult carrying its error, so it is reported like a
    // failed write. Declined marks a run the user stopped at the changed-on-disk question, so no
    // warning follows.
    if (const OperationResult saved = plan ? RunOperation([&] { return m_editor.Save(*plan); })
                                           : OperationResult{Status(plan.error())};
        !saved.Done) {
        // Nothing was written; the edits stay in the editor for another try.
        if (!saved.Declined)
            ShowWarning(this, FailureText(QStringLiteral("saving the ROM"), saved.Done.error()));
        // Runs even after a failure, because RunOperation's Reload choice may have read the ROM
        // again and the title and summaries must follow.
        AfterCommit();
        return;
    }
    ShowSaved();
}

// Shared by a successful save and a successful party repoint.
void MainWindow::ShowSaved() {
    // m_refreshing is raised only while the list line and class name are set, and it is back to
    // its old value before RefreshEditor runs.
    ++m_refreshing;
    ShowSavedNames(m_editor, m_trainerModel, m_ui->fraTrainer);
    --m_refreshing;
    RefreshEditor();
    // What was typed before the save is in the saved step: Undo takes it back.
    ForgetPanelTyping();
    AfterCommit();
}

void MainWindow::onImportTriggered() {
    if (!m_editor.HasRom()) return;
    // An import replaces every field of the shown trainer.
    if (!ConfirmUnsavedEdits()) return;
    // The open dialog starts in the folder of the loaded ROM, and an empty path means it was
    // cancelled.
    FileDialogs dialog;
    const QString path =
        dialog.ShowOpen(this, QString(), QFileInfo(m_loadedFile).absolutePath(),
                        QString::fromLatin1(kTrainerDataFilter), FileDialogs::OpenFlags);
    if (path.isEmpty()) return;
    auto bytes = ReadTrainerDataFile(LocalFilePath(path));
    if (!bytes) {
        ShowWarning(this, FailureText(QStringLiteral("importing the trainer"), bytes.error()));
        return;
    }
    // A file that is no trainer file is refused before any field changes.
    if (Status valid = CheckTrainerData(m_editor.Opened(), *bytes); !valid) {
        ShowWarning(this, FailureText(QStringLiteral("importing the trainer"), valid.error()));
        return;
    }
    // The class's name and money rate are every trainer of the class's: the
    // file's replace the ROM's only when the user says so.
    ClassData classData = ClassData::Keep;
    // The ROM is opened for reading only to compare the file's class data with the ROM's before
    // asking.
    auto file = m_editor.OpenRom(OpenMode::Read);
    if (!file) {
        ShowWarning(this, FailureText(QStringLiteral("importing the trainer"), file.error()));
        return;
    }
    if (const auto shared =
            ClassDataChange(**file, m_editor.Opened(), m_editor.CurrentIndex(), *bytes)) {
        // Both flags set gives "class name and money rate", only Name gives "class name", and
        // otherwise the text is "money rate".
        const QString what =
            shared->Name && shared->MoneyRate
                ? QStringLiteral("class name and money rate")
                : (shared->Name ? QStringLiteral("class name") : QStringLiteral("money rate"));
        const QString question =
            QStringLiteral("The file has another %1 for %2.\n\nChange them for every trainer "
                           "of the class? No keeps the ROM's.")
                .arg(what, QString::fromStdString(SharedClassText(m_editor.Lists(), *shared)));
        // Any answer other than Yes leaves classData at Keep.
        if (Ask(this, question, {Choice::Yes, Choice::No}) == Choice::Yes)
            classData = ClassData::Change;
    }
    // The read handle is released before Edit runs, so it is not held while the edit is applied.
    file->reset();
    // When ImportTrainerData returns no result, the lambda leaves without showing an edit or
    // marking the trainer imported.
    Edit([&](TrainerEditor& e) {
        auto imported = ImportTrainerData(e.Opened(), e.Edited(), e.Room(), *bytes, classData);
        if (!imported) return;
        e.ShowEdit(*imported);
        e.MarkImported();
    });
}

void MainWindow::onExportTriggered() {
    if (!m_editor.HasRom()) return;
    // A trainer no file can hold is refused before a name is asked for.
    const auto bytes = ExportTrainerData(m_editor.Edited());
    if (!bytes) {
        ShowWarning(this, FailureText(QStringLiteral("exporting the trainer"), bytes.error()));
        return;
    }
    const QString proposed = QString::fromStdString(
        DefaultExportName(m_editor.View().TrainerName, m_editor.CurrentIndex()));
    FileDialogs dialog;
    const QString path = dialog.ShowSave(
        this, QString(), proposed, QFileInfo(m_loadedFile).absolutePath(),
        QString::fromLatin1(kTrainerDataFilter),
        FileDialogs::OverwritePrompt | FileDialogs::PathMustExist | FileDialogs::FileMustExist);
    if (path.isEmpty()) return;
    // Writing the export over the loaded ROM would replace the ROM with a trainer file, so that
    // path is refused.
    if (IsSameFile(LocalFilePath(path), m_editor.Rom().LoadedFile)) {
        ShowWarning(this, FailureText(QStringLiteral("exporting the trainer"),
                                      MakeError(Errc::InvalidArgument,
                                                "The trainer file cannot be the ROM itself.")));
        return;
    }
    if (Status written = WriteTrainerDataFile(LocalFilePath(path), *bytes); !written)
        ShowWarning(this, FailureText(QStringLiteral("exporting the trainer"), written.error()));
    else
        ShowStatus(QStringLiteral("Exported %1 to %2.")
                       .arg(QString::fromStdString(
                                TrainerLabel(m_editor.Lists(), m_editor.CurrentIndex())),
                            QFileInfo(path).fileName()));
}

void MainWindow::onBatchEditTriggered() {
    // The batch reads the document's file directly, so an open controller is needed as well as a
    // loaded ROM.
    if (!m_controller.IsOpen() || !m_editor.HasRom()) return;
    // The shown trainer is read again afterwards.
    if (!ConfirmUnsavedEdits()) return;
    // Each call plans against the document's file as it is at that moment, so the preview and the
    // commit each see the current bytes.
    auto plan = [this](const BatchRequest& r) {
        return PlanBatch(Document()->File(), m_editor.Rom(), m_editor.Lists(), r.Selection, r.Edit);
    };
    QStringList classes;
    for (size_t i = 0; i < m_editor.Lists().Classes.size(); ++i)
        classes << ToQString(m_editor.Lists().Classes[i]);
    // The dialog gets either an error text or the preview lines with their change, trainer and
    // member counts.
    auto preview = [this, plan](const BatchRequest& r) {
        BatchPreview shown;
        const auto planned = plan(r);
        if (!planned) {
            shown.Error = QString::fromStdString(planned.error().Description);
            return shown;
        }
        for (const std::string& line : BatchPreviewLines(*planned, m_editor.Lists()))
            shown.Lines << QString::fromStdString(line);
        shown.Changes = static_cast<int>(planned->Changes.size());
        shown.Trainers = planned->TrainersChanged;
        shown.Members = planned->MembersChanged;
        return shown;
    };
    auto* dialog = new BatchEditDialog(classes, preview, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, plan] {
        const auto request = dialog->request();
        if (!request) return;
        // Planned again from the file as it is now: what OK commits is what it shows.
        auto planned = plan(*request);
        // The batch is staged into one transaction under kBatchLabel, so it becomes a single undo
        // step.
        auto commit = [&] {
            return m_editor.Transact(kBatchLabel,
                                     [&](RomFile& staged) { return StageBatch(staged, *planned); });
        };
        const OperationResult done =
            planned ? RunOperation(commit) : OperationResult{Status(planned.error())};
        if (!done.Done && !done.Declined)
            ShowWarning(this, FailureText(QStringLiteral("the batch edit"), done.Done.error()));
        // The ROM is shown again only on success, because a batch may change any trainer, class or
        // party.
        if (done.Done) ShowRomAgain();
        AfterCommit();
        // Set after AfterCommit so that the modified mark reflects the editor's unsaved state once
        // the list is read again.
        setWindowModified(m_editor.HasUnsavedEdits());
    });
    dialog->open();
}

void MainWindow::onEditAmountTriggered() {
    if (!m_editor.HasRom()) return;
    const LoadedRom& rom = m_editor.Rom();
    ResizeTrainerTableDialog::Table table;
    table.File = m_loadedFile;
    // The dialog takes a count, not the highest index. A maximum index of 742 gives an Amount of
    // 743.
    table.Amount = rom.MaxTrainer() + 1;
    table.Offset = rom.TrainerOffset;
    table.Bytes = rom.TrainerOldSpace();
    table.TrainerSize = rom.TrainerSize();
    table.TrainerPointer = rom.Profile.TrainerPointer;
    // Emerald gets its own flag room; every other family passes false.
    table.FlagRoom = TrainerFlagRoom(rom.Profile.Family == GameFamily::Emerald);
    ResizeTrainerTableDialog::Calls calls;
    // Runs through RunOperation, so the changed-on-disk question applies. AfterCommit follows
    // whether the resize succeeded or not.
    calls.Resize = [this](const ResizeRequest& request) {
        Status resized = RunOperation([&] { return ResizeTrainerTable(m_editor, request); }).Done;
        AfterCommit();
        return resized;
    };
    // Captures the file, amount and offset at the moment the dialog opens. The dialog can then
    // tell whether the window still shows that same table.
    calls.IsCurrent = [this, file = table.File, amount = table.Amount, offset = table.Offset] {
        return m_loadedFile == file && MaxTrainer() + 1 == amount && TrainerOffset() == offset;
    };
    calls.Target = [this](const ResizeRequest& request) {
        return QString::fromStdString(ResizeTargetRefusal(m_editor, request));
    };
    calls.ReloadList = [this] { ReloadTrainers(); };
    auto* dialog = new ResizeTrainerTableDialog(this, std::move(table), std::move(calls));
    dialog->Show();
}

// Action codes 0 to 3 map to import, export, randomize and erase; any other value does nothing.
void MainWindow::onOkClicked(int action) {
    switch (action) {
    case 0:
        onImportTriggered();
        break;
    case 1:
        onExportTriggered();
        break;
    case 2:
        onRandomizeTriggered();
        break;
    case 3:
        onEraseTriggered();
        break;
    default:
        break;
    }
}

void MainWindow::onRepointClicked() {
    if (!m_editor.HasRom()) return;
    RepointPartyDialog::Party party;
    party.File = m_loadedFile;
    // The dialog starts from the party's current address and the byte count its new space needs.
    party.Offset = PartyAddress();
    party.NeededBytes = PartyNewSpace();
    RepointPartyDialog::Calls calls;
    calls.Move = [this](const PartyRepointRequest& request) -> Status {
        RepointReport report;
        auto move = [&] {
            // The report is cleared on each call, because RunOperation reruns the move when
            // Overwrite is chosen, and only the last run's trainers should be listed.
            report = {};
            return RepointParty(m_editor, request.OldOffset, request.NewOffset, request.Fill,
                                &report);
        };
        Status moved = RunOperation(move).Done;
        // A failed move refreshes the editor and returns its status to the dialog, which shows it
        // there.
        if (!moved) {
            RefreshEditor();
            AfterCommit();
            return moved;
        }
        ShowSaved();
        // KeptFor lists the trainers whose parties still point into the old bytes, which were
        // therefore left unfilled.
        if (!report.KeptFor.empty())
            ShowWarning(this, QStringLiteral("The party's old bytes were not filled where %1 "
                                             "still use them.")
                                  .arg(PartyNames(report.KeptFor)));
        return {};
    };
    // Captures the file and the shown trainer, so the dialog can check that the party it was
    // opened for is still the one shown.
    calls.IsCurrent = [this, file = m_loadedFile, trainer = m_editor.CurrentIndex()] {
        return m_loadedFile == file && m_editor.CurrentIndex() == trainer;
    };
    calls.Target = [this](int64_t offset) {
        return QString::fromStdString(RepointTargetRefusal(m_editor, offset));
    };
    // With no document open, every offset counts as free. Otherwise the PartyNewSpace bytes at the
    // offset must be all 0xFF or all 0x00.
    calls.Free = [this](int64_t offset) {
        if (!m_controller.IsOpen()) return true;
        const int64_t length = m_editor.PartyNewSpace();
        return HoldsOnly(Document()->File(), offset, length, 0xFF) ||
               HoldsOnly(Document()->File(), offset, length, 0x00);
    };
    // The suggestion passes over data made of fill bytes (a table, another
    // party), as the CLI's --repoint does.
    calls.Suggest = [this](int32_t start) { return SuggestRepointTarget(m_editor, start); };
    auto* dialog = new RepointPartyDialog(this, std::move(party), std::move(calls));
    dialog->Show();
}

// Produces "the party of A, the party of B" in the vector's order; an empty vector gives an empty
// string.
QString MainWindow::PartyNames(const std::vector<int32_t>& trainers) const {
    QStringList names;
    for (int32_t t : trainers)
        names << QString::fromStdString("the party of " + TrainerLabel(m_editor.Lists(), t));
    return names.join(QStringLiteral(", "));
}

bool MainWindow::ConfirmSaveAsWritten(const SavePlan* plan) {
    const QString trainer =
        QString::fromStdString(TrainerLabel(m_editor.Lists(), m_editor.CurrentIndex()));
    // Members are numbered from one in the question, so indexes 0 and 2 read "Member 1, 3".
    if (const auto empty = m_editor.MembersWithoutPokemon(); !empty.empty()) {
        QStringList members;
        for (int m : empty)
            members << QString::number(m + 1);
        const QString question =
            QStringLiteral("Member %1 of %2 has species 0 or level 0: no Pokémon the game can "
                           "use. Save anyway?")
                .arg(members.join(QStringLiteral(", ")), trainer);
        if (Ask(this, question, {Choice::Save, Choice::Cancel}) != Choice::Save) return false;
    }
    // Without a plan the shared-party list is empty, so this question is skipped.
    if (const auto shared = plan ? PartiesChangedBy(m_editor, *plan) : std::vector<int32_t>{};
        !shared.empty()) {
        const QString question =
            QStringLiteral("The party of %1 shares its bytes: saving also changes %2. Save?")
                .arg(trainer, PartyNames(shared));
        if (Ask(this, question, {Choice::Save, Choice::Cancel}) != Choice::Save) return false;
    }
    // Reached only when every question asked was answered with Save.
    return true;
}

void MainWindow::onCreatePatchTriggered() {
    if (!m_controller.IsOpen()) return;
    QSettings settings;
    // An unset key reads as an empty string.
    const QString lastCleanRom = settings.value(kLastCleanRomKey).toString();
    // The dialog is given the document's path, its length, the backup path and the last clean ROM
    // to offer as the patch's source.
    auto* dialog =
        new CreatePatchDialog(m_controller.Path(), Document()->Length(),
                              QString::fromStdString(Document()->BackupPath()), lastCleanRom, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const CreatePatchRequest request = dialog->request();
        // The patch ends at the file as saved: edits in the boxes are not in it.
        const auto written =
            WritePatchFile(LocalFilePath(request.Source), LocalFilePath(m_controller.Path()),
                           LocalFilePath(request.PatchFile), request.Format);
        if (!written) {
            ShowWarning(this, QString::fromStdString(written.error().Description));
            return;
        }
        // Only a source the user picked is remembered; a patch made from the backup leaves the
        // setting as it was.
        if (!request.FromBackup) QSettings().setValue(kLastCleanRomKey, request.Source);
        const QString text = QStringLiteral("Wrote %1: %2 bytes, %3 changed range(s).")
                                 .arg(request.PatchFile)
                                 .arg(written->Bytes)
                                 .arg(written->Ranges);
        // The same text goes to the status bar and to an information box.
        ShowStatus(text);
        ShowInformation(this, text);
    });
    dialog->open();
}

} // namespace tolvane
