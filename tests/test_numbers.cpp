// Numbers as the program shows and reads them: each formatter's exact
// output, and the exact texts each parser takes and refuses.
#include "text/Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using Parsed = std::optional<int64_t>;
constexpr Parsed kRefused = std::nullopt;

// Each byte becomes one char16_t unchanged. ASCII therefore gives the same text in UTF-16, but the
// bytes of a UTF-8 character beyond ASCII become several code units of 0x80 to 0xFF each, not that
// character.
std::u16string Wide(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Edge values and a spread of others, the same every run.
std::vector<int64_t> SampleValues() {
    // The fixed values sit where the digit count changes (9/10, 15/16, 255/256, 0xFFF/0x1000) and
    // at the ends of the 32- and 64-bit ranges. The negatives bring out the two's complement
    // texts.
    std::vector<int64_t> values = {0,   1,         9,         10,         15,        16,
                                   255, 256,       0xFFF,     0x1000,     0x108960,  -1,
                                   -16, INT32_MAX, INT32_MIN, UINT32_MAX, INT64_MAX, INT64_MIN};
    // A fixed seed gives the same 200 values on every run, so a failing value fails again.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 200; ++i) {
        const uint64_t bits = random();
        // Shifting right by bits % 64, from 0 to 63, spreads the values over every size. A shift
        // of 0 keeps all 64 bits, negative when the top bit is set, a shift of 63 leaves 0 or 1,
        // and a shift of 60 leaves the top four bits, 0 to 15.
        values.push_back(static_cast<int64_t>(bits >> (bits % 64)));
    }
    return values;
}

// ---- formatting

