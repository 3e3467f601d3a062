// Keyboard and screen-reader access: the names assistive technology reads for
// the controls of the main window (both panels, a ROM open), the About box and
// the relocation dialogs; no input or value control without its name anywhere;
// the Tab order of each panel; the keys that reach the panel switch, reload,
// save and every menu command.
#include "MainWindowFixture.h"

#include "ui/AboutDialog.h"
#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;

namespace {

QAccessibleInterface* Interface(QObject* object) {
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

QString NameOf(QObject* object) {
    QAccessibleInterface* node = Interface(object);
    return node ? node->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

std::string Describe(const QAccessibleInterface* node) {
    const QObject* object = node->object();
    return (object ? std::string(object->metaObject()->className()) + " '" +
                         object->objectName().toStdString() + "'"
                   : std::string("item")) +
           " role " + std::to_string(static_cast<int>(node->role()));
}

// What a screen reader must be able to name: anything that takes input or
// shows a value, any button, and any leaf the program draws itself (a plain
// widget with no parts, such as spin arrows or a picture surface).
bool MustBeNamed(const QAccessibleInterface* node) {
    const QObject* object = node->object();
    if (qobject_cast<const QLineEdit*>(object) || qobject_cast<const QComboBox*>(object) ||
        qobject_cast<const QAbstractItemView*>(object) ||
        qobject_cast<const QAbstractSpinBox*>(object) ||
        qobject_cast<const QAbstractSlider*>(object) ||
        qobject_cast<const QAbstractButton*>(object))
        return true;
    switch (node->role()) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::SpinBox:
    case QAccessible::ScrollBar:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ProgressBar:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
        return true;
    case QAccessible::Client:
        return object && object->isWidgetType() && node->childCount() == 0;
    default:
        return false;
    }
}

// Walks the accessibility tree below `node` as an AT-SPI client sees it and
// lists every control that must be named and is not, or that reads other
// than the window means to call it (its accessible name, else the caption of
// its buddy label without the colon). The rows of lists and tables are named
// by their text and are not visited.
void FindNameFaults(QAccessibleInterface* node, std::vector<std::string>& faults,
                    std::set<QAccessibleInterface*>& seen) {
    if (!node || !seen.insert(node).second) return;
    if (MustBeNamed(node)) {
        const QString read = node->text(QAccessible::Name);
        const QString meant = node->object() && node->object()->isWidgetType()
                                  ? ControlName(static_cast<const QWidget*>(node->object()))
                                  : QString();
        if (read.trimmed().isEmpty())
            faults.push_back(Describe(node) + ": no name");
        else if (!meant.isEmpty() && read != meant)
            faults.push_back(Describe(node) + ": reads \"" + read.toStdString() +
                             "\", labelled \"" + meant.toStdString() + "\"");
    }
    if (qobject_cast<const QAbstractItemView*>(node->object())) return;
    for (int i = 0; i < node->childCount(); ++i)
        FindNameFaults(node->child(i), faults, seen);
}

std::vector<std::string> NameFaults(QWidget* window) {
    std::vector<std::string> faults;
    std::set<QAccessibleInterface*> seen;
    FindNameFaults(Interface(window), faults, seen);
    return faults;
}

// The names the input and value controls of a window read.
std::set<QString> ControlNames(QWidget* window) {
    std::set<QString> names;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (QAccessibleInterface* node = Interface(widget); node && MustBeNamed(node))
            names.insert(node->text(QAccessible::Name));
    return names;
}

// Runs `open` and, while it runs (a modal dialog's own event loop) or right
// after (a modeless one), checks each window it opened with `check` and
// closes it. Returns how many windows were seen.
int WithDialogs(const std::function<void()>& open, const std::function<void(QWidget*)>& check) {
    const QWidgetList before = QApplication::topLevelWidgets();
    std::set<QWidget*> handled;
    auto sweep = [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (before.contains(window) || !window->isVisible() || handled.count(window) ||
                window->windowType() == Qt::Popup)
                continue;
            handled.insert(window);
            // Checked active, as the user meets it. The offscreen platform
            // may give the activation back to the main window when a menu
            // closes; a window manager keeps it on the new window.
            QCoreApplication::processEvents();
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            check(window);
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
        }
    };
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, sweep);
    poll.start();
    open();
    poll.stop();
    sweep();
    return static_cast<int>(handled.size());
}

// The focus chain as Tab (or Shift+Tab) walks it, from `start` round to it.
std::vector<std::string> TabWalk(QWidget* start, bool forward) {
    std::vector<std::string> names{start->objectName().toStdString()};
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start) break;
        names.push_back(now->objectName().toStdString());
    }
    return names;
}

