#pragma once
// Spin arrows attached to a QLineEdit (the buddy). The buddy's text is checked
// on every change: a text that does not read as a number in the range is
// replaced by the last valid number, an empty text may stay empty, and any
// non-empty text switches a disabled control on. The arrows and the Up/Down
// keys step the number (1, then 3 after 2 s of holding, then 5 after 4 s).
#include "form/NumberBox.h"

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QLineEdit;

namespace tolvane {

class SpinArrowButtons;

class SpinArrows : public QObject {
    Q_OBJECT
  public:
    explicit SpinArrows(QObject* parent = nullptr);
    ~SpinArrows() override;

    // Attaches the arrows to the buddy's right edge and empties the buddy.
    // nullptr detaches. A previous buddy gets its text margins back.
    void SetBuddy(QLineEdit* buddy);
    QLineEdit* Buddy() const;

    // Kept within -32767..32767; setting an unchanged value does nothing.
    // The range may be set before or after the buddy. The buddy's text is not
    // re-checked against a new range until it changes.
    int Min() const { return m_box.Min(); }
    int Max() const { return m_box.Max(); }
    void SetMin(int min);
    void SetMax(int max);

    // The buddy's number when it holds a valid one, else the last valid number.
    int Value() const;
    // Keeps the low 16 bits, limits them to the range and, with a buddy,
    // writes the number into it.
    void SetValue(int value);

    // Reading also sets the buddy's enabled state to the control's.
    bool Enabled();
    void SetEnabled(bool enabled);

    // The arrows light up under the mouse (on by default).
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool hotTrack);

    // 10 or 16; anything else is ignored. A non-empty buddy is redrawn at once.
    int Base() const { return m_base; }
    void SetBase(int base);

    // Writes ToString() into the buddy.
    void Refresh();
    // Base 10 with the locale's thousands separators, base 16 upper-case hex.
    QString ToString() const;
    // The check each buddy text change runs: a valid number becomes Value, an
    // invalid non-empty text is replaced by the last valid number.
    void Validate();

    // Steps by `steps` (sign gives the direction) as the arrows do; no-op while
    // disabled. Returns whether Value changed.
    bool Step(int steps);
    // The step after the arrow or key has been held for `heldMs` milliseconds.
    static int StepForHold(qint64 heldMs);

  signals:
    // Value changed by the arrows, the Up/Down keys or the mouse wheel. The
    // buddy's textChanged carries every change; this one only the stepping.
    void ValueStepped(int value);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class SpinArrowButtons;
    void BuildControl();
    void RemoveControl();
    void PlaceArrows();
    void onBuddyTextChanged();
    std::optional<int32_t> ReadBuddy() const;
    void WriteBuddy(const QString& text);
    void HoldStart();
    void HoldStep(int direction);

    NumberBox m_box; // range and last valid number
    QPointer<QLineEdit> m_buddy;
    // The watched object as a plain QObject: a buddy being destroyed still
    // sends events, and comparing it through its QLineEdit type then is invalid.
    QObject* m_watched = nullptr;
    QPointer<SpinArrowButtons> m_arrows;
    QMargins m_buddyMargins;
    int m_base = 10;
    bool m_enabled = false;
    bool m_hotTrack = true;
    QElapsedTimer m_held; // how long the current arrow or key has been held
};

} // namespace tolvane