TEST(Numbers, HexAtLeastMinDigits) {
    struct Case {
        int64_t Value;
        int MinDigits;
        std::string Expected;
    };
    // MinDigits pads with zeros but never cuts digits off, and 0 or a negative count acts as 1. A
    // negative value is written as its 64-bit two's complement, so -1 gives sixteen F's.
    const Case cases[] = {
        {0, 1, "0"},
        {0x1A2B, 1, "1A2B"},
        {0x1A, 6, "00001A"},
        {0x1234567, 6, "1234567"}, // more digits than asked for: all of them
        {0x08001234, 8, "08001234"},
        {5, 0, "5"},
        {5, -3, "5"},
        {-1, 1, "FFFFFFFFFFFFFFFF"},
        {INT64_MIN, 1, "8000000000000000"},
        {0xABC, 20, "00000000000000000ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        // All three forms must agree: the UTF-16 text is the widened UTF-8 text, and the prefixed
        // text is the same digits after "0x".
        EXPECT_EQ(ToHex(c.Value, c.MinDigits), c.Expected);
        EXPECT_EQ(ToHexU(c.Value, c.MinDigits), Wide(c.Expected));
        EXPECT_EQ(ToPrefixedHex(c.Value, c.MinDigits), "0x" + c.Expected);
    }
}

// Messages wrote offsets and pointers with printf's "0x%0*llX" of the value
// as unsigned: the texts stay those.
TEST(Numbers, PrefixedHexReadsAsPrintfWroteIt) {
    // Every sample value at three widths is held against snprintf. "%0*llX" takes its width from
    // the argument and prints the unsigned 64-bit pattern in uppercase, so -16 at width 6 becomes
    // "0xFFFFFFFFFFFFFFF0".
    for (const int64_t value : SampleValues())
        for (const int digits : {1, 6, 8}) {
            // Width is at most 8 and a value has at most 16 digits, so "0x", the digits and the
            // terminator fit in 40.
            char expected[40];
            std::snprintf(expected, sizeof expected, "0x%0*llX", digits,
                          static_cast<unsigned long long>(value));
            EXPECT_EQ(ToPrefixedHex(value, digits), expected) << value << " " << digits;
        }
}

TEST(Numbers, HexLowDigits) {
    struct Case {
        int32_t Value, Width;
        std::string Expected;
    };
    // Exactly Width low-order digits of the 32-bit value are kept: 256 at width 2 is 0x100 cut to
    // "00", and 0x1ABC at width 3 is "ABC". -1 is FFFFFFFF, since the value is 32-bit. INT32_MIN
    // at width 9 gains one zero in front of its eight digits, 0xABC at width 12 yields ten
    // characters, and a width of 0 or less yields an empty text.
    const Case cases[] = {
        {255, 2, "FF"},
        {256, 2, "00"},
        {0, 3, "000"},
        {10, 2, "0A"},
        {5, 3, "005"},
        {0x1ABC, 3, "ABC"},
        {-1, 2, "FF"},
        {-1, 8, "FFFFFFFF"},
        {INT32_MIN, 9, "080000000"},
        {INT32_MAX, 8, "7FFFFFFF"},
        {0xABC, 12, "0000000ABC"}, // at most seven zeros in front
        {5, 0, ""},
        {5, -3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        // The UTF-8 and UTF-16 forms must give the same characters.
        EXPECT_EQ(ToHexLowDigits(c.Value, c.Width), c.Expected);
        EXPECT_EQ(ToHexLowDigitsU(c.Value, c.Width), Wide(c.Expected));
    }
}

// The texts the boxes show for numbers, at the ends of their ranges: the
// longest decimal text is INT64_MIN's 20 characters, the longest hexadecimal
// one a negative value's 16 digits.
TEST(Numbers, DecimalAndHexAtTheEndsOfTheirRanges) {
    struct Case {
        int64_t Value;
        std::u16string Decimal, Hex;
    };
    // INT32_MIN's hex text is FFFFFFFF80000000 because the value is taken as a 64-bit integer, so
    // its sign bits fill the top half.
    const Case cases[] = {
        {0, u"0", u"0"},
        {9, u"9", u"9"},
        {10, u"10", u"A"},
        {255, u"255", u"FF"},
        {0x108960, u"1083744", u"108960"},
        {-1, u"-1", u"FFFFFFFFFFFFFFFF"},
        {INT32_MAX, u"2147483647", u"7FFFFFFF"},
        {INT32_MIN, u"-2147483648", u"FFFFFFFF80000000"},
        {INT64_MAX, u"9223372036854775807", u"7FFFFFFFFFFFFFFF"},
        {INT64_MIN, u"-9223372036854775808", u"8000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(ToDecimalU(c.Value), c.Decimal);
        EXPECT_EQ(ToHexU(c.Value), c.Hex);
        // Assigned over a longer text, nothing of that text is left.
        std::u16string text = u"previous text, longer than any number";
        // The starting text is longer than INT64_MIN's 20 characters, so any tail left behind
        // would make the comparison fail.
        AssignDecimal(text, c.Value);
        EXPECT_EQ(text, c.Decimal);
    }
}

TEST(Numbers, GroupedDecimal) {
    struct Case {
        int64_t Value;
        std::string Expected;
    };
    // Commas go every three digits counted from the right, and the minus sign stays outside the
    // groups: -100000 gives "-100,000", with no comma after the sign.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {65536, "65,536"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-1, "-1"},
        {-1234, "-1,234"},
        {-100000, "-100,000"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToGroupedDecimal(c.Value), c.Expected) << c.Value;
}

// ---- parsing. Each text is read both as UTF-8 and as UTF-16, where a
// parser reads both, and the two must agree.

TEST(Numbers, ParseDecimalTakesANumberBoxText) {
    // 2^40 is 1099511627776, the largest size accepted with either sign; one more is refused.
    constexpr int64_t kLargest = int64_t{1} << 40;
    // One leading sign is taken, leading zeros in any number (the 32-character text still reads as
    // 2^40), and commas only between digits, in any grouping. Spaces, decimal points, exponents
    // and hex prefixes are refused. The 14-digit text is past 2^40, and the 23-digit one must be
    // refused rather than read as a wrapped value.
    const std::pair<std::string, Parsed> cases[] = {
        {"0", 0},
        {"5", 5},
        {"-0", 0},
        {"+5", 5},
        {"-3", -3},
        {"007", 7},
        {"1,500", 1500},
        {"-1,000", -1000},
        {"1,2", 12}, // separators are not counted into groups of three
        {"1,099,511,627,776", kLargest},
        {"1099511627776", kLargest},
        {"-1099511627776", -kLargest},
        {"00000000000000000001099511627776", kLargest},
        {"1099511627777", kRefused},
        {"-1099511627777", kRefused},
        {"10000000000000", kRefused},
        {"99999999999999999999999", kRefused},
        {"", kRefused},
        {"+", kRefused},
        {"-", kRefused},
        {"+-1", kRefused},
        {"--1", kRefused},
        {",1", kRefused},
        {"1,", kRefused},
        {"1,,2", kRefused},
        {"-,1", kRefused},
        {" 1", kRefused},
        {"1 ", kRefused},
        {"1.0", kRefused},
        {"1e3", kRefused},
        {"0x10", kRefused},
        {"&H10", kRefused},
        {"12x", kRefused},
        {"\xEF\xBC\x91", kRefused}, // a full-width 1
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDecimal(text), expected);
        // The widened text is the same characters in UTF-16, and both parsers must return the same
        // optional.
        EXPECT_EQ(ParseDecimal(Wide(text)), expected);
    }
    // A character beyond ASCII is no digit, whatever its low byte is.
    EXPECT_EQ(ParseDecimal(u"\u0131"), kRefused);
    // Only the ASCII comma separates groups, so a full-width comma between digits refuses the text
    // rather than making it 1000.
    EXPECT_EQ(ParseDecimal(u"1\uFF0C000"), kRefused); // a full-width comma
}

TEST(Numbers, ParseDecimalReadsBackEveryDecimalText) {
    for (int64_t value : SampleValues()) {
        // The remainder keeps the sign of the value, and its size is at most 2^40, so each value
        // lies within what ParseDecimal takes. INT64_MIN, for example, becomes a negative number
        // no larger than 2^40 in size.
        value %= (int64_t{1} << 40) + 1;
        // Both the plain text and the comma-grouped text must read back to the value.
        EXPECT_EQ(ParseDecimal(ToDecimalU(value)), value);
        EXPECT_EQ(ParseDecimal(ToGroupedDecimal(value)), value);
    }
}

TEST(Numbers, ParseDigitsTakesOneToNineDigits) {
    // One to nine ASCII digits and nothing else. Length counts characters, so "0000000001" is
    // refused for its ten characters although its value is 1; nine nines, 999999999, is the
    // largest value.
    const std::pair<std::string, Parsed> cases[] = {
        {"0", 0},
        {"7", 7},
        {"65535", 65535},
        {"123456789", 123456789},
        {"999999999", 999999999},
        {"000000001", 1},
        {"0000000001", kRefused},
        {"1234567890", kRefused},
        {"", kRefused},
        {"+1", kRefused},
        {"-1", kRefused},
        {"1,000", kRefused},
        {" 1", kRefused},
        {"1 ", kRefused},
        {"1a", kRefused},
        {"0x1", kRefused},
        {"1.5", kRefused},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDigits(text), expected);
        EXPECT_EQ(ParseDigits(Wide(text)), expected);
    }
    // The low byte of U+0131 equals the ASCII digit '1', so a parser that looked only at that byte
    // would take it.
    EXPECT_EQ(ParseDigits(u"\u0131"), kRefused);
}

TEST(Numbers, ParseDigitsUpToStopsAtTheCap) {
    constexpr int64_t kCap = 65536;
    // Values above the cap give the cap instead of a refusal. Even the 29-digit text, which does
    // not fit in 64 bits, must give the cap and not a wrapped value. Leading zeros in any number
    // are fine, but a non-digit refuses the text even after the cap is passed.
    const std::pair<std::u16string, Parsed> cases[] = {
        {u"0", 0},
        {u"12", 12},
        {u"65535", 65535},
        {u"65536", kCap},
        {u"65537", kCap},
        {u"99999999999999999999999999999", kCap},
        {u"0000000000000000000000000000012", 12},
        {u"", kRefused},
        {u"+1", kRefused},
        {u"-1", kRefused},
        {u"1a", kRefused},
        {u"99999999999999999999999999999x", kRefused},
        {u"\u0131", kRefused},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseDigitsUpTo(text, kCap), expected) << "a text of " << text.size();
    // With a cap of 0, any digit text gives 0.
    EXPECT_EQ(ParseDigitsUpTo(u"5", 0), 0);
}

TEST(Numbers, ParseHexTakesOneToEightDigits) {
    // One to eight hex digits in either case, with no prefix, sign or space; a ninth character
    // refuses the text even if it is a zero. The two-character cases try the characters just
    // outside each digit range: '/' and ':' either side of 0 to 9, '@' and '`' just before 'A' and
    // 'a', and 'G' and 'g' just after 'F' and 'f'.
    const std::pair<std::string, Parsed> cases[] = {
        {"0", 0},
        {"F", 15},
        {"ff", 255},
        {"1a2B", 0x1A2B},
        {"108960", 0x108960},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"00000001", 1},
        {"000000001", kRefused}, // nine characters, though the value fits
        {"123456789", kRefused},
        {"", kRefused},
        {"G", kRefused},
        {"0x1", kRefused},
        {"&H1", kRefused},
        {"-1", kRefused},
        {"+1", kRefused},
        {" 1", kRefused},
        {"1 ", kRefused},
        // Two digits, as the text's "\hXX" escapes give them.
        {"f0", 0xF0},
        {"g0", kRefused},
        {"0F", 0x0F},
        {"0G", kRefused},
        {"Aa", 0xAA},
        {"/0", kRefused},
        {"9:", kRefused},
        {"@`", kRefused},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseHex(text), expected);
        // As with ParseDecimal, the narrow and wide forms must agree.
        EXPECT_EQ(ParseHex(Wide(text)), expected);
    }
    EXPECT_EQ(ParseHex(u"\uFF11"), kRefused); // a full-width digit
    EXPECT_EQ(ParseHex(u"\u0141"), kRefused); // low byte 'A'
}

