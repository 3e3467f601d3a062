// The main window's start-up, the ROM open flow and the window states.
#include "ui/MainWindow.h"
#include "ui/QtConversions.h"
#include "ui_MainWindow.h"

#include "exchange/Batch.h"
#include "exchange/Randomize.h"
#include "exchange/TrainerData.h"
#include "rom/LoadedRom.h"
#include "rom/RomFile.h"
#include "space/FreeSpace.h"
#include "space/Occupancy.h"
#include "space/Relocation.h"
#include "text/Text.h"
#include "trainer/NumberBox.h"
#include "ui/AboutDialog.h"
#include "ui/BatchEditDialog.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"
#include "ui/RepointPartyDialog.h"
#include "ui/ResizeTrainerTableDialog.h"
#include "ui/SpriteBox.h"
#include "ui/TextBoxes.h"
#include "ui/TrainerSearch.h"
#include "ui/controls/NameCompleter.h"
#include "ui/controls/SpinArrows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>
#include <QUrl>

namespace tolvane {

namespace {

// The hourglass for the length of an open; put back on every way out.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void Restore() {
        if (m_shown) QApplication::restoreOverrideCursor();
        m_shown = false;
    }

  private:
    bool m_shown = true;
};

QStringList ToStringList(const NameList& names, const QString& first = QString()) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(names.size()) + (first.isNull() ? 0 : 1));
    if (!first.isNull()) list.append(first);
    for (size_t i = 0; i < names.size(); ++i)
        list.append(ToQString(names[i]));
    return list;
}

QStringList TrainerLines(const NameList& names) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        lines.append(ToQString(TrainerListLine(static_cast<int32_t>(i), names[i])));
    return lines;
}

// After a save: the trainer's list line and its class's entry show the names
// that were written (Japanese ROMs keep their names as they were read).
void ShowSavedNames(const TrainerEditor& editor, QStringListModel* trainerModel,
                    QStringListModel* classModel, QComboBox* classBox) {
    if (editor.Rom().IsJapanese()) return;
    const int32_t index = editor.CurrentTrainerIndex;
    const RomLists& lists = editor.Lists();
    if (index >= 0 && index < trainerModel->rowCount())
        trainerModel->setData(
            trainerModel->index(index, 0),
            ToQString(TrainerListLine(index, lists.Trainers[static_cast<size_t>(index)])));
    const int classIndex = editor.View().ClassIndex;
    if (classIndex >= 0 && classIndex < classModel->rowCount()) {
        const QSignalBlocker blocker(classBox);
        classModel->setData(classModel->index(classIndex, 0),
                            ToQString(lists.Classes[static_cast<size_t>(classIndex)]));
    }
}

QString FailureText(const QString& action, const Error& error) {
    return QStringLiteral("Error %1 while %2.\r\n%3")
        .arg(static_cast<int>(error.Code))
        .arg(action, QString::fromStdString(error.Description));
}

// What the window keeps beside its widgets: the random source of "Randomize",
// seeded from the clock once when the window is made, and the refusal to
// close (close box, Exit, quitting the application) while "Edit Trainer
// Amount" rewrites the trainer table.
class WindowKeeper : public QObject {
  public:
    explicit WindowKeeper(MainWindow* window) : QObject(window), Random(ClockSeededRandom()) {
        setObjectName(QStringLiteral("windowKeeper"));
        window->installEventFilter(this);
    }
    static WindowKeeper* Of(const MainWindow* window) {
        for (QObject* child : window->children())
            if (auto* keeper = dynamic_cast<WindowKeeper*>(child)) return keeper;
        return nullptr;
    }

    RandomSource Random;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close) return false;
        for (const ResizeTrainerTableDialog* dialog :
             watched->findChildren<ResizeTrainerTableDialog*>())
            if (dialog->IsBusy()) {
                event->ignore();
                return true;
            }
        return false;
    }
};

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()) {
    new WindowKeeper(this);
    BuildWindow();
    setAcceptDrops(true);
    UpdateRecentMenu();
    lblCopyright->setText(LegalNotice());
    ShowPlaceholder(txtSearch, TrainerSearch::kSearchPlaceholder);
    ShowPlaceholder(txtIndex, TrainerSearch::kIndexPlaceholder);
    imgFlag->setPixmap(FlagPicture(0));
    cboAction->setCurrentIndex(0);
    ++m_refreshing;
    SetupSpinArrows();
    SetupCompleters();
    --m_refreshing;
    ConnectEditor();
}

