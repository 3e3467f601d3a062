#pragma once
// Finding a trainer without scrolling: the index box jumps to a trainer by its
// hexadecimal number, the search box by the beginning of its name. Both show
// a grey italic placeholder while they are empty and unfocused.
#include <QObject>
#include <QString>

class QLineEdit;
class QAbstractItemView;

namespace tolvane {

// ---- placeholders
// Shows `text` in grey italics and remembers it as the box's placeholder.
void ShowPlaceholder(QLineEdit* box, const QString& text);
// Whether the box shows its placeholder (its trimmed text equals it).
bool IsShowingPlaceholder(QLineEdit* box);
// Run on every change of the box's text.
void UpdatePlaceholderFlag(QLineEdit* box);
// On leaving the box: an empty or blank text gives way to the placeholder.
void RestorePlaceholder(QLineEdit* box);
// On entering the box: the placeholder leaves; typed text is selected whole.
void ClearPlaceholder(QLineEdit* box);

class TrainerSearch : public QObject {
    Q_OBJECT
  public:
    inline static const QString kIndexPlaceholder = QStringLiteral("000");
    inline static const QString kSearchPlaceholder = QStringLiteral("Start Search");
    static constexpr int kSearchLimit = 11; // a trainer name has at most 11 characters

    // Takes over the boxes' events; the list shows a TrainerListModel.
    TrainerSearch(QLineEdit* txtIndex, QLineEdit* txtSearch, QAbstractItemView* lstTrainers,
                  QObject* parent);

    // Selects the first trainer, from list position `start` on in the given
    // direction, whose name begins with the search box's text (upper case on
    // both sides). Positions follow the list's order, sorted as it is shown.
    // No match, or a start outside the list: the selection stays, and
    // notFound() says so.
    void SearchTrainers(int start, bool forward);
    // A number in the index box that is not the selected trainer's gives way
    // to the selected trainer's, as the box itself writes it. The placeholder
    // and an empty box name no trainer and stay.
    void ShowSelectedIndex();

  signals:
    // A search found no trainer name beginning with `text`: in the whole
    // list, or (`further`) past the selected one in the direction searched.
    void notFound(const QString& text, bool further);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void IndexChanged();
    void SearchChanged();
    // The selected line's place in the list and the trainer it shows.
    int SelectedPosition() const;
    int SelectedTrainer() const;
    int Count() const;
    void SelectPosition(int position);

    QLineEdit* m_index;
    QLineEdit* m_search;
    QAbstractItemView* m_list;
    bool m_skipNextJump = false;   // set by Backspace or Delete in the index box
    bool m_skipNextSearch = false; // set by Backspace or Delete in the search box
};

} // namespace tolvane
