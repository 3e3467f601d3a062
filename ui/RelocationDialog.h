#pragma once
// The frame both relocation dialogs share ("Repoint" and "Edit Trainer
// Amount"): a fixed, modeless tool window centred on its parent, whose own
// key handler sees every key first (Escape closes it), and which scans the
// ROM for free space once, on its first activation. It knows nothing of the
// main window: each dialog gets the values it shows and the calls that check
// and carry out its request when it is made.
#include "rom/Error.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {

// The hexadecimal boxes' key filter: Backspace, Ctrl+A/C/V/X, 0-9 and A-F
// pass, a-f are typed as A-F, every other character is dropped (with
// `prefix`, an x right after a leading 0 makes "0x"). Keys that type no
// character (caret movement, Delete, Tab) pass. Pasted text is not filtered
// here: the box's change rule judges the whole text.
void InstallHexKeyFilter(QLineEdit* box, bool prefix = false);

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
    // Shows the dialog modeless, centred on its parent, and activates it.
    void Show();

  protected:
    // Takes the parent's font: the places are pixels measured in it.
    RelocationDialog(QWidget* parent, const QString& title, int width, int height);

    // The scan of the first activation.
    virtual void onFirstActivation() = 0;
    // Escape, from any control. Closes the dialog unless it refuses.
    virtual void CloseOnEscape();

    // The colour of the note every relocation dialog carries ("everything
    // here is in hex"): the disabled text's grey.
    static void GreyNote(QLabel* note);
    // The colour of the line that says why a request cannot be carried out.
    static void RedRefusal(QLabel* refusal);
    // The fill byte list's two choices, 00 first.
    static void AddFillChoices(QComboBox* list);
    // Makes the dialog's key handler see every key of every control first.
    void PreviewKeys();
    // True for a key sent to the dialog or one of its controls, false for one
    // sent to an open drop-down list, whose keys are the list's own.
    bool IsOwnKey(QObject* watched) const;

    // The byte written over vacated space: the chosen entry read as hexadecimal.
    static uint8_t FillByte(const QComboBox* list);
    // "N/A" or the offset in upper-case hexadecimal.
    static QString SuggestionText(std::optional<int32_t> offset);
    // The number a hexadecimal box holds, if any.
    static std::optional<int64_t> HexValue(const QLineEdit* box);

    // Lets the dialog draw, then scans `file` from `start` with the wait
    // cursor, shows the suggestion in `suggested` and gives `newOffset`, when
    // given, its 6 or 7 digits. False when the dialog went away while events were pumped.
    // `scan`, when given, finds the suggestion instead of the plain scan.
    using Scan = std::function<std::optional<int32_t>(int32_t start)>;
    bool ScanAndSuggest(const QString& file, std::optional<int64_t> start, int32_t needed,
                        int32_t chunk, QLineEdit* suggested, QLineEdit* newOffset,
                        const Scan& scan = {});

    void ShowFailure(const QString& action, const Error& error);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_searchPending = true;

  private:
    bool m_scanning = false; // the scan pumps events: an activation meanwhile starts no second one
};

} // namespace tolvane
