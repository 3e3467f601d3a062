#pragma once
// The "ROM Information" frame: the opened ROM's title, game code, language
// (with its flag) and version, as its header holds them; "???" while none
// is open.
#include <QGroupBox>

#include <memory>

namespace Ui {
class RomInfoPanel;
}

namespace tolvane {

struct RomHeader;

class RomInfoPanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit RomInfoPanel(QWidget* parent = nullptr);
    ~RomInfoPanel() override;

    // Once the window's font is set: the values in bold, the flag's frame.
    void Setup();
    void ShowHeader(const RomHeader& header);
    // No ROM: "???" and the empty flag.
    void Reset();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Draws each value in bold, smaller where it is wider than its room.
    void FitValues();
    std::unique_ptr<Ui::RomInfoPanel> m_ui;
};

} // namespace tolvane
