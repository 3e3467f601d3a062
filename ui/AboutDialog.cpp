#include "ui/AboutDialog.h"

#include "ui/Pictures.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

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

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(place);
    return label;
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
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    // Captions go through tr(), so a translation can replace them; Qt's fonts
    // are Unicode, so no character set needs choosing for any language.
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About"));
    setFixedSize(kWidth, kHeight);
    setWindowIcon(AppIcon());

    auto* imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(16, 8, 32, 32);
    imgIcon->setPixmap(AppIcon().pixmap(32, 32));

    QPalette grey = palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));

    lblAppName = MakeLabel(this, "lblAppName", ProductName(), {64, 16});
    lblAppName->setFont(LabelFont(11.25, true));
    lblAppName->adjustSize();

    lblVersion = MakeLabel(this, "lblVersion", VersionText(), {376, 32});
    lblVersion->setFont(LabelFont(6, true));
    lblVersion->setPalette(grey);
    lblVersion->adjustSize();
    // A longer version number grows to the left rather than out of the box.
    lblVersion->move(std::min(376, kWidth - 4 - lblVersion->width()), 32);

    lblDescription = MakeLabel(this, "lblDescription", AppDescription(), {16, 64});
    lblDescription->adjustSize();

    // Opaque, so the notice interrupts the line drawn behind it.
    lblCopyright =
        MakeLabel(this, "lblCopyright", QStringLiteral("  %1  ").arg(LegalNotice()), {14, 99});
    lblCopyright->setPalette(grey);
    lblCopyright->setAutoFillBackground(true);
    lblCopyright->adjustSize();

    cmdWeb = new QPushButton(tr("Web"), this);
    cmdWeb->setObjectName(QStringLiteral("cmdWeb"));
    cmdWeb->setGeometry(248, 116, 76, 23);
    cmdWeb->setAutoDefault(false);
    connect(cmdWeb, &QPushButton::clicked, this, &AboutDialog::onWebClicked);

    cmdOK = new QPushButton(tr("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(328, 116, 76, 23);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // The box's only stops, left to right; every label reads as its own text.
    setTabOrder(cmdWeb, cmdOK);
    cmdOK->setFocus();
}

void AboutDialog::onWebClicked() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebAddress)));
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    // Esc is the "Web" button's key here; the box closes with OK or the
    // window's close button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdWeb->click();
        return;
    }
    QDialog::keyPressEvent(event);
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
