#pragma once
// Type-ahead completion for an editable QComboBox. As soon as the typed text
// is the beginning of a list entry, the box shows that entry with the
// not-yet-typed tail selected, so typing on replaces the tail. Backspace and
// Delete remove text without completing again; Enter (and Tab, which still
// moves the focus) accepts the exactly typed entry; leaving the box always
// leaves a list entry selected.
//
// The object reads the box's own model, so several boxes may share one model
// (each keeps its own current index). Selections it makes change the box's
// current index without emitting activated(): bind "the user chose an entry"
// rules to activated(), not to currentIndexChanged().
#include <QObject>
#include <QPointer>

class QComboBox;
class QLineEdit;

namespace tolvane {

class NameCompleter : public QObject {
    Q_OBJECT
  public:
    // Binds `box` at once when given. The parent defaults to the box, so the
    // object lives as long as the box.
    explicit NameCompleter(QComboBox* box = nullptr, QObject* parent = nullptr);

    // Makes the box editable without Qt's own completer or insertion of typed
    // text, and handles its typing, keys and focus from now on.
    void SetComboBox(QComboBox* box);
    QComboBox* ComboBox() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onTextEdited();
    void onFocusIn();
    void onFocusOut();
    // Returns true when the key is consumed.
    bool onKeyPress(int key);
    void SelectEntry(int index);
    QLineEdit* Edit() const;

    QPointer<QComboBox> m_box;
    QObject* m_watched = nullptr; // compared as a plain QObject, also while the box is destroyed
    bool m_suppress = false;      // after Backspace/Delete: do not complete the next change
};

} // namespace tolvane
