/*
 * Shows the edited trainer's party as a table, one row per member, with a column for each member
 * field, and lets the user edit it in place. PartyTableModel keeps a copy of each member read from
 * the TrainerEditor, and Refresh brings that copy up to date. Cells are built to match the panel's
 * boxes, passed in as PartyTableBoxes: number cells take their spin arrows' range, and name cells
 * share the boxes' lists. Each edit, row move and table undo goes through the runner given to
 * Bind, and an edit also passes through the model's own EditSteps. Setup must come before Bind,
 * and Refresh does nothing until both have run.
 */
#include "ui/PartyTable.h"

#include "ui/Accessibility.h"
#include "ui/EditorPanel.h"
#include "ui/TextBoxes.h"
#include "ui/controls/NameCompleter.h"
#include "ui/controls/SpinArrows.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>

namespace tolvane {

namespace {

// A column's number is its MemberField value, so the columns follow the enum's order.
MemberField FieldOf(int column) {
    return static_cast<MemberField>(column);
}

// Only these two columns hold plain numbers; every other column is a name chosen from a list.
bool IsNumberColumn(int column) {
    return FieldOf(column) == MemberField::Level || FieldOf(column) == MemberField::AiValue;
}

// Every column from Attack1 on is an attack.
bool IsAttackColumn(int column) {
    return column >= static_cast<int>(MemberField::Attack1);
}

// The captions of the boxes that show the same values.
QString ColumnCaption(int column) {
    // Attack columns are numbered from 1: column Attack1 + 2 gives "Attack 3".
    switch (FieldOf(column)) {
    case MemberField::Species:
        return QStringLiteral("Species");
    case MemberField::Level:
        return QStringLiteral("Level");
    case MemberField::HeldItem:
        return QStringLiteral("Held Item");
    case MemberField::AiValue:
        return QStringLiteral("AI Value");
    default:
        return QStringLiteral("Attack %1").arg(column - static_cast<int>(MemberField::Attack1) + 1);
    }
}

// For an attack column the offset from Attack1 picks the slot, so column Attack1 + 1 reads
// Attacks[1].
int ValueOf(const MemberView& member, int column) {
    switch (FieldOf(column)) {
    case MemberField::Species:
        return member.Species;
    case MemberField::Level:
        return member.Level;
    case MemberField::HeldItem:
        return member.HeldItem;
    case MemberField::AiValue:
        return member.AiValue;
    default:
        return member.Attacks[static_cast<size_t>(column - static_cast<int>(MemberField::Attack1))];
    }
}

// A number cell: the box's keys, length and range, with its spin arrows.
// The arrows let go of the box before it is taken down.
class NumberCell : public QLineEdit {
  public:
    // The typing limit is the digit count of the box's maximum: a maximum of 100 allows 3 digits.
    // The arrows are named only if they appear as a direct child named "upDownArrows".
    NumberCell(QWidget* parent, const SpinArrows& like, const QString& name) : QLineEdit(parent) {
        setAccessibleName(name);
        m_arrows.SetMin(like.Min());
        m_arrows.SetMax(like.Max());
        m_arrows.SetBuddy(this);
        m_arrows.SetEnabled(true);
        if (auto* buttons =
                findChild<QWidget*>(QStringLiteral("upDownArrows"), Qt::FindDirectChildrenOnly))
            buttons->setAccessibleName(name + QStringLiteral(" arrows"));
        BoxRules* rules = BoxRules::Of(this);
        rules->SetKeys(KeySet::Digits);
        rules->SetLimit(static_cast<int>(QString::number(like.Max()).size()));
    }
    // The arrows are a member and outlive nothing, but they still point at this box until released
    // here.
    ~NumberCell() override { m_arrows.SetBuddy(nullptr); }
    // A stored number the box cannot hold (a level above 100) opens an
    // empty cell: put back as the box's last valid number, it would be
    // written by a mere Enter.
    void Show(int value) {
        // For example, with a range of 1 to 100, a level of 120 shows as an empty cell.
        // setModelData then writes nothing for it.
        if (value >= m_arrows.Min() && value <= m_arrows.Max())
            setText(QString::number(value));
        else
            clear();
    }

