#include "ui/ResizeTrainerTableDialog.h"
#include "ui/QtConversions.h"

#include "space/FreeSpace.h"
#include "text/Text.h"
#include "trainer/NumberBox.h"
#include "ui/MainWindow.h"
#include "ui/Prompts.h"
#include "ui/TextBoxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace tolvane {

namespace {

constexpr int kWidth = 289;
constexpr int kHeight = 211;

const char kStaleTable[] = "The trainer table has changed since this dialog was opened. Nothing "
                           "was written; open Edit Trainer Amount again.";

QString FlagWarningText(int32_t room) {
    return QStringLiteral("Trainers past %1: \"defeated\" flags overlap other game flags.")
        .arg(ToQString(HexText(room)));
}

// The dialog is as wide as the flag warning needs in the window's font.
int DialogWidth(const MainWindow* owner, int32_t room) {
    return std::max(kWidth,
                    QFontMetrics(owner->font()).horizontalAdvance(FlagWarningText(room)) + 16 + 4);
}

bool IsEmerald(const MainWindow* owner) {
    return owner->Editor().Rom().Profile.Family == GameFamily::Emerald;
}

} // namespace

ResizeTrainerTableDialog::ResizeTrainerTableDialog(MainWindow* owner, ResizeTable resizeTable,
                                                   TargetCheck targetCheck)
    : RelocationDialog(owner, QStringLiteral("Edit Trainer Amount"),
                       DialogWidth(owner, TrainerFlagRoom(IsEmerald(owner))), kHeight),
      m_resizeTable(std::move(resizeTable)), m_targetCheck(std::move(targetCheck)) {
    setObjectName(QStringLiteral("frmAmount"));
    txtOldAmount = AddBox("txtOldAmount", QStringLiteral("Old Amount"), 8, 8, 81);
    txtNewAmount = AddBox("txtNewAmount", QStringLiteral("New Amount"), 96, 8, 81);
    cboFillByte = AddFillList(QStringLiteral("Fill Byte"), 184, 8, 97);
    txtOldOffset = AddBox("txtOldOffset", QStringLiteral("Old Offset"), 8, 52, 81);
    txtNewOffset = AddBox("txtNewOffset", QStringLiteral("New Offset"), 96, 52, 81);
    txtNeededSpace = AddBox("txtNeededSpace", QStringLiteral("Needed Bytes"), 8, 96, 81);
    txtSuggested = AddBox("txtSuggested", QStringLiteral("Suggested"), 96, 96, 81);
    Label8 = AddNote("Label8", 8, 142);

    // The game keeps one "defeated" flag per trainer in a range of fixed
    // size; past it the flags of the extra trainers are other game flags.
    // The line has its own place, so showing it moves nothing else.
    m_flagRoom = TrainerFlagRoom(IsEmerald(owner));
    lblFlagWarning = AddLabel("lblFlagWarning", FlagWarningText(m_flagRoom), 8, 160);
    lblFlagWarning->setToolTip(
        QStringLiteral("The game keeps one \"defeated\" flag per trainer, with room for %1 "
                       "trainers; the flags of trainers past them are other game flags.")
            .arg(ToQString(HexText(m_flagRoom))));
    QPalette red = lblFlagWarning->palette();
    red.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
    lblFlagWarning->setPalette(red);
    lblFlagWarning->hide();
    // Beside the suggestion: why the table cannot go where it is asked to.
    lblTarget = AddLabel("lblTarget", QString(), 184, 96);
    lblTarget->setBuddy(nullptr);
    lblTarget->setWordWrap(true);
    lblTarget->setFixedSize(width() - 192, 44);
    lblTarget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTarget->setPalette(red);

    cmdOK = AddButton("cmdOK", QStringLiteral("OK"), width() - 161, 180);
    cmdCancel = AddButton("cmdCancel", QStringLiteral("Cancel"), width() - 81, 180);
    for (QLineEdit* box : {txtOldAmount, txtOldOffset, txtNeededSpace, txtSuggested})
        LockBox(box);
    txtNewAmount->setMaxLength(3);
    txtNewOffset->setMaxLength(7);
    InstallHexKeyFilter(txtNewAmount);
    InstallHexKeyFilter(txtNewOffset);
    cmdOK->setEnabled(false);

    connect(txtNewAmount, &QLineEdit::textChanged, this,
            &ResizeTrainerTableDialog::txtNewAmount_Change);
    connect(txtNewOffset, &QLineEdit::textChanged, this,
            &ResizeTrainerTableDialog::txtNewOffset_Change);
    connect(cmdOK, &QPushButton::clicked, this, &ResizeTrainerTableDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    // What the dialog shows of the main window at its opening.
    m_file = owner->LoadedFile();
    m_oldAmount = owner->MaxTrainer() + 1;
    m_oldOffset = owner->TrainerOffset();
    cboFillByte->setCurrentIndex(0);
    txtOldAmount->setText(ToQString(HexText(m_oldAmount)));
    txtOldOffset->setText(ToQString(HexText(m_oldOffset)));
    txtNewAmount->setText(txtOldAmount->text());
    txtNewAmount->end(false);
    txtNeededSpace->setText(ToQString(HexText(owner->TrainerOldSpace())));

    PreviewKeys();
    txtNewAmount->setFocus();
}

void ResizeTrainerTableDialog::Form_Activate() {
    // The first byte after the current table.
    const std::optional<int64_t> offset = HexValue(txtOldOffset);
    const std::optional<int64_t> size = HexValue(txtNeededSpace);
    std::optional<int64_t> start;
    if (offset && size) start = *offset + *size;
    if (!ScanAndSuggest(m_file, start, kTableScanNeeded, kTableScanChunk, txtSuggested,
                        txtNewOffset))
        return;
    m_searchPending = false;
    activateWindow();
}

void ResizeTrainerTableDialog::Form_Escape() {
    if (!m_isBusy) close();
}

void ResizeTrainerTableDialog::closeEvent(QCloseEvent* event) {
    if (m_isBusy) {
        event->ignore();
        return;
    }
    RelocationDialog::closeEvent(event);
}

void ResizeTrainerTableDialog::UpdateOkButton() {
    const ResizeDialogState state = AmountDialogState(
        txtNewAmount->text().toStdU16String(), txtOldAmount->text().toStdU16String(),
        txtNewOffset->text().toStdU16String(), txtOldOffset->text().toStdU16String(),
        Owner()->TrainerSize());
    // The bytes the table needs follow the amount as it is typed.
    if (const auto amount = HexValue(txtNewAmount); amount && *amount >= 1 && *amount <= 0xFFF)
        txtNeededSpace->setText(ToQString(HexText((*amount + 1) * Owner()->TrainerSize())));
    QString refusal;
    if (state.OkEnabled && m_targetCheck) refusal = m_targetCheck(Request());
    lblTarget->setText(refusal);
    lblTarget->setToolTip(refusal);
    txtNewOffset->setAccessibleDescription(refusal);
    cmdOK->setEnabled(state.OkEnabled && refusal.isEmpty() && !m_isBusy);
}

void ResizeTrainerTableDialog::UpdateFlagWarning() {
    const std::optional<int64_t> amount = HexValue(txtNewAmount);
    lblFlagWarning->setVisible(amount && *amount > m_flagRoom);
}

void ResizeTrainerTableDialog::txtNewAmount_Change() {
    UpdateOkButton();
    const QString text = txtNewAmount->text();
    if (!text.isEmpty() && IsHexNumber(text.toStdU16String())) {
        txtNewAmount->end(false);
        // "0", "00" and "000" become "1"; a changed text runs this rule again.
        const QString shown = ToQString(NormalizeAmountText(text.toStdU16String()));
        if (shown != text) {
            txtNewAmount->setText(shown);
            txtNewAmount->end(false);
            return;
        }
    }
    UpdateFlagWarning();
}

void ResizeTrainerTableDialog::txtNewOffset_Change() {
    UpdateOkButton();
    const QString text = txtNewOffset->text();
    if (text.size() >= 6 && IsHexNumber(text.toStdU16String())) {
        const QString upper = text.toUpper();
        if (upper != text) txtNewOffset->setText(upper);
        txtNewOffset->end(false);
    }
}

ResizeRequest ResizeTrainerTableDialog::Request() const {
    ResizeRequest request;
    request.OldAmount = m_oldAmount;
    request.NewAmount = static_cast<int32_t>(HexValue(txtNewAmount).value_or(0));
    request.OldOffset = m_oldOffset;
    const int64_t newOffset = HexValue(txtNewOffset).value_or(-1);
    request.NewOffset = newOffset <= INT32_MAX ? static_cast<int32_t>(newOffset) : -1;
    // The table moves when the offset text changed, as the user sees it.
    request.Move = txtNewOffset->text() != txtOldOffset->text();
    request.TrainerSize = Owner()->TrainerSize();
    request.TrainerPointer = Owner()->TrainerPointer();
    request.Fill = FillByte(cboFillByte);
    return request;
}

void ResizeTrainerTableDialog::cmdOK_Click() {
    if (m_isBusy) return;
    const MainWindow* owner = Owner();
    if (owner->LoadedFile() != m_file || owner->MaxTrainer() + 1 != m_oldAmount ||
        owner->TrainerOffset() != m_oldOffset) {
        ShowWarning(this, QString::fromLatin1(kStaleTable));
        return;
    }
    if (const auto amount = HexValue(txtNewAmount); amount && *amount > m_flagRoom) {
        const QString question = FlagWarningText(m_flagRoom) + QStringLiteral(" Resize anyway?");
        if (Ask(this, question, {Choice::Ok, Choice::Cancel}) != Choice::Ok) return;
    }
    m_isBusy = true;
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    Status resized;
    {
        BusyCursor wait;
        resized = m_resizeTable(Request());
        if (resized) {
            // Re-reading the list lets the window repaint; a request to close
            // that arrives meanwhile is refused until the list is complete.
            hide();
            Owner()->ReloadTrainers();
        }
    }
    m_isBusy = false;
    if (!resized) {
        cmdCancel->setEnabled(true);
        UpdateOkButton();
        ShowFailure(QStringLiteral("resizing the trainer table"), resized.error());
        return;
    }
    close();
}

} // namespace tolvane
