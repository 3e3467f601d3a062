#include "ui/RepointPartyDialog.h"
#include "ui/QtConversions.h"

#include "ui/Accessibility.h"

#include "space/FreeSpace.h"
#include "space/Relocation.h"
#include "trainer/NumberBox.h"
#include "ui/MainWindow.h"
#include "ui/Prompts.h"
#include "ui/TextBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace tolvane {

namespace {

class HexKeyFilter : public QObject {
  public:
    explicit HexKeyFilter(QLineEdit* box) : QObject(box), m_box(box) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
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
        const std::optional<char16_t> passed = FilterHexKey(typed);
        if (!passed) return true;
        if (*passed == typed) return false;
        // A lower-case digit is typed as its upper-case form.
        if (!m_box->isReadOnly()) m_box->insert(QString(QChar(*passed)));
        return true;
    }

  private:
    QLineEdit* m_box;
};

constexpr int kLabelHeight = 16;
constexpr int kBoxHeight = 20;
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 23;

const char kStaleRepoint[] = "The main window no longer shows the trainer this dialog was opened "
                             "for. Nothing was written; open Repoint again.";

} // namespace

// ---- shared by both relocation dialogs

void InstallHexKeyFilter(QLineEdit* box) {
    box->installEventFilter(new HexKeyFilter(box));
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::BusyCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

RelocationDialog::RelocationDialog(MainWindow* owner, const QString& title, int width, int height)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    // A window does not take its owner's font by itself; the places are pixels
    // measured in the main window's font.
    setFont(owner->font());
    setFixedSize(width, height);
}

void RelocationDialog::Show() {
    QRect place(QPoint(0, 0), size());
    place.moveCenter(m_owner->geometry().center());
    setGeometry(place);
    show();
    activateWindow();
}

void RelocationDialog::Form_Escape() {
    close();
}

QLabel* RelocationDialog::AddLabel(const char* name, const QString& caption, int x, int y) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit* RelocationDialog::AddBox(const char* name, const QString& caption, int x, int y, int w) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y + kLabelHeight, w, kBoxHeight);
    box->setAccessibleName(caption);
    AddLabel((QStringLiteral("lbl") + QString::fromLatin1(name).mid(3)).toLatin1().constData(),
             caption + QLatin1Char(':'), x, y)
        ->setBuddy(box);
    return box;
}

QComboBox* RelocationDialog::AddFillList(const QString& caption, int x, int y, int w) {
    auto* list = new LabelledComboBox(this);
    list->setObjectName(QStringLiteral("cboFillByte"));
    list->addItems({QStringLiteral("00"), QStringLiteral("FF")});
    list->setGeometry(x, y + kLabelHeight, w, kBoxHeight + 1);
    list->setAccessibleName(caption);
    AddLabel("lblFillByte", caption + QLatin1Char(':'), x, y)->setBuddy(list);
    NameComboParts(list);
    return list;
}

QPushButton* RelocationDialog::AddButton(const char* name, const QString& text, int x, int y) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, kButtonWidth, kButtonHeight);
    // No default button: Enter means nothing special here.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* RelocationDialog::AddNote(const char* name, int x, int y) {
    QLabel* note = AddLabel(name, QStringLiteral("NOTE: everything here is in hex."), x, y);
    QPalette grey = note->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
    note->setPalette(grey);
    return note;
}

void RelocationDialog::PreviewKeys() {
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

uint8_t RelocationDialog::FillByte(const QComboBox* list) {
    if (list->currentIndex() <= 0) return 0x00;
    return static_cast<uint8_t>(ParseHex(list->currentText().toStdU16String()).value_or(0));
}

QString RelocationDialog::SuggestionText(std::optional<int32_t> offset) {
    return offset ? ToQString(HexText(*offset)) : QStringLiteral("N/A");
}

std::optional<int64_t> RelocationDialog::HexValue(const QLineEdit* box) {
    return ParseHex(box->text().toStdU16String());
}

bool RelocationDialog::ScanAndSuggest(const QString& file, std::optional<int64_t> start,
                                      int32_t needed, int32_t chunk, QLineEdit* suggested,
                                      QLineEdit* newOffset, const Scan& scan) {
    QPointer<RelocationDialog> self(this);
    PumpMessages();
    if (!self) return false;
    BusyCursor wait;
    const std::string path = LocalFilePath(file);
    std::optional<int32_t> found;
    if (start && *start >= 0 && *start <= INT32_MAX)
        found = scan ? scan(static_cast<int32_t>(*start))
                     : SuggestFreeSpace(path, static_cast<int32_t>(*start), needed, chunk);
    suggested->setText(SuggestionText(found));
    newOffset->setMaxLength(NewOffsetDigits(GetFileLength(path)));
    return true;
}

void RelocationDialog::ShowFailure(const QString& action, const Error& error) {
    ShowWarning(this, QStringLiteral("Error %1 while %2.\r\n%3")
                          .arg(static_cast<int>(error.Code))
                          .arg(action, QString::fromStdString(error.Description)));
}

bool RelocationDialog::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && m_searchPending && !m_scanning) {
        QPointer<RelocationDialog> self(this);
        m_scanning = true;
        Form_Activate();
        if (self) m_scanning = false;
    }
    return handled;
}

bool RelocationDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Form_Escape();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the party repoint

