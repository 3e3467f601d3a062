/*
 * Fills the form from the ROM's path, length and backup path, and proposes a patch named after the
 * ROM in its folder. OK stays enabled only while request() yields both a source and a patch file.
 * request() reads the form anew each time, so updateOk, onBrowsePatchClicked and onFormatChanged
 * all see the current choice. accept() asks before replacing an existing file whose path was not
 * picked in the save dialog.
 */
#include "ui/CreatePatchDialog.h"

#include "ui/Prompts.h"
#include "ui_CreatePatchDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardItemModel>

namespace tolvane {

namespace {

QString Extension(PatchFormat format) {
    return format == PatchFormat::Bps ? QStringLiteral("bps") : QStringLiteral("ips");
}

} // namespace

CreatePatchDialog::CreatePatchDialog(const QString& romPath, int64_t romLength,
                                     const QString& backupPath, const QString& lastCleanRom,
                                     QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CreatePatchDialog>()), m_backupPath(backupPath) {
    m_ui->setupUi(this);
    m_ui->txtCleanRom->setText(lastCleanRom);
    m_ui->txtCleanRom->setAccessibleName(m_ui->optCleanRom->text());
    // The backup is made at the first save; before it the file is as opened.
    m_ui->optBackup->setEnabled(!backupPath.isEmpty());
    m_ui->optBackup->setToolTip(
        backupPath.isEmpty() ? QStringLiteral("Made when the ROM is first saved") : backupPath);
    // IPS offsets have three bytes: a larger ROM needs BPS.
    if (romLength > kIpsReach)
        if (auto* model = qobject_cast<QStandardItemModel*>(m_ui->cboFormat->model()))
            model->item(1)->setEnabled(false);
    const QFileInfo rom(romPath);
    // "/roms/game.gba" gives "/roms/game.bps". completeBaseName drops only the last suffix, so
    // "a.b.gba" gives "a.b.bps".
    m_ui->txtPatchFile->setText(
        rom.dir().filePath(rom.completeBaseName() + QStringLiteral(".bps")));

    connect(m_ui->cmdBrowseClean, &QPushButton::clicked, this,
            &CreatePatchDialog::onBrowseCleanClicked);
    connect(m_ui->cmdBrowsePatch, &QPushButton::clicked, this,
            &CreatePatchDialog::onBrowsePatchClicked);
    connect(m_ui->cboFormat, &QComboBox::currentIndexChanged, this,
            &CreatePatchDialog::onFormatChanged);
    for (QLineEdit* box : {m_ui->txtCleanRom, m_ui->txtPatchFile})
        connect(box, &QLineEdit::textChanged, this, &CreatePatchDialog::updateOk);
    connect(m_ui->optCleanRom, &QRadioButton::toggled, this, &CreatePatchDialog::updateOk);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    updateOk();
}

CreatePatchDialog::~CreatePatchDialog() = default;

CreatePatchRequest CreatePatchDialog::request() const {
    CreatePatchRequest r;
    r.FromBackup = m_ui->optBackup->isChecked();
    // Unless the backup option is on, the clean-ROM box is the source.
    r.Source = r.FromBackup ? m_backupPath : m_ui->txtCleanRom->text();
    r.PatchFile = m_ui->txtPatchFile->text();
    // Index 1 means IPS; any other index means BPS.
    r.Format = m_ui->cboFormat->currentIndex() == 1 ? PatchFormat::Ips : PatchFormat::Bps;
    return r;
}

void CreatePatchDialog::onBrowseCleanClicked() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Clean ROM"), m_ui->txtCleanRom->text(),
        QStringLiteral("GameBoy Advance ROMs (*.gba *.agb *.bin);;All files (*)"));
    if (path.isEmpty()) return;
    m_ui->txtCleanRom->setText(path);
    // Picking a file also selects the clean-ROM option, so the pick becomes the source request()
    // uses.
    m_ui->optCleanRom->setChecked(true);
}

void CreatePatchDialog::onBrowsePatchClicked() {
    const PatchFormat format = request().Format;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Patch File"), m_ui->txtPatchFile->text(),
        format == PatchFormat::Bps ? QStringLiteral("BPS patches (*.bps)")
                                   : QStringLiteral("IPS patches (*.ips)"));
    if (path.isEmpty()) return;
    // Remembered so that accept() does not ask a second time. Typing over it afterwards makes the
    // text differ, and the question comes back.
    m_pickedPatchFile = path;
    m_ui->txtPatchFile->setText(path);
}

void CreatePatchDialog::accept() {
    const QString patch = m_ui->txtPatchFile->text();
    // The question comes only for a typed or default path that exists. Any answer but Overwrite
    // returns and leaves the dialog open.
    if (patch != m_pickedPatchFile && QFileInfo::exists(patch) &&
        Ask(this, QStringLiteral("%1 already exists.\n\nReplace it with the new patch?").arg(patch),
            {Choice::Overwrite, Choice::Cancel}) != Choice::Overwrite)
        return;
    QDialog::accept();
}

void CreatePatchDialog::onFormatChanged() {
    // The file's extension follows the type, as the command line reads it.
    QString path = m_ui->txtPatchFile->text();
    const QFileInfo file(path);
    const QString suffix = file.suffix().toLower();
    // Only a .bps or .ips suffix, in any case, is swapped. "game.BPS" switched to IPS becomes
    // "game.ips", because chop keeps the dot. Other names are left as typed.
    if (suffix == QStringLiteral("bps") || suffix == QStringLiteral("ips")) {
        path.chop(suffix.size());
        m_ui->txtPatchFile->setText(path + Extension(request().Format));
    }
}

// Runs on edits in either path box and on toggling the clean-ROM option, so OK follows the source
// that request() would use.
void CreatePatchDialog::updateOk() {
    const CreatePatchRequest r = request();
    m_ui->buttonBox->button(QDialogButtonBox::Ok)
        ->setEnabled(!r.Source.isEmpty() && !r.PatchFile.isEmpty());
}

} // namespace tolvane
