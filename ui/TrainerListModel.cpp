/*
 * Supplies the trainer list's table. SetNames resets the rows and drops the summaries, and
 * SetSummaries later fills the class, party and level columns of the rows already there. data
 * serves each cell twice through Value: as display text, and under kSortRole as a number or name
 * for TrainerSortModel, whose lessThan breaks ties by row. LineOfTrainer and TrainerOfLine map
 * between a trainer's number and its line, through the view's proxy when it has one.
 */
#include "ui/TrainerListModel.h"

#include "ui/QtConversions.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>

namespace tolvane {

void TrainerListModel::SetNames(const NameList& names) {
    // The old summaries go with the old names, so the last three columns stay blank until
    // SetSummaries runs.
    beginResetModel();
    m_names.clear();
    m_names.reserve(static_cast<qsizetype>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        m_names.append(ToQString(names[i]));
    m_summaries.clear();
    endResetModel();
}

void TrainerListModel::SetName(int trainer, std::u16string_view name) {
    // Numbers outside the list are ignored, and only the name cell is reported changed.
    if (trainer < 0 || trainer >= m_names.size()) return;
    m_names[trainer] = ToQString(name);
    emit dataChanged(index(trainer, NameColumn), index(trainer, NameColumn));
}

void TrainerListModel::SetSummaries(std::vector<TrainerSummary> summaries,
                                    const NameList& classes) {
    m_summaries = std::move(summaries);
    m_classes.clear();
    for (size_t i = 0; i < classes.size(); ++i)
        m_classes.append(ToQString(classes[i]));
    // With no rows, index(0, ...) would be invalid, so nothing is signalled; otherwise one signal
    // covers the class through level columns of every row.
    if (!m_names.isEmpty())
        emit dataChanged(index(0, ClassColumn), index(rowCount() - 1, LevelColumn));
}

int TrainerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

int TrainerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrainerListModel::Value(int trainer, int column, bool forSorting) const {
    switch (column) {
    case IndexColumn:
        if (forSorting) return trainer;
        // The three digits the list has always shown before the name.
        return ToQString(TrainerListLine(trainer, u"")).chopped(1);
    case NameColumn:
        return m_names[trainer];
    default:
        break;
    }
    // The summaries can be shorter than the names, or empty after SetNames, so a row past them or
    // one not Read gives blank cells.
    const size_t at = static_cast<size_t>(trainer);
    // Trainers without a level sort below every level: last when the
    // strongest parties come first.
    if (at >= m_summaries.size() || !m_summaries[at].Read)
        return forSorting && column == LevelColumn ? QVariant(-1) : QVariant();
    const TrainerSummary& s = m_summaries[at];
    switch (column) {
    case ClassColumn:
        // A class the name list does not reach shows its number.
        return s.Class < m_classes.size() ? m_classes[s.Class] : QString::number(s.Class);
    case PartyColumn:
        return forSorting ? QVariant(s.PartySize) : QVariant(QString::number(s.PartySize));
    case LevelColumn:
        // A party with no highest level shows a blank cell and sorts as -1, like an unread
        // trainer.
        if (!s.HighestLevel) return forSorting ? QVariant(-1) : QVariant();
        return forSorting ? QVariant(*s.HighestLevel) : QVariant(QString::number(*s.HighestLevel));
    default:
        return {};
    }
}

QVariant TrainerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_names.size()) return {};
    const int trainer = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return Value(trainer, index.column(), false);
    case kSortRole:
        return Value(trainer, index.column(), true);
    // The row itself is the trainer's number, since row n is trainer n; a sorting proxy passes
    // this value on unchanged when it reorders lines.
    case kTrainerRole:
        return trainer;
    case Qt::TextAlignmentRole:
        return index.column() >= PartyColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                             : QVariant();
    default:
        return {};
    }
}

QVariant TrainerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    static const char* const kTitles[] = {"#", "Name", "Class", "Party", "Level"};
    static const char* const kTips[] = {"The trainer's number", "The trainer's name",
                                        "The trainer's class",
                                        "How many Pok\u00E9mon the trainer's party has",
                                        "The highest level in the trainer's party"};
    if (section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(kTitles[section]);
    // The tips are read as UTF-8 because one holds an accented character; the plain titles are
    // read as Latin-1.
    if (role == Qt::ToolTipRole) return QString::fromUtf8(kTips[section]);
    return {};
}

bool TrainerSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // Lines alike in the column sorted by stay in the order of their numbers.
    if (QSortFilterProxyModel::lessThan(left, right)) return true;
    if (QSortFilterProxyModel::lessThan(right, left)) return false;
    return left.row() < right.row();
}

QModelIndex LineOfTrainer(const QAbstractItemView* list, int trainer) {
    QAbstractItemModel* model = list->model();
    if (!model) return {};
    // Through a proxy, the number is a source row and has to be mapped; mapFromSource gives an
    // invalid index for a line the proxy hides.
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        const QAbstractItemModel* source = proxy->sourceModel();
        if (!source || trainer < 0 || trainer >= source->rowCount()) return {};
        return proxy->mapFromSource(source->index(trainer, 0));
    }
    return trainer >= 0 && trainer < model->rowCount() ? model->index(trainer, 0) : QModelIndex();
}

int TrainerOfLine(const QModelIndex& line) {
    if (!line.isValid()) return -1;
    const QVariant trainer = line.data(TrainerListModel::kTrainerRole);
    // A model without kTrainerRole gives no value, and the line's row is used as the number.
    return trainer.isValid() ? trainer.toInt() : line.row();
}

} // namespace tolvane
