#pragma once
// Typing rules of the window's text boxes: which keys a box lets through and
// how long the user may make its text. The limit holds only what the user
// types or pastes; text the program puts into a box (a decoded name longer
// than the limit, a long number) is shown whole, which QLineEdit's own
// maximum length would cut.
#include <QObject>

class QComboBox;
class QKeyEvent;
class QLineEdit;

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
// but not change.
void LockBox(QLineEdit* box);

} // namespace tolvane