RepointPartyDialog::RepointPartyDialog(MainWindow* owner, MoveParty moveParty,
                                       TargetCheck targetCheck, FreeCheck freeCheck, Scan suggest)
    : RelocationDialog(owner, QStringLiteral("Repoint"), 289, 147),
      m_moveParty(std::move(moveParty)), m_targetCheck(std::move(targetCheck)),
      m_freeCheck(std::move(freeCheck)), m_suggest(std::move(suggest)) {
    setObjectName(QStringLiteral("frmRepoint"));
    txtOldOffset = AddBox("txtOldOffset", QStringLiteral("Old Offset"), 8, 8, 81);
    txtNewOffset = AddBox("txtNewOffset", QStringLiteral("New Offset"), 96, 8, 81);
    cboFillByte = AddFillList(QStringLiteral("Fill Byte"), 184, 8, 97);
    txtNeededSpace = AddBox("txtNeededSpace", QStringLiteral("Needed Bytes"), 8, 52, 81);
    txtSuggested = AddBox("txtSuggested", QStringLiteral("Suggested"), 96, 52, 81);
    Label5 = AddNote("Label5", 8, 98);
    // Beside the suggestion: why the offset typed cannot take the party.
    lblTarget = AddLabel("lblTarget", QString(), 184, 52);
    lblTarget->setBuddy(nullptr);
    lblTarget->setWordWrap(true);
    lblTarget->setFixedSize(97, 42);
    lblTarget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette red = lblTarget->palette();
    red.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
    lblTarget->setPalette(red);
    cmdOK = AddButton("cmdOK", QStringLiteral("OK"), 128, 116);
    cmdCancel = AddButton("cmdCancel", QStringLiteral("Cancel"), 208, 116);
    for (QLineEdit* box : {txtOldOffset, txtNeededSpace, txtSuggested})
        LockBox(box);
    txtNewOffset->setMaxLength(7);
    InstallHexKeyFilter(txtNewOffset);
    cmdOK->setEnabled(false);
    // A click on the suggestion takes it as the new offset.
    txtSuggested->installEventFilter(this);
    txtSuggested->setToolTip(QStringLiteral("Click to use this offset"));

    connect(txtNewOffset, &QLineEdit::textChanged, this, &RepointPartyDialog::txtNewOffset_Change);
    connect(cmdOK, &QPushButton::clicked, this, &RepointPartyDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    // What the dialog shows of the main window; it does not follow later edits.
    cboFillByte->setCurrentIndex(0);
    txtOldOffset->setText(owner->PokemonOffset());
    m_newSpace = owner->PokemonNewSpace();
    txtNeededSpace->setText(ToQString(HexText(m_newSpace)));
    m_file = owner->LoadedFile();
    m_trainer = owner->Editor().CurrentTrainerIndex;

    PreviewKeys();
    txtNewOffset->setFocus();
}

void RepointPartyDialog::Form_Activate() {
    // An empty party needs no room: nothing to look for.
    if (m_newSpace == 0) {
        txtSuggested->setText(SuggestionText(std::nullopt));
        m_searchPending = false;
        return;
    }
    // The dialog is drawn before the scan holds the program up.
    if (!ScanAndSuggest(m_file, HexValue(txtOldOffset), kPartyScanNeeded, kPartyScanChunk,
                        txtSuggested, txtNewOffset, m_suggest))
        return;
    m_searchPending = false;
}

bool RepointPartyDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtSuggested && event->type() == QEvent::MouseButtonRelease) {
        if (const auto offset = HexValue(txtSuggested)) {
            txtNewOffset->setText(ToQString(HexText(*offset)).rightJustified(6, QLatin1Char('0')));
            txtNewOffset->setFocus();
        }
        return true;
    }
    return RelocationDialog::eventFilter(watched, event);
}

void RepointPartyDialog::txtNewOffset_Change() {
    const QString text = txtNewOffset->text();
    bool acceptable =
        RepointOffsetAcceptable(text.toStdU16String(), txtOldOffset->text().toStdU16String());
    QString refusal;
    if (acceptable) {
        const QString upper = text.toUpper();
        if (upper != text) {
            txtNewOffset->setText(upper); // runs this rule again
            return;
        }
        txtNewOffset->end(false);
        if (m_targetCheck) refusal = m_targetCheck(HexValue(txtNewOffset).value_or(-1));
        acceptable = refusal.isEmpty();
    }
    lblTarget->setText(refusal);
    lblTarget->setToolTip(refusal);
    txtNewOffset->setAccessibleDescription(refusal);
    cmdOK->setEnabled(acceptable);
}

void RepointPartyDialog::cmdOK_Click() {
    cmdOK->setEnabled(false);
    if (Owner()->LoadedFile() != m_file || Owner()->Editor().CurrentTrainerIndex != m_trainer) {
        ShowWarning(this, QString::fromLatin1(kStaleRepoint));
        txtNewOffset_Change();
        return;
    }
    // Bytes that are no table and no party, but not free space either, may
    // be data the editor does not know: the user decides.
    if (m_freeCheck && !m_freeCheck(HexValue(txtNewOffset).value_or(-1))) {
        const QString question =
            QStringLiteral("The %1 bytes at %2 are not free space (not all 00 or all FF). "
                           "Overwrite them with the party?")
                .arg(m_newSpace)
                .arg(txtNewOffset->text());
        if (Ask(this, question, {Choice::Overwrite, Choice::Cancel}) != Choice::Overwrite) {
            txtNewOffset_Change();
            return;
        }
    }
    Status moved;
    {
        BusyCursor wait;
        moved = m_moveParty(txtOldOffset->text().toStdU16String(),
                            txtNewOffset->text().toStdU16String(), FillByte(cboFillByte));
    }
    if (!moved) {
        // Nothing was written when the file could not be opened; the dialog
        // stays for another try or Cancel.
        ShowFailure(QStringLiteral("repointing the party"), moved.error());
        txtNewOffset_Change();
        return;
    }
    close();
}

} // namespace tolvane