  private:
    // Holds the range copied from the panel's box and drives this cell's value.
    SpinArrows m_arrows;
};

// A name cell: the list of the box that shows the same names, its typing
// limit and its completion.
class NameCell : public LabelledComboBox {
  public:
    // No typed text is ever added to the shared list, since NoInsert is set and the list model
    // belongs to the panel's box.
    NameCell(QWidget* parent, QComboBox* like, QAbstractItemModel* list, const QString& name)
        : LabelledComboBox(parent) {
        setAccessibleName(name);
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        if (auto* view = qobject_cast<QListView*>(this->view())) view->setUniformItemSizes(true);
        setModel(list);
        NameComboParts(this);
        m_completer = new NameCompleter(this);
        BoxRules::Of(this)->SetLimit(BoxRules::Of(like)->Limit());
    }
    // When the completer has already been deleted elsewhere, the QPointer is null and the delete
    // does nothing.
    ~NameCell() override { delete m_completer; }

  private:
    // The window may take the completers down first.
    QPointer<NameCompleter> m_completer;
};

// Builds each cell's editor and moves values between the editor and the model's EditRole.
class PartyCellDelegate : public QStyledItemDelegate {
  public:
    PartyCellDelegate(const PartyTableBoxes& boxes, PartyTableModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_boxes(boxes), m_model(model) {}

    // A missing box in PartyTableBoxes leaves that column without an editor. Name columns other
    // than species and held item use the attack box.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const int column = index.column();
        const QString name = ColumnCaption(column);
        if (IsNumberColumn(column)) {
            const SpinArrows* like =
                FieldOf(column) == MemberField::Level ? m_boxes.Level : m_boxes.AiValue;
            return like ? new NumberCell(parent, *like, name) : nullptr;
        }
        QComboBox* like = FieldOf(column) == MemberField::Species    ? m_boxes.Species
                          : FieldOf(column) == MemberField::HeldItem ? m_boxes.HeldItem
                                                                     : m_boxes.Attack;
        return like ? new NameCell(parent, like, m_model->ListOf(column), name) : nullptr;
    }

    // For a name column EditRole is the row in the shared list, which the combo box takes as its
    // index.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QVariant value = index.data(Qt::EditRole);
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(value.toInt());
        else if (auto* cell = dynamic_cast<NumberCell*>(editor))
            cell->Show(value.toInt());
    }

    // A combo box with no current row, or a cell that does not parse as a number (an empty one
    // included), writes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // An emptied cell changes nothing, as an emptied box does.
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            if (box->currentIndex() >= 0) model->setData(index, box->currentIndex());
        } else if (auto* cell = qobject_cast<QLineEdit*>(editor)) {
            bool number = false;
            const int value = cell->text().toInt(&number);
            if (number) model->setData(index, value);
        }
    }

    // The cell covers exactly the table cell, with no room kept for anything else.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

  private:
    // A copy of the box pointers. The boxes themselves must outlive the delegate.
    PartyTableBoxes m_boxes;
    PartyTableModel* m_model;
};

} // namespace

// ---- the model

PartyTableModel::PartyTableModel(const PartyTableBoxes& boxes, QObject* parent)
    : QAbstractTableModel(parent), m_boxes(boxes) {}

// The runner is how every change reaches the window: it is expected to run the operation and
// redraw.
void PartyTableModel::SetEditor(TrainerEditor& editor, EditRunner runner) {
    m_editor = &editor;
    m_run = std::move(runner);
}

// Shrinking happens first, then the common rows are overwritten, then new rows are added, so the
// views keep their place on rows that stay. For example, going from 6 rows to 4 removes rows 4 and
// 5 and updates rows 0 to 3. Going from 2 rows to 5 updates rows 0 and 1 and inserts rows 2 to 4.
void PartyTableModel::Refresh() {
    if (!m_editor) return;
    const int rows = m_editor->PartyRows();
    const int before = static_cast<int>(m_members.size());
    if (rows < before) {
        beginRemoveRows(QModelIndex(), rows, before - 1);
        m_members.resize(static_cast<size_t>(rows));
        endRemoveRows();
    }
    for (int row = 0; row < std::min(rows, before); ++row)
        m_members[static_cast<size_t>(row)] = m_editor->Member(row);
    if (std::min(rows, before) > 0)
        emit dataChanged(index(0, 0), index(std::min(rows, before) - 1, kMemberFields - 1));
    if (rows > before) {
        beginInsertRows(QModelIndex(), before, rows - 1);
        for (int row = before; row < rows; ++row)
            m_members.push_back(m_editor->Member(row));
        endInsertRows();
    }
}

