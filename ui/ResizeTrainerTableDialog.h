#pragma once
// "Edit Trainer Amount": grows, shrinks or moves the ROM's trainer table. The
// dialog collects the new amount, the new offset and the fill byte into a
// ResizeRequest; the main window's editor rewrites the table, and the main
// window re-reads its list.
#include "space/Relocation.h"
#include "ui/RelocationDialog.h"

#include <cstdint>
#include <functional>
#include <memory>

class QCloseEvent;

namespace Ui {
class ResizeTrainerTableDialog;
}

namespace tolvane {

class ResizeTrainerTableDialog : public RelocationDialog {
    Q_OBJECT
  public:
    // The trainer table as the main window knows it when the dialog opens.
    struct Table {
        QString File;       // the ROM, scanned for free space
        int32_t Amount = 0; // trainers in the table
        int32_t Offset = 0; // where the table starts
        int32_t Bytes = 0;  // what the table takes now
        int32_t TrainerSize = 0;
        int32_t TrainerPointer = 0;
        int32_t FlagRoom = 0; // trainers the game keeps a "defeated" flag for
    };

    // Rewrites the table as asked (opening the ROM for writing before the
    // first byte changes) and stores the new count in the editor.
    using ResizeTable = std::function<Status(const ResizeRequest&)>;
    // False once the main window shows another ROM or the table changed
    // since the dialog opened: OK then writes nothing.
    using StillCurrent = std::function<bool()>;
    // Why the table cannot be written where a request puts it, or empty text.
    using TargetCheck = std::function<QString(const ResizeRequest&)>;

    struct Calls {
        ResizeTable Resize;
        StillCurrent IsCurrent;
        TargetCheck Target;               // optional
        std::function<void()> ReloadList; // re-reads the trainer list after a resize
    };

    ResizeTrainerTableDialog(QWidget* parent, Table table, Calls calls);
    ~ResizeTrainerTableDialog() override;

    // Set while OK rewrites the table and the main window re-reads its list:
    // every request to close the dialog, or the main window, is refused then.
    bool IsBusy() const { return m_isBusy; }

  protected:
    void onFirstActivation() override;
    void CloseOnEscape() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void UpdateOkButton();
    void UpdateFlagWarning();
    void onNewAmountChanged();
    void onNewOffsetChanged();
    void onOkClicked();
    ResizeRequest Request() const;

    std::unique_ptr<Ui::ResizeTrainerTableDialog> m_ui;
    Table m_table;
    Calls m_calls;
    bool m_isBusy = false;

    QLineEdit* m_oldAmountBox = nullptr;
    QLineEdit* m_newAmountBox = nullptr;
    QComboBox* m_fillList = nullptr;
    QLineEdit* m_oldOffsetBox = nullptr;
    QLineEdit* m_newOffsetBox = nullptr;
    QLineEdit* m_neededBytesBox = nullptr;
    QLineEdit* m_suggestedBox = nullptr;
    QLabel* m_hexNote = nullptr;
    QLabel* m_flagWarning = nullptr;
    QLabel* m_refusalLabel = nullptr; // why the new place is refused
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace tolvane