MainWindow::~MainWindow() {
    // Widgets send events while they are taken down; the objects that watch
    // them let go first, so none of them sees a half-destroyed box.
    delete m_search;
    for (SpinArrows* arrows : {udMusic, udSprite, udMoneyRate, udLevel, udAIValue, udAmount})
        arrows->SetBuddy(nullptr);
    qDeleteAll(findChildren<NameCompleter*>());
}

// ---- start-up and the open flow

void MainWindow::OpenCommandLineFile(const QStringList& arguments) {
    if (m_opening) return;
    QString path = arguments.join(u' ');
    path.remove(u'"');
    const std::string local = LocalFilePath(path);
    if (!FileExists(local)) return;
    const std::string extension = GetExtension(local);
    if (extension != "gba" && extension != "agb" && extension != "bin") return;
    OpenRomFile(path);
}

void MainWindow::OpenRomFile(const QString& path) {
    if (m_opening || path.isEmpty()) return;
    m_loadedFile = path;
    m_openedFromCommandLine = true;
    OpenRom();
}

// ---- recent ROMs, drops and the status bar

namespace {
const QString kRecentRomsKey = QStringLiteral("recent/roms");
} // namespace

QStringList MainWindow::RecentRoms() const {
    QStringList roms = QSettings().value(kRecentRomsKey).toStringList();
    roms.removeAll(QString());
    if (roms.size() > kMaxRecentRoms) roms.resize(kMaxRecentRoms);
    return roms;
}

void MainWindow::RememberRecentRom(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QSettings settings;
    QStringList roms = settings.value(kRecentRomsKey).toStringList();
    // Opening the newest ROM again changes nothing: no write, no new menu.
    if (!roms.isEmpty() && roms.front() == absolute) return;
    roms.removeAll(absolute);
    roms.removeAll(QString());
    roms.prepend(absolute);
    if (roms.size() > kMaxRecentRoms) roms.resize(kMaxRecentRoms);
    settings.setValue(kRecentRomsKey, roms);
    UpdateRecentMenu();
}

void MainWindow::UpdateRecentMenu() {
    mnuRecent->clear();
    const QStringList roms = RecentRoms();
    int number = 0;
    for (const QString& rom : roms) {
        // "&1 firered.gba" with the folder in the status tip; a literal & in
        // a name is doubled so it does not become a mnemonic.
        QString name = QFileInfo(rom).fileName();
        name.replace(u'&', QStringLiteral("&&"));
        QAction* action = mnuRecent->addAction(QStringLiteral("&%1 %2").arg(++number).arg(name));
        action->setObjectName(QStringLiteral("mnuRecent%1").arg(number));
        action->setStatusTip(QDir::toNativeSeparators(rom));
        action->setToolTip(QDir::toNativeSeparators(rom));
        connect(action, &QAction::triggered, this, [this, rom] {
            if (!QFileInfo::exists(rom)) {
                ShowWarning(this, QStringLiteral("%1 no longer exists.").arg(rom));
                QStringList kept = RecentRoms();
                kept.removeAll(rom);
                QSettings().setValue(kRecentRomsKey, kept);
                UpdateRecentMenu();
                return;
            }
            OpenRomFile(rom);
        });
    }
    mnuRecent->addSeparator();
    QAction* clear = mnuRecent->addAction(QStringLiteral("Clear List"));
    clear->setObjectName(QStringLiteral("mnuClearRecent"));
    clear->setEnabled(!roms.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        QSettings().remove(kRecentRomsKey);
        UpdateRecentMenu();
    });
    mnuRecent->setEnabled(!roms.isEmpty());
}

void MainWindow::ShowStatus(const QString& text) {
    statusBar()->showMessage(text);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile() && !m_opening) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    // The open asks about unsaved edits and may show message boxes: it runs
    // once the drag and drop has finished.
    const QString path = urls.front().toLocalFile();
    QTimer::singleShot(0, this, [this, path] { OpenRomFile(path); });
}