// An empty model emits nothing, since beginRemoveRows needs at least one row.
void PartyTableModel::Clear() {
    if (m_members.empty()) return;
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_members.size()) - 1);
    m_members.clear();
    endRemoveRows();
}

// A flat table: no index has children.
int PartyTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_members.size());
}

int PartyTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kMemberFields;
}

// The number columns have no list and get nullptr.
QAbstractItemModel* PartyTableModel::ListOf(int column) const {
    const QComboBox* box = FieldOf(column) == MemberField::Species    ? m_boxes.Species
                           : FieldOf(column) == MemberField::HeldItem ? m_boxes.HeldItem
                           : IsAttackColumn(column)                   ? m_boxes.Attack
                                                                      : nullptr;
    return box ? box->model() : nullptr;
}

// A species or item value is its list row as it stands. An attack goes through the move list's own
// order. A negative value, or no editor, gives -1.
int PartyTableModel::ListRowOf(int column, int value) const {
    if (value < 0 || !m_editor) return -1;
    return IsAttackColumn(column) ? ListRowOfMove(*m_editor, value) : value;
}

// The text and the edit value both come from the cached members, so they stay as they were at the
// last Refresh.
QVariant PartyTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MemberView& member = m_members[static_cast<size_t>(index.row())];
    const int column = index.column();
    const int value = ValueOf(member, column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (IsNumberColumn(column)) return QString::number(value);
        // The names as the boxes show them: nothing for a value without one.
        if (const QAbstractItemModel* list = ListOf(column); list && value >= 0)
            return list->index(ListRowOf(column, value), 0).data();
        return QString();
    case Qt::EditRole:
        // Names are edited by list row; setData turns an attack's row back into a move.
        return IsNumberColumn(column) ? value : ListRowOf(column, value);
    case Qt::TextAlignmentRole:
        if (IsNumberColumn(column)) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

// Roles other than display fall back to the base class.
QVariant PartyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Members are numbered from 1, as the slot box numbers them.
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    return ColumnCaption(section);
}

// Whether a cell can be edited depends on the member and the field, so one row may mix editable
// and fixed cells.
Qt::ItemFlags PartyTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_members[static_cast<size_t>(index.row())].CanEdit(FieldOf(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// The edit runs inside the window's runner and is also recorded in m_steps, so the table's own
// undo can take it back. The result is what the step reports, and false means nothing changed.
bool PartyTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !m_run || !(flags(index) & Qt::ItemIsEditable))
        return false;
    bool number = false;
    int given = value.toInt(&number);
    if (!number) return false;
    const int column = index.column();
    if (IsAttackColumn(column)) given = MoveOfListRow(*m_editor, given);
    const int row = index.row();
    bool edited = false;
    m_run([&](TrainerEditor& editor) {
        edited = m_steps.Run(
            editor, [&](TrainerEditor& e) { return e.EditMember(row, FieldOf(column), given); });
    });
    return edited;
}

// ---- the view

PartyTable::PartyTable(QWidget* parent) : QTableView(parent) {
    // A whole row is one member, and only one can be selected.
    setAccessibleName(QStringLiteral("Party"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Tab goes on to the next control; the arrow keys move between cells.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
}

// The delegate and the model share the same boxes, so a cell's range and lists match the panel's.
// The minimum section size is set to 0 so that the fixed 21-pixel row is not raised by the style's
// minimum.
void PartyTable::Setup(const PartyTableBoxes& boxes) {
    m_model = new PartyTableModel(boxes, this);
    setModel(m_model);
    setItemDelegate(new PartyCellDelegate(boxes, m_model, this));
    // A row as high as the boxes; the names share the width, the numbers take theirs.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(21);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Stretch);
    for (int column = 0; column < kMemberFields; ++column)
        if (IsNumberColumn(column))
            columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentRowChanged(current); });
}

