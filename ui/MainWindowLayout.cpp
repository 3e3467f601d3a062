// The main window's widgets and menus: the form in MainWindow.ui places the
// controls; here they get what a form cannot hold (models, pictures, rules
// for typing, keys) and the menus.
#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include "ui/AboutDialog.h"
#include "ui/Accessibility.h"
#include "ui/Pictures.h"
#include "ui/TrainerListModel.h"
#include "ui/TrainerSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStringListModel>
#include <QTreeView>

namespace tolvane {

namespace {

// The window's font: Tahoma 8.25 pt where it is installed, else the closest
// narrow sans-serif at the same size, since the places are fixed pixels.
QFont WindowFont() {
    static const char* const kFamilies[] = {"Tahoma", "Liberation Sans", "Arial",
                                            "DejaVu Sans Condensed"};
    QFont font = QApplication::font();
    for (const char* family : kFamilies) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            font.setFamily(QString::fromLatin1(family));
            break;
        }
    }
    font.setPointSizeF(8.25);
    return font;
}

// The list's one tab stop, where the name stands after the three-digit
// number: twice the font size in pixels, counted in quarters of the average
// character width. The number's column is that wide.
int TabStop(const QFont& font, const QWidget* widget) {
    const QFontMetrics metrics(font);
    const double dpi = widget ? widget->logicalDpiY() : 96.0;
    const double pixelSize =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
    const int units = 2 * static_cast<int>(pixelSize + 0.5);
    return units * metrics.averageCharWidth() / 4;
}

} // namespace

void MainWindow::BuildWindow() {
    InstallAccessibleInterfaces();
    m_ui->setupUi(this);
    setFont(WindowFont());
    // One icon for both: making it decodes every size of its picture.
    const QIcon icon = AppIcon();
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);

    m_trainerModel = new TrainerListModel(this);
    m_trainerLines = new TrainerSortModel(this);
    m_trainerLines->setSourceModel(m_trainerModel);
    m_classModel = new QStringListModel(this);
    m_speciesModel = new QStringListModel(this);
    m_itemModel = new QStringListModel(this);
    m_moveModel = new QStringListModel(this);

    SetupLeftColumn();
    SetupPanels();
    SetupBottomRow();
    BuildMenus();

    // A frame inside another frame would be named after the outer one.
    for (QGroupBox* frame : m_ui->client->findChildren<QGroupBox*>())
        if (qobject_cast<QGroupBox*>(frame->parentWidget()))
            frame->setAccessibleName(frame->title());
    for (QComboBox* box : m_ui->client->findChildren<QComboBox*>())
        NameComboParts(box);
    // Tab follows the eye: the trainer list and its boxes, then the panel
    // shown (row by row, a frame as a whole), then the buttons below it.
    // The hidden panel's controls are skipped while it is hidden.
    QList<QWidget*> chain{m_ui->lstTrainers, m_ui->txtIndex, m_ui->txtSearch};
    chain << m_ui->fraTrainer->TabChain() << m_ui->fraPokemon->TabChain();
    chain << QList<QWidget*>{m_ui->cmdSwitch, m_ui->cmdReload, m_ui->cmdSave};
    SetTabOrder(chain);

    // The window opens at the size its controls were drawn for, and grows
    // from there: the trainer list takes the height, the panels the width
    // (the splitter between them moves it). On a screen too small for it the
    // client area scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("clientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(takeCentralWidget());
    setCentralWidget(scroll);
    m_ui->splitMain->setStretchFactor(0, 0);
    m_ui->splitMain->setStretchFactor(1, 1);
    m_ui->splitList->setStretchFactor(0, 1);
    m_ui->splitList->setStretchFactor(1, 0);
    // The ROM's facts may give way to the list; the list itself stays.
    m_ui->splitList->setCollapsible(0, false);
    RestoreLayout();
}

void MainWindow::SetupLeftColumn() {
    QTreeView* list = m_ui->lstTrainers;
    list->setModel(m_trainerLines);
    list->sortByColumn(TrainerListModel::IndexColumn, Qt::AscendingOrder);
    // At the default size the number and the name fill the list as they
    // always have; the other columns lie to the right, for a wider list.
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    const QFontMetrics metrics(list->font());
    const int number = TabStop(list->font(), list);
    const int room = list->minimumWidth() - 2 * list->frameWidth() -
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    header->resizeSection(TrainerListModel::IndexColumn, number);
    header->resizeSection(TrainerListModel::NameColumn, std::max(room - number, number));
    header->resizeSection(TrainerListModel::ClassColumn, 13 * metrics.averageCharWidth());
    // A number's column is as wide as its title and the sort arrow.
    for (const int column : {TrainerListModel::PartyColumn, TrainerListModel::LevelColumn})
        header->resizeSection(column,
                              metrics.horizontalAdvance(
                                  m_trainerModel->headerData(column, Qt::Horizontal).toString()) +
                                  4 * metrics.averageCharWidth());
    m_ui->picSearch->setPixmap(SearchIcon());
    MarkEnabledContainer(m_ui->picSearch);
    // Typed text stops short of the icon over the box's right end.
    m_ui->txtSearch->setTextMargins(0, 0, m_ui->picSearch->width(), 0);
    m_search = new TrainerSearch(m_ui->txtIndex, m_ui->txtSearch, m_ui->lstTrainers, this);
    connect(m_search, &TrainerSearch::notFound, this, [this](const QString& text, bool further) {
        ShowStatus(
            further ? QStringLiteral("No other trainer name begins with \"%1\" that way.").arg(text)
                    : QStringLiteral("No trainer name begins with \"%1\".").arg(text));
    });
    m_ui->fraRomInfo->Setup();
}

