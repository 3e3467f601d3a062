// The main window's start-up, the ROM open flow and the window states.
#include "ui/MainWindow.h"
#include "form/SpaceActions.h"
#include "ui/QtConversions.h"
#include "ui_MainWindow.h"

#include "exchange/Randomize.h"
#include "rom/LoadedRom.h"
#include "rom/RomFile.h"
#include "text/Text.h"
#include "ui/AboutDialog.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"
#include "ui/ResizeTrainerTableDialog.h"
#include "ui/TextBoxes.h"
#include "ui/TrainerListModel.h"
#include "ui/TrainerSearch.h"
#include "ui/controls/NameCompleter.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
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
    ConnectDocument();
    setAcceptDrops(true);
    UpdateRecentMenu();
    m_ui->lblCopyright->setText(LegalNotice());
    ShowPlaceholder(m_ui->txtSearch, TrainerSearch::kSearchPlaceholder);
    ShowPlaceholder(m_ui->txtIndex, TrainerSearch::kIndexPlaceholder);
    ++m_refreshing;
    m_ui->fraTrainer->Connect();
    m_ui->fraPokemon->Connect();
    --m_refreshing;
    ConnectEditor();
    // Last, so that it sees the keys before the boxes' own rules drop Ctrl+Z.
    (new MenuKeys(menuBar(), m_ui->mnuUndo, m_ui->mnuRedo, this))->WatchBoxesIn(m_ui->client);
}

MainWindow::~MainWindow() {
    // Widgets send events while they are taken down; the objects that watch
    // them let go first, so none of them sees a half-destroyed box.
    delete m_search;
    m_search = nullptr;
    qDeleteAll(findChildren<NameCompleter*>());
    // The panels go while the editor they are bound to is still here; each
    // lets go of its spin arrows first.
    delete m_ui->fraTrainer;
    delete m_ui->fraPokemon;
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
    m_ui->mnuRecent->clear();
    const QStringList roms = RecentRoms();
    int number = 0;
    for (const QString& rom : roms) {
        // "&1 firered.gba" with the folder in the status tip; a literal & in
        // a name is doubled so it does not become a mnemonic.
        QString name = QFileInfo(rom).fileName();
        name.replace(u'&', QStringLiteral("&&"));
        QAction* action =
            m_ui->mnuRecent->addAction(QStringLiteral("&%1 %2").arg(++number).arg(name));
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
    m_ui->mnuRecent->addSeparator();
    QAction* clear = m_ui->mnuRecent->addAction(QStringLiteral("Clear List"));
    clear->setObjectName(QStringLiteral("mnuClearRecent"));
    clear->setEnabled(!roms.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        QSettings().remove(kRecentRomsKey);
        UpdateRecentMenu();
    });
    m_ui->mnuRecent->setEnabled(!roms.isEmpty());
}

void MainWindow::ShowStatus(const QString& text) {
    statusBar()->showMessage(text);
}

