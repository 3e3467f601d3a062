// The main window's widgets, places and menus. Places are pixels from the
// top-left corner of the client area (the part below the menu bar); a control
// inside a frame is placed relative to that frame.
#include "ui/MainWindow.h"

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

template <class W>
W* MainWindow::Add(W* widget, QWidget* parent, const char* name, int x, int y, int w, int h) {
    widget->setParent(parent);
    widget->setObjectName(QString::fromLatin1(name));
    // The places are client-area pixels; a child of a frame sits relative to it.
    const QPoint origin = parent == m_client ? QPoint() : parent->mapTo(m_client, QPoint());
    widget->setGeometry(x - origin.x(), y - origin.y(), w, h);
    m_controls.push_back(widget);
    return widget;
}

QLabel* MainWindow::AddLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = Add(new QLabel(text), parent, name, x, y, 0, 0);
    label->adjustSize();
    return label;
}

QGroupBox* MainWindow::AddFrame(QWidget* parent, const char* name, const QString& title, int x,
                                int y, int w, int h) {
    return Add(new QGroupBox(title), parent, name, x, y, w, h);
}

QLineEdit* MainWindow::AddBox(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* box = Add(new QLineEdit, parent, name, x, y, w, h);
    box->setEnabled(false);
    return box;
}

QComboBox* MainWindow::AddNameBox(QWidget* parent, const char* name, int x, int y) {
    auto* box = Add(new LabelledComboBox, parent, name, x, y, 145, 21);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The boxes have fixed places: measuring hundreds of names for a size hint
    // would only slow down every open.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* view = qobject_cast<QListView*>(box->view())) view->setUniformItemSizes(true);
    box->setEnabled(false);
    return box;
}

