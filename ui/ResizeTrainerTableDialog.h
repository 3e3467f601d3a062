#pragma once
// "Edit Trainer Amount": grows, shrinks or moves the ROM's trainer table. The
// dialog collects the new amount, the new offset and the fill byte; the main
// window's editor rewrites the table, and the main window re-reads its list.
#include "space/Relocation.h"
#include "ui/RepointPartyDialog.h"

#include <functional>

class QCloseEvent;

namespace tolvane {

class ResizeTrainerTableDialog : public RelocationDialog {
    Q_OBJECT
  public:
    // Rewrites the table as asked (opening the ROM for writing before the
    // first byte changes), stores the new count and re-reads the list in the
    // editor. The main window supplies it (it owns the editor).
    using ResizeTable = std::function<Status(const ResizeRequest&)>;

    // Why the table cannot be written where a request puts it, or empty text.
    using TargetCheck = std::function<QString(const ResizeRequest&)>;

    ResizeTrainerTableDialog(MainWindow* owner, ResizeTable resizeTable,
                             TargetCheck targetCheck = {});

    // Set while OK rewrites the table and the main window re-reads its list:
    // every request to close the dialog, or the main window, is refused then.
    bool IsBusy() const { return m_isBusy; }

  protected:
    void Form_Activate() override;
    void Form_Escape() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void UpdateOkButton();
    void UpdateFlagWarning();
    void txtNewAmount_Change();
    void txtNewOffset_Change();
    void cmdOK_Click();
    ResizeRequest Request() const;

    ResizeTable m_resizeTable;
    TargetCheck m_targetCheck;
    bool m_isBusy = false;
    // What the dialog was opened for: OK refuses once the table or the ROM changed.
    QString m_file;
    int32_t m_oldAmount = 0;
    int32_t m_oldOffset = 0;
    int32_t m_flagRoom = 0;

    QLineEdit* txtOldAmount = nullptr;
    QLineEdit* txtNewAmount = nullptr;
    QComboBox* cboFillByte = nullptr;
    QLineEdit* txtOldOffset = nullptr;
    QLineEdit* txtNewOffset = nullptr;
    QLineEdit* txtNeededSpace = nullptr;
    QLineEdit* txtSuggested = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lblFlagWarning = nullptr;
    QLabel* lblTarget = nullptr; // why the new place is refused
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace tolvane
