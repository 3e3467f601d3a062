#include "ui/RepointPartyDialog.h"
#include "ui/QtConversions.h"

#include "space/Relocation.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "ui/Prompts.h"
#include "ui/TextBoxes.h"
#include "ui_RepointPartyDialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tolvane {

namespace {

const char kStaleRepoint[] = "The main window no longer shows the trainer this dialog was opened "
                             "for. Nothing was written; open Repoint again.";

} // namespace

RepointPartyDialog::RepointPartyDialog(QWidget* parent, Party party, Calls calls)
    : RelocationDialog(parent, QStringLiteral("Repoint"), 289, 147),
      m_ui(std::make_unique<Ui::RepointPartyDialog>()), m_party(std::move(party)),
      m_calls(std::move(calls)) {
    m_ui->setupUi(this);
    // Scripts and tests know the dialog by this name.
    setObjectName(QStringLiteral("frmRepoint"));
    m_oldOffsetBox = m_ui->txtOldOffset;
    m_newOffsetBox = m_ui->txtNewOffset;
    m_fillList = m_ui->cboFillByte;
    AddFillChoices(m_fillList);
    m_neededBytesBox = m_ui->txtNeededSpace;
    m_suggestedBox = m_ui->txtSuggested;
    m_hexNote = m_ui->Label5;
    GreyNote(m_hexNote);
    // Beside the suggestion: why the offset typed cannot take the party.
    m_refusalLabel = m_ui->lblTarget;
    RedRefusal(m_refusalLabel);
    m_okButton = m_ui->cmdOK;
    m_cancelButton = m_ui->cmdCancel;
    for (QLineEdit* box : {m_oldOffsetBox, m_neededBytesBox, m_suggestedBox})
        LockBox(box);
    // An offset may be typed with "0x" or as an eight-digit pointer; the box
    // has room for both, and what is too long is refused with its reason.
    InstallHexKeyFilter(m_newOffsetBox, /*prefix=*/true);
    m_okButton->setEnabled(false);
    // A click on the suggestion takes it as the new offset.
    m_suggestedBox->installEventFilter(this);

    connect(m_newOffsetBox, &QLineEdit::textChanged, this, &RepointPartyDialog::onNewOffsetChanged);
    connect(m_okButton, &QPushButton::clicked, this, &RepointPartyDialog::onOkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);

    m_fillList->setCurrentIndex(0);
    m_oldOffsetBox->setText(m_party.Offset);
    m_neededBytesBox->setText(ToQString(ToHexU(m_party.NeededBytes)));

    PreviewKeys();
    m_newOffsetBox->setFocus();
}

RepointPartyDialog::~RepointPartyDialog() = default;

void RepointPartyDialog::onFirstActivation() {
    // An empty party needs no room: nothing to look for.
    if (m_party.NeededBytes == 0) {
        m_suggestedBox->setText(SuggestionText(std::nullopt));
        m_searchPending = false;
        return;
    }
    // The dialog is drawn before the scan holds the program up.
    if (!ScanAndSuggest(m_party.File, HexValue(m_oldOffsetBox), kPartyScanNeeded, kPartyScanChunk,
                        m_suggestedBox, nullptr, m_calls.Suggest))
        return;
    m_searchPending = false;
}

bool RepointPartyDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsOwnKey(watched)) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter presses OK, or the button that has the focus (Cancel).
            QPushButton* button = focusWidget() == m_cancelButton ? m_cancelButton : m_okButton;
            if (button->isEnabled()) button->click();
            return true;
        }
    }
    if (watched == m_suggestedBox && event->type() == QEvent::MouseButtonRelease) {
        if (const auto offset = HexValue(m_suggestedBox)) {
            m_newOffsetBox->setText(ToQString(ToHexU(*offset, 6)));
            m_newOffsetBox->setFocus();
        }
        return true;
    }
    return RelocationDialog::eventFilter(watched, event);
}

Result<int64_t> RepointPartyDialog::newOffset() const {
    return ReadRepointOffset(m_newOffsetBox->text().toStdU16String(),
                             m_oldOffsetBox->text().toStdU16String());
}

void RepointPartyDialog::onNewOffsetChanged() {
    const QString text = m_newOffsetBox->text();
    const auto offset = newOffset();
    // An empty box is refused without a word: nothing has been typed yet.
    QString refusal =
        offset || text.isEmpty() ? QString() : QString::fromStdString(offset.error().Description);
    if (offset) {
        // Digits in upper case; the x of "0x" stays small.
        QString upper = text.toUpper();
        if (upper.startsWith(QLatin1String("0X"))) upper[1] = u'x';
        if (upper != text) {
            m_newOffsetBox->setText(upper); // runs this rule again
            return;
        }
        m_newOffsetBox->end(false);
        if (m_calls.Target) refusal = m_calls.Target(*offset);
    }
    const bool acceptable = offset && refusal.isEmpty();
    m_refusalLabel->setText(refusal);
    m_refusalLabel->setToolTip(refusal);
    m_newOffsetBox->setAccessibleDescription(refusal);
    m_okButton->setEnabled(acceptable);
}

void RepointPartyDialog::onOkClicked() {
    m_okButton->setEnabled(false);
    if (m_calls.IsCurrent && !m_calls.IsCurrent()) {
        ShowWarning(this, QString::fromLatin1(kStaleRepoint));
        onNewOffsetChanged();
        return;
    }
    const auto offset = newOffset();
    if (!offset) { // OK is enabled only for an offset it reads
        onNewOffsetChanged();
        return;
    }
    // Bytes that are no table and no party, but not free space either, may
    // be data the editor does not know: the user decides.
    if (m_calls.Free && !m_calls.Free(*offset)) {
        const QString question =
            QStringLiteral("The %1 bytes at %2 are not free space (not all 00 or all FF). "
                           "Overwrite them with the party?")
                .arg(m_party.NeededBytes)
                .arg(ToQString(ToHexU(*offset, 6)));
        if (Ask(this, question, {Choice::Overwrite, Choice::Cancel}) != Choice::Overwrite) {
            onNewOffsetChanged();
            return;
        }
    }
    Status moved;
    {
        BusyCursor wait;
        moved = m_calls.Move({m_oldOffsetBox->text().toStdU16String(),
                              m_newOffsetBox->text().toStdU16String(), FillByte(m_fillList)});
    }
    if (!moved) {
        // Nothing was written when the file could not be opened; the dialog
        // stays for another try or Cancel.
        ShowFailure(QStringLiteral("repointing the party"), moved.error());
        onNewOffsetChanged();
        return;
    }
    close();
}

} // namespace tolvane