QString MainWindow::ShownTrainerLabel() const {
    return QString::fromStdString(TrainerLabel(m_editor.Lists(), m_editor.CurrentIndex()));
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
        // The file named for this open is not opened: the window goes on
        // with the ROM that is open, and the dialogs read that file.
        if (m_openedFromCommandLine) m_loadedFile = m_controller.Path();
        m_openedFromCommandLine = false;
        return;
    }
    ResetMainWindow();
    m_controller.Close();
    UpdateTitle();
    if (m_openedFromCommandLine)
        m_openedFromCommandLine = false;
    else
        m_loadedFile = ChooseRom();
    if (m_loadedFile.isEmpty()) return; // cancelled: the window stays empty

    SetListsUpdatesEnabled(false);
    SetMenusForRom(true);
    WaitCursor cursor;
    if (Status read = m_controller.Open(m_loadedFile); !read) {
        cursor.Restore();
        FailOpen(QString::fromStdString(LoadFailureMessage(read.error())));
        return;
    }
    RomFile* file = &m_controller.Document()->File();
    OpenedRom opened;
    opened.Rom.LoadedFile = LocalFilePath(m_loadedFile);
    opened.Rom.Header = ReadRomHeader(*file);
    m_ui->fraRomInfo->ShowHeader(opened.Rom.Header);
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

    m_editor.Attach(std::move(opened), [this](OpenMode) -> Result<std::shared_ptr<RomFile>> {
        // The document's file while it is open. The window may let go of it
        // (a file read again that is no ROM any more) while a dialog beside it
        // still asks the editor: then there is nothing to read.
        RomDocument* document = m_controller.Document();
        if (!document) return MakeError(Errc::InvalidArgument, "No ROM is loaded.");
        return std::shared_ptr<RomFile>(std::shared_ptr<RomFile>(), &document->File());
    });
    m_editor.SetCommitter(
        [this](RomChange change) { return m_controller.Commit(std::move(change)); });
    FillLists();
    SetEditorEnabled(true);
    SetListsUpdatesEnabled(true);
    m_ui->fraTrainer->ApplyRom();
    m_ui->fraPokemon->ApplyRom();
    if (const int count = m_trainerModel->rowCount(); count > 0)
        ShowTrainer(std::min(1, count - 1));
    m_ui->lstTrainers->setFocus();
    UpdateHistoryActions();
    UpdateTitle();
    RememberRecentRom(m_loadedFile);
    QString openedText = QStringLiteral("Opened %1: %2 trainers.")
                             .arg(QFileInfo(m_loadedFile).fileName())
                             .arg(m_trainerModel->rowCount());
    // A save puts a new file under this name: other names of the file (hard
    // links) keep the old content, which nobody would expect without a word.
    if (const uint64_t links = Document()->LinkCount(); links > 1)
        openedText +=
            QStringLiteral(" It has %1 names (hard links): a save writes a new file under "
                           "this name, and the other names keep the old content.")
                .arg(links);
    ShowStatus(openedText);
}

void MainWindow::FailOpen(const QString& message) {
    ShowWarning(this, message);
    m_controller.Close();
    ResetMainWindow();
    UpdateTitle();
    SetListsUpdatesEnabled(true);
}

void MainWindow::FillLists() {
    const RomLists& lists = m_editor.Lists();
    ++m_refreshing;
    m_moveModel->setStringList(
        ToStringList(lists.Moves, MoveListOffset(m_editor) ? QStringLiteral("-") : QString()));
    m_speciesModel->setStringList(ToStringList(lists.Species));
    m_itemModel->setStringList(ToStringList(lists.Items));
    m_classModel->setStringList(ToStringList(lists.Classes));
    m_trainerModel->SetNames(lists.Trainers);
    m_ui->fraTrainer->ClearChoices();
    m_ui->fraPokemon->ClearChoices();
    --m_refreshing;
    ShowTrainerSummaries();
}

void MainWindow::EmptyLists() {
    ++m_refreshing;
    m_trainerModel->SetNames({});
    for (QStringListModel* model : {m_classModel, m_speciesModel, m_itemModel, m_moveModel})
        model->setStringList({});
    --m_refreshing;
}

void MainWindow::SetListsUpdatesEnabled(bool enabled) {
    m_ui->lstTrainers->setUpdatesEnabled(enabled);
    m_ui->fraTrainer->SetListUpdatesEnabled(enabled);
    m_ui->fraPokemon->SetListUpdatesEnabled(enabled);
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
         {m_ui->mnuSave, m_ui->mnuCreatePatch, m_ui->mnuCopyParty, m_ui->mnuPasteParty,
          m_ui->mnuImport, m_ui->mnuExport, m_ui->mnuRandomize, m_ui->mnuErase, m_ui->mnuBatchEdit,
          m_ui->mnuEditAmount, m_ui->mnuUndo, m_ui->mnuRedo})
        action->setEnabled(false);
}

// ---- window states

void MainWindow::ResetMainWindow() {
    ++m_refreshing;
    m_ui->fraRomInfo->Reset();
    m_editor.ClearPicture();
    SetEditorEnabled(false);
    m_ui->fraTrainer->Reset();
    m_ui->fraPokemon->Reset();
    SetMenusForRom(false);
    EmptyLists();
    --m_refreshing;
}