QString MainWindow::ChooseRom() {
    if (const RomChooser& hook = RomChooserHook()) return hook(this);
    return m_romDialog.ShowOpen(this, QString(), QString(), kRomFilter, FileDialogs::OpenFlags);
}

void MainWindow::OpenRom() {
    // The open flow lets the window repaint halfway; a second open started
    // from there would pull the lists out from under the first.
    if (m_opening) return;
    m_opening = true;
    struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } done{m_opening};

    // Unsaved edits are the user's to keep or let go, before the ROM is put away.
    if (!ConfirmUnsavedEdits()) {
        m_openedFromCommandLine = false;
        return;
    }
    ResetMainWindow();
    m_document.reset();
    UpdateTitle();
    if (m_openedFromCommandLine)
        m_openedFromCommandLine = false;
    else
        m_loadedFile = ChooseRom();
    if (m_loadedFile.isEmpty()) return; // cancelled: the window stays empty

    SetListsUpdatesEnabled(false);
    SetMenusForRom(true);
    WaitCursor cursor;
    const std::string path = LocalFilePath(m_loadedFile);
    auto document = RomDocument::Open(path);
    if (!document) {
        cursor.Restore();
        FailOpen(QString::fromStdString(LoadFailureMessage(document.error())));
        return;
    }
    RomFile* file = &(*document)->File();
    OpenedRom opened;
    opened.Rom.LoadedFile = path;
    opened.Rom.Header = ReadRomHeader(*file);
    ShowHeader(opened.Rom.Header);
    PumpMessages();

    const auto profile = SelectGameProfile(opened.Rom.Header);
    if (!profile) {
        cursor.Restore();
        FailOpen(QString::fromLatin1(kNotSupportedMessage));
        return;
    }
    opened.Rom.Profile = *profile;
    if (Status read = ReadRomTables(*file, opened.Rom, opened.Lists); !read) {
        cursor.Restore();
        FailOpen(QString::fromStdString(LoadFailureMessage(read.error())));
        return;
    }
    cursor.Restore();
    PumpMessages();

    const bool japanese = opened.Rom.IsJapanese();
    m_document = std::move(*document);
    m_editor.Attach(std::move(opened), [file](OpenMode) -> Result<std::shared_ptr<RomFile>> {
        // The document outlives every use the editor makes of its file.
        return std::shared_ptr<RomFile>(std::shared_ptr<RomFile>(), file);
    });
    m_editor.SetCommitter([this](RomChange change) { return CommitChange(std::move(change)); });
    FillLists();
    SetEditorEnabled(true);
    SetListsUpdatesEnabled(true);
    ApplyTypingLimits(japanese);
    if (japanese) {
        txtTrainerName->setEnabled(false);
        txtClass->setEnabled(false);
    }
    udSprite->SetMax(m_editor.Rom().Profile.MaxSprite);
    SelectTrainer(1);
    lstTrainers->setFocus();
    UpdateHistoryActions();
    UpdateTitle();
    RememberRecentRom(m_loadedFile);
    QString openedText = QStringLiteral("Opened %1: %2 trainers.")
                             .arg(QFileInfo(m_loadedFile).fileName())
                             .arg(m_trainerModel->rowCount());
    // A save puts a new file under this name: other names of the file (hard
    // links) keep the old content, which nobody would expect without a word.
    if (const uint64_t links = m_document->LinkCount(); links > 1)
        openedText +=
            QStringLiteral(" It has %1 names (hard links): a save writes a new file under "
                           "this name, and the other names keep the old content.")
                .arg(links);
    ShowStatus(openedText);
}

void MainWindow::FailOpen(const QString& message) {
    ShowWarning(this, message);
    m_document.reset();
    ResetMainWindow();
    UpdateTitle();
    SetListsUpdatesEnabled(true);
}

void MainWindow::ShowHeader(const RomHeader& header) {
    // Header texts are padded with zero bytes.
    auto text = [](const std::string& bytes) {
        QString shown = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (const qsizetype nul = shown.indexOf(QChar(0)); nul >= 0) shown.truncate(nul);
        return shown;
    };
    lblName->setText(text(header.GameTitle));
    lblCode->setText(text(header.Code()));
    lblVersion->setText(text(header.VersionText()));
    if (const auto language = LanguageOfRegion(header.RegionLetter)) {
        lblLanguage->setText(QString::fromLatin1(language->Language));
        imgFlag->setPixmap(FlagPicture(language->Flag));
    }
    for (QLabel* label : {lblName, lblCode, lblLanguage, lblVersion})
        label->adjustSize();
}

