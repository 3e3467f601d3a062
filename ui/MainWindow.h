#pragma once
// The program's main window: the trainer list and the ROM's facts on the left,
// the trainer editor on the right as two panels that take turns ("Trainer
// Data" and "Pokémon Data"), three buttons below and the menus. The ROM's
// document belongs to its DocumentController, through which every change
// reaches the file; the window listens to it and asks the user what the
// controller's refusals leave to them. Each panel binds its own boxes to the
// core's TrainerEditor (a box's event calls the matching editor operation) and
// the window then shows the editor's state again in both.
#include "form/TrainerEditor.h"
#include "rom/Error.h"
#include "rom/GameProfile.h"
#include "rom/RomDocument.h"
#include "ui/DocumentController.h"
#include "ui/controls/FileDialogs.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QStringListModel;

namespace Ui {
class MainWindow;
}

namespace tolvane {

class TrainerListModel;
class TrainerSearch;
class TrainerSortModel;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 617;
    static constexpr int kClientHeight = 473;
    inline static const QString kRomFilter =
        QStringLiteral("GameBoy Advance ROMs (*.gba, *.agb, *.bin)|*.gba;*.agb;*.bin|");

    // Builds the window in its start state: no ROM, editor disabled.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- start-up and opening a ROM
    // The program's arguments (without its own path) taken as one text with
    // the double quotes removed: an existing file ending in .gba, .agb or
    // .bin (any case) is opened, anything else is ignored without a word.
    void OpenCommandLineFile(const QStringList& arguments);
    // Resets the window, asks for a file (unless the command line gave one),
    // identifies the ROM, fills the lists and selects trainer 001.
    void OpenRom();
    // Opens the file named, as the command line, a drop or the recent list
    // does: without asking for one.
    void OpenRomFile(const QString& path);
    // The last ROMs opened, newest first (at most kMaxRecentRoms).
    static constexpr int kMaxRecentRoms = 8;
    QStringList RecentRoms() const;

    // ---- the loaded ROM as the relocation dialogs open with it
    QString LoadedFile() const { return m_loadedFile; }
    // The party's file offset in hexadecimal, as the offset box shows it;
    // setting it points the trainer's party there.
    QString PartyAddress() const;
    void SetPartyAddress(const QString& offset);
    int32_t PartyOldSpace() const { return m_editor.PartyOldSpace(); }
    int32_t PartyNewSpace() const { return m_editor.PartyNewSpace(); }
    int32_t TrainerPointer() const { return m_editor.Rom().Profile.TrainerPointer; }
    int32_t TrainerOffset() const { return m_editor.Rom().TrainerOffset; }
    int32_t TrainerSize() const { return m_editor.Rom().TrainerSize(); }
    int32_t TrainerOldSpace() const { return m_editor.Rom().TrainerOldSpace(); }
    int32_t MaxTrainer() const { return m_editor.Rom().MaxTrainer(); }
    // Stored as a 16-bit number: values outside -32768..32767 fail with Overflow.
    Status SetMaxTrainer(int32_t newAmount);
    // Saves the selected trainer (the "Save" button and "Save ROM", Ctrl+S).
    void onSaveClicked();
    // Re-reads the trainer list and the shown trainer after the table moved
    // or changed size; past the table's new end its last trainer is shown.
    void ReloadTrainers();

    // ---- window states
    void ResetMainWindow();
    void SetEditorEnabled(bool enabled);
    // Gives the controls directly inside each frame and picture box the
    // container's own enabled state; nested frames keep theirs.
    void PropagateEnabled();