TEST(Numbers, ParseHexReadsBackEveryHexText) {
    for (const int64_t value : SampleValues()) {
        // Keeping the low 32 bits holds every text to eight digits at most; -1 becomes 0xFFFFFFFF,
        // read back as 4294967295.
        const auto low = static_cast<uint32_t>(value);
        EXPECT_EQ(ParseHex(ToHexU(low)), int64_t{low});
        // The eight-digit zero-padded text stays within ParseHex's eight characters, so it must
        // read back too.
        EXPECT_EQ(ParseHex(ToHexLowDigits(static_cast<int32_t>(low), 8)), int64_t{low});
    }
}

TEST(Numbers, ParseHexIndexTakesTheListsForm) {
    // An optional "0x" or "0X", then any number of leading zeros, then at most eight significant
    // digits whose value fits in int32. "80000000" is one past INT32_MAX and is refused, as is
    // anything after the digits or a second prefix.
    const std::pair<std::string, std::optional<int32_t>> cases[] = {
        {"01A", 26},
        {"1a", 26},
        {"0x1A", 26},
        {"0X1a", 26},
        {"0", 0},
        {"000", 0},
        {"0x0", 0},
        {"19F", 0x19F},
        {"7FFFFFFF", INT32_MAX},
        {"000000007FFFFFFF", INT32_MAX},    // leading zeros do not count
        {"00000007FFFFFFFF", std::nullopt}, // nine digits after them
        {"0x000000000001", 1},
        {"80000000", std::nullopt},
        {"0x80000000", std::nullopt},
        {"FFFFFFFF", std::nullopt},
        {"123456789", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"x1", std::nullopt},
        {"0x0x1", std::nullopt},
        {"0x 1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"&H1", std::nullopt},
        {"1G", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseHexIndex(text), expected) << text;
}

TEST(Numbers, IsHexNumber) {
    // Leading zeros do not count against the limit. "00ffffffff" passes with eight digits after
    // its zeros, while "100000000" has nine and fails, as does "123456789". Unlike ParseHex, a
    // text of nine or ten characters can therefore pass.
    const std::pair<std::string, bool> cases[] = {
        {"", false},         {"G", false},         {"123456789", false}, {"100000000", false},
        {"8000000", true},   {"1a2B", true},       {"0", true},          {"FFFFFFFF", true},
        {"000000001", true}, {"0000000000", true}, {" 1", false},        {"1 ", false},
        {"-1", false},       {"+1", false},        {"&H1", false},       {"0x1", false},
        {"1.0", false},      {"00ffffffff", true},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IsHexNumber(text), expected);
        // The narrow and wide forms must give the same answer.
        EXPECT_EQ(IsHexNumber(Wide(text)), expected);
    }
    EXPECT_FALSE(IsHexNumber(u"１")); // a full-width digit is no hexadecimal digit
}

} // namespace
} // namespace tolvane
