#pragma once
// Typing rules of the window's text boxes: which keys a box lets through and
// how long the user may make its text. The limit holds only what the user
// types or pastes; text the program puts into a box (a decoded name longer
// than the limit, a long number) is shown whole, which QLineEdit's own
// maximum length would cut.
#include <QObject>

class QAction;
class QComboBox;
class QKeyEvent;
class QKeySequence;
class QLineEdit;
class QMenuBar;

namespace tolvane {

enum class KeySet {
    Any,    // every key
    Digits, // Backspace and 0-9; other characters and Ctrl+letters are dropped
    Hex,    // Backspace, Ctrl+C/V/X, 0-9, A-F; a-f become upper case
};

class BoxRules : public QObject {
    Q_OBJECT
  public:
    // The rules of `box`, created on first use (owned by the box).
    static BoxRules* Of(QLineEdit* box);
    // The rules of an editable combo box's edit field; the box itself
    // receives the keys typed into it.
    static BoxRules* Of(QComboBox* box);

    void SetKeys(KeySet keys) { m_keys = keys; }
    KeySet Keys() const { return m_keys; }
    // The most characters the user can type; 0 for no limit.
    void SetLimit(int limit) { m_limit = limit < 0 ? 0 : limit; }
    int Limit() const { return m_limit; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit BoxRules(QLineEdit* box);
    // Returns true when the key press is consumed.
    bool KeyPress(QKeyEvent* key);
    // Inserts what fits of `text` at the caret, as typing would.
    void InsertLimited(const QString& text);
    void ShowContextMenu(const QPoint& globalPos);
    // Characters the user may still add in place of the selection.
    int Room() const;

    QLineEdit* m_box;
    QObject* m_keySource = nullptr; // a combo box that passes its keys on to m_box
    KeySet m_keys = KeySet::Any;
    int m_limit = 0;
};

// Read-only, selectable, grey text: a box that shows a value the user can copy
// but not change. It is no Tab stop.
void LockBox(QLineEdit* box);

// The keys of a window's menus pressed in its boxes. Left to itself, a text
// box takes Ctrl+Z for its own typing as far back as that goes (past a save,
// into the trainer shown before) and keeps other keys for itself (Ctrl+E is
// the end of the line on some desktops), and the menus' keys do nothing
// there. With this filter, undo and redo keys reach a box's own typing only
// while it has some (ForgetTyping ends it) and the document's steps
// otherwise; every other key of the menus runs the menu's item.
class MenuKeys : public QObject {
    Q_OBJECT
  public:
    MenuKeys(QMenuBar* menus, QAction* undo, QAction* redo, QObject* parent);
    // Watches every text box and list with an edit field in `container`.
    // The boxes' own key rules must already be in place: this filter comes
    // before them.
    void WatchBoxesIn(QWidget* container);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool IsMenuKey(const QKeySequence& key) const;

    QMenuBar* m_menus;
    QAction* m_undo;
    QAction* m_redo;
};

// What was typed into the text boxes in `container` (edit fields of lists
// included) can no longer be undone there, as after a load or a save. The
// text, the caret and the selection stay.
void ForgetTyping(QWidget* container);

} // namespace tolvane
