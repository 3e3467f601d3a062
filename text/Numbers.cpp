#include "text/Numbers.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <system_error>
#include <type_traits>

namespace tolvane {
namespace {

// The largest magnitude a number box's text may have.
constexpr uint64_t kLargestDecimal = uint64_t{1} << 40;

template <class Str> Str HexAs(int64_t value, int minDigits) {
    fmt::memory_buffer digits;
    fmt::format_to(std::back_inserter(digits), "{:0{}X}", static_cast<uint64_t>(value),
                   std::max(minDigits, 1));
    return Str(digits.begin(), digits.end());
}

template <class Str> Str HexLowDigitsAs(int32_t value, int width) {
    if (width <= 0) return Str();
    // Seven zeros and the digits, then the last `width` characters of them.
    char text[7 + 8];
    std::fill_n(text, 7, '0');
    const char* end = fmt::format_to(text + 7, "{:X}", static_cast<uint32_t>(value));
    const auto shown = std::min(static_cast<ptrdiff_t>(width), end - text);
    return Str(end - shown, end);
}

// The standard parsers read char. A UTF-16 text is copied over unit by unit
// when it is ASCII: a wider character is no digit, whatever its low byte.
// `out` has room for the whole text.
template <class Ch> bool CopyAscii(std::basic_string_view<Ch> text, char* out) {
    for (const Ch c : text) {
        if (static_cast<std::make_unsigned_t<Ch>>(c) > 0x7F) return false;
        *out++ = static_cast<char>(c);
    }
    return true;
}

// The value of all of [first, last) as digits in `base`. Read into an
// unsigned type, the standard parser takes digits only: no sign, no prefix,
// no spaces.
template <class T> std::optional<T> WholeValue(const char* first, const char* last, int base) {
    T value{};
    const auto [end, error] = std::from_chars(first, last, value, base);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

template <class Ch> std::optional<int64_t> ParseHexOf(std::basic_string_view<Ch> text) {
    char ascii[8];
    if (text.size() > sizeof ascii || !CopyAscii(text, ascii)) return std::nullopt;
    const auto value = WholeValue<uint32_t>(ascii, ascii + text.size(), 16);
    if (!value) return std::nullopt;
    return int64_t{*value};
}

template <class Ch> std::optional<int64_t> ParseDigitsOf(std::basic_string_view<Ch> text) {
    char ascii[9];
    if (text.size() > sizeof ascii || !CopyAscii(text, ascii)) return std::nullopt;
    const auto value = WholeValue<uint32_t>(ascii, ascii + text.size(), 10);
    if (!value) return std::nullopt;
    return int64_t{*value};
}

template <class Ch> std::optional<int64_t> ParseDecimalOf(std::basic_string_view<Ch> text) {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == Ch('-') || text[0] == Ch('+'))) {
        negative = text[0] == Ch('-');
        i = 1;
    }
    // The digits after the leading zeros, without the separators. The largest
    // value has thirteen of them: a fourteenth makes any number too large.
    char digits[13];
    size_t count = 0;
    bool lastWasDigit = false;
    for (; i < text.size(); ++i) {
        const Ch c = text[i];
        if (c >= Ch('0') && c <= Ch('9')) {
            if (count > 0 || c != Ch('0')) {
                if (count == sizeof digits) return std::nullopt;
                digits[count++] = static_cast<char>(c);
            }
            lastWasDigit = true;
        } else if (c == Ch(',') && lastWasDigit && i + 1 < text.size()) {
            // A separator stands between two digits: never first, last or doubled.
            lastWasDigit = false;
        } else {
            return std::nullopt;
        }
    }
    if (!lastWasDigit) return std::nullopt;
    const uint64_t value = count == 0 ? 0 : *WholeValue<uint64_t>(digits, digits + count, 10);
    if (value > kLargestDecimal) return std::nullopt;
    const auto signedValue = static_cast<int64_t>(value);
    return negative ? -signedValue : signedValue;
}

template <class Ch> bool IsHexNumberOf(std::basic_string_view<Ch> text) {
    if (text.empty()) return false;
    const size_t first = text.find_first_not_of(Ch('0'));
    if (first == std::basic_string_view<Ch>::npos) return true;
    return ParseHexOf(text.substr(first)).has_value();
}

} // namespace

std::string ToHex(int64_t value, int minDigits) {
    return HexAs<std::string>(value, minDigits);
}

std::u16string ToHexU(int64_t value, int minDigits) {
    return HexAs<std::u16string>(value, minDigits);
}

std::string ToPrefixedHex(int64_t value, int minDigits) {
    return "0x" + ToHex(value, minDigits);
}

std::string ToHexLowDigits(int32_t value, int width) {
    return HexLowDigitsAs<std::string>(value, width);
}

std::u16string ToHexLowDigitsU(int32_t value, int width) {
    return HexLowDigitsAs<std::u16string>(value, width);
}

std::u16string ToDecimalU(int64_t value) {
    std::u16string text;
    AssignDecimal(text, value);
    return text;
}

void AssignDecimal(std::u16string& text, int64_t value) {
    const fmt::format_int digits(value);
    text.assign(digits.data(), digits.data() + digits.size());
}

std::string ToGroupedDecimal(int64_t value) {
    // As unsigned, the magnitude of INT64_MIN fits too.
    const fmt::format_int digits(value < 0 ? 0 - static_cast<uint64_t>(value)
                                           : static_cast<uint64_t>(value));
    const size_t size = digits.size();
    std::string out = value < 0 ? "-" : "";
    for (size_t i = 0; i < size; ++i) {
        if (i > 0 && (size - i) % 3 == 0) out += ',';
        out += digits.data()[i];
    }
    return out;
}

std::optional<int64_t> ParseDecimal(std::u16string_view text) {
    return ParseDecimalOf(text);
}
std::optional<int64_t> ParseDecimal(std::string_view text) {
    return ParseDecimalOf(text);
}

std::optional<int64_t> ParseDigits(std::u16string_view text) {
    return ParseDigitsOf(text);
}
std::optional<int64_t> ParseDigits(std::string_view text) {
    return ParseDigitsOf(text);
}

std::optional<int64_t> ParseDigitsUpTo(std::u16string_view text, int64_t cap) {
    std::string ascii(text.size(), '\0');
    if (!CopyAscii(text, ascii.data())) return std::nullopt;
    uint64_t value = 0;
    const char* last = ascii.data() + ascii.size();
    const auto [end, error] = std::from_chars(ascii.data(), last, value);
    if (end != last) return std::nullopt;
    // Digits all through, but more than 64 bits hold: beyond any cap.
    if (error == std::errc::result_out_of_range) return cap;
    if (error != std::errc()) return std::nullopt;
    return value > static_cast<uint64_t>(cap) ? cap : static_cast<int64_t>(value);
}

std::optional<int64_t> ParseHex(std::u16string_view text) {
    return ParseHexOf(text);
}
std::optional<int64_t> ParseHex(std::string_view text) {
    return ParseHexOf(text);
}

std::optional<int32_t> ParseHexIndex(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (!IsHexNumber(text)) return std::nullopt;
    const size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos) return 0;
    // At most eight digits after the zeros: a 32-bit value.
    const auto value = ParseHexOf(text.substr(first));
    if (!value || *value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*value);
}

bool IsHexNumber(std::u16string_view text) {
    return IsHexNumberOf(text);
}
bool IsHexNumber(std::string_view text) {
    return IsHexNumberOf(text);
}

} // namespace tolvane
