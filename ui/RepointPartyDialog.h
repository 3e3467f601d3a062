#pragma once
// "Repoint": moves a party that outgrew its bytes in the ROM to a place the
// user chooses, helped by a free-space suggestion. Also the frame both
// relocation dialogs share ("Repoint" and "Edit Trainer Amount"): a fixed,
// modeless tool window centred on the main window, whose own key handler
// sees every key first (Escape closes it), and which scans the ROM for free
// space once, on its first activation.
#include "app/Error.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {

class MainWindow;

// ---- shared by both relocation dialogs

// The hexadecimal boxes' key filter: Backspace, Ctrl+C/V/X, 0-9 and A-F
// pass, a-f are typed as A-F, every other character is dropped. Keys that
// type no character (caret movement, Delete, Tab) pass. Pasted text is not
// filtered here: the box's change rule judges the whole text.
void InstallHexKeyFilter(QLineEdit* box);

// The hourglass for the length of a scope (a dialog's scan or its OK).
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

class RelocationDialog : public QWidget {
    Q_OBJECT
  public:
    // Set when the dialog is made; cleared by the scan of its first activation.
    bool SearchPending() const { return m_searchPending; }
    // Shows the dialog modeless, centred on its owner, and activates it.
    void Show();

  protected:
    RelocationDialog(MainWindow* owner, const QString& title, int width, int height);

    // The scan of the first activation.
    virtual void Form_Activate() = 0;
    // Escape, from any control. Closes the dialog unless it refuses.
    virtual void Form_Escape();

    // A caption ("Old Offset") above a box; the box carries the caption
    // without its colon as its accessible name and is the label's buddy.
    QLabel* AddLabel(const char* name, const QString& caption, int x, int y);
    QLineEdit* AddBox(const char* name, const QString& caption, int x, int y, int w);
    QComboBox* AddFillList(const QString& caption, int x, int y, int w);
    QPushButton* AddButton(const char* name, const QString& text, int x, int y);
    // The note every relocation dialog carries.
    QLabel* AddNote(const char* name, int x, int y);
    // Makes the form's key handler see every key of every control first.
    void PreviewKeys();

    // The byte written over vacated space: the chosen entry read as hexadecimal.
    static uint8_t FillByte(const QComboBox* list);
    // "N/A" or the offset in upper-case hexadecimal.
    static QString SuggestionText(std::optional<int32_t> offset);
    // The number a hexadecimal box holds, if any.
    static std::optional<int64_t> HexValue(const QLineEdit* box);

    // Lets the dialog draw, then scans `file` from `start` with the wait
    // cursor, shows the suggestion in `suggested` and gives `newOffset` its
    // 6 or 7 digits. False when the dialog went away while events were pumped.
    // `scan`, when given, finds the suggestion instead of the plain scan.
    using Scan = std::function<std::optional<int32_t>(int32_t start)>;
    bool ScanAndSuggest(const QString& file, std::optional<int64_t> start, int32_t needed,
                        int32_t chunk, QLineEdit* suggested, QLineEdit* newOffset,
                        const Scan& scan = {});

    MainWindow* Owner() const { return m_owner; }
    void ShowFailure(const QString& action, const Error& error);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_searchPending = true;

  private:
    MainWindow* m_owner;
    bool m_scanning = false; // the scan pumps events: an activation meanwhile starts no second one
};

// ---- the party repoint

class RepointPartyDialog : public RelocationDialog {
    Q_OBJECT
  public:
    // Fills the old party bytes with `fill`, points the trainer at the new
    // offset and saves it; nothing is written when the ROM cannot be opened
    // for writing. The main window supplies it (it owns the editor).
    using MoveParty = std::function<Status(std::u16string_view oldOffset,
                                           std::u16string_view newOffset, uint8_t fill)>;

    // Why the party cannot go to an offset (what lies there), or empty text.
    using TargetCheck = std::function<QString(int64_t offset)>;
    // True when the party's bytes at an offset are free space (all 00 or all FF).
    using FreeCheck = std::function<bool(int64_t offset)>;

    RepointPartyDialog(MainWindow* owner, MoveParty moveParty, TargetCheck targetCheck = {},
                       FreeCheck freeCheck = {}, Scan suggest = {});

  protected:
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void txtNewOffset_Change();
    void cmdOK_Click();

    MoveParty m_moveParty;
    TargetCheck m_targetCheck;
    FreeCheck m_freeCheck;
    Scan m_suggest;
    // What the dialog was opened for: OK refuses once the main window shows
    // another trainer or another ROM, so the fill never hits another party.
    QString m_file;
    int32_t m_trainer = -1;
    int32_t m_newSpace = 0;

    QLineEdit* txtOldOffset = nullptr;
    QLineEdit* txtNewOffset = nullptr;
    QComboBox* cboFillByte = nullptr;
    QLineEdit* txtNeededSpace = nullptr;
    QLineEdit* txtSuggested = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblTarget = nullptr; // why the new offset is refused
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace tolvane
