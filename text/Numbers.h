#pragma once
// Numbers as the program shows and reads them: upper-case hexadecimal for
// offsets, pointers and trainer ids, decimal for everything else. Every layer
// formats and parses numbers here, so a number reads the same wherever it is
// shown and a text is accepted by the same rule wherever it is typed. The
// UTF-16 forms (the U suffix) serve the editor's boxes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// ---- formatting

// Upper-case hexadecimal with at least `minDigits` digits (zeros in front;
// fewer than one counts as one); negative values are their 64-bit two's
// complement. ToHex(0x1A2B) == "1A2B", ToHex(0x1A, 6) == "00001A".
std::string ToHex(int64_t value, int minDigits = 1);
std::u16string ToHexU(int64_t value, int minDigits = 1);
// The same after "0x", the way messages write offsets and pointers: "0x1A2B".
std::string ToPrefixedHex(int64_t value, int minDigits = 1);

// Exactly the last `width` digits of the upper-case hexadecimal of `value`'s
// 32-bit two's complement, zeros in front, as trainer ids are shown
// (ToHexLowDigits(0x1ABC, 3) == "ABC"). Never more than seven zeros go in
// front, so a wide `width` gives at most seven more characters than the
// digits; a `width` below one gives an empty text.
std::string ToHexLowDigits(int32_t value, int width);
std::u16string ToHexLowDigitsU(int32_t value, int width);

// Decimal digits, a minus first when negative, no separators.
std::u16string ToDecimalU(int64_t value);
// Puts the same text in `text`, in the room it already has.
void AssignDecimal(std::u16string& text, int64_t value);
// Decimal digits in groups of three split by commas: "1,234,567"; a minus
// first when negative.
std::string ToGroupedDecimal(int64_t value);

// ---- parsing: each reads a whole text and gives nothing for any other text

// A number box's text: an optional sign, decimal digits, and commas between
// digits as thousands separators, anywhere ("1,500", "-7", "+0012", "1,2");
// values beyond 2^40 either way are refused. No spaces.
std::optional<int64_t> ParseDecimal(std::u16string_view text);
std::optional<int64_t> ParseDecimal(std::string_view text);
// One to nine decimal digits and nothing else: no sign, no separators.
std::optional<int64_t> ParseDigits(std::u16string_view text);
std::optional<int64_t> ParseDigits(std::string_view text);
// Decimal digits only, any number of them; the value, or `cap` (not negative)
// when the value is larger.
std::optional<int64_t> ParseDigitsUpTo(std::u16string_view text, int64_t cap);
// One to eight hexadecimal digits (either case) and nothing else: no "0x",
// no sign, and no more than eight digits even when the first ones are zeros.
std::optional<int64_t> ParseHex(std::u16string_view text);
std::optional<int64_t> ParseHex(std::string_view text);
// An index as the trainer list shows it, hexadecimal with or without "0x"
// ("01A", "1a" and "0x1A" are all 26): the digits follow IsHexNumber's rule,
// and the value is at most INT32_MAX.
std::optional<int32_t> ParseHexIndex(std::string_view text);

// True for hexadecimal digits (either case) of which at most eight follow the
// leading zeros: a 32-bit value however many zeros it is written with.
bool IsHexNumber(std::u16string_view text);
bool IsHexNumber(std::string_view text);

} // namespace tolvane