class Accessibility : public MainWindowTest {
  protected:
    // A ROM open on trainer 001: two members with custom items and attacks,
    // so every control of both panels is enabled.
    void OpenRom() {
        Open(WriteRom("fr.gba"));
        ASSERT_EQ(SelectedRow(), samples::trainers::kJoe);
    }
    void ShowPanel(const char* frame) {
        if (!Get<QWidget>(frame)->isVisible()) Get<QPushButton>("cmdSwitch")->click();
        ASSERT_TRUE(Get<QWidget>(frame)->isVisible());
    }
    QWidget* Control(const std::string& path) const {
        // "box/part" finds a named part inside a control.
        const auto slash = path.find('/');
        QWidget* widget = Get<QWidget>(path.substr(0, slash).c_str());
        if (!widget || slash == std::string::npos) return widget;
        return widget->findChild<QWidget*>(QString::fromStdString(path.substr(slash + 1)));
    }
};

TEST_F(Accessibility, ControlsAreKnownByTheirLabels) {
    OpenRom();
    const struct {
        const char* Control;
        const char* Name;
    } cases[] = {
        // Left column.
        {"fraTrainerSel", "Trainer Selection"},
        {"lstTrainers", "Trainers"},
        {"txtIndex", "Trainer index"},
        {"txtSearch", "Search trainers"},
        {"fraRomInfo", "ROM Information"},
        {"lblNameCaption", "Name:"},
        {"imgFlag", "Language flag"},
        // "Trainer Data".
        {"fraTrainer", "Trainer Data"},
        {"txtID", "ID #"},
        {"txtTrainerName", "Name"},
        {"optSex0", "M"},
        {"optSex1", "F"},
        {"lblAction", "Choose an action:"},
        {"cboAction", "Choose an action"},
        {"cmdOK", "OK"},
        {"fraSprite", "Sprite"},
        {"picTrainer", "Trainer sprite"},
        {"txtSprite", "Sprite"},
        {"txtSprite/upDownArrows", "Sprite arrows"},
        {"txtMusic", "Music"},
        {"txtMusic/upDownArrows", "Music arrows"},
        {"txtUnknown", "Unknown"},
        {"txtPrizeMoney", "Prize Money"},
        {"fraTrainerClass", "Trainer Class"},
        {"cboTrainerClass", "Trainer Class"},
        {"txtClass", "Class name"},
        {"txtMoneyRate", "Money Rate"},
        {"txtMoneyRate/upDownArrows", "Money Rate arrows"},
        {"fraItems", "Items"},
        {"cboItem0", "Item 1"},
        {"cboItem1", "Item 2"},
        {"cboItem2", "Item 3"},
        {"cboItem3", "Item 4"},
        // "Pokémon Data".
        {"fraPokemon", "Pokémon Data"},
        {"cboSpecies", "Species"},
        {"txtLevel", "Level"},
        {"txtLevel/upDownArrows", "Level arrows"},
        {"lblHeldItem", "Held Item"},
        {"cboHeldItem", "Held Item"},
        {"txtAIValue", "AI Value"},
        {"txtAIValue/upDownArrows", "AI Value arrows"},
        {"cboAttackType", "Item / Attacks"},
        {"picAlert", "Repoint needed"},
        {"fraAttack", "Attacks"},
        {"cboAttack0", "Attack 1"},
        {"cboAttack1", "Attack 2"},
        {"cboAttack2", "Attack 3"},
        {"cboAttack3", "Attack 4"},
        {"tblParty", "Party"},
        {"fraAmount", "Pokémon Amount"},
        {"txtSelectedPoke", "Shown member"},
        {"txtAmount", "Pokémon Amount"},
        {"txtAmount/upDownArrows", "Pokémon Amount arrows"},
        {"vsbPoke", "Party slot"},
        {"chkDual", "Dual Battle"},
        {"fraOffset", "Offset"},
        {"txtPokemonOffset", "Offset"},
        {"cmdRepoint", "Repoint"},
        // Bottom row.
        {"cmdSwitch", "-> Pokémon Data"},
        {"cmdReload", "Reload"},
        {"cmdSave", "Save"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control);
        QWidget* control = Control(c.Control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(NameOf(control), QString::fromUtf8(c.Name));
    }

    // A combo box's text stays its value; its parts carry its name.
    QComboBox* species = Combo("cboSpecies");
    EXPECT_EQ(Interface(species)->text(QAccessible::Value), species->lineEdit()->text());
    EXPECT_FALSE(species->lineEdit()->text().isEmpty());
    EXPECT_EQ(Interface(Combo("cboAction"))->text(QAccessible::Value), "Import");
    EXPECT_EQ(Interface(Combo("cboAction"))->role(), QAccessible::ComboBox);
    EXPECT_EQ(NameOf(species->lineEdit()), "Species");
    EXPECT_EQ(NameOf(species->view()), "Species");
    EXPECT_EQ(Interface(Get<QWidget>("picTrainer"))->role(), QAccessible::Graphic);

    // The menus and their commands read as their captions, mnemonics aside.
    auto names = [](QWidget* menu) {
        QStringList list;
        QAccessibleInterface* node = Interface(menu);
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->role() != QAccessible::Separator)
                list << node->child(i)->text(QAccessible::Name);
        return list;
    };
    EXPECT_EQ(names(Window->menuBar()),
              QStringList({"File", "Edit", "View", "Trainer", "Tools", "Help"}));
    EXPECT_EQ(names(Get<QMenu>("mnuFile")),
              QStringList({"Open ROM...", "Save ROM", "Create Patch...", "Recent ROMs", "Exit"}));
    EXPECT_EQ(names(Get<QMenu>("mnuEdit")), QStringList({"Undo", "Redo", "Copy Party as Text",
                                                         "Paste Party from Text", "Keep Backups"}));
    EXPECT_EQ(names(Get<QMenu>("mnuTrainer")), QStringList({"Import...", "Export...", "Randomize",
                                                            "Erase", "Batch Edit...", "Advanced"}));
    EXPECT_EQ(names(Get<QMenu>("mnuAdvanced")),
              QStringList({"Edit Trainer Amount", "Edit Trainer's Eye"}));
    EXPECT_EQ(names(Get<QMenu>("mnuHelp")), QStringList({"About", "Live Update"}));
}

