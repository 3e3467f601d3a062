#include "ui/AboutDialog.h"

#include "ui/Pictures.h"
#include "ui_AboutDialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace tolvane {

namespace {

constexpr int kWidth = 412;
constexpr int kHeight = 145;
constexpr int kBandHeight = 52;
const QColor kLineColour(0xC0, 0xC0, 0xC0);

QFont LabelFont(qreal points, bool bold) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

QString ProductName() {
    return QStringLiteral(TOLVANE_PRODUCT_NAME);
}

QString VersionText() {
    // The project version, as `tolvane --version` and `tolvane-cli --version`
    // print it.
    return QStringLiteral("v" TOLVANE_VERSION);
}

QString LegalNotice() {
    return QStringLiteral("Copyright \u00A9 2026 The Tolvane developers");
}

QString AppDescription() {
    return AboutDialog::tr("Edits trainers in a Pok\u00E9mon Advance ROM.");
}

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ui(std::make_unique<Ui::AboutDialog>()) {
    // The form's captions are translatable; Qt's fonts are Unicode, so no
    // character set needs choosing for any language.
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(kWidth, kHeight);
    setWindowIcon(AppIcon());
    m_ui->imgIcon->setPixmap(AppIcon().pixmap(32, 32));
    lblAppName = m_ui->lblAppName;
    lblVersion = m_ui->lblVersion;
    lblDescription = m_ui->lblDescription;
    lblCopyright = m_ui->lblCopyright;
    cmdWeb = m_ui->cmdWeb;
    cmdOK = m_ui->cmdOK;

    QPalette grey = palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    lblAppName->setText(ProductName());
    lblAppName->setFont(LabelFont(11.25, true));
    // A longer version number grows to the left: the band's layout keeps it
    // at the right edge.
    lblVersion->setText(VersionText());
    // At the size of the window's text: smaller, it was too small to read.
    lblVersion->setFont(LabelFont(8.25, true));
    lblVersion->setPalette(grey);
    lblDescription->setText(AppDescription());
    // Opaque, so the notice interrupts the line drawn behind it.
    lblCopyright->setText(QStringLiteral("  %1  ").arg(LegalNotice()));
    lblCopyright->setPalette(grey);

    connect(cmdWeb, &QPushButton::clicked, this, &AboutDialog::onWebClicked);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // The box's only stops, left to right; every label reads as its own text.
    setTabOrder(cmdWeb, cmdOK);
    cmdOK->setFocus();
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::onWebClicked() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebAddress)));
}

void AboutDialog::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), kBandHeight), Qt::white);
    painter.setPen(kLineColour);
    painter.drawLine(0, 49, width(), 49);
    painter.drawLine(6, 106, 406, 106);
    QDialog::paintEvent(event);
}

} // namespace tolvane
