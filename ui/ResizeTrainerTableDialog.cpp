/*
 * Runs "Edit Trainer Amount". The constructor fills the read-only boxes and connects the two
 * editable boxes before giving them text, so their change rules (onNewAmountChanged,
 * onNewOffsetChanged) run for the starting values. Each edit recomputes the needed bytes, the
 * refusal line, the flag warning and whether OK is enabled through UpdateOkButton. Request gathers
 * the boxes into a ResizeRequest for both the target check and the resize. OK sets m_isBusy, which
 * refuses Escape and any close until the resize and the list reload have finished.
 */
#include "ui/ResizeTrainerTableDialog.h"
#include "ui/QtConversions.h"

#include "space/FreeSpace.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "ui/Prompts.h"
#include "ui/TextBoxes.h"
#include "ui_ResizeTrainerTableDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace tolvane {

namespace {

// The smallest size the form was laid out for; the width grows to fit the flag warning.
constexpr int kWidth = 289;
constexpr int kHeight = 211;

// Shown when IsCurrent reports a changed table; nothing is written then.
const char kStaleTable[] = "The trainer table has changed since this dialog was opened. Nothing "
                           "was written; open Edit Trainer Amount again.";

// The room is shown in hexadecimal, like every number in the dialog.
QString FlagWarningText(int32_t room) {
    return QStringLiteral("Trainers past %1: \"defeated\" flags overlap other game flags.")
        .arg(ToQString(ToHexU(room)));
}

// The dialog is as wide as the flag warning needs in the window's font.
int DialogWidth(const QWidget* parent, int32_t room) {
    // Without a parent, the default font is measured.
    const QFontMetrics metrics(parent ? parent->font() : QFont());
    // The width is the text's advance plus 20 pixels of margin, but never below kWidth: an advance
    // of 300 gives 320, one of 200 gives 289.
    return std::max(kWidth, metrics.horizontalAdvance(FlagWarningText(room)) + 16 + 4);
}

} // namespace

// The width is computed before the base constructor runs, because the base fixes the size.
ResizeTrainerTableDialog::ResizeTrainerTableDialog(QWidget* parent, Table table, Calls calls)
    : RelocationDialog(parent, QStringLiteral("Edit Trainer Amount"),
                       DialogWidth(parent, table.FlagRoom), kHeight),
      m_ui(std::make_unique<Ui::ResizeTrainerTableDialog>()), m_table(std::move(table)),
      m_calls(std::move(calls)) {
    m_ui->setupUi(this);
    // Scripts and tests know the dialog by this name.
    setObjectName(QStringLiteral("frmAmount"));
    m_oldAmountBox = m_ui->txtOldAmount;
    m_newAmountBox = m_ui->txtNewAmount;
    m_fillList = m_ui->cboFillByte;
    AddFillChoices(m_fillList);
    m_oldOffsetBox = m_ui->txtOldOffset;
    m_newOffsetBox = m_ui->txtNewOffset;
    m_neededBytesBox = m_ui->txtNeededSpace;
    m_suggestedBox = m_ui->txtSuggested;
    m_hexNote = m_ui->Label8;
    GreyNote(m_hexNote);

    // The game keeps one "defeated" flag per trainer in a range of fixed
    // size; past it the flags of the extra trainers are other game flags.
    // The line keeps its place while hidden, so showing it moves nothing else.
    m_flagWarning = m_ui->lblFlagWarning;
    // With the size kept while hidden, toggling the warning leaves the layout as it was.
    QSizePolicy keepPlace = m_flagWarning->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_flagWarning->setSizePolicy(keepPlace);
    m_flagWarning->setText(FlagWarningText(m_table.FlagRoom));
    m_flagWarning->setToolTip(
        QStringLiteral("The game keeps one \"defeated\" flag per trainer, with room for %1 "
                       "trainers; the flags of trainers past them are other game flags.")
            .arg(ToQString(ToHexU(m_table.FlagRoom))));
    RedRefusal(m_flagWarning);
    // Beside the suggestion: why the table cannot go where it is asked to.
    m_refusalLabel = m_ui->lblTarget;
    RedRefusal(m_refusalLabel);
    // No default button: Enter means nothing special here.
    m_okButton = m_ui->cmdOK;
    m_cancelButton = m_ui->cmdCancel;
    for (QLineEdit* box : {m_oldAmountBox, m_oldOffsetBox, m_neededBytesBox, m_suggestedBox})
        LockBox(box);
    // Neither box takes a "0x" prefix: both hold bare hex digits.
    InstallHexKeyFilter(m_newAmountBox);
    InstallHexKeyFilter(m_newOffsetBox);
    // OK stays off until UpdateOkButton finds the typed values acceptable.
    m_okButton->setEnabled(false);

    connect(m_newAmountBox, &QLineEdit::textChanged, this,
            &ResizeTrainerTableDialog::onNewAmountChanged);
    connect(m_newOffsetBox, &QLineEdit::textChanged, this,
            &ResizeTrainerTableDialog::onNewOffsetChanged);
    connect(m_okButton, &QPushButton::clicked, this, &ResizeTrainerTableDialog::onOkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);

    // The connections come first, so setting the new amount below runs its change rule and sets
    // the warning and OK for the starting amount.
    m_fillList->setCurrentIndex(0);
    m_oldAmountBox->setText(ToQString(ToHexU(m_table.Amount)));
    m_oldOffsetBox->setText(ToQString(ToHexU(m_table.Offset)));
    m_newAmountBox->setText(m_oldAmountBox->text());
    m_newAmountBox->end(false);
    // Set after the new amount, this overwrites the figure its rule computed, so the box starts
    // with what the table takes now.
    m_neededBytesBox->setText(ToQString(ToHexU(m_table.Bytes)));

    PreviewKeys();
    m_newAmountBox->setFocus();
}