void MainWindow::FillLists() {
    const RomLists& lists = m_editor.Lists();
    ++m_refreshing;
    m_moveModel->setStringList(
        ToStringList(lists.Moves, MoveListOffset() ? QStringLiteral("-") : QString()));
    m_speciesModel->setStringList(ToStringList(lists.Species));
    m_itemModel->setStringList(ToStringList(lists.Items));
    m_classModel->setStringList(ToStringList(lists.Classes));
    m_trainerModel->setStringList(TrainerLines(lists.Trainers));
    // A new list leaves each box without a selection and without text.
    for (QComboBox* box : findChildren<QComboBox*>())
        if (box != cboAttackType && box != cboAction) box->setCurrentIndex(-1);
    --m_refreshing;
}

void MainWindow::EmptyLists() {
    ++m_refreshing;
    for (QStringListModel* model :
         {m_trainerModel, m_classModel, m_speciesModel, m_itemModel, m_moveModel})
        model->setStringList({});
    --m_refreshing;
}

void MainWindow::SetListsUpdatesEnabled(bool enabled) {
    lstTrainers->setUpdatesEnabled(enabled);
    for (QComboBox* box : findChildren<QComboBox*>())
        if (box != cboAttackType && box != cboAction) box->setUpdatesEnabled(enabled);
}

void MainWindow::ApplyTypingLimits(bool japanese) {
    // The most characters a user can type: the record sizes less the terminator.
    BoxRules::Of(txtTrainerName)->SetLimit(japanese ? 0 : 11);
    BoxRules::Of(txtClass)->SetLimit(japanese ? 0 : 12);
    BoxRules::Of(cboTrainerClass)->SetLimit(japanese ? 25 : 12);
    BoxRules::Of(cboSpecies)->SetLimit(japanese ? 13 : 10);
    BoxRules::Of(cboHeldItem)->SetLimit(japanese ? 20 : 12);
    for (QComboBox* box : cboItem)
        BoxRules::Of(box)->SetLimit(japanese ? 20 : 12);
    for (QComboBox* box : cboAttack)
        BoxRules::Of(box)->SetLimit(japanese ? 18 : 12);
}

void MainWindow::SetMenusForRom(bool loaded) {
    if (loaded) {
        // Every item, hidden ones included (they stay hidden).
        for (const QMenu* menu : menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                action->setEnabled(true);
        return;
    }
    // "Advanced" keeps its state: only its item is switched off.
    for (QAction* action :
         {mnuSave, mnuCreatePatch, mnuCopyParty, mnuPasteParty, mnuImport, mnuExport, mnuRandomize,
          mnuErase, mnuBatchEdit, mnuEditAmount, mnuUndo, mnuRedo})
        action->setEnabled(false);
}

void MainWindow::SelectTrainer(int position) {
    const int count = m_trainerModel->rowCount();
    if (count == 0) return;
    lstTrainers->setCurrentIndex(m_trainerModel->index(std::min(position, count - 1), 0));
}

// ---- window states

void MainWindow::ResetMainWindow() {
    ++m_refreshing;
    for (QLabel* label : {lblName, lblCode, lblLanguage, lblVersion}) {
        label->setText(QStringLiteral("???"));
        label->adjustSize();
    }
    imgFlag->setPixmap(FlagPicture(0));
    picAlert->hide();
    m_editor.ClearPicture();
    picTrainer->Show(m_editor.Picture(), m_editor.PictureSerial());
    SetEditorEnabled(false);
    chkDual->setChecked(false);
    cboAttackType->setCurrentIndex(0);
    SetMenusForRom(false);
    for (QLineEdit* box : m_client->findChildren<QLineEdit*>())
        if (box != txtIndex && box != txtSearch && !qobject_cast<QComboBox*>(box->parentWidget()))
            box->clear();
    for (SpinArrows* arrows : {udMusic, udSprite, udMoneyRate, udLevel, udAIValue, udAmount})
        arrows->SetEnabled(false);
    EmptyLists();
    --m_refreshing;
}

void MainWindow::SetEditorEnabled(bool enabled) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{lstTrainers, cmdSwitch, cmdReload, cmdSave, fraTrainerSel,
                                         fraTrainer, fraPokemon, fraItems, fraAttack})
        widget->setEnabled(enabled);
    PropagateEnabled();
}

