#pragma once
// What screen readers and the keyboard need from the windows: combo boxes
// known by their labels, focus chains set in one call, and the first control
// of a container to put the focus on.
#include <QComboBox>
#include <QList>
#include <QString>

#include <initializer_list>

class QMenuBar;
class QScrollBar;

namespace tolvane {

// A combo box that assistive technology knows by its label. Qt on Linux
// reports a combo box's current text as its name (the label only as a
// relation), so a screen reader that lists the window's controls, or a
// script that looks one up by name, would meet whatever entry is selected
// instead of "Trainer Class" or "Item 1". Here the name is the accessible
// name when one is set, else the caption of the label whose buddy the box
// is; the current text stays the box's value. Everything else is a QComboBox.
class LabelledComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit LabelledComboBox(QWidget* parent = nullptr);
};

// Lets the classes above answer assistive technology, and with them the
// sprite box (an image) and dialogs built on plain widgets (dialogs, not
// panels). Idempotent; a LabelledComboBox runs it itself.
void InstallAccessibleInterfaces();

// A caption as a name: without its mnemonic ampersands, its trailing colon
// and the spaces around it ("Choose an &action:" gives "Choose an action").
QString CaptionAsName(const QString& caption);

// The name a control is known by: its accessible name when set, else the
// caption of the label that has it as buddy (a sibling, as Qt looks for one).
QString ControlName(const QWidget* control);

// Gives an editable combo box's edit field and its drop-down list the box's
// own name, so that none of its parts shows up unnamed.
void NameComboParts(QComboBox* box);

// Makes Tab visit the widgets in the order given, Shift+Tab in reverse.
void SetTabOrder(std::initializer_list<QWidget*> widgets);
void SetTabOrder(const QList<QWidget*>& widgets);

// Focuses the first control inside `container` that Tab would stop at, in
// the order of the focus chain. Returns false when there is none.
bool FocusFirstControl(QWidget* container);

// Makes a scroll bar that has the keyboard focus draw the style's focus
// frame around itself (the styles draw none for scroll bars).
void ShowFocusFrame(QScrollBar* bar);

// When one of the bar's menus closes without a command that moved the focus
// (Esc, or a click elsewhere), the focus goes back to the control that had
// it, instead of staying on the bar until a second Esc.
void ReturnFocusAfterMenus(QMenuBar* bar);

} // namespace tolvane
