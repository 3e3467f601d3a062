#pragma once
// The party table of the "Pokémon Data" panel: the party's members as rows
// (species, level, held item, AI value, the four attacks), each cell edited
// in place with the typing rules of the box that shows the same value, and
// each edit made through the trainer editor's rules for those boxes. The
// current row is the member the boxes show. The table's own edits can be
// taken back with the undo key while nothing else has changed the trainer,
// as a box's own typing can.
#include "form/EditSteps.h"
#include "form/TrainerEditor.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QComboBox;

namespace tolvane {

class SpinArrows;

// The boxes whose lists and typing rules the table's cells take: a list box
// per name column, a box with spin arrows per number column.
struct PartyTableBoxes {
    QComboBox* Species = nullptr;
    QComboBox* HeldItem = nullptr;
    QComboBox* Attack = nullptr;
    const SpinArrows* Level = nullptr;
    const SpinArrows* AiValue = nullptr;
};

class PartyTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // What an edit of a cell asks of the editor, run as the panel runs its
    // boxes' edits.
    using EditRunner = std::function<void(const std::function<void(TrainerEditor&)>&)>;

    PartyTableModel(const PartyTableBoxes& boxes, QObject* parent = nullptr);
    void SetEditor(TrainerEditor& editor, EditRunner runner);

    // Takes the editor's members as they now are; rows come and go with the party.
    void Refresh();
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes a number, or for a name column the row of the column's list.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    EditSteps& Steps() { return m_steps; }
    // The list a name column shows, and its row for a stored value.
    QAbstractItemModel* ListOf(int column) const;
    int ListRowOf(int column, int value) const;

  private:
    PartyTableBoxes m_boxes;
    TrainerEditor* m_editor = nullptr;
    EditRunner m_run;
    EditSteps m_steps;
    std::vector<MemberView> m_members;
};

class PartyTable : public QTableView {
    Q_OBJECT
  public:
    explicit PartyTable(QWidget* parent = nullptr);

    // The boxes whose lists and rules the cells take, and the editor and
    // runner of the edits.
    void Setup(const PartyTableBoxes& boxes);
    void Bind(TrainerEditor& editor, PartyTableModel::EditRunner runner);
    // Shows the editor's party; the current row follows the member shown.
    void Refresh();
    void Clear();
    // The least height that shows the column captions and one member.
    int SmallestUsefulHeight() const;
    PartyTableModel* Model() const { return m_model; }

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Undo and redo keys take the table's own steps while it has some.
    enum class StepKey { None, Undo, Redo };
    static StepKey StepKeyOf(const QKeyEvent* key);
    bool CanStep(StepKey key) const;
    void onCurrentRowChanged(const QModelIndex& current);

    PartyTableModel* m_model = nullptr;
    TrainerEditor* m_editor = nullptr;
    PartyTableModel::EditRunner m_run;
    bool m_refreshing = false;
};

} // namespace tolvane
