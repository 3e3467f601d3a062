#pragma once
// Collects what a patch is made from and where it goes: a clean ROM the user
// picks, or the backup of the ROM as it was opened; BPS, or IPS for ROMs
// that IPS can reach. The window makes the patch from the request.
#include "exchange/Patch.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class CreatePatchDialog;
}

namespace tolvane {

struct CreatePatchRequest {
    QString Source; // the ROM the patch starts from
    bool FromBackup = false;
    QString PatchFile; // where it is written
    PatchFormat Format = PatchFormat::Bps;
};

class CreatePatchDialog : public QDialog {
    Q_OBJECT
  public:
    // `backupPath` is empty while the ROM has no backup; `romLength` decides
    // whether IPS can carry the ROM.
    CreatePatchDialog(const QString& romPath, int64_t romLength, const QString& backupPath,
                      const QString& lastCleanRom, QWidget* parent = nullptr);
    ~CreatePatchDialog() override;

    CreatePatchRequest request() const;
    // OK: an existing patch file the user did not pick in the file dialog
    // (which asked already) is replaced only when the user says so.
    void accept() override;

  private:
    void onBrowseCleanClicked();
    void onBrowsePatchClicked();
    void onFormatChanged();
    void updateOk();

    std::unique_ptr<Ui::CreatePatchDialog> m_ui;
    QString m_backupPath;
    QString m_pickedPatchFile; // chosen in the file dialog, replacing included
};

} // namespace tolvane
