/*
 * Keeps a grey italic placeholder in each of two line edits and turns their typing into selections
 * in the trainer list. Each box's placeholder state lives in a child object found again by its
 * object name, so the free placeholder functions work on any box without a table of boxes.
 * TrainerSearch filters both boxes' focus and key events: entering clears the placeholder, leaving
 * restores it, Backspace and Delete make the next text change do nothing, and Enter jumps again or
 * searches on. A change in the index box selects a trainer by hexadecimal number; a change in the
 * search box searches by name prefix from the top of the list.
 */
#include "ui/TrainerSearch.h"

#include "text/Numbers.h"
#include "ui/QtConversions.h"
#include "ui/TextBoxes.h"
#include "ui/TrainerListModel.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace tolvane {

// ---- placeholders

namespace {

// What a box remembers about its placeholder.
class Placeholder : public QObject {
  public:
    // Parented to the box, so it is destroyed with it; the object name is what Of() looks for.
    explicit Placeholder(QLineEdit* box) : QObject(box) {
        setObjectName(QStringLiteral("placeholder"));
    }
    // Shown is true while the box's trimmed text equals Text.
    QString Text;
    bool Shown = false;

    // Direct children only, so a placeholder belonging to a child widget is never taken for the
    // box's own.
    static Placeholder* Of(QLineEdit* box) {
        return box->findChild<Placeholder*>(QStringLiteral("placeholder"),
                                            Qt::FindDirectChildrenOnly);
    }
};

// Placeholder look is italic with the Dark colour of the box's own palette; the normal look takes
// the application's text colour for the box. Both the active and inactive groups are set, so the
// colour holds when the window loses focus.
void SetLook(QLineEdit* box, bool placeholder) {
    QFont font = box->font();
    font.setItalic(placeholder);
    box->setFont(font);
    QPalette palette = box->palette();
    const QColor colour = placeholder
                              ? palette.color(QPalette::Active, QPalette::Dark)
                              : QApplication::palette(box).color(QPalette::Active, QPalette::Text);
    palette.setColor(QPalette::Active, QPalette::Text, colour);
    palette.setColor(QPalette::Inactive, QPalette::Text, colour);
    box->setPalette(palette);
}

} // namespace

// The placeholder object is created on first use; later calls only replace its text.
void ShowPlaceholder(QLineEdit* box, const QString& text) {
    Placeholder* p = Placeholder::Of(box);
    if (!p) p = new Placeholder(box);
    SetLook(box, true);
    p->Text = text;
    box->setText(text);
    UpdatePlaceholderFlag(box);
}

bool IsShowingPlaceholder(QLineEdit* box) {
    const Placeholder* p = Placeholder::Of(box);
    return p && p->Shown;
}

void UpdatePlaceholderFlag(QLineEdit* box) {
    // Trimmed text is compared, so a user who types the placeholder's own text also counts as
    // showing it: typing "000" in the index box jumps nowhere.
    if (Placeholder* p = Placeholder::Of(box)) p->Shown = box->text().trimmed() == p->Text;
}

void RestorePlaceholder(QLineEdit* box) {
    Placeholder* p = Placeholder::Of(box);
    // Text that is not blank stays; a box holding only spaces gets the placeholder back.
    if (!p || !box->text().trimmed().isEmpty()) return;
    SetLook(box, true);
    // The flag is raised before setText, so the textChanged handlers already see the placeholder
    // and do not jump or search.
    p->Shown = true;
    box->setText(p->Text);
}

void ClearPlaceholder(QLineEdit* box) {
    Placeholder* p = Placeholder::Of(box);
    if (!p) return;
    if (p->Shown) {
        // Not clear(): the placeholder's leaving is no typing to undo.
        box->setText(QString());
        SetLook(box, false);
    } else {
        // Real text is selected whole, so the first key typed replaces it.
        box->selectAll();
    }
    p->Shown = false;
}

// ---- the two boxes

TrainerSearch::TrainerSearch(QLineEdit* txtIndex, QLineEdit* txtSearch,
                             QAbstractItemView* lstTrainers, QObject* parent)
    : QObject(parent), m_index(txtIndex), m_search(txtSearch), m_list(lstTrainers) {
    // Three hexadecimal digits reach FFF, enough for the list's 4096 lines.
    m_index->setMaxLength(3);
    BoxRules::Of(m_index)->SetKeys(KeySet::Hex);
    m_index->installEventFilter(this);
    m_search->installEventFilter(this);
    connect(m_index, &QLineEdit::textChanged, this, &TrainerSearch::IndexChanged);
    connect(m_search, &QLineEdit::textChanged, this, &TrainerSearch::SearchChanged);
}

int TrainerSearch::Count() const {
    // A list without a model counts as empty.
    return m_list->model() ? m_list->model()->rowCount() : 0;
}

int TrainerSearch::SelectedPosition() const {
    const QModelIndex current = m_list->currentIndex();
    // -1 when no line is current.
    return current.isValid() ? current.row() : -1;
}