void MainWindow::PropagateEnabled() {
    auto isFrame = [this](const QWidget* w) {
        return qobject_cast<const QGroupBox*>(w) || w == fraCopyright;
    };
    auto isContainer = [&](const QWidget* w) {
        return isFrame(w) || w == picTrainer || w == picAlert || w == picSearch;
    };
    // A container's own state, whatever the state of the frame around it.
    auto ownState = [](const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); };
    for (QWidget* container : m_client->findChildren<QWidget*>()) {
        if (!isContainer(container)) continue;
        const bool state = ownState(container);
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!isFrame(child)) child->setEnabled(state);
    }
}

// ---- the members the relocation dialogs use

QString MainWindow::PartyAddress() const {
    return txtPokemonOffset->text();
}

void MainWindow::SetPartyAddress(const QString& offset) {
    m_editor.SetPartyAddress(offset.toStdU16String());
    RefreshEditor();
}

Status MainWindow::SetMaxTrainer(int32_t newAmount) {
    if (newAmount < INT16_MIN || newAmount > INT16_MAX)
        return MakeError(Errc::Overflow, "The trainer count " + std::to_string(newAmount) +
                                             " does not fit in 16 bits.");
    m_editor.Rom().Profile.MaxTrainer = static_cast<int16_t>(newAmount);
    return {};
}

void MainWindow::onSaveClicked() {
    if (!m_editor.HasRom()) return;
    if (m_editor.View().AlertVisible) {
        ShowWarning(this, QString::fromLatin1(kRepointPendingMessage));
        return;
    }
    if (!ConfirmSaveAsWritten()) return;
    if (Status saved = m_editor.Save(); !saved) {
        // Nothing was written; the edits stay in the editor for another try.
        if (!m_quietFailure)
            ShowWarning(this, FailureText(QStringLiteral("saving the ROM"), saved.error()));
        AfterCommit();
        return;
    }
    ++m_refreshing;
    ShowSavedNames(m_editor, m_trainerModel, m_classModel, cboTrainerClass);
    --m_refreshing;
    RefreshEditor();
    AfterCommit();
}

void MainWindow::ReloadTrainers() {
    ++m_refreshing;
    m_trainerModel->setStringList({});
    --m_refreshing;
    PumpMessages();
    lstTrainers->setUpdatesEnabled(false);
    Status read = m_document ? ReloadTrainerList(m_document->File(), m_editor.Rom(),
                                                 m_editor.Lists().Trainers)
                             : Status(MakeError(Errc::InvalidArgument, "No ROM is loaded."));
    lstTrainers->setUpdatesEnabled(true);
    if (!read) {
        // The table can no longer be read: the window lets go of the ROM.
        ShowWarning(this, QString::fromStdString(LoadFailureMessage(read.error())));
        ResetMainWindow();
        return;
    }
    ++m_refreshing;
    m_trainerModel->setStringList(TrainerLines(m_editor.Lists().Trainers));
    --m_refreshing;
    SelectTrainer(0);
    lstTrainers->setFocus();
}

// ---- menu and button handlers

void MainWindow::onSwitchClicked() {
    const bool trainerShown = fraTrainer->isVisibleTo(m_client);
    cmdSwitch->setText(trainerShown ? QStringLiteral("<- ") + fraTrainer->title()
                                    : QStringLiteral("-> ") + fraPokemon->title());
    fraTrainer->setVisible(!trainerShown);
    fraPokemon->setVisible(trainerShown);
}

void MainWindow::onReloadClicked() {
    if (!ConfirmUnsavedEdits()) return;
    LoadSelectedTrainer();
}

void MainWindow::onAboutTriggered() {
    AboutDialog about(this);
    about.exec();
}