TEST_F(Accessibility, LabelsAreTheControlsLabelledBy) {
    OpenRom();
    const struct {
        const char* Control;
        const char* Label;
    } cases[] = {
        {"txtID", "lblID"},
        {"txtTrainerName", "lblTrainerName"},
        {"cboAction", "lblAction"},
        {"txtMusic", "lblMusic"},
        {"txtUnknown", "lblUnknown"},
        {"txtPrizeMoney", "lblPrizeMoney"},
        {"cboItem2", "lblItem2"},
        {"txtMoneyRate", "lblMoneyRate"},
        {"cboSpecies", "lblSpecies"},
        {"txtLevel", "lblLevel"},
        {"cboHeldItem", "lblHeldItem"},
        {"txtAIValue", "lblAIValue"},
        {"cboAttackType", "lblAttackType"},
        {"cboAttack3", "lblAttack3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control);
        bool labelled = false;
        for (const auto& [other, relation] :
             Interface(Get<QWidget>(c.Control))->relations(QAccessible::Label))
            labelled = labelled || (other->object() == Get<QLabel>(c.Label));
        EXPECT_TRUE(labelled);
    }
}

TEST_F(Accessibility, EveryControlReadsItsName) {
    EXPECT_EQ(NameFaults(Window.get()), std::vector<std::string>{}) << "no ROM";
    OpenRom();
    for (const char* panel : {"fraTrainer", "fraPokemon"}) {
        SCOPED_TRACE(panel);
        ShowPanel(panel);
        EXPECT_EQ(NameFaults(Window.get()), std::vector<std::string>{});
    }
    // A grown window shows the party table too.
    Window->resize(1280, 800);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Get<QWidget>("tblParty")->isVisible());
    EXPECT_EQ(NameFaults(Window.get()), std::vector<std::string>{}) << "grown";
}

// The relocation dialogs, opened as the user opens them, once they exist.
TEST_F(Accessibility, RelocationDialogsNameTheirControls) {
    OpenRom();
    const struct {
        const char* Name;
        bool Exists;
        std::function<void()> Open;
        std::set<QString> Names;
    } dialogs[] = {
        {"Repoint",
#if __has_include("ui/RepointPartyDialog.h")
         true,
#else
         false,
#endif
         [this] {
             ShowPanel("fraPokemon");
             Get<QPushButton>("cmdRepoint")->click();
         },
         {"Old Offset", "New Offset", "Fill Byte", "Needed Bytes", "Suggested"}},
        {"Edit Trainer Amount",
#if __has_include("ui/ResizeTrainerTableDialog.h")
         true,
#else
         false,
#endif
         [this] { Get<QAction>("mnuEditAmount")->trigger(); },
         {"Old Amount", "New Amount"}},
    };
    int checked = 0;
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.Name);
        const int seen = WithDialogs(dialog.Open, [&](QWidget* window) {
            EXPECT_EQ(Interface(window)->role(), QAccessible::Dialog);
            EXPECT_EQ(NameOf(window), QString::fromLatin1(dialog.Name));
            EXPECT_EQ(NameFaults(window), std::vector<std::string>{});
            const std::set<QString> names = ControlNames(window);
            for (const QString& name : dialog.Names)
                EXPECT_TRUE(names.count(name)) << name.toStdString();
        });
        if (dialog.Exists) {
            EXPECT_EQ(seen, 1);
        }
        checked += seen;
    }
    if (checked == 0) GTEST_SKIP() << "the relocation dialogs are not built yet";
}

