/*
 * Lists one checkable row per flag bit in bit order, so row n stands for bit n. flags() reads the
 * ticks back into a word, and showValue() relabels that value on every tick.
 */
#include "ui/AiFlagsDialog.h"

#include "trainer/AiFlags.h"
#include "ui_AiFlagsDialog.h"

namespace tolvane {

AiFlagsDialog::AiFlagsDialog(GameFamily family, uint32_t flags, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AiFlagsDialog>()) {
    m_ui->setupUi(this);
    for (int bit = 0; bit < kAiFlagBits; ++bit) {
        const QString name = QString::fromStdString(AiFlagName(family, bit));
        auto* item = new QListWidgetItem(
            IsNamedAiFlag(family, bit) ? QStringLiteral("%1 (bit %2)").arg(name).arg(bit) : name,
            m_ui->lstFlags);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Bit 0 is the lowest: flags 0x5 ticks rows 0 and 2.
        item->setCheckState(flags & (uint32_t{1} << bit) ? Qt::Checked : Qt::Unchecked);
    }
    connect(m_ui->lstFlags, &QListWidget::itemChanged, this, &AiFlagsDialog::showValue);
    showValue();
}

AiFlagsDialog::~AiFlagsDialog() = default;

uint32_t AiFlagsDialog::flags() const {
    uint32_t value = 0;
    // item(bit) relies on the rows having been added in bit order, with no other rows in the list.
    for (int bit = 0; bit < kAiFlagBits; ++bit)
        if (m_ui->lstFlags->item(bit)->checkState() == Qt::Checked) value |= uint32_t{1} << bit;
    return value;
}

// Bit 31 ticked alone makes 2147483648, shown as -2147483648; all 32 ticked show as -1.
void AiFlagsDialog::showValue() {
    // As the box will show it: the field is read as a signed number.
    m_ui->lblValue->setText(QStringLiteral("Unknown: %1").arg(static_cast<int32_t>(flags())));
}

} // namespace tolvane
