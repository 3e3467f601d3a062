/*
 * Turns the editor's sprite picture into a QImage kept by the widget; Show rebuilds it only for a
 * new serial and schedules a repaint, and paintEvent draws the stored image at the top-left
 * corner.
 */
#include "ui/SpriteBox.h"

#include <QPainter>

namespace tolvane {

SpriteBox::SpriteBox(QWidget* parent)
    : QWidget(parent), m_image(kSpriteSide, kSpriteSide, QImage::Format_ARGB32) {
    m_image.fill(Qt::transparent);
    setAutoFillBackground(true);
}

void SpriteBox::Show(const SpriteImage& picture, uint64_t serial) {
    // m_serial starts at 0, so a first call with serial 0 leaves the transparent fill showing.
    if (serial == m_serial) return;
    m_serial = serial;
    for (int y = 0; y < kSpriteSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = 0; x < kSpriteSide; ++x) {
            const uint32_t c = picture.At(x, y);
            // Drawing colours are red + green * 256 + blue * 65536.
            line[x] = c == SpriteImage::kTransparent
                          ? qRgba(0, 0, 0, 0)
                          : qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                 static_cast<int>((c >> 16) & 0xFF));
        }
    }
    update();
}

void SpriteBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

} // namespace tolvane