void MainWindow::SetupPanels() {
    m_ui->fraTrainer->Setup(m_editor, m_refreshing, m_classModel, m_itemModel);
    m_ui->fraPokemon->Setup(m_editor, m_refreshing, m_speciesModel, m_itemModel, m_moveModel);
}

void MainWindow::SetupBottomRow() {
    // Keys for the two buttons without a menu item (Save has Ctrl+S). A key
    // does what a click does, and nothing while the button is disabled.
    // After a switch from inside the panel that goes away, the focus moves
    // into the panel that comes.
    auto* switchKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    switchKey->setObjectName(QStringLiteral("keySwitch"));
    connect(switchKey, &QShortcut::activated, this, [this] {
        if (!m_ui->cmdSwitch->isEnabled()) return;
        QGroupBox* trainer = m_ui->fraTrainer;
        QGroupBox* pokemon = m_ui->fraPokemon;
        QGroupBox* leaving = trainer->isVisibleTo(m_ui->client) ? trainer : pokemon;
        const bool focusInside = leaving->isAncestorOf(QApplication::focusWidget());
        m_ui->cmdSwitch->click();
        if (focusInside) FocusFirstControl(leaving == trainer ? pokemon : trainer);
    });
    auto* reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reloadKey->setObjectName(QStringLiteral("keyReload"));
    connect(reloadKey, &QShortcut::activated, m_ui->cmdReload, &QPushButton::click);
    QPalette grey = m_ui->lblCopyright->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
    m_ui->lblCopyright->setPalette(grey);
}

void MainWindow::BuildMenus() {
    const Ui::MainWindow& ui = *m_ui;
    // Tests and scripts find a menu's entry in its parent by the menu's name.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        menu->menuAction()->setObjectName(menu->objectName());
    ReturnFocusAfterMenus(menuBar());
    ui.mnuUndo->setShortcuts(QKeySequence::Undo);
    ui.mnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    const std::pair<QAction*, void (MainWindow::*)()> handlers[] = {
        {ui.mnuOpen, &MainWindow::OpenRom},
        {ui.mnuSave, &MainWindow::onSaveClicked},
        {ui.mnuCreatePatch, &MainWindow::onCreatePatchTriggered},
        {ui.mnuUndo, &MainWindow::onUndoTriggered},
        {ui.mnuRedo, &MainWindow::onRedoTriggered},
        // The party in the text team builders share; a paste is an edit of the boxes.
        {ui.mnuCopyParty, &MainWindow::onCopyPartyTriggered},
        {ui.mnuPasteParty, &MainWindow::onPastePartyTriggered},
        {ui.mnuImport, &MainWindow::onImportTriggered},
        {ui.mnuExport, &MainWindow::onExportTriggered},
        {ui.mnuRandomize, &MainWindow::onRandomizeTriggered},
        {ui.mnuErase, &MainWindow::onEraseTriggered},
        // Many trainers' parties and AI flags at once, as one step.
        {ui.mnuBatchEdit, &MainWindow::onBatchEditTriggered},
        {ui.mnuEditAmount, &MainWindow::onEditAmountTriggered},
        {ui.mnuAbout, &MainWindow::onAboutTriggered},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    connect(ui.mnuExit, &QAction::triggered, this, &QWidget::close);

    // Before the first change to a ROM after it is opened, a copy of the
    // file is kept in a "tolvane-backups" folder beside it.
    ui.mnuKeepBackups->setChecked(
        QSettings().value(QStringLiteral("backups/enabled"), true).toBool());
    connect(ui.mnuKeepBackups, &QAction::toggled, this,
            [](bool on) { QSettings().setValue(QStringLiteral("backups/enabled"), on); });

    // Neither Tools nor Live Update does anything: there is no update service
    // to ask. They stay hidden, with the separator before Live Update.
    ui.mnuTools->menuAction()->setVisible(false);
    ui.mnuLiveUpdate->menuAction()->setVisible(false);
    const QList<QAction*> help = ui.mnuHelp->actions();
    const qsizetype before = help.indexOf(ui.mnuLiveUpdate->menuAction());
    if (before > 0 && help[before - 1]->isSeparator()) {
        QAction* separator = help[before - 1];
        separator->setObjectName(QStringLiteral("mnuHelpSeparator"));
        separator->setVisible(false);
    }
    // Start state: only what works without a ROM is enabled (the form's
    // items start so); the Advanced menu follows.
    ui.mnuAdvanced->menuAction()->setEnabled(false);
}

} // namespace tolvane
