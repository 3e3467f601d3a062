#include "ui/controls/NameCompleter.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace tolvane {

namespace {

// Focus that moves to the box's own drop-down list, or away with the whole
// window, is not the user entering or leaving the box.
bool IsBoxFocusChange(const QEvent* event) {
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

} // namespace

NameCompleter::NameCompleter(QComboBox* box, QObject* parent)
    : QObject(parent ? parent : static_cast<QObject*>(box)) {
    SetComboBox(box);
}

void NameCompleter::SetComboBox(QComboBox* box) {
    if (m_box) {
        m_box->removeEventFilter(this);
        if (QLineEdit* edit = m_box->lineEdit()) disconnect(edit, nullptr, this, nullptr);
    }
    m_box = box;
    m_watched = box;
    m_suppress = false;
    if (!box) return;
    box->setEditable(true);
    // This object completes and keeps the list as it is.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->installEventFilter(this);
    // textEdited: only the user's edits, not the box showing a selected entry.
    connect(box->lineEdit(), &QLineEdit::textEdited, this, &NameCompleter::onTextEdited);
}

QComboBox* NameCompleter::ComboBox() const {
    return m_box.data();
}

QLineEdit* NameCompleter::Edit() const {
    return m_box ? m_box->lineEdit() : nullptr;
}

bool NameCompleter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_watched || m_box.isNull()) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return onKeyPress(static_cast<QKeyEvent*>(event)->key());
    case QEvent::FocusIn:
        if (IsBoxFocusChange(event)) onFocusIn();
        break;
    case QEvent::FocusOut:
        if (IsBoxFocusChange(event)) onFocusOut();
        break;
    default:
        break;
    }
    return false;
}

void NameCompleter::onFocusIn() {
    if (QLineEdit* edit = Edit()) edit->selectAll();
}

void NameCompleter::onTextEdited() {
    QLineEdit* edit = Edit();
    if (m_suppress || !edit) return;
    const QString typed = edit->text();
    // An empty box has nothing to complete.
    if (typed.isEmpty()) return;
    const int entry = m_box->findText(typed, Qt::MatchStartsWith); // ignores case
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (entry < 0) return;
    SelectEntry(entry);
    const int length = static_cast<int>(edit->text().size());
    if (length > start)
        edit->setSelection(start, length - start);
    else
        edit->setCursorPosition(start);
}

bool NameCompleter::onKeyPress(int key) {
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        m_suppress = true;
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        m_suppress = false;
        QLineEdit* edit = Edit();
        if (!edit) return false;
        const qsizetype length = edit->text().size();
        const qsizetype selected = edit->selectedText().size();
        if (selected < length) {
            // What the user typed before the completed tail.
            const int exact = m_box->findText(edit->text().left(length - selected),
                                              Qt::MatchFixedString); // ignores case
            if (exact >= 0) SelectEntry(exact);
        }
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
        // Enter ends here; Tab still moves the focus on.
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    default:
        m_suppress = false;
        return false;
    }
}

void NameCompleter::onFocusOut() {
    QLineEdit* edit = Edit();
    if (!edit || m_box->count() == 0) return;
    // Qt keeps the current index while the user edits; the box holds an entry
    // only while it also shows that entry's text.
    const int current = m_box->currentIndex();
    if (current >= 0 && m_box->itemText(current) == edit->text()) return;
    const QString typed = edit->text();
    int entry = typed.isEmpty() ? -1 : m_box->findText(typed, Qt::MatchStartsWith);
    if (entry < 0) entry = 0;
    SelectEntry(entry);
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

void NameCompleter::SelectEntry(int index) {
    m_box->setCurrentIndex(index);
    // Re-selecting the current entry does not redraw the edit text by itself.
    const QString text = m_box->itemText(index);
    if (Edit()->text() != text) m_box->setEditText(text);
}

} // namespace tolvane
