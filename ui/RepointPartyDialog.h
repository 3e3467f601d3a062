#pragma once
// "Repoint": moves a party that outgrew its bytes in the ROM to a place the
// user chooses, helped by a free-space suggestion. The dialog collects the
// new offset and the fill byte; the main window's editor carries out the
// request while the dialog stays open, so a failure leaves it for another try.
#include "ui/RelocationDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class RepointPartyDialog;
}

namespace tolvane {

// What OK asks for: the party at OldOffset moves to NewOffset, and its old
// bytes are filled with Fill. The offsets are the texts shown: the new one
// may start with "0x" or be a pointer (ReadRepointOffset reads it).
struct PartyRepointRequest {
    std::u16string OldOffset;
    std::u16string NewOffset;
    uint8_t Fill = 0;
};

class RepointPartyDialog : public RelocationDialog {
    Q_OBJECT
  public:
    // The party as the main window shows it when the dialog opens; the dialog
    // does not follow later edits.
    struct Party {
        QString File;            // the ROM, scanned for free space
        QString Offset;          // the party's offset, as the offset box shows it
        int32_t NeededBytes = 0; // the bytes the edited party takes
    };

    // Fills the old party bytes, points the trainer at the new offset and
    // saves it; nothing is written when the ROM cannot be opened for writing.
    using MoveParty = std::function<Status(const PartyRepointRequest&)>;
    // False once the main window shows another trainer or another ROM than
    // the one the dialog was opened for: OK then writes nothing, so the fill
    // never hits another party.
    using StillCurrent = std::function<bool()>;
    // Why the party cannot go to an offset (what lies there), or empty text.
    using TargetCheck = std::function<QString(int64_t offset)>;
    // True when the party's bytes at an offset are free space (all 00 or all FF).
    using FreeCheck = std::function<bool(int64_t offset)>;

    struct Calls {
        MoveParty Move;
        StillCurrent IsCurrent;
        TargetCheck Target; // optional
        FreeCheck Free;     // optional
        Scan Suggest;       // optional: the plain free-space scan without it
    };

    RepointPartyDialog(QWidget* parent, Party party, Calls calls);
    ~RepointPartyDialog() override;

  protected:
    void onFirstActivation() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The offset New Offset means, or why it means none.
    Result<int64_t> newOffset() const;
    void onNewOffsetChanged();
    void onOkClicked();

    std::unique_ptr<Ui::RepointPartyDialog> m_ui;
    Party m_party;
    Calls m_calls;

    QLineEdit* m_oldOffsetBox = nullptr;
    QLineEdit* m_newOffsetBox = nullptr;
    QComboBox* m_fillList = nullptr;
    QLineEdit* m_neededBytesBox = nullptr;
    QLineEdit* m_suggestedBox = nullptr;
    QLabel* m_hexNote = nullptr;
    QLabel* m_refusalLabel = nullptr; // why the new offset is refused
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace tolvane