    const TrainerEditor& Editor() const { return m_editor; }
    // The opened ROM and its undo history; null while no ROM is open.
    RomDocument* Document() const { return m_controller.Document(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A ROM file dragged from a file manager opens as File > Open would.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // ---- building (MainWindowLayout.cpp)
    void BuildWindow();
    void SetupLeftColumn();
    // The panels' rules and lists, with the models they show.
    void SetupPanels();
    void SetupBottomRow();
    void BuildMenus();
    // The splitters, the banner's size and the window's size and place, as
    // the settings remember them (MainWindowSize.cpp).
    void RestoreLayout();
    void SaveLayout() const;
    // The small banner leaves the list the height the large one takes.
    void SetSmallBanner(bool small);
    // The window never needs more than its screen's free area: below its
    // default size the client area scrolls.
    void FitToScreen();

    // ---- the open flow and the window states (MainWindow.cpp)
    void FailOpen(const QString& message);
    void FillLists();
    void EmptyLists();
    void SetListsUpdatesEnabled(bool enabled);
    void SetMenusForRom(bool loaded);
    QString ChooseRom();
    // The File menu's list of recent ROMs, from the settings.
    void UpdateRecentMenu();
    void RememberRecentRom(const QString& path);
    // What the last command did, in the status bar.
    void ShowStatus(const QString& text);
    // The shown trainer as the status bar names it: "001 Joe".
    QString ShownTrainerLabel() const;

    // ---- binding (MainWindowTrainer.cpp)
    void ConnectEditor();
    // Runs one editor operation for a widget event, then shows the result.
    void Edit(const std::function<void(TrainerEditor&)>& operation);
    // After an edit: every box shows the editor's state, the title whether
    // there are unsaved edits.
    void ShowEdit();
    // Shows the editor's state in every widget; the widgets' own events do
    // not run the rules meanwhile.
    void RefreshEditor();
    void LoadSelectedTrainer();
    // Reads trainer `index` and shows it as the file holds it: in the panels,
    // the list and the index box, with nothing typed left to undo in the boxes.
    void ShowTrainer(int32_t index);
    // The list's columns beyond the name, as the ROM holds them now.
    void ShowTrainerSummaries();
    // The list's highlighted and current line and the index box show the
    // trainer the panels show, whatever moved them (a click or a key the
    // user took back by Cancel, a resize, a reload, an undo).
    void SelectShownTrainer();
    // What was typed into the panels' boxes is no longer theirs to undo.
    void ForgetPanelTyping();
    // A warning when the trainer just read could not be read whole.
    void WarnIfTrainerUnread();

    // ---- the document (MainWindowDocument.cpp)
    // The controller's signals, shown in the status bar and the Edit menu.
    void ConnectDocument();
    // What an operation run by RunOperation came to.
    struct OperationResult {
        Status Done;
        // The file had changed on disk and the user chose Reload or Cancel:
        // the refusal needs no further word.
        bool Declined = false;
    };
    // Runs an operation that commits through the controller. When the commit
    // is refused because another program changed the file, asks Reload,
    // Overwrite or Cancel: Overwrite runs the operation again over the other
    // program's work, Reload reads the file again, Cancel leaves it. The
    // question comes after the operation has returned, never inside it.
    OperationResult RunOperation(const std::function<Status()>& operation);
    // After an operation that may have committed: the title and the shared
    // party's note follow.
    void AfterCommit();
    // Reads the file again after another program changed it: the lists
    // follow the file; the shown trainer keeps its unsaved edits.
    void ReadRomAgain();
    // After an undo or redo: the lists and the shown trainer as the file holds them.
    void ShowRomAgain();
    // The open pass on the document again (after reading the file anew when
    // `reload`); when it fails the window says why and lets go of the ROM.
    std::optional<OpenedRom> OpenPassAgain(bool reload);
    void StepHistory(bool undo);
    void UpdateHistoryActions();
    void UpdateTitle();
    // True when the shown trainer's unsaved edits may go: there are none,
    // or the user saved or discarded them. False on Cancel. With a command
    // named, the edits can only be discarded for it (or kept by Cancel).
    bool ConfirmUnsavedEdits(const QString& discardingCommand = QString());
    void onUndoTriggered() { StepHistory(true); }
    void onRedoTriggered() { StepHistory(false); }

    // ---- menu and button handlers (MainWindow.cpp; the commands on the
    // shown trainer and the ROM in MainWindowActions.cpp)
    void onSwitchClicked();
    void onReloadClicked();
    void onAboutTriggered();
    // Before a save with `plan` (null when the save cannot be planned):
    // members without a Pokemon and parties that share the bytes it writes
    // are asked about. False when the user cancels.
    bool ConfirmSaveAsWritten(const SavePlan* plan);
    // After a save (or a party moved with it): the lists show the names
    // written and the boxes the trainer as saved.
    void ShowSaved();
    // "the party of 003 Bob, the party of 004 Ann"
    QString PartyNames(const std::vector<int32_t>& trainers) const;
    // The Trainer menu's whole-trainer actions and the relocation dialogs.
    void onImportTriggered();
    void onExportTriggered();
    void onRandomizeTriggered();
    void onEraseTriggered();
    // The batch edit dialog; OK commits its plan as one step.
    void onBatchEditTriggered();
    void onEditAmountTriggered();
    // "OK" beside the action list runs the action chosen there.
    void onOkClicked(int action);
    void onRepointClicked();
    // A patch from a clean ROM (or the backup) to the file as saved.
    void onCreatePatchTriggered();
    // The shown party as team-builder text on the clipboard, and back.
    void onCopyPartyTriggered();
    void onPastePartyTriggered();
    // The check list of the AI flags behind "Unknown".
    void onAiFlagsClicked();

    // ---- state
    // Declared before the editor, whose opener reads the controller's
    // document: the editor goes first.
    DocumentController m_controller;
    TrainerEditor m_editor;
    QString m_loadedFile;
    bool m_openedFromCommandLine = false;
    bool m_opening = false; // an open is running (its event pumping must not start another)
    int m_refreshing = 0;   // the window itself is setting widgets
    FileDialogs m_romDialog;

    // ---- widgets (object names are the control names): the form's, and
    // through it the three panels it places ("ROM Information", "Trainer
    // Data", "Pokémon Data")
    std::unique_ptr<Ui::MainWindow> m_ui;

    // One model per kind of name: the four attack boxes share one, the five
    // item boxes another, each box keeping its own selection.
    TrainerListModel* m_trainerModel = nullptr;
    TrainerSortModel* m_trainerLines = nullptr; // the list's order
    QStringListModel* m_classModel = nullptr;
    QStringListModel* m_speciesModel = nullptr;
    QStringListModel* m_itemModel = nullptr;
    QStringListModel* m_moveModel = nullptr;
    TrainerSearch* m_search = nullptr;
};

} // namespace tolvane