// The runner is copied for the view's own use (slot moves and undo) and then moved into the model.
void PartyTable::Bind(TrainerEditor& editor, PartyTableModel::EditRunner runner) {
    m_editor = &editor;
    m_run = runner;
    m_model->SetEditor(editor, std::move(runner));
}

// m_refreshing keeps the current-row change made here from calling MoveSlot back. A slot outside
// the rows leaves the selection as it is.
void PartyTable::Refresh() {
    if (!m_model || !m_editor) return;
    m_refreshing = true;
    m_model->Refresh();
    const int slot = m_editor->View().Slot;
    if (slot >= 0 && slot < m_model->rowCount()) {
        // The row follows the member shown; the cell keeps its column.
        const QModelIndex current = currentIndex();
        const auto rowSelection = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        // When the row already matches but was deselected, only the row's selection is restored
        // and the current index stays.
        if (!current.isValid() || current.row() != slot)
            selectionModel()->setCurrentIndex(
                m_model->index(slot, current.isValid() ? current.column() : 0), rowSelection);
        else if (!selectionModel()->isRowSelected(slot, QModelIndex()))
            selectionModel()->select(current, rowSelection);
    }
    m_refreshing = false;
}

void PartyTable::Clear() {
    if (m_model) m_model->Clear();
}

// The header, one row and the frame on both sides. For example, a 20-pixel header, a 21-pixel row
// and a 1-pixel frame give 43.
int PartyTable::SmallestUsefulHeight() const {
    return horizontalHeader()->sizeHint().height() + verticalHeader()->defaultSectionSize() +
           2 * frameWidth();
}

// A row chosen by the user moves the editor's slot, so the panel's boxes show that member.
void PartyTable::onCurrentRowChanged(const QModelIndex& current) {
    if (m_refreshing || !current.isValid() || !m_run) return;
    const int row = current.row();
    m_run([row](TrainerEditor& editor) { editor.MoveSlot(row); });
}

// The keypad modifier is dropped, so the same key on the keypad matches too. Redo also takes
// Ctrl+Shift+Z and Ctrl+Y, the same keys the window's Redo menu item has.
PartyTable::StepKey PartyTable::StepKeyOf(const QKeyEvent* key) {
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    if (key->matches(QKeySequence::Undo)) return StepKey::Undo;
    if (key->matches(QKeySequence::Redo) ||
        pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) ||
        pressed == QKeySequence(Qt::CTRL | Qt::Key_Y))
        return StepKey::Redo;
    return StepKey::None;
}

// True only when the table's own steps have something to take for this editor.
bool PartyTable::CanStep(StepKey key) const {
    if (!m_editor || !m_model) return false;
    EditSteps& steps = m_model->Steps();
    return (key == StepKey::Undo && steps.CanUndo(*m_editor)) ||
           (key == StepKey::Redo && steps.CanRedo(*m_editor));
}

// Accepting the ShortcutOverride keeps the window's shortcut from firing, so the key arrives in
// keyPressEvent instead.
bool PartyTable::event(QEvent* event) {
    // The window's Undo and Redo take the keys unless the table has a step
    // of its own to take, as a box with typing of its own does.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const StepKey step = StepKeyOf(key); step != StepKey::None && CanStep(step)) {
            key->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

// The undo or redo runs through the runner, so the window redraws after it as it does after an
// edit.
void PartyTable::keyPressEvent(QKeyEvent* event) {
    const StepKey step = StepKeyOf(event);
    if (step == StepKey::None || !CanStep(step) || !m_run) {
        QTableView::keyPressEvent(event);
        return;
    }
    EditSteps& steps = m_model->Steps();
    m_run([&](TrainerEditor& editor) {
        if (step == StepKey::Undo)
            steps.Undo(editor);
        else
            steps.Redo(editor);
    });
    event->accept();
}

} // namespace tolvane
