// The main window's widgets and menus: the form in MainWindow.ui places the
// controls; here they get what a form cannot hold (models, pictures, rules
// for typing, keys) and the menus.
#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include "ui/AboutDialog.h"
#include "ui/Accessibility.h"
#include "ui/Pictures.h"
#include "ui/TrainerSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyledItemDelegate>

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

// Draws a trainer list line "index TAB name" with the name at one tab stop:
// twice the font size in pixels, counted in quarters of the average character
// width, so the three-digit index always fits before it.
class TabStopDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int TabStop(const QFont& font, const QWidget* widget) {
        const QFontMetrics metrics(font);
        const double dpi = widget ? widget->logicalDpiY() : 96.0;
        const double pixelSize =
            font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
        const int units = 2 * static_cast<int>(pixelSize + 0.5);
        return units * metrics.averageCharWidth() / 4;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString line = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const qsizetype tab = line.indexOf(u'\t');
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active)
                                               ? QPalette::Active
                                               : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        if (tab < 0) {
            painter->drawText(area, flags, line);
        } else {
            painter->drawText(area, flags, line.left(tab));
            painter->drawText(area.adjusted(TabStop(opt.font, widget), 0, 0, 0), flags,
                              line.mid(tab + 1));
        }
        painter->restore();
    }
};

// The banner continued for a wider window: each row of its right-most
// column fades into the column's mean colour, which fills the rest (the
// column itself, stretched, drew its arcs out into stripes).
QPixmap WideBanner(const QPixmap& banner) {
    QPixmap wide(std::max(banner.width(), 3840), banner.height());
    wide.fill(Qt::transparent);
    if (banner.isNull()) return wide;
    const QImage edge = banner.toImage().copy(banner.width() - 1, 0, 1, banner.height());
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < edge.height(); ++y) {
        const QColor c = edge.pixelColor(0, y);
        red += c.red();
        green += c.green();
        blue += c.blue();
    }
    const int rows = std::max(edge.height(), 1);
    const QColor mean(red / rows, green / rows, blue / rows);
    constexpr int kFade = 96;
    QPainter painter(&wide);
    painter.drawPixmap(0, 0, banner);
    painter.fillRect(banner.width(), 0, wide.width() - banner.width(), banner.height(), mean);
    for (int y = 0; y < edge.height(); ++y) {
        QLinearGradient fade(banner.width(), 0, banner.width() + kFade, 0);
        fade.setColorAt(0, edge.pixelColor(0, y));
        fade.setColorAt(1, mean);
        painter.fillRect(banner.width(), y, kFade, 1, fade);
    }
    return wide;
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

    m_ui->imgBanner->setPixmap(WideBanner(BannerPicture()));
    m_trainerModel = new QStringListModel(this);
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
    // from there: the trainer list takes the height, the panels the width.
    m_ui->client->setMinimumSize(kClientWidth, kClientHeight);
    resize(minimumSizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::SetupLeftColumn() {
    m_ui->lstTrainers->setModel(m_trainerModel);
    m_ui->lstTrainers->setItemDelegate(new TabStopDelegate(m_ui->lstTrainers));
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
