#pragma once
// The "Pokémon Data" panel: the party member shown (species, level, held
// item, AI value, attacks), the party's size, kind and place in the ROM,
// and the note naming the trainers that share it, bound to the trainer
// editor; below them, where a grown window leaves room, the whole party as
// a table. Moving the party elsewhere is the window's: it asks by signal.
#include "ui/EditorPanel.h"

#include <QList>
#include <QString>

#include <memory>

class QStringListModel;

namespace Ui {
class PokemonPanel;
}

namespace tolvane {

class PokemonPanel : public EditorPanel {
    Q_OBJECT
  public:
    explicit PokemonPanel(QWidget* parent = nullptr);
    ~PokemonPanel() override;

    // Once the window's font is set: the rules and lists the form cannot
    // hold. The held item list shows `items`, the four attack lists `moves`.
    void Setup(TrainerEditor& editor, const int& windowRefreshing, QStringListModel* species,
               QStringListModel* items, QStringListModel* moves);
    // Once the window has its size (the arrows widen their boxes' margins):
    // the spin arrows, the name completion and the boxes' bindings.
    void Connect();
    // The controls Tab stops at, in the order it visits them.
    QList<QWidget*> TabChain() const;

    // A ROM was opened: the typing limits of its names.
    void ApplyRom();
    // Shows the editor's state in every box.
    void Refresh();
    // The start state: boxes empty, spin arrows off, no alert, a party of
    // the first kind without a second battler.
    void Reset();
    void SetEditorEnabled(bool enabled);
    // A new list leaves each list box without a selection and without text.
    void ClearChoices();
    void SetListUpdatesEnabled(bool enabled);
    // The party's file offset in hexadecimal, as the offset box shows it.
    QString PartyAddress() const;
    // The note naming the trainers that share the shown party.
    void UpdateSharedNote();

  signals:
    void RepointClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The party table fills the room below the boxes, shown once it has the
    // height for its captions and a member.
    void PlacePartyTable();

    std::unique_ptr<Ui::PokemonPanel> m_ui;
    SpinArrows* m_levelArrows = nullptr;
    SpinArrows* m_aiValueArrows = nullptr;
    SpinArrows* m_amountArrows = nullptr;
};

} // namespace tolvane
