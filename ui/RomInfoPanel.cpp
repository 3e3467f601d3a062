#include "ui/RomInfoPanel.h"
#include "ui_RomInfoPanel.h"

#include "rom/GameProfile.h"
#include "ui/Pictures.h"

#include <QStyle>
#include <QStyleOptionGroupBox>

namespace tolvane {

RomInfoPanel::RomInfoPanel(QWidget* parent)
    : QGroupBox(parent), m_ui(std::make_unique<Ui::RomInfoPanel>()) {
    m_ui->setupUi(this);
}

RomInfoPanel::~RomInfoPanel() = default;

void RomInfoPanel::Setup() {
    FitValues();
    m_ui->shpFlag->setBackgroundRole(QPalette::Dark);
    m_ui->imgFlag->setPixmap(FlagPicture(0));
}

void RomInfoPanel::ShowHeader(const RomHeader& header) {
    // Header texts are padded with zero bytes.
    auto text = [](const std::string& bytes) {
        QString shown = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (const qsizetype nul = shown.indexOf(QChar(0)); nul >= 0) shown.truncate(nul);
        return shown;
    };
    m_ui->lblName->setText(text(header.GameTitle));
    m_ui->lblCode->setText(text(header.Code()));
    m_ui->lblVersion->setText(text(header.VersionText()));
    if (const auto language = LanguageOfRegion(header.RegionLetter)) {
        m_ui->lblLanguage->setText(QString::fromLatin1(language->Language));
        m_ui->imgFlag->setPixmap(FlagPicture(language->Flag));
    }
    FitValues();
}

void RomInfoPanel::Reset() {
    for (QLabel* label : {m_ui->lblName, m_ui->lblCode, m_ui->lblLanguage, m_ui->lblVersion})
        label->setText(QStringLiteral("???"));
    m_ui->imgFlag->setPixmap(FlagPicture(0));
    FitValues();
}

void RomInfoPanel::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    FitValues();
}

void RomInfoPanel::FitValues() {
    // The frame keeps its place and width, and a title has up to twelve
    // characters: one too wide for its room is drawn smaller, so that every
    // character shows (a cut-off "R" reads as an "I").
    QGridLayout* grid = m_ui->romInfoLayout;
    const QMargins margins = grid->contentsMargins();
    const int start = margins.left() + grid->columnMinimumWidth(0);
    QStyleOptionGroupBox frame;
    initStyleOption(&frame);
    const int inner =
        style()
            ->subControlRect(QStyle::CC_GroupBox, &frame, QStyle::SC_GroupBoxContents, this)
            .width();
    for (QLabel* label : {m_ui->lblName, m_ui->lblCode, m_ui->lblLanguage, m_ui->lblVersion}) {
        // The version shares its row with the flag.
        const int room = inner - start - margins.right() -
                         (label == m_ui->lblVersion ? grid->columnMinimumWidth(2) : 0);
        QFont bold = font();
        bold.setBold(true);
        while (QFontMetrics(bold).horizontalAdvance(label->text()) > room && bold.pointSizeF() > 5)
            bold.setPointSizeF(bold.pointSizeF() - 0.25);
        label->setFont(bold);
        label->adjustSize();
    }
}

} // namespace tolvane
