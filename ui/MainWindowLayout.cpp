// The main window's widgets and menus: the form in MainWindow.ui places the
// controls; here they get what a form cannot hold (models, pictures, rules
// for typing, keys) and the menus.
#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include "ui/AboutDialog.h"
#include "ui/Accessibility.h"
#include "ui/Pictures.h"
#include "ui/SpriteBox.h"
#include "ui/TextBoxes.h"
#include "ui/TrainerSearch.h"
#include "ui/controls/NameCompleter.h"
#include "ui/controls/SpinArrows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolButton>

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

} // namespace

void MainWindow::BuildWindow() {
    InstallAccessibleInterfaces();
    m_ui->setupUi(this);
    setFont(WindowFont());
    // One icon for both: making it decodes every size of its picture.
    const QIcon icon = AppIcon();
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);

    m_client = m_ui->client;
    imgBanner = m_ui->imgBanner;
    fraTrainerSel = m_ui->fraTrainerSel;
    lstTrainers = m_ui->lstTrainers;
    txtIndex = m_ui->txtIndex;
    txtSearch = m_ui->txtSearch;
    picSearch = m_ui->picSearch;
    fraRomInfo = m_ui->fraRomInfo;
    lblName = m_ui->lblName;
    lblCode = m_ui->lblCode;
    lblLanguage = m_ui->lblLanguage;
    lblVersion = m_ui->lblVersion;
    shpFlag = m_ui->shpFlag;
    imgFlag = m_ui->imgFlag;
    fraTrainer = m_ui->fraTrainer;
    txtID = m_ui->txtID;
    txtTrainerName = m_ui->txtTrainerName;
    optSex = {m_ui->optSex0, m_ui->optSex1};
    cboAction = m_ui->cboAction;
    cmdOK = m_ui->cmdOK;
    fraSprite = m_ui->fraSprite;
    picTrainer = m_ui->picTrainer;
    txtSprite = m_ui->txtSprite;
    txtMusic = m_ui->txtMusic;
    txtUnknown = m_ui->txtUnknown;
    cmdAiFlags = m_ui->cmdAiFlags;
    txtPrizeMoney = m_ui->txtPrizeMoney;
    fraTrainerClass = m_ui->fraTrainerClass;
    cboTrainerClass = m_ui->cboTrainerClass;
    txtClass = m_ui->txtClass;
    txtMoneyRate = m_ui->txtMoneyRate;
    fraItems = m_ui->fraItems;
    cboItem = {m_ui->cboItem0, m_ui->cboItem1, m_ui->cboItem2, m_ui->cboItem3};
    fraPokemon = m_ui->fraPokemon;
    cboSpecies = m_ui->cboSpecies;
    txtLevel = m_ui->txtLevel;
    lblHeldItem = m_ui->lblHeldItem;
    cboHeldItem = m_ui->cboHeldItem;
    txtAIValue = m_ui->txtAIValue;
    cboAttackType = m_ui->cboAttackType;
    picAlert = m_ui->picAlert;
    lblShared = m_ui->lblShared;
    fraAttack = m_ui->fraAttack;
    cboAttack = {m_ui->cboAttack0, m_ui->cboAttack1, m_ui->cboAttack2, m_ui->cboAttack3};
    fraAmount = m_ui->fraAmount;
    txtSelectedPoke = m_ui->txtSelectedPoke;
    txtAmount = m_ui->txtAmount;
    vsbPoke = m_ui->vsbPoke;
    chkDual = m_ui->chkDual;
    fraOffset = m_ui->fraOffset;
    txtPokemonOffset = m_ui->txtPokemonOffset;
    cmdRepoint = m_ui->cmdRepoint;
    cmdSwitch = m_ui->cmdSwitch;
    cmdReload = m_ui->cmdReload;
    cmdSave = m_ui->cmdSave;
    fraCopyright = m_ui->fraCopyright;
    lblCopyright = m_ui->lblCopyright;

    // A wider window continues the banner with its right-most column.
    const QPixmap banner = BannerPicture();
    QPixmap wide(std::max(banner.width(), 3840), banner.height());
    wide.fill(Qt::transparent);
    if (!banner.isNull()) {
        QPainter painter(&wide);
        painter.drawPixmap(0, 0, banner);
        painter.drawPixmap(QRect(banner.width(), 0, wide.width() - banner.width(), banner.height()),
                           banner, QRect(banner.width() - 1, 0, 1, banner.height()));
    }
    imgBanner->setPixmap(wide);
    m_trainerModel = new QStringListModel(this);
    m_classModel = new QStringListModel(this);
    m_speciesModel = new QStringListModel(this);
    m_itemModel = new QStringListModel(this);
    m_moveModel = new QStringListModel(this);

    SetupLeftColumn();
    SetupTrainerPanel();
    SetupPokemonPanel();
    SetupBottomRow();
    BuildMenus();

    // A frame inside another frame would be named after the outer one.
    for (QGroupBox* frame : m_client->findChildren<QGroupBox*>())
        if (qobject_cast<QGroupBox*>(frame->parentWidget()))
            frame->setAccessibleName(frame->title());
    for (QComboBox* box : m_client->findChildren<QComboBox*>())
        NameComboParts(box);
    // Tab follows the eye: the trainer list and its boxes, then the panel
    // shown (row by row, a frame as a whole), then the buttons below it.
    // The hidden panel's controls are skipped while it is hidden.
    SetTabOrder({lstTrainers, txtIndex, txtSearch,
                 // "Trainer Data"
                 txtID, txtTrainerName, optSex[0], optSex[1], cboAction, cmdOK, txtSprite, txtMusic,
                 txtUnknown, cmdAiFlags, txtPrizeMoney, cboTrainerClass, txtClass, txtMoneyRate,
                 cboItem[0], cboItem[1], cboItem[2], cboItem[3],
                 // "Pokémon Data"
                 cboSpecies, txtLevel, cboHeldItem, txtAIValue, cboAttackType, txtSelectedPoke,
                 txtAmount, vsbPoke, chkDual, txtPokemonOffset, cmdRepoint, cboAttack[0],
                 cboAttack[1], cboAttack[2], cboAttack[3],
                 // bottom row
                 cmdSwitch, cmdReload, cmdSave});

    // The window opens at the size its controls were drawn for, and grows
    // from there: the trainer list takes the height, the panels the width.
    m_client->setMinimumSize(kClientWidth, kClientHeight);
    resize(minimumSizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::SetupLeftColumn() {
    lstTrainers->setModel(m_trainerModel);
    lstTrainers->setItemDelegate(new TabStopDelegate(lstTrainers));
    picSearch->setPixmap(SearchIcon());
    // Typed text stops short of the icon over the box's right end.
    txtSearch->setTextMargins(0, 0, picSearch->width(), 0);
    m_search = new TrainerSearch(txtIndex, txtSearch, lstTrainers, this);

    QFont bold = font();
    bold.setBold(true);
    for (QLabel* label : {lblName, lblCode, lblLanguage, lblVersion})
        label->setFont(bold);
    shpFlag->setBackgroundRole(QPalette::Dark);
    imgFlag->setPixmap(FlagPicture(0));
}

// The boxes the editor fills start empty and disabled.
void MainWindow::SetupEditorBoxes() {
    for (QLineEdit* box :
         {txtID, txtTrainerName, txtSprite, txtMusic, txtUnknown, txtPrizeMoney, txtClass,
          txtMoneyRate, txtLevel, txtAIValue, txtSelectedPoke, txtAmount, txtPokemonOffset})
        box->setEnabled(false);
    std::vector<QComboBox*> nameBoxes{cboTrainerClass, cboSpecies, cboHeldItem};
    nameBoxes.insert(nameBoxes.end(), cboItem.begin(), cboItem.end());
    nameBoxes.insert(nameBoxes.end(), cboAttack.begin(), cboAttack.end());
    // The form makes them editable, without inserting typed names, and
    // sized by the layout: measuring hundreds of names for a size hint would
    // only slow down every open.
    for (QComboBox* box : nameBoxes)
        if (auto* view = qobject_cast<QListView*>(box->view())) view->setUniformItemSizes(true);
}

void MainWindow::SetupTrainerPanel() {
    SetupEditorBoxes();
    LockBox(txtID);
    BoxRules::Of(txtTrainerName)->SetLimit(11);
    // The option buttons are named "M" and "F"; what they choose is their description.
    for (QRadioButton* option : optSex)
        option->setAccessibleDescription(m_ui->lblSex->text());
    cboAction->addItems({QStringLiteral("Import"), QStringLiteral("Export"),
                         QStringLiteral("Randomize"), QStringLiteral("Erase")});
    cboAction->setCurrentIndex(0);
    LockBox(txtPrizeMoney);
    cboTrainerClass->setModel(m_classModel);
    txtClass->setTextMargins(3, 0, 0, 0);
    BoxRules::Of(txtClass)->SetLimit(12);
    for (QComboBox* box : cboItem)
        box->setModel(m_itemModel);
}

void MainWindow::SetupPokemonPanel() {
    cboSpecies->setModel(m_speciesModel);
    cboHeldItem->setModel(m_itemModel);
    cboAttackType->addItems({QStringLiteral("No Item / Default Attacks"),
                             QStringLiteral("No Item / Custom Attacks"),
                             QStringLiteral("Custom Item / Default Attacks"),
                             QStringLiteral("Custom Item / Custom Attacks")});
    m_ui->imgAlert->setPixmap(AlertIcon());
    QFont bold = font();
    bold.setBold(true);
    m_ui->lblAlert->setFont(bold);
    for (QComboBox* box : cboAttack)
        box->setModel(m_moveModel);
    LockBox(txtSelectedPoke);
    // Tab reaches the slot bar, whose arrow keys then pick the member shown;
    // a click on it leaves the focus where it was.
    vsbPoke->setFocusPolicy(Qt::TabFocus);
    vsbPoke->setRange(0, 0);
    vsbPoke->setPageStep(1);
    LockBox(txtPokemonOffset);
}

void MainWindow::SetupBottomRow() {
    // Keys for the two buttons without a menu item (Save has Ctrl+S). A key
    // does what a click does, and nothing while the button is disabled.
    // After a switch from inside the panel that goes away, the focus moves
    // into the panel that comes.
    auto* switchKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    switchKey->setObjectName(QStringLiteral("keySwitch"));
    connect(switchKey, &QShortcut::activated, this, [this] {
        if (!cmdSwitch->isEnabled()) return;
        QGroupBox* leaving = fraTrainer->isVisibleTo(m_client) ? fraTrainer : fraPokemon;
        const bool focusInside = leaving->isAncestorOf(QApplication::focusWidget());
        cmdSwitch->click();
        if (focusInside) FocusFirstControl(leaving == fraTrainer ? fraPokemon : fraTrainer);
    });
    auto* reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reloadKey->setObjectName(QStringLiteral("keyReload"));
    connect(reloadKey, &QShortcut::activated, cmdReload, &QPushButton::click);
    QPalette grey = lblCopyright->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
    lblCopyright->setPalette(grey);
}

void MainWindow::BuildMenus() {
    const Ui::MainWindow& ui = *m_ui;
    // Tests and scripts find a menu's entry in its parent by the menu's name.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        menu->menuAction()->setObjectName(menu->objectName());
    mnuOpen = ui.mnuOpen;
    mnuSave = ui.mnuSave;
    mnuCreatePatch = ui.mnuCreatePatch;
    mnuRecent = ui.mnuRecent;
    mnuExit = ui.mnuExit;
    mnuEdit = ui.mnuEdit;
    mnuUndo = ui.mnuUndo;
    mnuRedo = ui.mnuRedo;
    mnuCopyParty = ui.mnuCopyParty;
    mnuPasteParty = ui.mnuPasteParty;
    mnuKeepBackups = ui.mnuKeepBackups;
    mnuImport = ui.mnuImport;
    mnuExport = ui.mnuExport;
    mnuRandomize = ui.mnuRandomize;
    mnuErase = ui.mnuErase;
    mnuBatchEdit = ui.mnuBatchEdit;
    mnuAdvanced = ui.mnuAdvanced;
    mnuEditAmount = ui.mnuEditAmount;
    mnuTrainersEye = ui.mnuTrainersEye;
    mnuTools = ui.mnuTools;
    mnuAbout = ui.mnuAbout;
    mnuLiveUpdate = ui.mnuLiveUpdate;
    mnuCheckNow = ui.mnuCheckNow;
    mnuAutoCheck = ui.mnuAutoCheck;

    mnuUndo->setShortcuts(QKeySequence::Undo);
    mnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    const std::pair<QAction*, void (MainWindow::*)()> handlers[] = {
        {mnuOpen, &MainWindow::OpenRom},
        {mnuSave, &MainWindow::onSaveClicked},
        {mnuCreatePatch, &MainWindow::onCreatePatchTriggered},
        {mnuUndo, &MainWindow::onUndoTriggered},
        {mnuRedo, &MainWindow::onRedoTriggered},
        // The party in the text team builders share; a paste is an edit of the boxes.
        {mnuCopyParty, &MainWindow::onCopyPartyTriggered},
        {mnuPasteParty, &MainWindow::onPastePartyTriggered},
        {mnuImport, &MainWindow::onImportTriggered},
        {mnuExport, &MainWindow::onExportTriggered},
        {mnuRandomize, &MainWindow::onRandomizeTriggered},
        {mnuErase, &MainWindow::onEraseTriggered},
        // Many trainers' parties and AI flags at once, as one step.
        {mnuBatchEdit, &MainWindow::onBatchEditTriggered},
        {mnuEditAmount, &MainWindow::onEditAmountTriggered},
        {mnuAbout, &MainWindow::onAboutTriggered},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    // Before the first change to a ROM after it is opened, a copy of the
    // file is kept in a "tolvane-backups" folder beside it.
    mnuKeepBackups->setChecked(QSettings().value(QStringLiteral("backups/enabled"), true).toBool());
    connect(mnuKeepBackups, &QAction::toggled, this,
            [](bool on) { QSettings().setValue(QStringLiteral("backups/enabled"), on); });

    // Neither Tools nor Live Update does anything: there is no update service
    // to ask. They stay hidden, with the separator before Live Update.
    mnuTools->menuAction()->setVisible(false);
    mnuLiveUpdate->menuAction()->setVisible(false);
    const QList<QAction*> help = ui.mnuHelp->actions();
    const qsizetype before = help.indexOf(mnuLiveUpdate->menuAction());
    if (before > 0 && help[before - 1]->isSeparator()) {
        mnuHelpSeparator = help[before - 1];
        mnuHelpSeparator->setObjectName(QStringLiteral("mnuHelpSeparator"));
        mnuHelpSeparator->setVisible(false);
    }
    // Start state: only what works without a ROM is enabled (the form's
    // items start so); the Advanced menu follows.
    mnuAdvanced->menuAction()->setEnabled(false);
}

void MainWindow::SetupSpinArrows() {
    struct Setup {
        SpinArrows*& Arrows;
        QLineEdit* Buddy;
        int Min, Max;
    };
    const Setup setups[] = {
        {udMusic, txtMusic, 0, 127},         {udSprite, txtSprite, 0, 255},
        {udMoneyRate, txtMoneyRate, 1, 255}, {udLevel, txtLevel, 0, 100},
        {udAIValue, txtAIValue, 0, 255},     {udAmount, txtAmount, 1, 6},
    };
    for (const Setup& setup : setups) {
        setup.Arrows = new SpinArrows(this);
        setup.Arrows->SetMin(setup.Min);
        setup.Arrows->SetMax(setup.Max);
    }
    // The arrows light up under the mouse, as the desktop's other controls do.
    for (const Setup& setup : setups)
        setup.Arrows->SetHotTrack(true);
    static const char* const kNames[] = {"udMusic", "udSprite",  "udMoneyRate",
                                         "udLevel", "udAIValue", "udAmount"};
    int i = 0;
    for (const Setup& setup : setups) {
        setup.Arrows->setObjectName(QString::fromLatin1(kNames[i++]));
        setup.Arrows->SetBuddy(setup.Buddy);
        // The arrows take no focus (Up and Down in the box step the number);
        // to a screen reader they belong to the box they sit in.
        if (auto* arrows = setup.Buddy->findChild<QWidget*>(QStringLiteral("upDownArrows"),
                                                            Qt::FindDirectChildrenOnly))
            arrows->setAccessibleName(ControlName(setup.Buddy) + QStringLiteral(" arrows"));
    }
    // Number boxes take digits only: three at most, one for the count, six for "Unknown".
    for (QLineEdit* box :
         {txtMusic, txtSprite, txtMoneyRate, txtLevel, txtAIValue, txtAmount, txtUnknown}) {
        BoxRules* rules = BoxRules::Of(box);
        rules->SetKeys(KeySet::Digits);
        rules->SetLimit(box == txtAmount ? 1 : box == txtUnknown ? 6 : 3);
    }
}

void MainWindow::SetupCompleters() {
    for (QComboBox* box : {cboTrainerClass, cboSpecies, cboHeldItem})
        new NameCompleter(box);
    for (QComboBox* box : cboItem)
        new NameCompleter(box);
    for (QComboBox* box : cboAttack)
        new NameCompleter(box);
}

} // namespace tolvane
