#pragma once
// What the main window's two editing panels share: the trainer editor their
// boxes are bound to, the rule that a box's event is an edit only while the
// window is not itself showing the editor's state, and the helpers that put
// the editor's values into boxes without making edits of them.
#include <QGroupBox>

#include <functional>
#include <string_view>

class QComboBox;
class QLineEdit;

namespace tolvane {

class SpinArrows;
class TrainerEditor;

class EditorPanel : public QGroupBox {
    Q_OBJECT
  public:
    using QGroupBox::QGroupBox;

    // The editor the boxes edit, and the window's count of its own changes
    // to its widgets: while that is above zero, no box event is an edit.
    void BindEditor(TrainerEditor& editor, const int& windowRefreshing);

  signals:
    // An editor rule ran for one of the boxes: the window shows the editor's
    // state again (in both panels) and marks the title.
    void Edited();

  protected:
    TrainerEditor& Editor() const { return *m_editor; }
    // Runs one editor operation for a box's event, then reports Edited();
    // nothing while the window is setting widgets or no ROM is open.
    void Edit(const std::function<void(TrainerEditor&)>& operation);
    // The box's text goes to `rule` on every change. It is read when the
    // event arrives: the spin arrows may have put the last valid number back
    // in the meantime.
    using TextRule = void (*)(TrainerEditor&, std::u16string_view);
    void BindText(QLineEdit* box, TextRule rule);
    // `rule` runs whenever the user's typing or choice selects an entry.
    void BindChoice(QComboBox* box, std::function<void(TrainerEditor&, int)> rule);
    // Spin arrows on a number box that takes digits only, at most `digits`
    // of them; `name` is the arrows' object name.
    SpinArrows* AddSpinArrows(QLineEdit* buddy, const char* name, int min, int max, int digits);

    // A value shown as the program does: a text box is only set when its
    // text differs; a list's own events (its auto-completion and the rule
    // behind it) do not see the selection.
    static void ShowText(QLineEdit* box, std::u16string_view text);
    static void ShowIndex(QComboBox* box, int index);
    // Lists of hundreds of names: every entry is as high as the first, so
    // that a size hint does not measure them all on every open.
    static void UseUniformItems(QComboBox* box);

  private:
    TrainerEditor* m_editor = nullptr;
    const int* m_windowRefreshing = nullptr;
};

// In Japanese ROMs the attack lists start with an extra "-" standing for
// move 0, so list position and move number differ by one there.
int MoveListOffset(const TrainerEditor& editor);
// The move an attack list's entry stands for, and the entry of a move (-1,
// no selection, for either way).
int MoveOfListRow(const TrainerEditor& editor, int row);
int ListRowOfMove(const TrainerEditor& editor, int move);

// Beside the frames, the widgets that give the controls directly inside them
// their own enabled state (picture boxes that hold controls).
void MarkEnabledContainer(QWidget* widget);
bool IsEnabledContainer(const QWidget* widget);

} // namespace tolvane
