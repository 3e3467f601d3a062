/*
 * Keeps a number box's range, text, last valid value and read number in step. SetText, SetNumber
 * and SetValue each set m_number to m_value, while SetNumber and SetValue only mark the text as
 * due, and Text() builds it when it is first asked for.
 */
#include "form/NumberBox.h"

#include <algorithm>

namespace tolvane {

void NumberBox::SetMin(int32_t min) {
    m_min = std::clamp(min, -kUpDownLimit, kUpDownLimit);
}

void NumberBox::SetMax(int32_t max) {
    m_max = std::clamp(max, -kUpDownLimit, kUpDownLimit);
}

const std::u16string& NumberBox::SetText(std::u16string_view text) {
    if (text.empty()) {
        Clear();
        return m_text;
    }
    m_textDue = false;
    const auto n = ParseDecimal(text);
    if (n && InRange(*n)) {
        m_value = static_cast<int32_t>(*n);
        m_text = text;
    } else {
        // An unreadable or out-of-range text puts back the digits of the last valid value.
        AssignDecimal(m_text, m_value);
    }
    m_number = m_value;
    return m_text;
}

void NumberBox::SetNumber(int64_t number) {
    // The decimal text of a number reads back as that number.
    if (InRange(number)) m_value = static_cast<int32_t>(number);
    m_textDue = true;
    m_number = m_value;
}

void NumberBox::SetValue(int32_t value) {
    // With min above max, std::clamp cannot be used, so the value is fixed at min.
    m_value = m_min > m_max ? m_min : std::clamp(value, m_min, m_max);
    m_textDue = true;
    m_number = m_value;
}

} // namespace tolvane