int TrainerSearch::SelectedTrainer() const {
    return TrainerOfLine(m_list->currentIndex());
}

void TrainerSearch::SelectPosition(int position) {
    m_list->setCurrentIndex(m_list->model()->index(position, 0));
}

void TrainerSearch::SearchTrainers(int start, bool forward) {
    // The start is a 16-bit number, as the list never holds more than 4096 lines.
    start = static_cast<int16_t>(start);
    const QString wanted = m_search->text().toUpper();
    const int count = Count();
    if (!m_list->model()) return;
    // The search stops at either end of the list and never wraps around.
    for (int i = start; i >= 0 && i < count; i += forward ? 1 : -1) {
        const QString name =
            m_list->model()->index(i, TrainerListModel::NameColumn).data().toString();
        if (name.toUpper().startsWith(wanted)) {
            SelectPosition(i);
            return;
        }
    }
    // further is false only for a forward search from position 0, which covered the whole list.
    emit notFound(m_search->text(), !(start == 0 && forward));
}

void TrainerSearch::SearchChanged() {
    UpdatePlaceholderFlag(m_search);
    // The placeholder coming back on leaving the box is not a search.
    if (m_search->text().isEmpty() || IsShowingPlaceholder(m_search)) return;
    // The change came from Backspace or Delete, so the shortened text is not searched.
    if (m_skipNextSearch) {
        m_skipNextSearch = false;
        return;
    }
    // Every new search text is looked for from the top of the list.
    SearchTrainers(0, true);
}

void TrainerSearch::IndexChanged() {
    UpdatePlaceholderFlag(m_index);
    const QString text = m_index->text();
    if (text.isEmpty() || IsShowingPlaceholder(m_index)) return;
    if (m_skipNextJump) {
        m_skipNextJump = false;
        return;
    }
    // A pasted text that is not a hexadecimal number selects nothing.
    const auto n = ParseHex(text.toStdU16String());
    const int count = Count();
    if (!n || count == 0) return;
    // With 80 trainers, typing "FF" (255) is past the last index 79, so the box is rewritten to 79
    // in hexadecimal; that setText runs IndexChanged again, which selects trainer 79.
    if (*n > count - 1) {
        // Beyond the last trainer: the box shows the last one's number, and
        // that change selects it.
        m_index->setText(ToQString(ToHexU(count - 1)));
        m_index->setCursorPosition(static_cast<int>(m_index->text().size()));
        return;
    }
    // LineOfTrainer maps the trainer number to its line, since lines follow the list's sort order.
    m_list->setCurrentIndex(LineOfTrainer(m_list, static_cast<int>(*n)));
}

void TrainerSearch::ShowSelectedIndex() {
    const int selected = SelectedTrainer();
    const QString text = m_index->text();
    // No selection, a blank box or the placeholder names no trainer to show.
    if (selected < 0 || text.trimmed().isEmpty() || IsShowingPlaceholder(m_index)) return;
    // When the box already names the selection, no setText is made, which keeps the cursor and
    // avoids a second IndexChanged.
    if (const auto n = ParseHex(text.toStdU16String()); n && *n == selected) return;
    // The change selects what is selected already.
    m_index->setText(ToQString(ToHexU(selected)));
    // Typing in the box replaces the number, as on entering it.
    if (m_index->hasFocus()) m_index->selectAll();
}

bool TrainerSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_index && watched != m_search) return false;
    QLineEdit* box = watched == m_index ? m_index : m_search;
    switch (event->type()) {
    case QEvent::FocusIn:
        // The length limit applies only while the box is focused; it is set to 0 before the
        // placeholder returns, as "Start Search" has 12 characters, more than kSearchLimit.
        if (box == m_search) BoxRules::Of(m_search)->SetLimit(kSearchLimit);
        ClearPlaceholder(box);
        return false;
    case QEvent::FocusOut:
        if (box == m_search) BoxRules::Of(m_search)->SetLimit(0);
        RestorePlaceholder(box);
        // A number left half typed names the trainer shown again.
        if (box == m_index) ShowSelectedIndex();
        return false;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key();
        if (code == Qt::Key_Backspace || code == Qt::Key_Delete) {
            (box == m_index ? m_skipNextJump : m_skipNextSearch) = true;
            return false;
        }
        if (code != Qt::Key_Return && code != Qt::Key_Enter) return false;
        if (box == m_index) {
            // Enter in the index box repeats the jump even when the text has not changed.
            IndexChanged();
        } else {
            // The keypad flag is dropped so Shift with the keypad's Enter also searches backwards.
            const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
            // Shift+Enter searches backwards from the line above the selection, Enter forwards
            // from the line below, so repeated presses walk through every match.
            const int selected = SelectedPosition();
            if (modifiers == Qt::ShiftModifier)
                SearchTrainers(selected - 1, false);
            else
                SearchTrainers(selected + 1, true);
        }
        return true; // Enter types nothing
    }
    default:
        return false;
    }
}

} // namespace tolvane