struct PanelOrder {
    const char* Panel;
    std::vector<std::string> Order; // from lstTrainers round to it
    QSize WindowSize = {};          // the default size unless given
};

void PrintTo(const PanelOrder& order, std::ostream* out) {
    *out << order.Panel;
}

class TabOrder : public Accessibility, public ::testing::WithParamInterface<PanelOrder> {};

TEST_P(TabOrder, FollowsThePanel) {
    OpenRom();
    if (GetParam().WindowSize.isValid()) {
        Window->resize(GetParam().WindowSize);
        QCoreApplication::processEvents();
    }
    ShowPanel(GetParam().Panel);
    QWidget* list = Get<QWidget>("lstTrainers");
    EXPECT_EQ(TabWalk(list, true), GetParam().Order);
    std::vector<std::string> backwards(GetParam().Order.rbegin(), GetParam().Order.rend() - 1);
    backwards.insert(backwards.begin(), "lstTrainers");
    EXPECT_EQ(TabWalk(list, false), backwards);
}

// Row by row as the eye reads each panel, a frame taken whole; the locked
// boxes (ID #, Prize Money, the member shown, Offset) are no stops: a click
// selects their value to copy. "M" and "F" are one stop (the checked one; the
// arrow keys move between them).
INSTANTIATE_TEST_SUITE_P(
    Panels, TabOrder,
    ::testing::Values(
        PanelOrder{"fraTrainer",
                   {"lstTrainers", "txtIndex",        "txtSearch", "txtTrainerName", "optSex0",
                    "cboAction",   "cmdOK",           "txtSprite", "txtMusic",       "txtUnknown",
                    "cmdAiFlags",  "cboTrainerClass", "txtClass",  "txtMoneyRate",   "cboItem0",
                    "cboItem1",    "cboItem2",        "cboItem3",  "cmdSwitch",      "cmdReload",
                    "cmdSave"}},
        PanelOrder{"fraPokemon",
                   {"lstTrainers", "txtIndex", "txtSearch", "cboSpecies", "txtLevel", "cboHeldItem",
                    "txtAIValue", "cboAttackType", "txtAmount", "vsbPoke", "chkDual", "cmdRepoint",
                    "cboAttack0", "cboAttack1", "cboAttack2", "cboAttack3", "cmdSwitch",
                    "cmdReload", "cmdSave"}},
        // A grown window shows the party table below the attacks.
        PanelOrder{"fraPokemon",
                   {"lstTrainers", "txtIndex",   "txtSearch",     "cboSpecies", "txtLevel",
                    "cboHeldItem", "txtAIValue", "cboAttackType", "txtAmount",  "vsbPoke",
                    "chkDual",     "cmdRepoint", "cboAttack0",    "cboAttack1", "cboAttack2",
                    "cboAttack3",  "tblParty",   "cmdSwitch",     "cmdReload",  "cmdSave"},
                   QSize(1280, 800)}),
    [](const ::testing::TestParamInfo<PanelOrder>& info) {
        return std::string(info.param.Panel + 3) + (info.param.WindowSize.isValid() ? "Grown" : "");
    });