ResizeTrainerTableDialog::~ResizeTrainerTableDialog() = default;

void ResizeTrainerTableDialog::onFirstActivation() {
    // The first byte after the current table.
    const std::optional<int64_t> offset = HexValue(m_oldOffsetBox);
    const std::optional<int64_t> size = HexValue(m_neededBytesBox);
    std::optional<int64_t> start;
    // The scan starts right past the table: an offset of 23EAC8 with 2A8 bytes starts it at
    // 23ED70. Without either value, there is no start and no scan.
    if (offset && size) start = *offset + *size;
    // The new-offset box is passed so it gets its digit limit from the file length.
    if (!ScanAndSuggest(m_table.File, start, kTableScanNeeded, kTableScanChunk, m_suggestedBox,
                        m_newOffsetBox))
        return;
    m_searchPending = false;
    activateWindow();
}

void ResizeTrainerTableDialog::CloseOnEscape() {
    // While OK is working, Escape does nothing.
    if (!m_isBusy) close();
}

void ResizeTrainerTableDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the dialog open during the resize and the list reload.
    if (m_isBusy) {
        event->ignore();
        return;
    }
    RelocationDialog::closeEvent(event);
}

void ResizeTrainerTableDialog::UpdateOkButton() {
    // Below, the needed bytes follow (amount + 1) × TrainerSize for amounts 1 to FFF. For example,
    // 10 trainers of 28 bytes need 11 × 28 = 2A8.
    const ResizeDialogState state = AmountDialogState(
        m_newAmountBox->text().toStdU16String(), m_oldAmountBox->text().toStdU16String(),
        m_newOffsetBox->text().toStdU16String(), m_oldOffsetBox->text().toStdU16String(),
        m_table.TrainerSize);
    // The bytes the table needs follow the amount as it is typed.
    if (const auto amount = HexValue(m_newAmountBox); amount && *amount >= 1 && *amount <= 0xFFF)
        m_neededBytesBox->setText(ToQString(ToHexU((*amount + 1) * m_table.TrainerSize)));
    QString refusal;
    // The target check is asked only when the values themselves already pass.
    if (state.OkEnabled && m_calls.Target) refusal = m_calls.Target(Request());
    m_refusalLabel->setText(refusal);
    m_refusalLabel->setToolTip(refusal);
    m_newOffsetBox->setAccessibleDescription(refusal);
    // OK needs acceptable values, an empty refusal and no work in progress.
    m_okButton->setEnabled(state.OkEnabled && refusal.isEmpty() && !m_isBusy);
}

