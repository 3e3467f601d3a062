#pragma once
// The 64x64 sprite box: shows the editor's picture, with transparent pixels
// letting the box's background through.
#include "sprite/Sprite.h"

#include <QImage>
#include <QWidget>

namespace tolvane {

class SpriteBox : public QWidget {
    Q_OBJECT
  public:
    explicit SpriteBox(QWidget* parent = nullptr);

    // Takes a copy of `picture` when `serial` differs from the one shown.
    void Show(const SpriteImage& picture, uint64_t serial);
    const QImage& Image() const { return m_image; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_image;
    uint64_t m_serial = 0;
};

} // namespace tolvane