void MainWindow::onImportTriggered() {
    if (!m_editor.HasRom()) return;
    // An import replaces every field of the shown trainer.
    if (!ConfirmUnsavedEdits()) return;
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
    if (Status valid = CheckTrainerData(m_editor, *bytes); !valid) {
        ShowWarning(this, FailureText(QStringLiteral("importing the trainer"), valid.error()));
        return;
    }
    // The class's name and money rate are every trainer of the class's: the
    // file's replace the ROM's only when the user says so.
    ClassData classData = ClassData::Keep;
    if (const auto shared = ClassDataChange(m_editor, *bytes)) {
        const QString what =
            shared->Name && shared->MoneyRate
                ? QStringLiteral("class name and money rate")
                : (shared->Name ? QStringLiteral("class name") : QStringLiteral("money rate"));
        const QString question =
            QStringLiteral("The file has another %1 for %2.\n\nChange them for every trainer "
                           "of the class? No keeps the ROM's.")
                .arg(what, QString::fromStdString(SharedClassText(m_editor, *shared)));
        if (Ask(this, question, {Choice::Yes, Choice::No}) == Choice::Yes)
            classData = ClassData::Change;
    }
    Edit([&](TrainerEditor& e) {
        if (ImportTrainerData(e, *bytes, classData)) e.MarkImported();
    });
}

void MainWindow::onExportTriggered() {
    if (!m_editor.HasRom()) return;
    const QString proposed = QString::fromStdString(
        DefaultExportName(m_editor.View().TrainerName, m_editor.CurrentTrainerIndex));
    FileDialogs dialog;
    const QString path = dialog.ShowSave(
        this, QString(), proposed, QFileInfo(m_loadedFile).absolutePath(),
        QString::fromLatin1(kTrainerDataFilter),
        FileDialogs::OverwritePrompt | FileDialogs::PathMustExist | FileDialogs::FileMustExist);
    if (path.isEmpty()) return;
    if (IsSameFile(LocalFilePath(path), m_editor.Rom().LoadedFile)) {
        ShowWarning(this, FailureText(QStringLiteral("exporting the trainer"),
                                      MakeError(Errc::InvalidArgument,
                                                "The trainer file cannot be the ROM itself.")));
        return;
    }
    if (Status written = WriteTrainerDataFile(LocalFilePath(path), ExportTrainerData(m_editor));
        !written)
        ShowWarning(this, FailureText(QStringLiteral("exporting the trainer"), written.error()));
    else
        ShowStatus(QStringLiteral("Exported %1 to %2.")
                       .arg(QString::fromStdString(
                                TrainerLabel(m_editor.Lists(), m_editor.CurrentTrainerIndex)),
                            QFileInfo(path).fileName()));
}

void MainWindow::onRandomizeTriggered() {
    const WindowKeeper* keeper = WindowKeeper::Of(this);
    if (!keeper) return;
    Edit([keeper](TrainerEditor& e) { RandomizeTrainer(e, keeper->Random); });
}

void MainWindow::onEraseTriggered() {
    Edit([](TrainerEditor& e) { EraseTrainer(e); });
}

void MainWindow::onBatchEditTriggered() {
    if (!m_document || !m_editor.HasRom()) return;
    // The shown trainer is read again afterwards.
    if (!ConfirmUnsavedEdits()) return;
    auto plan = [this](const BatchRequest& r) {
        return PlanBatch(m_document->File(), m_editor.Rom(), m_editor.Lists(), r.Selection, r.Edit);
    };
    QStringList classes;
    for (size_t i = 0; i < m_editor.Lists().Classes.size(); ++i)
        classes << ToQString(m_editor.Lists().Classes[i]);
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
        return shown;
    };
    auto* dialog = new BatchEditDialog(classes, preview, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, plan] {
        const auto request = dialog->request();
        if (!request) return;
        // Planned again from the file as it is now: what OK commits is what it shows.
        auto planned = plan(*request);
        Status done =
            planned
                ? m_editor.Transact(kBatchLabel,
                                    [&](RomFile& staged) { return StageBatch(staged, *planned); })
                : Status(planned.error());
        if (!done && !m_quietFailure)
            ShowWarning(this, FailureText(QStringLiteral("the batch edit"), done.error()));
        if (done) ShowRomAgain();
        AfterCommit();
        setWindowModified(m_editor.HasUnsavedEdits());
    });
    dialog->open();
}

