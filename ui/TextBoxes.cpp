#include "ui/TextBoxes.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace tolvane {

namespace {
bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// The text box behind a watched widget: the box itself, or a list's edit field.
QLineEdit* TextOf(QObject* widget) {
    if (auto* box = qobject_cast<QLineEdit*>(widget)) return box;
    if (auto* list = qobject_cast<QComboBox*>(widget)) return list->lineEdit();
    return nullptr;
}
} // namespace

BoxRules* BoxRules::Of(QLineEdit* box) {
    if (auto* rules = box->findChild<BoxRules*>(QString(), Qt::FindDirectChildrenOnly))
        return rules;
    return new BoxRules(box);
}

BoxRules* BoxRules::Of(QComboBox* box) {
    BoxRules* rules = Of(box->lineEdit());
    if (rules->m_keySource != box) {
        rules->m_keySource = box;
        box->installEventFilter(rules);
    }
    return rules;
}

BoxRules::BoxRules(QLineEdit* box) : QObject(box), m_box(box) {
    box->installEventFilter(this);
    // Text dropped from elsewhere would slip past the rules.
    box->setAcceptDrops(false);
}

int BoxRules::Room() const {
    return m_limit - (static_cast<int>(m_box->text().size()) -
                      static_cast<int>(m_box->selectedText().size()));
}

void BoxRules::InsertLimited(const QString& text) {
    QString accepted = text;
    if (m_keys == KeySet::Hex) accepted = accepted.toUpper();
    if (m_limit > 0) {
        const int room = Room();
        if (room <= 0) return;
        accepted = accepted.left(room);
    }
    m_box->insert(accepted);
}

bool BoxRules::KeyPress(QKeyEvent* key) {
    const int code = key->key();
    if (code == Qt::Key_Backspace || code == Qt::Key_Delete) return false;
    if (key->matches(QKeySequence::Paste)) {
        if (m_keys == KeySet::Digits) return true;
        if (m_limit == 0) return false;
        if (!m_box->isReadOnly()) InsertLimited(QGuiApplication::clipboard()->text());
        return true;
    }
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut))
        return m_keys == KeySet::Digits;

    const QString text = key->text();
    if (text.isEmpty()) return false; // caret movement and other keys without a character
    const char16_t first = text.at(0).unicode();
    const bool control = (key->modifiers() & Qt::ControlModifier) || first < 0x20 || first == 0x7F;
    if (control) {
        const bool passes = code == Qt::Key_Tab || code == Qt::Key_Backtab ||
                            code == Qt::Key_Escape || code == Qt::Key_Return ||
                            code == Qt::Key_Enter;
        return m_keys != KeySet::Any && !passes;
    }
    switch (m_keys) {
    case KeySet::Any:
        break;
    case KeySet::Digits:
        for (QChar c : text)
            if (c < u'0' || c > u'9') return true;
        break;
    case KeySet::Hex:
        for (QChar c : text)
            if (!IsHexDigit(c)) return true;
        if (text != text.toUpper()) {
            // Lower-case digits are typed as their upper-case forms.
            if (!m_box->isReadOnly()) InsertLimited(text);
            return true;
        }
        break;
    }
    // A key that would make the text longer than the limit is refused whole.
    return m_limit > 0 && Room() < text.size();
}

void BoxRules::ShowContextMenu(const QPoint& globalPos) {
    QMenu* menu = m_box->createStandardContextMenu();
    // Pasting from the menu obeys the same limit as typing.
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste")) continue;
        action->disconnect();
        connect(action, &QAction::triggered, this,
                [this] { InsertLimited(QGuiApplication::clipboard()->text()); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

bool BoxRules::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_box && watched != m_keySource) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::ContextMenu:
        if (watched != m_box) return false;
        if (m_limit == 0) return false;
        ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return false;
    }
}

void LockBox(QLineEdit* box) {
    box->setReadOnly(true);
    // Tab passes it by, to the boxes that take input; a click still puts the
    // caret in it to select and copy the value.
    box->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = box->palette();
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
    palette.setColor(QPalette::Active, QPalette::Text, grey);
    palette.setColor(QPalette::Inactive, QPalette::Text, grey);
    box->setPalette(palette);
}

// ---- the menus' keys in the boxes

MenuKeys::MenuKeys(QMenuBar* menus, QAction* undo, QAction* redo, QObject* parent)
    : QObject(parent), m_menus(menus), m_undo(undo), m_redo(redo) {}

void MenuKeys::WatchBoxesIn(QWidget* container) {
    // A list's edit field passes its focus and its keys to the list.
    for (QComboBox* list : container->findChildren<QComboBox*>())
        list->installEventFilter(this);
    for (QLineEdit* box : container->findChildren<QLineEdit*>())
        box->installEventFilter(this);
}

bool MenuKeys::IsMenuKey(const QKeySequence& key) const {
    for (const QMenu* menu : m_menus->findChildren<QMenu*>())
        for (const QAction* action : menu->actions())
            if (action->shortcuts().contains(key)) return true;
    return false;
}

bool MenuKeys::eventFilter(QObject* watched, QEvent* event) {
    // Before a key press goes to the focus widget, Qt asks it whether it
    // overrides the window's shortcuts with the same key.
    const bool asked = event->type() == QEvent::ShortcutOverride;
    if (!asked && event->type() != QEvent::KeyPress) return false;
    QLineEdit* box = TextOf(watched);
    if (!box) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    const bool undo = m_undo->shortcuts().contains(pressed);
    const bool redo = !undo && m_redo->shortcuts().contains(pressed);
    const bool own = (undo && box->isUndoAvailable()) || (redo && box->isRedoAvailable());
    if (!asked) {
        // Reached here, an undo or redo key is the box's own step, or no step
        // at all (the menu's item is disabled).
        if (!undo && !redo) return false;
        if (own && undo)
            box->undo();
        else if (own)
            box->redo();
        return true;
    }
    if (own) {
        key->accept();
        return true;
    }
    if (undo || redo || IsMenuKey(pressed)) {
        key->ignore();
        return true;
    }
    return false;
}

void ForgetTyping(QWidget* container) {
    for (QLineEdit* box : container->findChildren<QLineEdit*>()) {
        if (!box->isUndoAvailable() && !box->isRedoAvailable()) continue;
        const int caret = box->cursorPosition();
        const int start = box->selectionStart();
        const int length = static_cast<int>(box->selectedText().size());
        // Setting the text, even the same text, is what ends a box's history.
        box->setText(box->text());
        if (start < 0)
            box->setCursorPosition(caret);
        else if (caret == start)
            box->setSelection(start + length, -length);
        else
            box->setSelection(start, length);
    }
}

} // namespace tolvane