// Alt+H, Enter opens the About box: every part named, Tab between its buttons.
TEST_F(Accessibility, AboutBoxByKeyboard) {
    const int opened = WithDialogs(
        [&] {
            QTest::keyClick(Window.get(), Qt::Key_H, Qt::AltModifier);
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr);
            QTest::keyClick(menu, Qt::Key_Return);
        },
        [](QWidget* window) {
            auto* about = qobject_cast<AboutDialog*>(window);
            ASSERT_NE(about, nullptr);
            EXPECT_EQ(NameFaults(about), std::vector<std::string>{});
            EXPECT_EQ(NameOf(about), "About");
            for (const auto& [control, name] : std::vector<std::pair<QWidget*, QString>>{
                     {about->lblAppName, ProductName()},
                     {about->lblVersion, VersionText()},
                     {about->lblDescription, AppDescription()},
                     {about->cmdWeb, "Web"},
                     {about->cmdOK, "OK"}})
                EXPECT_EQ(NameOf(control), name);
            EXPECT_EQ(about->focusWidget(), about->cmdOK);
            EXPECT_EQ(TabWalk(about->cmdWeb, true), (std::vector<std::string>{"cmdWeb", "cmdOK"}));
            EXPECT_EQ(TabWalk(about->cmdWeb, false), (std::vector<std::string>{"cmdWeb", "cmdOK"}));
        });
    EXPECT_EQ(opened, 1);
}

TEST_F(Accessibility, FocusStartsOnTheTrainerList) {
    OpenRom();
    EXPECT_EQ(QApplication::focusWidget(), Get<QWidget>("lstTrainers"));
}

// Every menu command is reached from the keyboard: Alt and the menu's letter,
// then the arrow keys (Right into a submenu).
TEST_F(Accessibility, EveryMenuCommandByKeyboard) {
    OpenRom();
    // The menus of the bar and their submenus (not the bar's overflow menu).
    std::set<QAction*> expected;
    for (QMenu* menu : Window->menuBar()->findChildren<QMenu*>())
        if (!menu->objectName().isEmpty() && menu->menuAction()->isVisible())
            for (QAction* action : menu->actions())
                // Undo and Redo wait for a change to the ROM; a disabled
                // command is skipped by the arrow keys.
                if (action->isVisible() && action->isEnabled() && !action->isSeparator())
                    expected.insert(action);
    ASSERT_FALSE(expected.empty());

    std::set<QAction*> reached;
    // Walks the open menu with Down until its first command comes round again.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        QAction* first = menu->activeAction();
        ASSERT_NE(first, nullptr) << menu->objectName().toStdString();
        for (QAction* action = first; action;) {
            reached.insert(action);
            if (QMenu* sub = action->menu()) {
                QTest::keyClick(menu, Qt::Key_Right);
                auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                EXPECT_EQ(open, sub);
                if (open == sub) {
                    walk(sub);
                    QTest::keyClick(sub, Qt::Key_Left);
                }
            }
            QTest::keyClick(menu, Qt::Key_Down);
            QAction* next = menu->activeAction();
            if (next == first || next == action) break;
            action = next;
        }
    };
    for (const Qt::Key key : {Qt::Key_F, Qt::Key_E, Qt::Key_V, Qt::Key_T, Qt::Key_H}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(Window.get(), key, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        walk(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    EXPECT_EQ(reached, expected);
}

TEST_F(Accessibility, KeysForSwitchReloadAndSave) {
    auto* trainer = Get<QWidget>("fraTrainer");
    auto* pokemon = Get<QWidget>("fraPokemon");
    auto* list = Get<QWidget>("lstTrainers");
    // No ROM: the switch is disabled and so is its key.
    QTest::keyClick(Window.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(trainer->isVisible());

    OpenRom();
    // From the list, the focus stays in the list.
    QTest::keyClick(list, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(pokemon->isVisible());
    EXPECT_EQ(Get<QPushButton>("cmdSwitch")->text(), "<- Trainer Data");
    EXPECT_EQ(QApplication::focusWidget(), list);
    // From inside a panel, the focus moves into the one that comes.
    Combo("cboSpecies")->setFocus();
    QTest::keyClick(Combo("cboSpecies"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(trainer->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Box("txtTrainerName"));
    QTest::keyClick(Box("txtTrainerName"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(pokemon->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Combo("cboSpecies"));
    QTest::keyClick(Combo("cboSpecies"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Get<QPushButton>("cmdSwitch")->text(), "-> Pokémon Data");

    // F5 reloads the trainer: an unsaved edit goes.
    QLineEdit* music = Box("txtMusic");
    const QString stored = music->text();
    Type(music, stored == "7" ? "8" : "7");
    ASSERT_NE(music->text(), stored);
    QTest::keyClick(music, Qt::Key_F5);
    EXPECT_EQ(music->text(), stored);

    // Ctrl+S saves it: the ROM changes.
    const auto before = uitest::ReadFileBytes(Window->LoadedFile());
    Type(music, stored == "7" ? "8" : "7");
    QTest::keyClick(music, Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(uitest::ReadFileBytes(Window->LoadedFile()), before);
    EXPECT_TRUE(Warnings.empty());
}

} // namespace
