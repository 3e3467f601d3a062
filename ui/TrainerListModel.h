#pragma once
// The trainer list's lines: each trainer's number and name, and what a hacker
// sorts by to find trainers (class, party size, highest level). A row is a
// trainer: row n is trainer n. The list shows it through a sorting proxy, so
// a line's place in the list is not its trainer's number once the list is
// sorted by another column: LineOfTrainer and TrainerOfLine translate.
#include "rom/LoadedRom.h"
#include "trainer/Summary.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <string_view>

#include <vector>

class QAbstractItemView;

namespace tolvane {

class TrainerListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { IndexColumn, NameColumn, ClassColumn, PartyColumn, LevelColumn, ColumnCount };
    // What a column sorts by: numbers as numbers, names as text.
    static constexpr int kSortRole = Qt::UserRole;
    // The trainer's number, on every column of its line.
    static constexpr int kTrainerRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // A new list of trainers; what is known of each beyond its name comes
    // with SetSummaries.
    void SetNames(const NameList& names);
    // Trainer `trainer`'s name as saved.
    void SetName(int trainer, std::u16string_view name);
    // The classes, party sizes and highest levels of the trainers listed,
    // with the class names to show.
    void SetSummaries(std::vector<TrainerSummary> summaries, const NameList& classes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QVariant Value(int trainer, int column, bool forSorting) const;

    QStringList m_names;
    std::vector<TrainerSummary> m_summaries;
    QStringList m_classes;
};

// The list's order: by the column whose header was clicked, then by number.
class TrainerSortModel : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    explicit TrainerSortModel(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {
        setSortRole(TrainerListModel::kSortRole);
        setSortCaseSensitivity(Qt::CaseInsensitive);
    }

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// The list's line of trainer `trainer` (its first column), in the order the
// list shows; invalid when the list has no such trainer.
QModelIndex LineOfTrainer(const QAbstractItemView* list, int trainer);
// The trainer a line shows; -1 for no line.
int TrainerOfLine(const QModelIndex& line);

} // namespace tolvane
