#pragma once
// The "Trainer Data" panel: the trainer's own fields (name, sex, sprite,
// music, AI flags, prize money, class, money rate and items) and the
// whole-trainer action list, bound to the trainer editor. What only the
// window can do (run an action, open the AI flags list) it asks for by signal.
#include "ui/EditorPanel.h"

#include <QList>

#include <memory>

class QStringListModel;

namespace Ui {
class TrainerPanel;
}

namespace tolvane {

class TrainerPanel : public EditorPanel {
    Q_OBJECT
  public:
    explicit TrainerPanel(QWidget* parent = nullptr);
    ~TrainerPanel() override;

    // Once the window's font is set: the rules and lists the form cannot
    // hold. The class list shows `classes`, the four item lists `items`.
    void Setup(TrainerEditor& editor, const int& windowRefreshing, QStringListModel* classes,
               QStringListModel* items);
    // Once the window has its size (the arrows widen their boxes' margins):
    // the spin arrows, the name completion and the boxes' bindings.
    void Connect();
    // The controls Tab stops at, in the order it visits them.
    QList<QWidget*> TabChain() const;

    // A ROM was opened: the typing limits of its names, the name boxes of a
    // Japanese ROM locked, the sprite range of its game.
    void ApplyRom();
    // Shows the editor's state in every box.
    void Refresh();
    // The start state: boxes empty, spin arrows off, the editor's picture.
    void Reset();
    void SetEditorEnabled(bool enabled);
    // A new list leaves each list box without a selection and without text.
    void ClearChoices();
    void SetListUpdatesEnabled(bool enabled);
    // After a save: the class's list entry shows the name that was written
    // (Japanese ROMs keep their names as they were read).
    void ShowSavedClassName();

  signals:
    // "OK" beside the action list: 0 Import, 1 Export, 2 Randomize, 3 Erase.
    void OkClicked(int action);
    void AiFlagsClicked();

  private:
    std::unique_ptr<Ui::TrainerPanel> m_ui;
    QStringListModel* m_classModel = nullptr;
    SpinArrows* m_musicArrows = nullptr;
    SpinArrows* m_spriteArrows = nullptr;
    SpinArrows* m_moneyRateArrows = nullptr;
};

} // namespace tolvane
