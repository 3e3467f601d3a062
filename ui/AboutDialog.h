#pragma once
// The About box: product name, version, description, legal notice, and a
// "Web" button that opens the project's page in the browser. Esc closes it.
#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class AboutDialog;
}

namespace tolvane {

// The project's web page, opened by "Web".
inline constexpr const char* kWebAddress = "https://tolvane.invalid/";

QString ProductName();    // "Tolvane"
QString VersionText();    // "v0.9.0": the project version
QString LegalNotice();    // "Copyright © 2026 The Tolvane developers"
QString AppDescription(); // the one-line description

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    // Owned by `parent` and centred on it.
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    QLabel* lblAppName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblCopyright = nullptr;
    QPushButton* cmdWeb = nullptr;
    QPushButton* cmdOK = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void onWebClicked();

    std::unique_ptr<Ui::AboutDialog> m_ui;
};

} // namespace tolvane
