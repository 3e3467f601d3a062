/*
 * Holds the frame shared by the relocation dialogs, the hexadecimal key filter and the busy
 * cursor. The constructor makes a fixed-size tool window that is deleted when closed. Show centres
 * it on its parent. The first WindowActivate event runs the subclass's onFirstActivation, which
 * usually calls ScanAndSuggest to pump events, scan and fill the suggestion box. PreviewKeys
 * routes every key of the dialog and its children through eventFilter, so Escape reaches
 * CloseOnEscape from any control.
 */
#include "ui/RelocationDialog.h"
#include "ui/QtConversions.h"

#include "space/FreeSpace.h"
#include "space/Relocation.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "ui/Accessibility.h"
#include "ui/Prompts.h"
#include "ui/TextBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace tolvane {

namespace {

// Parented to its box, so it is deleted with it. Returning true from the filter eats the key;
// false lets the box type it as usual.
class HexKeyFilter : public QObject {
  public:
    HexKeyFilter(QLineEdit* box, bool prefix) : QObject(box), m_box(box), m_prefix(prefix) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses sent to this box are judged; all other events pass untouched.
        if (watched != m_box || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const int code = key->key();
        // Keys that type no character move the caret, delete or change focus.
        if (code == Qt::Key_Delete || code == Qt::Key_Tab || code == Qt::Key_Backtab) return false;
        // The character as a classic key handler sees it: Ctrl with a letter
        // types that letter's control code (Ctrl+V is 22).
        char16_t typed = 0;
        if ((key->modifiers() & Qt::ControlModifier) && code >= Qt::Key_A && code <= Qt::Key_Z)
            typed = static_cast<char16_t>(code - Qt::Key_A + 1);
        else if (code == Qt::Key_Backspace)
            typed = 8;
        else if (!key->text().isEmpty())
            typed = key->text().at(0).unicode();
        else
            return false;
        // The prefix case holds only when the text before the caret is exactly "0", so in "0|" an
        // x may form "0x" but in "10|" it may not.
        const std::optional<char16_t> passed =
            FilterHexKey(typed, m_prefix && textBeforeCaret() == QLatin1String("0"));
        // No character back means the key is dropped: the box never sees it.
        if (!passed) return true;
        // An unchanged character, such as Backspace or a Ctrl code, goes on to the box so its own
        // editing and shortcuts run.
        if (*passed == typed) return false;
        // A lower-case digit is typed as its upper-case form.
        if (!m_box->isReadOnly()) m_box->insert(QString(QChar(*passed)));
        return true;
    }

  private:
    // What a typed character follows (a selection is replaced by it).
    QString textBeforeCaret() const {
        // Typing replaces a selection, so its start counts: in "0AB" with "AB" selected, the text
        // before is "0".
        return m_box->text().left(m_box->hasSelectedText() ? m_box->selectionStart()
                                                           : m_box->cursorPosition());
    }

    QLineEdit* m_box;
    bool m_prefix;
};

} // namespace

void InstallHexKeyFilter(QLineEdit* box, bool prefix) {
    box->installEventFilter(new HexKeyFilter(box, prefix));
}

BusyCursor::BusyCursor() {
    // Override cursors stack: each BusyCursor pushes one and its destructor pops it, so nested
    // scopes balance.
    QApplication::setOverrideCursor(Qt::BusyCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

RelocationDialog::RelocationDialog(QWidget* parent, const QString& title, int width, int height)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    // Closing deletes the dialog, which is why code that pumps events checks a QPointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    // A window does not take its parent's font by itself; the forms were
    // laid out in the main window's font.
    if (parent) setFont(parent->font());
    setFixedSize(width, height);
}

void RelocationDialog::Show() {
    // Without a parent the fixed-size rectangle stays at the screen's top-left corner.
    QRect place(QPoint(0, 0), size());
    if (const QWidget* parent = parentWidget()) place.moveCenter(parent->geometry().center());
    setGeometry(place);
    show();
    activateWindow();
}

void RelocationDialog::CloseOnEscape() {
    close();
}

void RelocationDialog::RedRefusal(QLabel* refusal) {
    QPalette red = refusal->palette();
    red.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
    refusal->setPalette(red);
}

void RelocationDialog::AddFillChoices(QComboBox* list) {
    list->addItems({QStringLiteral("00"), QStringLiteral("FF")});
    NameComboParts(list);
}

void RelocationDialog::GreyNote(QLabel* note) {
    QPalette grey = note->palette();
    // The grey is the palette's own disabled text colour, so it follows the style in use.
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
    note->setPalette(grey);
}

void RelocationDialog::PreviewKeys() {
    // Only widgets that exist now are covered, so this is called after the form is set up.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

uint8_t RelocationDialog::FillByte(const QComboBox* list) {
    // Index 0 ("00") or no choice gives 0; otherwise the text is read, so "FF" gives 0xFF.
    if (list->currentIndex() <= 0) return 0x00;
    return static_cast<uint8_t>(ParseHex(list->currentText().toStdU16String()).value_or(0));
}

QString RelocationDialog::SuggestionText(std::optional<int32_t> offset) {
    return offset ? ToQString(ToHexU(*offset)) : QStringLiteral("N/A");
}

std::optional<int64_t> RelocationDialog::HexValue(const QLineEdit* box) {
    return ParseHex(box->text().toStdU16String());
}

bool RelocationDialog::ScanAndSuggest(const QString& file, std::optional<int64_t> start,
                                      int32_t needed, int32_t chunk, QLineEdit* suggested,
                                      QLineEdit* newOffset, const Scan& scan) {
    QPointer<RelocationDialog> self(this);
    // A close handled here deletes the dialog, so nothing is touched unless the pointer survived.
    PumpMessages();
    if (!self) return false;
    BusyCursor wait;
    const std::string path = LocalFilePath(file);
    std::optional<int32_t> found;
    // No start, a negative one or one past INT32_MAX runs no scan, and the box shows "N/A".
    if (start && *start >= 0 && *start <= INT32_MAX)
        found = scan ? scan(static_cast<int32_t>(*start))
                     : SuggestFreeSpace(path, static_cast<int32_t>(*start), needed, chunk);
    suggested->setText(SuggestionText(found));
    if (newOffset) newOffset->setMaxLength(NewOffsetDigits(GetFileLength(path)));
    return true;
}

void RelocationDialog::ShowFailure(const QString& action, const Error& error) {
    // For example: "Error 5 while repointing the party." and then the description on the next
    // line.
    ShowWarning(this, QStringLiteral("Error %1 while %2.\r\n%3")
                          .arg(static_cast<int>(error.Code))
                          .arg(action, QString::fromStdString(error.Description)));
}

bool RelocationDialog::event(QEvent* event) {
    // The base class handles the event first, so the window is active before the scan starts.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && m_searchPending && !m_scanning) {
        QPointer<RelocationDialog> self(this);
        m_scanning = true;
        onFirstActivation();
        // When the dialog was deleted during the scan, its member is left alone.
        if (self) m_scanning = false;
    }
    return handled;
}

bool RelocationDialog::IsOwnKey(QObject* watched) const {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // An open drop-down list is a separate popup window, so its window() is not this dialog.
    return widget && widget->window() == this;
}

bool RelocationDialog::eventFilter(QObject* watched, QEvent* event) {
    // Escape on an open list closes only the list.
    if (event->type() == QEvent::KeyPress && IsOwnKey(watched) &&
        static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CloseOnEscape();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