void MainWindow::BuildWindow() {
    InstallAccessibleInterfaces();
    setWindowTitle(QStringLiteral("Tolvane - Beta"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    setWindowIcon(AppIcon());
    QApplication::setWindowIcon(AppIcon());

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(m_client);

    imgBanner = Add(new QLabel, m_client, "imgBanner", 0, 0, 620, 108);
    imgBanner->setPixmap(BannerPicture());

    m_trainerModel = new QStringListModel(this);
    m_classModel = new QStringListModel(this);
    m_speciesModel = new QStringListModel(this);
    m_itemModel = new QStringListModel(this);
    m_moveModel = new QStringListModel(this);

    BuildLeftColumn();
    BuildTrainerPanel();
    BuildPokemonPanel();
    BuildBottomRow();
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

    // The menu bar sits above the client area, inside the window.
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    setFixedSize(kClientWidth,
                 kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::BuildLeftColumn() {
    fraTrainerSel =
        AddFrame(m_client, "fraTrainerSel", QStringLiteral("Trainer Selection"), 8, 112, 181, 201);
    fraTrainerSel->setEnabled(false);
    lstTrainers = Add(new QListView, fraTrainerSel, "lstTrainers", 24, 136, 149, 139);
    lstTrainers->setModel(m_trainerModel);
    lstTrainers->setItemDelegate(new TabStopDelegate(lstTrainers));
    lstTrainers->setUniformItemSizes(true);
    lstTrainers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTrainers->setSelectionMode(QAbstractItemView::SingleSelection);
    lstTrainers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstTrainers->setEnabled(false);
    lstTrainers->setAccessibleName(QStringLiteral("Trainers"));
    txtIndex = Add(new QLineEdit, fraTrainerSel, "txtIndex", 24, 279, 33, 19);
    txtIndex->setAccessibleName(QStringLiteral("Trainer index"));
    txtSearch = Add(new QLineEdit, fraTrainerSel, "txtSearch", 62, 279, 111, 19);
    txtSearch->setAccessibleName(QStringLiteral("Search trainers"));
    picSearch = Add(new QLabel, fraTrainerSel, "picSearch", 155, 282, 15, 15);
    picSearch->setPixmap(SearchIcon());
    picSearch->setAutoFillBackground(true); // on the window colour, over the box's right end
    picSearch->raise();
    // Typed text stops short of the icon.
    txtSearch->setTextMargins(0, 0, 173 - 155, 0);
    m_search = new TrainerSearch(txtIndex, txtSearch, lstTrainers, this);

    fraRomInfo =
        AddFrame(m_client, "fraRomInfo", QStringLiteral("ROM Information"), 8, 320, 181, 100);
    AddLabel(fraRomInfo, "lblNameCaption", QStringLiteral("Name:"), 24, 344);
    AddLabel(fraRomInfo, "lblCodeCaption", QStringLiteral("Code:"), 24, 360);
    AddLabel(fraRomInfo, "lblLanguageCaption", QStringLiteral("Language:"), 24, 376);
    AddLabel(fraRomInfo, "lblVersionCaption", QStringLiteral("Version:"), 24, 392);
    QFont bold = font();
    bold.setBold(true);
    lblName = AddLabel(fraRomInfo, "lblName", QStringLiteral("???"), 88, 344);
    lblCode = AddLabel(fraRomInfo, "lblCode", QStringLiteral("???"), 88, 360);
    lblLanguage = AddLabel(fraRomInfo, "lblLanguage", QStringLiteral("???"), 88, 376);
    lblVersion = AddLabel(fraRomInfo, "lblVersion", QStringLiteral("???"), 88, 392);
    for (QLabel* label : {lblName, lblCode, lblLanguage, lblVersion}) {
        label->setFont(bold);
        label->adjustSize();
    }
    shpFlag = Add(new QFrame, fraRomInfo, "shpFlag", 154, 391, 20, 15);
    shpFlag->setAutoFillBackground(true);
    shpFlag->setBackgroundRole(QPalette::Dark);
    imgFlag = Add(new QLabel, fraRomInfo, "imgFlag", 156, 392, 16, 11);
    imgFlag->setPixmap(FlagPicture(0));
    imgFlag->setAccessibleName(QStringLiteral("Language flag"));
}

void MainWindow::BuildTrainerPanel() {
    fraTrainer =
        AddFrame(m_client, "fraTrainer", QStringLiteral("Trainer Data"), 200, 112, 409, 308);
    fraTrainer->setEnabled(false);
    // A label names the box it is the buddy of, for screen readers.
    auto* lblID = AddLabel(fraTrainer, "lblID", QStringLiteral("ID #"), 216, 134);
    txtID = AddBox(fraTrainer, "txtID", 216, 150, 33, 19);
    lblID->setBuddy(txtID);
    LockBox(txtID);
    auto* lblTrainerName = AddLabel(fraTrainer, "lblTrainerName", QStringLiteral("Name"), 256, 134);
    txtTrainerName = AddBox(fraTrainer, "txtTrainerName", 256, 150, 85, 19);
    lblTrainerName->setBuddy(txtTrainerName);
    BoxRules::Of(txtTrainerName)->SetLimit(11);
    auto* lblSex = AddLabel(fraTrainer, "lblSex", QStringLiteral("Sex"), 352, 134);
    // A little wider than 25 pixels: Qt's option indicators are wider than
    // the classic ones, and the letters must not be cut.
    optSex[0] = Add(new QRadioButton(QStringLiteral("M")), fraTrainer, "optSex0", 352, 150, 31, 17);
    optSex[1] = Add(new QRadioButton(QStringLiteral("F")), fraTrainer, "optSex1", 384, 150, 31, 17);
    optSex[0]->setChecked(true);
    // The option buttons are named "M" and "F"; what they choose is their description.
    for (QRadioButton* option : optSex)
        option->setAccessibleDescription(lblSex->text());
    auto* lblAction =
        AddLabel(fraTrainer, "lblAction", QStringLiteral("Choose an action:"), 448, 128);
    lblAction->setGeometry(lblAction->x(), lblAction->y(), 593 - 448, lblAction->height());
    lblAction->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboAction = Add(new LabelledComboBox, fraTrainer, "cboAction", 448, 144, 105, 21);
    lblAction->setBuddy(cboAction);
    cboAction->addItems({QStringLiteral("Import"), QStringLiteral("Export"),
                         QStringLiteral("Randomize"), QStringLiteral("Erase")});
    cboAction->setCurrentIndex(0);
    cmdOK = Add(new QPushButton(QStringLiteral("OK")), fraTrainer, "cmdOK", 560, 143, 33, 23);

    fraSprite = AddFrame(fraTrainer, "fraSprite", QStringLiteral("Sprite"), 216, 176, 87, 121);
    picTrainer = Add(new SpriteBox, fraSprite, "picTrainer", 226, 192, 64, 64);
    picTrainer->setAccessibleName(QStringLiteral("Trainer sprite"));
    txtSprite = AddBox(fraSprite, "txtSprite", 234, 261, 49, 19);
    txtSprite->setAccessibleName(QStringLiteral("Sprite"));
    auto* lblMusic = AddLabel(fraTrainer, "lblMusic", QStringLiteral("Music"), 316, 176);
    txtMusic = AddBox(fraTrainer, "txtMusic", 316, 192, 49, 19);
    lblMusic->setBuddy(txtMusic);
    auto* lblUnknown = AddLabel(fraTrainer, "lblUnknown", QStringLiteral("Unknown"), 316, 216);
    txtUnknown = AddBox(fraTrainer, "txtUnknown", 316, 232, 49, 19);
    lblUnknown->setBuddy(txtUnknown);
    // The value's bits by name; the box keeps the number.
    cmdAiFlags = Add(new QToolButton, fraTrainer, "cmdAiFlags", 367, 232, 21, 19);
    cmdAiFlags->setText(QStringLiteral("\u2026"));
    cmdAiFlags->setAccessibleName(QStringLiteral("AI flags"));
    cmdAiFlags->setToolTip(QStringLiteral("Tick the AI flags that make up \"Unknown\""));
    auto* lblPrizeMoney =
        AddLabel(fraTrainer, "lblPrizeMoney", QStringLiteral("Prize Money"), 316, 256);
    txtPrizeMoney = AddBox(fraTrainer, "txtPrizeMoney", 316, 272, 49, 19);
    lblPrizeMoney->setBuddy(txtPrizeMoney);
    LockBox(txtPrizeMoney);

    fraTrainerClass = AddFrame(fraTrainer, "fraTrainerClass", QStringLiteral("Trainer Class"), 416,
                               176, 176, 121);
    cboTrainerClass = AddNameBox(fraTrainerClass, "cboTrainerClass", 432, 198);
    cboTrainerClass->setModel(m_classModel);
    cboTrainerClass->setAccessibleName(fraTrainerClass->title());
    txtClass = AddBox(fraTrainerClass, "txtClass", 432, 222, 145, 19);
    txtClass->setAccessibleName(QStringLiteral("Class name"));
    txtClass->setTextMargins(3, 0, 0, 0);
    BoxRules::Of(txtClass)->SetLimit(12);
    auto* lblMoneyRate =
        AddLabel(fraTrainerClass, "lblMoneyRate", QStringLiteral("Money Rate"), 432, 246);
    lblMoneyRate->move(lblMoneyRate->x() + (49 - lblMoneyRate->width()) / 2, lblMoneyRate->y());
    txtMoneyRate = AddBox(fraTrainerClass, "txtMoneyRate", 432, 262, 49, 19);
    lblMoneyRate->setBuddy(txtMoneyRate);

    fraItems = AddFrame(fraTrainer, "fraItems", QStringLiteral("Items"), 216, 309, 377, 93);
    static const char* const kItemNames[] = {"cboItem0", "cboItem1", "cboItem2", "cboItem3"};
    static const char* const kItemLabels[] = {"lblItem0", "lblItem1", "lblItem2", "lblItem3"};
    static const QString kNumbers[] = {QStringLiteral("1."), QStringLiteral("2. "),
                                       QStringLiteral("3."), QStringLiteral("4.")};
    for (int i = 0; i < 4; ++i) {
        const int x = i % 2 == 0 ? 252 : 428, y = i < 2 ? 331 : 363;
        auto* label = AddLabel(fraItems, kItemLabels[i], kNumbers[i], x - 16, y + 3);
        QComboBox* box = cboItem[static_cast<size_t>(i)] =
            AddNameBox(fraItems, kItemNames[i], x, y);
        box->setModel(m_itemModel);
        label->setBuddy(box);
        // "1." alone would not say what the box holds.
        box->setAccessibleName(QStringLiteral("Item %1").arg(i + 1));
    }
}

void MainWindow::BuildPokemonPanel() {
    fraPokemon =
        AddFrame(m_client, "fraPokemon", QStringLiteral("Pokémon Data"), 200, 112, 409, 308);
    fraPokemon->setEnabled(false);
    fraPokemon->hide();
    auto* lblSpecies = AddLabel(fraPokemon, "lblSpecies", QStringLiteral("Species"), 216, 134);
    cboSpecies = AddNameBox(fraPokemon, "cboSpecies", 216, 150);
    cboSpecies->setModel(m_speciesModel);
    lblSpecies->setBuddy(cboSpecies);
    auto* lblLevel = AddLabel(fraPokemon, "lblLevel", QStringLiteral("Level"), 376, 134);
    txtLevel = AddBox(fraPokemon, "txtLevel", 376, 150, 49, 19);
    lblLevel->setBuddy(txtLevel);
    lblHeldItem = AddLabel(fraPokemon, "lblHeldItem", QStringLiteral("Held Item"), 216, 181);
    cboHeldItem = AddNameBox(fraPokemon, "cboHeldItem", 216, 197);
    cboHeldItem->setModel(m_itemModel);
    lblHeldItem->setBuddy(cboHeldItem);
    auto* lblAIValue = AddLabel(fraPokemon, "lblAIValue", QStringLiteral("AI Value"), 376, 181);
    txtAIValue = AddBox(fraPokemon, "txtAIValue", 376, 197, 49, 19);
    lblAIValue->setBuddy(txtAIValue);
    auto* lblAttackType =
        AddLabel(fraPokemon, "lblAttackType", QStringLiteral("Item / Attacks"), 216, 230);
    cboAttackType = Add(new LabelledComboBox, fraPokemon, "cboAttackType", 216, 246, 193, 21);
    lblAttackType->setBuddy(cboAttackType);
    cboAttackType->addItems({QStringLiteral("No Item / Default Attacks"),
                             QStringLiteral("No Item / Custom Attacks"),
                             QStringLiteral("Custom Item / Default Attacks"),
                             QStringLiteral("Custom Item / Custom Attacks")});

    picAlert = Add(new QWidget, fraPokemon, "picAlert", 218, 270, 177, 25);
    picAlert->setAccessibleName(QStringLiteral("Repoint needed"));
    auto* alertIcon = new QLabel(picAlert);
    alertIcon->setObjectName(QStringLiteral("imgAlert"));
    alertIcon->setPixmap(AlertIcon());
    alertIcon->setGeometry(0, 4, 16, 16);
    auto* alertText = new QLabel(QStringLiteral("Repoint needed"), picAlert);
    alertText->setObjectName(QStringLiteral("lblAlert"));
    QFont bold = font();
    bold.setBold(true);
    alertText->setFont(bold);
    alertText->setGeometry(22, 0, 177 - 22, 25);
    alertText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    picAlert->hide();
    // Names the trainers whose parties use the same bytes as the one shown.
    lblShared = AddLabel(fraPokemon, "lblShared", QString(), 218, 294);
    lblShared->setFixedSize(214, 14);

    fraAttack = AddFrame(fraPokemon, "fraAttack", QStringLiteral("Attacks"), 216, 309, 377, 93);
    fraAttack->setEnabled(false);
    static const char* const kAttackNames[] = {"cboAttack0", "cboAttack1", "cboAttack2",
                                               "cboAttack3"};
    static const char* const kAttackLabels[] = {"lblAttack0", "lblAttack1", "lblAttack2",
                                                "lblAttack3"};
    static const QString kNumbers[] = {QStringLiteral("1."), QStringLiteral("2. "),
                                       QStringLiteral("3."), QStringLiteral("4.")};
    for (int i = 0; i < 4; ++i) {
        const int x = i % 2 == 0 ? 252 : 428, y = i < 2 ? 331 : 363;
        auto* label = AddLabel(fraAttack, kAttackLabels[i], kNumbers[i], x - 16, y + 3);
        QComboBox* box = cboAttack[static_cast<size_t>(i)] =
            AddNameBox(fraAttack, kAttackNames[i], x, y);
        box->setModel(m_moveModel);
        label->setBuddy(box);
        box->setAccessibleName(QStringLiteral("Attack %1").arg(i + 1));
    }

    fraAmount =
        AddFrame(fraPokemon, "fraAmount", QStringLiteral("Pokémon Amount"), 440, 134, 153, 166);
    txtSelectedPoke = AddBox(fraAmount, "txtSelectedPoke", 456, 156, 25, 19);
    txtSelectedPoke->setAlignment(Qt::AlignCenter);
    txtSelectedPoke->setAccessibleName(QStringLiteral("Shown member"));
    LockBox(txtSelectedPoke);
    AddLabel(fraAmount, "lblSlash", QStringLiteral("/"), 486, 158);
    txtAmount = AddBox(fraAmount, "txtAmount", 496, 156, 41, 19);
    txtAmount->setAlignment(Qt::AlignCenter);
    txtAmount->setAccessibleName(fraAmount->title());
    vsbPoke = Add(new QScrollBar(Qt::Vertical), fraAmount, "vsbPoke", 560, 156, 17, 127);
    vsbPoke->setAccessibleName(QStringLiteral("Party slot"));
    // Tab reaches the slot bar, whose arrow keys then pick the member shown;
    // a click on it leaves the focus where it was.
    vsbPoke->setFocusPolicy(Qt::TabFocus);
    vsbPoke->setRange(0, 0);
    vsbPoke->setPageStep(1);
    vsbPoke->setEnabled(false);
    chkDual =
        Add(new QCheckBox(QStringLiteral("Dual Battle")), fraAmount, "chkDual", 456, 180, 92, 17);
    chkDual->setEnabled(false);
    fraOffset = AddFrame(fraAmount, "fraOffset", QStringLiteral("Offset"), 456, 203, 93, 81);
    txtPokemonOffset = AddBox(fraOffset, "txtPokemonOffset", 470, 225, 65, 19);
    txtPokemonOffset->setAccessibleName(fraOffset->title());
    LockBox(txtPokemonOffset);
    cmdRepoint =
        Add(new QPushButton(QStringLiteral("Repoint")), fraOffset, "cmdRepoint", 470, 246, 65, 23);
}

void MainWindow::BuildBottomRow() {
    // The buttons lie over the lower edge of the panel frames, in front of them.
    cmdSwitch = Add(new QPushButton(QStringLiteral("-> Pokémon Data")), m_client, "cmdSwitch", 314,
                    407, 120, 23);
    cmdReload =
        Add(new QPushButton(QStringLiteral("Reload")), m_client, "cmdReload", 440, 407, 74, 23);
    cmdSave = Add(new QPushButton(QStringLiteral("Save")), m_client, "cmdSave", 520, 407, 74, 23);
    for (QPushButton* button : {cmdSwitch, cmdReload, cmdSave}) {
        button->setEnabled(false);
        button->raise();
    }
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
    fraCopyright = Add(new QFrame, m_client, "fraCopyright", 8, 434, 601, 33);
    fraCopyright->setFrameStyle(QFrame::Box | QFrame::Sunken);
    lblCopyright = Add(new QLabel, fraCopyright, "lblCopyright", 8, 434, 601, 33);
    lblCopyright->setAlignment(Qt::AlignCenter);
    QPalette grey = lblCopyright->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
    lblCopyright->setPalette(grey);
}

void MainWindow::BuildMenus() {
    auto item = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& keys,
                       void (MainWindow::*handler)()) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) action->setShortcut(keys);
        if (handler) connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto menu = [](QMenuBar* bar, const char* name, const QString& text) {
        QMenu* m = bar->addMenu(text);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenuBar* bar = menuBar();

    QMenu* file = menu(bar, "mnuFile", QStringLiteral("&File"));
    mnuOpen = item(file, "mnuOpen", QStringLiteral("Open ROM..."),
                   QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::OpenRom);
    mnuSave = item(file, "mnuSave", QStringLiteral("Save ROM"), QKeySequence(Qt::CTRL | Qt::Key_S),
                   &MainWindow::onSaveClicked);
    mnuCreatePatch = item(file, "mnuCreatePatch", QStringLiteral("Create Patch..."), {},
                          &MainWindow::onCreatePatchTriggered);
    file->addSeparator();
    mnuRecent = file->addMenu(QStringLiteral("Recent ROMs"));
    mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
    mnuRecent->menuAction()->setObjectName(QStringLiteral("mnuRecent"));
    file->addSeparator();
    mnuExit =
        item(file, "mnuExit", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    mnuEdit = menu(bar, "mnuEdit", QStringLiteral("&Edit"));
    mnuUndo = item(mnuEdit, "mnuUndo", QStringLiteral("&Undo"), QKeySequence::Undo,
                   &MainWindow::onUndoTriggered);
    mnuRedo = item(mnuEdit, "mnuRedo", QStringLiteral("&Redo"), {}, &MainWindow::onRedoTriggered);
    mnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    mnuEdit->addSeparator();
    // The party in the text team builders share; a paste is an edit of the boxes.
    mnuCopyParty = item(mnuEdit, "mnuCopyParty", QStringLiteral("Copy Party as Text"), {},
                        &MainWindow::onCopyPartyTriggered);
    mnuPasteParty = item(mnuEdit, "mnuPasteParty", QStringLiteral("Paste Party from Text"), {},
                         &MainWindow::onPastePartyTriggered);
    mnuEdit->addSeparator();
    // Before the first change to a ROM after it is opened, a copy of the
    // file is kept in a "tolvane-backups" folder beside it.
    mnuKeepBackups = item(mnuEdit, "mnuKeepBackups", QStringLiteral("Keep &Backups"), {}, nullptr);
    mnuKeepBackups->setCheckable(true);
    mnuKeepBackups->setChecked(QSettings().value(QStringLiteral("backups/enabled"), true).toBool());
    connect(mnuKeepBackups, &QAction::toggled, this,
            [](bool on) { QSettings().setValue(QStringLiteral("backups/enabled"), on); });

    QMenu* trainer = menu(bar, "mnuTrainer", QStringLiteral("&Trainer"));
    mnuImport = item(trainer, "mnuImport", QStringLiteral("Import..."),
                     QKeySequence(Qt::CTRL | Qt::Key_I), &MainWindow::onImportTriggered);
    mnuExport = item(trainer, "mnuExport", QStringLiteral("Export..."),
                     QKeySequence(Qt::CTRL | Qt::Key_E), &MainWindow::onExportTriggered);
    trainer->addSeparator();
    mnuRandomize = item(trainer, "mnuRandomize", QStringLiteral("Randomize"),
                        QKeySequence(Qt::CTRL | Qt::Key_R), &MainWindow::onRandomizeTriggered);
    mnuErase =
        item(trainer, "mnuErase", QStringLiteral("Erase"), {}, &MainWindow::onEraseTriggered);
    trainer->addSeparator();
    // Many trainers' parties and AI flags at once, as one step.
    mnuBatchEdit = item(trainer, "mnuBatchEdit", QStringLiteral("Batch Edit..."), {},
                        &MainWindow::onBatchEditTriggered);
    trainer->addSeparator();
    mnuAdvanced = trainer->addMenu(QStringLiteral("Advanced"));
    mnuAdvanced->setObjectName(QStringLiteral("mnuAdvanced"));
    mnuAdvanced->menuAction()->setObjectName(QStringLiteral("mnuAdvanced"));
    mnuEditAmount = item(mnuAdvanced, "mnuEditAmount", QStringLiteral("Edit Trainer Amount"), {},
                         &MainWindow::onEditAmountTriggered);
    mnuTrainersEye =
        item(mnuAdvanced, "mnuTrainersEye", QStringLiteral("Edit Trainer's Eye"), {}, nullptr);
    mnuTrainersEye->setVisible(false);

    mnuTools = menu(bar, "mnuTools", QStringLiteral("T&ools"));
    mnuTools->menuAction()->setVisible(false);

    QMenu* help = menu(bar, "mnuHelp", QStringLiteral("&Help"));
    mnuAbout = item(help, "mnuAbout", QStringLiteral("About"), {}, &MainWindow::onAboutTriggered);
    mnuHelpSeparator = help->addSeparator();
    mnuHelpSeparator->setObjectName(QStringLiteral("mnuHelpSeparator"));
    mnuHelpSeparator->setVisible(false);
    mnuLiveUpdate = help->addMenu(QStringLiteral("Live Update"));
    mnuLiveUpdate->setObjectName(QStringLiteral("mnuLiveUpdate"));
    mnuLiveUpdate->menuAction()->setObjectName(QStringLiteral("mnuLiveUpdate"));
    mnuLiveUpdate->menuAction()->setVisible(false);
    // Neither item does anything: there is no update service to ask.
    mnuCheckNow = item(mnuLiveUpdate, "mnuCheckNow", QStringLiteral("Check Now..."),
                       QKeySequence(Qt::CTRL | Qt::Key_U), nullptr);
    mnuAutoCheck =
        item(mnuLiveUpdate, "mnuAutoCheck", QStringLiteral("Automatically Check"), {}, nullptr);
    mnuAutoCheck->setCheckable(true);
    mnuAutoCheck->setChecked(true);

    // Start state: only what works without a ROM is enabled.
    for (QAction* action :
         {mnuSave, mnuCreatePatch, mnuCopyParty, mnuPasteParty, mnuImport, mnuExport, mnuRandomize,
          mnuErase, mnuBatchEdit, mnuEditAmount, mnuTrainersEye, mnuUndo, mnuRedo})
        action->setEnabled(false);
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
