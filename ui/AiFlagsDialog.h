#pragma once
// The 32 bits of a trainer's "Unknown" value as a check list, each named as
// the game's AI knows it. The dialog only collects the value; the window
// puts it into the box, where the box's own rule stores it.
#include "rom/GameProfile.h"

#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui {
class AiFlagsDialog;
}

namespace tolvane {

class AiFlagsDialog : public QDialog {
    Q_OBJECT
  public:
    AiFlagsDialog(GameFamily family, uint32_t flags, QWidget* parent = nullptr);
    ~AiFlagsDialog() override;

    // The value the ticks make.
    uint32_t flags() const;

  private:
    void showValue();

    std::unique_ptr<Ui::AiFlagsDialog> m_ui;
};

} // namespace tolvane