void ResizeTrainerTableDialog::UpdateFlagWarning() {
    const std::optional<int64_t> amount = HexValue(m_newAmountBox);
    // Shown only for an amount that reads and exceeds the room: with room 2E6, 2E7 shows it.
    m_flagWarning->setVisible(amount && *amount > m_table.FlagRoom);
}

void ResizeTrainerTableDialog::onNewAmountChanged() {
    UpdateOkButton();
    const QString text = m_newAmountBox->text();
    // Empty or non-hexadecimal text is left as typed.
    if (!text.isEmpty() && IsHexNumber(text.toStdU16String())) {
        m_newAmountBox->end(false);
        // "0", "00" and "000" become "1"; a changed text runs this rule again.
        const QString shown = ToQString(NormalizeAmountText(text.toStdU16String()));
        if (shown != text) {
            m_newAmountBox->setText(shown);
            m_newAmountBox->end(false);
            // The new setText runs this rule again, and that pass updates the flag warning.
            return;
        }
    }
    UpdateFlagWarning();
}

void ResizeTrainerTableDialog::onNewOffsetChanged() {
    UpdateOkButton();
    const QString text = m_newOffsetBox->text();
    // Upper-casing waits for six characters, so a short text stays as typed; the setText runs this
    // rule once more with text that is already upper case.
    if (text.size() >= 6 && IsHexNumber(text.toStdU16String())) {
        const QString upper = text.toUpper();
        if (upper != text) m_newOffsetBox->setText(upper);
        m_newOffsetBox->end(false);
    }
}

ResizeRequest ResizeTrainerTableDialog::Request() const {
    ResizeRequest request;
    request.OldAmount = m_table.Amount;
    // An unreadable amount becomes 0 and an unreadable or too large offset becomes -1, so the
    // request carries no stale value.
    request.NewAmount = static_cast<int32_t>(HexValue(m_newAmountBox).value_or(0));
    request.OldOffset = m_table.Offset;
    const int64_t newOffset = HexValue(m_newOffsetBox).value_or(-1);
    request.NewOffset = newOffset <= INT32_MAX ? static_cast<int32_t>(newOffset) : -1;
    // The table moves when the offset text changed, as the user sees it.
    request.Move = m_newOffsetBox->text() != m_oldOffsetBox->text();
    request.TrainerSize = m_table.TrainerSize;
    request.TrainerPointer = m_table.TrainerPointer;
    request.Fill = FillByte(m_fillList);
    return request;
}

void ResizeTrainerTableDialog::onOkClicked() {
    // Any OK that arrives while a resize is running is ignored.
    if (m_isBusy) return;
    if (m_calls.IsCurrent && !m_calls.IsCurrent()) {
        ShowWarning(this, QString::fromLatin1(kStaleTable));
        return;
    }
    // Only an amount past the flag room asks first; any answer but OK writes nothing.
    if (const auto amount = HexValue(m_newAmountBox); amount && *amount > m_table.FlagRoom) {
        const QString question =
            FlagWarningText(m_table.FlagRoom) + QStringLiteral(" Resize anyway?");
        if (Ask(this, question, {Choice::Ok, Choice::Cancel}) != Choice::Ok) return;
    }
    // Busy is set and both buttons are disabled before anything is written, so no close and no
    // second OK gets through.
    m_isBusy = true;
    m_okButton->setEnabled(false);
    m_cancelButton->setEnabled(false);
    Status resized;
    {
        BusyCursor wait;
        resized = m_calls.Resize(Request());
        if (resized) {
            // Re-reading the list lets the window repaint; a request to close
            // that arrives meanwhile is refused until the list is complete.
            hide();
            if (m_calls.ReloadList) m_calls.ReloadList();
        }
    }
    // Cleared once the wait cursor is gone, whatever the result.
    m_isBusy = false;
    if (!resized) {
        // On failure the dialog stays visible: Cancel comes back and OK is judged again from the
        // boxes.
        m_cancelButton->setEnabled(true);
        UpdateOkButton();
        ShowFailure(QStringLiteral("resizing the trainer table"), resized.error());
        return;
    }
    // Closing after success deletes the hidden dialog.
    close();
}

} // namespace tolvane
