#pragma once
// The value model of a number box with a spin control: a range kept within
// 16 bits, every text change validated, the last valid number put back when a
// text does not read as a number in range, and an empty box allowed to stay
// empty. The window's spin control and the editor's rules share it, so both
// agree on what a box holds.
#include "text/Numbers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

inline constexpr int32_t kUpDownLimit = 32767;

class NumberBox {
  public:
    NumberBox() = default;
    NumberBox(int32_t min, int32_t max) { SetRange(min, max); }

    // Limits to -32767..32767 as the spin control does.
    void SetMin(int32_t min);
    void SetMax(int32_t max);
    void SetRange(int32_t min, int32_t max) {
        SetMin(min);
        SetMax(max);
    }
    int32_t Min() const { return m_min; }
    int32_t Max() const { return m_max; }

    // A change of the box's text. Returns the text the box then holds: the
    // text itself when it is empty or a number in range, else the last valid number.
    const std::u16string& SetText(std::u16string_view text);
    // SetText with the decimal text of `number`, as if its digits were typed.
    void SetNumber(int64_t number);
    // Sets the number as the spin arrows do (limited to the range).
    void SetValue(int32_t value);
    void Clear() {
        m_text.clear();
        m_textDue = false;
        m_number.reset();
    }

    const std::u16string& Text() const {
        if (m_textDue) {
            AssignDecimal(m_text, m_value);
            m_textDue = false;
        }
        return m_text;
    }
    bool Empty() const { return !m_textDue && m_text.empty(); }
    // The number the box shows; nothing while it is empty.
    std::optional<int32_t> Number() const { return m_number; }
    // The last valid number (also while the box is empty).
    int32_t Value() const { return m_value; }
    bool InRange(int64_t n) const { return n >= m_min && n <= m_max; }

  private:
    int32_t m_min = 0, m_max = 0, m_value = 0;
    // A number set as a number shows as the decimal text of m_value, made
    // when the text is first asked for: loading a trainer sets a dozen boxes
    // that only the window ever reads as text.
    mutable std::u16string m_text;
    mutable bool m_textDue = false;
    // What the text reads as a number, kept as the text changes: the boxes
    // are read far more often than they are typed in.
    std::optional<int32_t> m_number;
};

} // namespace tolvane