void MainWindow::SetEditorEnabled(bool enabled) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_ui->lstTrainers, m_ui->cmdSwitch, m_ui->cmdReload,
                                         m_ui->cmdSave, m_ui->fraTrainerSel})
        widget->setEnabled(enabled);
    m_ui->fraTrainer->SetEditorEnabled(enabled);
    m_ui->fraPokemon->SetEditorEnabled(enabled);
    PropagateEnabled();
}

void MainWindow::PropagateEnabled() {
    auto isFrame = [this](const QWidget* w) {
        return qobject_cast<const QGroupBox*>(w) || w == m_ui->fraCopyright;
    };
    auto isContainer = [&](const QWidget* w) { return isFrame(w) || IsEnabledContainer(w); };
    // A container's own state, whatever the state of the frame around it.
    auto ownState = [](const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); };
    for (QWidget* container : m_ui->client->findChildren<QWidget*>()) {
        if (!isContainer(container)) continue;
        const bool state = ownState(container);
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!isFrame(child)) child->setEnabled(state);
    }
}

// ---- the members the relocation dialogs use

QString MainWindow::PartyAddress() const {
    return m_ui->fraPokemon->PartyAddress();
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

void MainWindow::ReloadTrainers() {
    ++m_refreshing;
    m_trainerModel->SetNames({});
    --m_refreshing;
    PumpMessages();
    m_ui->lstTrainers->setUpdatesEnabled(false);
    Status read = Document() ? ReloadTrainerList(Document()->File(), m_editor.Rom(),
                                                 m_editor.Lists().Trainers)
                             : Status(MakeError(Errc::InvalidArgument, "No ROM is loaded."));
    m_ui->lstTrainers->setUpdatesEnabled(true);
    if (!read) {
        // The table can no longer be read: the window lets go of the ROM.
        ShowWarning(this, QString::fromStdString(LoadFailureMessage(read.error())));
        ResetMainWindow();
        return;
    }
    ++m_refreshing;
    m_trainerModel->SetNames(m_editor.Lists().Trainers);
    --m_refreshing;
    ShowTrainerSummaries();
    // The shown trainer is read again from where the table now holds it.
    if (const int count = m_trainerModel->rowCount(); count > 0)
        ShowTrainer(std::clamp(m_editor.CurrentIndex(), 0, count - 1));
    m_ui->lstTrainers->setFocus();
}

// ---- menu and button handlers

void MainWindow::onSwitchClicked() {
    QGroupBox* trainer = m_ui->fraTrainer;
    QGroupBox* pokemon = m_ui->fraPokemon;
    const bool trainerShown = trainer->isVisibleTo(m_ui->client);
    m_ui->cmdSwitch->setText(trainerShown ? QStringLiteral("<- ") + trainer->title()
                                          : QStringLiteral("-> ") + pokemon->title());
    trainer->setVisible(!trainerShown);
    pokemon->setVisible(trainerShown);
}

void MainWindow::onReloadClicked() {
    if (!ConfirmUnsavedEdits()) return;
    LoadSelectedTrainer();
    if (m_editor.LastLoadError())
        ShowStatus(QStringLiteral("Reloaded %1.").arg(ShownTrainerLabel()));
}

void MainWindow::onAboutTriggered() {
    AboutDialog about(this);
    about.exec();
}

void MainWindow::onRandomizeTriggered() {
    const WindowKeeper* keeper = WindowKeeper::Of(this);
    if (!keeper) return;
    Edit([keeper](TrainerEditor& e) {
        Trainer edited = e.Edited();
        RandomizeTrainer(edited, e.Opened(), keeper->Random);
        e.ShowEdit(edited);
    });
    ShowStatus(QStringLiteral("Randomized %1; Save writes it.").arg(ShownTrainerLabel()));
}

void MainWindow::onEraseTriggered() {
    Edit([](TrainerEditor& e) {
        Trainer edited = e.Edited();
        EraseTrainer(edited, e.Opened());
        e.ShowEdit(edited);
    });
    ShowStatus(QStringLiteral("Erased %1; Save writes it.").arg(ShownTrainerLabel()));
}

} // namespace tolvane