void MainWindow::onEditAmountTriggered() {
    if (!m_editor.HasRom()) return;
    const LoadedRom& rom = m_editor.Rom();
    ResizeTrainerTableDialog::Table table;
    table.File = m_loadedFile;
    table.Amount = rom.MaxTrainer() + 1;
    table.Offset = rom.TrainerOffset;
    table.Bytes = rom.TrainerOldSpace();
    table.TrainerSize = rom.TrainerSize();
    table.TrainerPointer = rom.Profile.TrainerPointer;
    table.FlagRoom = TrainerFlagRoom(rom.Profile.Family == GameFamily::Emerald);
    ResizeTrainerTableDialog::Calls calls;
    calls.Resize = [this](const ResizeRequest& request) {
        Status resized = ResizeTrainerTable(m_editor, request);
        AfterCommit();
        return resized;
    };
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

void MainWindow::onOkClicked() {
    switch (cboAction->currentIndex()) {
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
    party.Offset = PartyAddress();
    party.NeededBytes = PartyNewSpace();
    RepointPartyDialog::Calls calls;
    calls.Move = [this](const PartyRepointRequest& request) -> Status {
        RepointReport report;
        Status moved =
            RepointParty(m_editor, request.OldOffset, request.NewOffset, request.Fill, &report);
        if (!moved) {
            RefreshEditor();
            AfterCommit();
            return moved;
        }
        ++m_refreshing;
        ShowSavedNames(m_editor, m_trainerModel, m_classModel, cboTrainerClass);
        --m_refreshing;
        RefreshEditor();
        AfterCommit();
        if (!report.KeptFor.empty())
            ShowWarning(this, QStringLiteral("The party's old bytes were not filled where %1 "
                                             "still use them.")
                                  .arg(PartyNames(report.KeptFor)));
        return {};
    };
    calls.IsCurrent = [this, file = m_loadedFile, trainer = m_editor.CurrentTrainerIndex] {
        return m_loadedFile == file && m_editor.CurrentTrainerIndex == trainer;
    };
    calls.Target = [this](int64_t offset) {
        return QString::fromStdString(RepointTargetRefusal(m_editor, offset));
    };
    calls.Free = [this](int64_t offset) {
        if (!m_document) return true;
        const int64_t length = m_editor.PartyNewSpace();
        return HoldsOnly(m_document->File(), offset, length, 0xFF) ||
               HoldsOnly(m_document->File(), offset, length, 0x00);
    };
    // The suggestion passes over data made of fill bytes (a table, another
    // party), as the CLI's --repoint does.
    calls.Suggest = [this](int32_t start) { return SuggestRepointTarget(m_editor, start); };
    auto* dialog = new RepointPartyDialog(this, std::move(party), std::move(calls));
    dialog->Show();
}

QString MainWindow::PartyNames(const std::vector<int32_t>& trainers) const {
    QStringList names;
    for (int32_t t : trainers)
        names << QString::fromStdString("the party of " + TrainerLabel(m_editor.Lists(), t));
    return names.join(QStringLiteral(", "));
}

bool MainWindow::ConfirmSaveAsWritten() {
    const QString trainer =
        QString::fromStdString(TrainerLabel(m_editor.Lists(), m_editor.CurrentTrainerIndex));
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
    if (const auto shared = PartiesChangedBySave(m_editor); !shared.empty()) {
        const QString question =
            QStringLiteral("The party of %1 shares its bytes: saving also changes %2. Save?")
                .arg(trainer, PartyNames(shared));
        if (Ask(this, question, {Choice::Save, Choice::Cancel}) != Choice::Save) return false;
    }
    return true;
}

void MainWindow::UpdateSharedNote() {
    const auto shared = m_editor.HasRom() ? PartySharedWith(m_editor) : std::vector<int32_t>{};
    QStringList names;
    for (int32_t t : shared)
        names << QString::fromStdString(TrainerLabel(m_editor.Lists(), t));
    const QString text =
        names.isEmpty() ? QString() : QStringLiteral("Shared with ") + names.join(", ");
    lblShared->setText(text);
    lblShared->setToolTip(text);
    txtPokemonOffset->setAccessibleDescription(text);
}

} // namespace tolvane
