#include "trainer/NumberBox.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace tolvane {

namespace {

// The digits are made on the stack and copied once: the editor makes several
// for every trainer it loads.
struct DecimalDigits {
    explicit DecimalDigits(int64_t value) {
        // From the last digit back; the magnitude as unsigned holds INT64_MIN's too.
        uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do {
            Text[--Start] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (value < 0) Text[--Start] = u'-';
    }
    std::u16string_view View() const { return {Text + Start, std::size(Text) - Start}; }
    char16_t Text[24];
    size_t Start = std::size(Text);
};

} // namespace

std::u16string DecimalText(int64_t value) {
    return std::u16string(DecimalDigits(value).View());
}

void AssignDecimalText(std::u16string& text, int64_t value) {
    text.assign(DecimalDigits(value).View());
}

std::u16string HexText(int64_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    auto v = static_cast<uint64_t>(value);
    char16_t text[16];
    size_t at = sizeof text / sizeof text[0];
    do {
        text[--at] = kDigits[v & 15];
        v >>= 4;
    } while (v != 0);
    return std::u16string(text + at, std::size(text) - at);
}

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
    m_value = m_min > m_max ? m_min : std::clamp(value, m_min, m_max);
    m_textDue = true;
    m_number = m_value;
}

} // namespace tolvane
