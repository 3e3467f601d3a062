/*
 * Lists the trainer classes with their numbers, ties each value box to the check box that switches
 * it, and redraws the preview on every change. request() turns the form into a BatchRequest or a
 * reason for refusing. updatePreview() hands a valid request to the injected previewer, or shows
 * the refusal. It enables OK only for an error-free preview that changes something.
 */
#include "ui/BatchEditDialog.h"

#include "ui_BatchEditDialog.h"

#include <QPushButton>

namespace tolvane {

BatchEditDialog::BatchEditDialog(const QStringList& classNames, BatchPreviewer previewer,
                                 QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::BatchEditDialog>()),
      m_previewer(std::move(previewer)) {
    m_ui->setupUi(this);
    for (int i = 0; i < classNames.size(); ++i) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 %2").arg(i, 3, 10, QLatin1Char('0')).arg(classNames[i]),
            m_ui->lstClasses);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The class number is kept in UserRole, so request() reads it without parsing the row
        // text.
        item->setData(Qt::UserRole, i);
    }
    // Each value box is named by the check box that switches it on, and is
    // disabled while that box is unticked.
    const std::pair<QCheckBox*, QSpinBox*> switched[] = {{m_ui->chkScale, m_ui->spnScale},
                                                         {m_ui->chkAdd, m_ui->spnAdd},
                                                         {m_ui->chkMinLevel, m_ui->spnMinLevel},
                                                         {m_ui->chkMaxLevel, m_ui->spnMaxLevel},
                                                         {m_ui->chkAiValue, m_ui->spnAiValue}};
    for (const auto& [check, box] : switched) {
        box->setAccessibleName(check->text());
        box->setEnabled(check->isChecked());
        connect(check, &QCheckBox::toggled, box, &QWidget::setEnabled);
        // Both a switch and a value change redraw the preview, so ticking or unticking a box shows
        // its effect at once.
        connect(check, &QCheckBox::toggled, this, &BatchEditDialog::updatePreview);
        connect(box, &QSpinBox::valueChanged, this, &BatchEditDialog::updatePreview);
    }
    m_ui->txtRange->setAccessibleName(m_ui->optRange->text());
    // A range typed is the range meant: left on "All trainers", OK would
    // change every trainer.
    connect(m_ui->txtRange, &QLineEdit::textEdited, m_ui->optRange,
            [this] { m_ui->optRange->setChecked(true); });
    // textChanged, unlike textEdited, also fires when a box is set from code, so every change to
    // these boxes refreshes the preview.
    for (QLineEdit* box : {m_ui->txtRange, m_ui->txtName, m_ui->txtSetFlags, m_ui->txtClearFlags})
        connect(box, &QLineEdit::textChanged, this, &BatchEditDialog::updatePreview);
    // toggled fires when the range option is checked and when it is unchecked, so moving either
    // way redraws the preview.
    connect(m_ui->optRange, &QRadioButton::toggled, this, &BatchEditDialog::updatePreview);
    connect(m_ui->lstClasses, &QListWidget::itemChanged, this, &BatchEditDialog::updatePreview);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    updatePreview();
}

BatchEditDialog::~BatchEditDialog() = default;

std::optional<BatchRequest> BatchEditDialog::request(QString* why) const {
    // The reason is stored only when the caller asked for one. The empty optional lets each failed
    // check return in one step.
    auto refuse = [why](const QString& text) {
        if (why) *why = text;
        return std::nullopt;
    };
    BatchRequest r;
    // With the range option off, Selection.Range keeps its default and the range text is not
    // parsed at all.
    if (m_ui->optRange->isChecked()) {
        const auto range = ParseTrainerRange(m_ui->txtRange->text().toStdString());
        if (!range) return refuse(QString::fromStdString(range.error().Description));
        r.Selection.Range = *range;
    }
    // Ticked classes go in list order, which is class-number order. With none ticked, the list
    // stays empty.
    for (int i = 0; i < m_ui->lstClasses->count(); ++i)
        if (const QListWidgetItem* item = m_ui->lstClasses->item(i);
            item->checkState() == Qt::Checked)
            r.Selection.Classes.push_back(item->data(Qt::UserRole).toInt());
    r.Selection.NameContains = m_ui->txtName->text().toStdU16String();

    // Only switched-on boxes set a field; unticked ones keep their default, so the edit leaves
    // that part alone.
    BatchEdit& e = r.Edit;
    if (m_ui->chkScale->isChecked()) e.LevelPercent = m_ui->spnScale->value();
    if (m_ui->chkAdd->isChecked()) e.LevelDelta = m_ui->spnAdd->value();
    if (m_ui->chkMinLevel->isChecked()) e.MinLevel = m_ui->spnMinLevel->value();
    if (m_ui->chkMaxLevel->isChecked()) e.MaxLevel = m_ui->spnMaxLevel->value();
    if (m_ui->chkAiValue->isChecked()) e.AiValue = m_ui->spnAiValue->value();
    // The set and clear boxes share one parse. A blank box is skipped and keeps its default bits.
    for (auto [box, bits] : {std::pair{m_ui->txtSetFlags, &e.SetFlags},
                             std::pair{m_ui->txtClearFlags, &e.ClearFlags}}) {
        if (box->text().trimmed().isEmpty()) continue;
        const auto value = ParseFlagBits(box->text().trimmed().toStdString());
        if (!value) return refuse(QString::fromStdString(value.error().Description));
        *bits = *value;
    }
    // The checks run in order: range, flag text, "nothing chosen", then CheckBatchEdit. The first
    // failure is the reason shown.
    if (!e.Any()) return refuse(QStringLiteral("Choose what to change."));
    if (auto s = CheckBatchEdit(e); !s)
        return refuse(QString::fromStdString(s.error().Description));
    return r;
}

void BatchEditDialog::updatePreview() {
    QString why;
    const auto r = request(&why);
    BatchPreview preview;
    // The previewer runs only for a valid request. A refusal becomes the preview's error, so both
    // paths end in the same display code.
    if (r)
        preview = m_previewer(*r);
    else
        preview.Error = why;
    // count(1, ...) gives "1 trainer" and count(3, ...) gives "3 trainers".
    auto count = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    // How much changes comes first: a range or a filter wider than meant
    // shows before the lines are read.
    const QString summary = preview.Changes == 0
                                ? QStringLiteral("Nothing changes.")
                                : QStringLiteral("Changes %1 and %2.")
                                      .arg(count(preview.Trainers, "trainer", "trainers"),
                                           count(preview.Members, "party member", "party members"));
    // An error replaces the whole preview. Otherwise the summary line comes first, then the
    // previewer's lines.
    m_ui->txtPreview->setPlainText(preview.Error.isEmpty()
                                       ? (QStringList{summary} + preview.Lines).join(u'\n')
                                       : preview.Error);
    // OK is enabled only when there is no error and at least one change.
    m_ui->buttonBox->button(QDialogButtonBox::Ok)
        ->setEnabled(preview.Error.isEmpty() && preview.Changes > 0);
}

} // namespace tolvane
