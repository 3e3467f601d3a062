#include "ui/RomInfoPanel.h"
#include "ui_RomInfoPanel.h"

#include "rom/GameProfile.h"
#include "ui/Pictures.h"

namespace tolvane {

RomInfoPanel::RomInfoPanel(QWidget* parent)
    : QGroupBox(parent), m_ui(std::make_unique<Ui::RomInfoPanel>()) {
    m_ui->setupUi(this);
}

RomInfoPanel::~RomInfoPanel() = default;

void RomInfoPanel::Setup() {
    QFont bold = font();
    bold.setBold(true);
    for (QLabel* label : {m_ui->lblName, m_ui->lblCode, m_ui->lblLanguage, m_ui->lblVersion})
        label->setFont(bold);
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
    for (QLabel* label : {m_ui->lblName, m_ui->lblCode, m_ui->lblLanguage, m_ui->lblVersion})
        label->adjustSize();
}

void RomInfoPanel::Reset() {
    for (QLabel* label : {m_ui->lblName, m_ui->lblCode, m_ui->lblLanguage, m_ui->lblVersion}) {
        label->setText(QStringLiteral("???"));
        label->adjustSize();
    }
    m_ui->imgFlag->setPixmap(FlagPicture(0));
}

} // namespace tolvane
