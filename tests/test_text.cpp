/*
 * Checks the game's text codec. Two 256-entry tables give the text for each byte, one western and
 * one Japanese. DecodeText walks a field up to 0xFF, writing control bytes with their parameter
 * and naming 0xFD placeholders. EncodeText writes typed text into a fixed, pre-zeroed field and
 * returns how many bytes the whole text needs. Several tests cross-check these: decoding against
 * plain table lookup followed by ReplaceText, and encoding against decoding. ReplaceText and the
 * UTF-8 conversions are tested on their own.
 */
#include "text/Numbers.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

using Bytes = std::vector<uint8_t>;

// Encodes into a zero-filled field the way every caller prepares it.
Bytes Encode(std::u16string_view text, size_t fieldSize = 24) {
    // EncodeText leaves bytes it does not write alone, so the zero fill is part of every expected
    // field.
    Bytes field(fieldSize, 0x00);
    EncodeText(text, field);
    return field;
}

// The first `used` bytes, followed by zeros up to `size`.
Bytes Padded(Bytes used, size_t size = 24) {
    used.resize(size, 0x00);
    return used;
}

// ---- character tables

TEST(CharTables, WesternTableHasTheExpectedShape) {
    // Each byte's text falls into one of four kinds: a single character, several characters, the
    // fallback text "\h" plus two hex digits (for example 0x0A gives "\h0A"), or empty. The four
    // counts add up to 256.
    int one = 0, multi = 0, fallback = 0, empty = 0;
    const auto& western = WesternDecodeTable();
    for (int b = 0; b < 256; ++b) {
        const std::u16string& text = western[b];
        const std::u16string own = u"\\h" + ToHexLowDigitsU(b, 2);
        if (text.empty())
            ++empty;
        else if (text == own)
            ++fallback;
        else if (text.size() == 1)
            ++one;
        else
            ++multi;
    }
    EXPECT_EQ(one, 136);
    EXPECT_EQ(multi, 31);
    EXPECT_EQ(fallback, 88);
    EXPECT_EQ(empty, 1);
    // 0xFF is the only byte with empty text; DecodeText stops there.
    EXPECT_EQ(western[0xFF], u"");
}

TEST(CharTables, JapaneseTableFollowsItsSyllableStructure) {
    const auto& western = WesternDecodeTable();
    const auto& japanese = JapaneseDecodeTable();
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // Every Japanese entry has its own text; none starts with "\h" the way the western
        // fallbacks do.
        EXPECT_NE(japanese[b].rfind(u"\\h", 0), 0u) << "no byte keeps the default text";
        // Byte 0 and the bytes from 0xA1 up share the western text, except 0xAE, which is empty in
        // the Japanese table.
        if (b == 0 || (b >= 0xA1 && b != 0xAE)) {
            EXPECT_EQ(japanese[b], western[b]);
        }
        // 0x51 to 0xA0 repeat 0x01 to 0x50. For example, 0x53 decodes to "U" like 0x03.
        if (b >= 0x51 && b <= 0xA0) {
            EXPECT_EQ(japanese[b], japanese[b - 0x50]);
        }
        if (b >= 0x2F && b <= 0x33) {
            EXPECT_EQ(japanese[b], japanese[b - 0x2E]); // the vowels again
        }
        if (b >= 0x34 && b <= 0x36) {
            EXPECT_EQ(japanese[b], japanese[b - 0x10]); // YA YU YO again
        }
    }
    EXPECT_EQ(japanese[0xAE], u"");
}

TEST(CharTables, SpotEntries) {
    struct Case {
        uint8_t byte;
        std::u16string western, japanese;
    };
    const Case cases[] = {
        {0x00, u" ", u" "},       {0x0A, u"\\h0A", u"KO"},  {0xAE, u"-", u""},
        {0xFF, u"", u""},         {0xB1, u"[\"]", u"[\"]"}, {0xB2, u"\"", u"\""},
        {0x0C, u"Ï", u"SHI"},     {0x12, u"Ú", u"TSU"},     {0x2D, u"&", u"WO"},
        {0x2E, u"+", u"N"},       {0x34, u"[Lv]", u"YA"},   {0x37, u"\\h37", u"GA"},
        {0x42, u"\\h42", u"DJI"}, {0x4F, u"\\h4F", u"PO"},  {0x50, u"\\h50", u"TSU"},
        {0x53, u"PK", u"U"},      {0x56, u"Ké", u"KA"},     {0x5E, u"PO", u"SE"},
        {0x61, u"LL", u"CHI"},    {0x92, u"\\h92", u"DJI"}, {0xA0, u"\\hA0", u"TSU"},
        {0xAF, u"·", u"·"},       {0xEF, u"[>]", u"[>]"},   {0xF7, u"[u]", u"[u]"},
        {0xFA, u"\\l", u"\\l"},   {0xFE, u"\\n", u"\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(WesternDecodeTable()[c.byte], c.western);
        EXPECT_EQ(JapaneseDecodeTable()[c.byte], c.japanese);
    }
}

// The 135 listed characters each map to consecutive bytes starting at their run's `first`. Every
// other UTF-16 code unit encodes to 0x00, the same byte as a space.
TEST(CharTables, EncodeCharCoversExactlyTheListedCharacters) {
    struct Run {
        std::u16string chars;
        uint8_t first;
    };
    const Run runs[] = {
        {u" ", 0x00},
        {u"ÀÁÂÇÈÉÊËÌ", 0x01},
        {u"ÎÏÒÓÔŒÙÚÛÑßàá", 0x0B},
        {u"çèéêëì", 0x19},
        {u"îïòóôœùúûñºª", 0x20},
        {u"&+", 0x2D},
        {u"=;", 0x35},
        {u"¿¡", 0x51},
        {u"Í%()", 0x5A},
        {u"â", 0x68},
        {u"í", 0x6F},
        {u"<>", 0x85},
        {u"0123456789!?.-·", 0xA1},
        {u"\"", 0xB2},
        {u"'", 0xB4},
        {u",", 0xB8},
        {u"/ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 0xBA},
        {u":ÄÖÜäöü", 0xF0},
        // The male and female signs as typed: the game's own glyphs "[m]" and "[f]".
        {u"\u2642\u2640", 0xB5},
    };
    std::vector<bool> listed(0x10000, false);
    size_t total = 0;
    for (const Run& run : runs) {
        for (size_t k = 0; k < run.chars.size(); ++k) {
            SCOPED_TRACE(static_cast<int>(run.chars[k]));
            // For example, 'B' is the second letter after '/' in the run at 0xBA, so it encodes to
            // 0xBC, which is what "AB" gives in the EncodeText cases.
            EXPECT_EQ(EncodeChar(run.chars[k]), run.first + k);
            listed[run.chars[k]] = true;
            ++total;
        }
    }
    EXPECT_EQ(total, 135u);
    // The counter is a char32_t so that it can reach 0x10000 and end the loop; a char16_t counter
    // would wrap to 0 instead.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (!listed[c]) {
            ASSERT_EQ(EncodeChar(static_cast<char16_t>(c)), 0x00) << int(c);
        }
    }
}

// ---- decoding

TEST(DecodeText, Cases) {
    struct Case {
        Bytes bytes;
        std::u16string western, japanese;
    };
    const Case cases[] = {
        {{0xC2, 0xD9, 0xE0, 0xE0, 0xE3, 0xFF, 0x12, 0x34}, u"Hello", u"Hello"},
        {{0xFF, 0xBB, 0xBB}, u"", u""},
        {{0xBB, 0x00, 0x00}, u"A  ", u"A  "},
        {{0xFD, 0x05, 0xFF}, u"\\v\\h05", u"\\v\\h05"},
        {{0xFD, 0x00}, u"\\v\\h00", u"\\v\\h00"},
        {{0xFD, 0x0E}, u"\\v\\h0E", u"\\v\\h0E"},
        {{0xFD, 0x0A}, u"[teamleader]", u"[teamleader]"},
        {{0xFD, 0x01, 0xBB, 0xFD, 0x0D}, u"[player]A[otherlegend]", u"[player]A[otherlegend]"},
        {{0xFC, 0x01}, u"\\c\\h01", u"\\c\\h01"},
        {{0xBB, 0xFD}, u"A\\v", u"A\\v"},
        {{0xFD, 0xFF, 0xBB}, u"\\v\\hFFA", u"\\v\\hFFA"},
        {{0x53, 0x54}, u"PKMN", u"UE"},
        {{0x0A}, u"\\h0A", u"KO"},
        {{0xAE, 0xA2}, u"-1", u"1"},
        {{0x34, 0xA6, 0xFA, 0xFE}, u"[Lv]5\\l\\n", u"YA5\\l\\n"},
        {{}, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(DecodeText(c.bytes, false), c.western);
        EXPECT_EQ(DecodeText(c.bytes, true), c.japanese);
    }
}

// The twelve placeholders use parameters 1 to 4 and 6 to 0x0D; 5 is not one of them.
TEST(DecodeText, AllTwelvePlaceholders) {
    const std::pair<uint8_t, std::u16string> names[] = {
        {0x01, u"[player]"},     {0x02, u"[buffer1]"},
        {0x03, u"[buffer2]"},    {0x04, u"[buffer3]"},
        {0x06, u"[rival]"},      {0x07, u"[game]"},
        {0x08, u"[team]"},       {0x09, u"[otherteam]"},
        {0x0A, u"[teamleader]"}, {0x0B, u"[otherteamleader]"},
        {0x0C, u"[legend]"},     {0x0D, u"[otherlegend]"},
    };
    for (const auto& [param, name] : names) {
        SCOPED_TRACE(param);
        const Bytes field{0xFD, param, 0xFF};
        EXPECT_EQ(DecodeText(field, false), name);
        // A name typed by hand comes back from the ROM as the same name.
        EXPECT_EQ(Encode(name + u"\\x", 4), Padded(field, 4));
    }
}

TEST(DecodeText, AppendTouchesOnlyItsOwnText) {
    // Text already in the string that looks like a placeholder pair stays as it is.
    std::u16string out = u"\\v\\h01|";
    // Placeholder naming covers only the pairs decoded within one call. So the earlier "\v\h01"
    // text stays, and an 0xFD ending one call does not combine with the 0x01 that starts the next;
    // that byte decodes alone as "À".
    DecodeTextAppend(Bytes{0xFD, 0x01, 0xFF}, false, out);
    DecodeTextAppend(Bytes{0xC2, 0xFD}, false, out);
    DecodeTextAppend(Bytes{0x01}, false, out);
    EXPECT_EQ(out, u"\\v\\h01|[player]H\\vÀ");
}

// The decoder names placeholders while it walks; this checks that against the
// plain form: concatenated table texts, then whole-text replacement of the pairs.
TEST(DecodeText, MatchesTableTextsFollowedByPlaceholderReplacement) {
    const std::pair<std::u16string, std::u16string> pairs[] = {
        {u"\\v\\h01", u"[player]"},     {u"\\v\\h02", u"[buffer1]"},
        {u"\\v\\h03", u"[buffer2]"},    {u"\\v\\h04", u"[buffer3]"},
        {u"\\v\\h06", u"[rival]"},      {u"\\v\\h07", u"[game]"},
        {u"\\v\\h08", u"[team]"},       {u"\\v\\h09", u"[otherteam]"},
        {u"\\v\\h0A", u"[teamleader]"}, {u"\\v\\h0B", u"[otherteamleader]"},
        {u"\\v\\h0C", u"[legend]"},     {u"\\v\\h0D", u"[otherlegend]"},
    };
    // Half the bytes are drawn from this list so that control bytes, end markers and placeholder
    // parameters come up often.
    const uint8_t likely[] = {0xFC, 0xFD, 0xFF, 0x00, 0x01, 0x05, 0x0A, 0x0D, 0x0E, 0xBB};
    std::mt19937 rng(12345);
    for (int round = 0; round < 4000; ++round) {
        Bytes field(1 + rng() % 12);
        for (uint8_t& b : field)
            b = (rng() % 2) != 0 ? likely[rng() % std::size(likely)] : static_cast<uint8_t>(rng());
        const bool japanese = (round % 2) != 0;
        const auto& table = japanese ? JapaneseDecodeTable() : WesternDecodeTable();
        std::u16string expected;
        // This is the plain form of the decode. Each byte adds its table text until 0xFF. After
        // 0xFC or 0xFD, the following byte, if there is one, adds "\h" plus its hex, even when it
        // is 0xFF.
        for (size_t i = 0; i < field.size() && field[i] != 0xFF; ++i) {
            expected += table[field[i]];
            if ((field[i] == 0xFC || field[i] == 0xFD) && i + 1 < field.size())
                expected += u"\\h" + ToHexLowDigitsU(field[++i], 2);
        }
        for (const auto& [from, to] : pairs)
            ReplaceText(expected, from, to, 1, INT32_MAX, kCompareBinary);
        ASSERT_EQ(DecodeText(field, japanese), expected) << ::testing::PrintToString(field);
    }
}

// ---- encoding

TEST(EncodeText, Cases) {
    struct Case {
        std::u16string text;
        Bytes bytes; // the written prefix of the field; the rest stays zero
        size_t needed;
    };
    const Case cases[] = {
        {u"", {}, 0},
        {u"\\x", {0xFF}, 1},
        {u"AB\\xCD", {0xBB, 0xBC, 0xFF}, 3},
        {u"\\h4A\\x", {0x4A, 0xFF}, 2},
        {u"\\H4a\\x", {0x4A, 0xFF}, 2},
        {u"\\hZZ\\x", {0x00, 0xDC, 0xD4, 0xD4, 0xFF}, 5},
        {u"\\h4", {0x00, 0xDC, 0xA5}, 3},
        {u"\\q", {0x00, 0xE5}, 2},
        {u"A\\", {0xBB, 0x00}, 2},
        {u"\\c\\L\\n\\P\\V\\X", {0xFC, 0xFA, 0xFE, 0xFB, 0xFD, 0xFF}, 6},
        {u"[Lv]5\\x", {0x34, 0xA6, 0xFF}, 3},
        {u"[lv]", {0x00, 0xE0, 0xEA, 0x00}, 4},
        {u"K[K]", {0xC5, 0x59}, 2},
        {u"AE[A][E]", {0xBB, 0xBF, 0x62, 0x63}, 4},
        {u"[Ké][Ke][PO][Po]", {0x5F, 0x56, 0x55, 0x5E}, 4},
        {u"[BL][OC][ME][LL]", {0x57, 0x58, 0x60, 0x61}, 4},
        {u"[U][D][L][R][.][\"][']", {0x79, 0x7A, 0x7B, 0x7C, 0xB0, 0xB1, 0xB3}, 7},
        {u"[m][f][$][x][>][u][d][l]", {0xB5, 0xB6, 0xB7, 0xB9, 0xEF, 0xF7, 0xF8, 0xF9}, 8},
        {u"[x]]", {0xB9, 0x00}, 2},
        {u"$\"'", {0x00, 0xB2, 0xB4}, 3},
        {u"PKMN\\x", {0xCA, 0xC5, 0xC7, 0xC8, 0xFF}, 5},
        {u"[U]PKMN\\x", {0x79, 0x53, 0x54, 0xFF}, 4},
        {u"[U]pkmn", {0x79, 0xE4, 0xDF, 0xE1, 0xE2}, 5},
        {u"[PLAYER]\\x", {0xFD, 0x01, 0xFF}, 3},
        {u"[player] & co\\x", {0xFD, 0x01, 0x00, 0x2D, 0x00, 0xD7, 0xE3, 0xFF}, 8},
        {u"[Lv][player]\\x", {0x34, 0xFD, 0x01, 0xFF}, 4},
        // 2q - p = 5 passes the placeholder pre-test; 4 and below do not.
        {u"[x][player]", {0xB9, 0xFD, 0x01}, 3},
        {u"x[][player]", {0xEC, 0, 0, 0, 0xE4, 0xE0, 0xD5, 0xED, 0xD9, 0xE6, 0}, 11},
        {u"[]PKMN\\x", {0x00, 0x00, 0x53, 0x54, 0xFF}, 5},
        {u"]x[PKMN\\x", {0x00, 0xEC, 0x00, 0x53, 0x54, 0xFF}, 6},
        {u"][player]", {0x00, 0x00, 0xE4, 0xE0, 0xD5, 0xED, 0xD9, 0xE6, 0x00}, 9},
        {u"Œœø", {0x10, 0x25, 0x00}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        Bytes field(24, 0x00);
        EXPECT_EQ(EncodeText(c.text, field), c.needed);
        EXPECT_EQ(field, Padded(c.bytes));
    }
}

// The return value is the length of the whole encoding even when the field is too small. For
// example, 17 bytes are needed for a 12-byte field, and 3 for an empty one.
TEST(EncodeText, NeverWritesOutsideTheField) {
    struct Case {
        std::u16string text;
        size_t fieldSize, needed;
    };
    const Case cases[] = {
        {u"ABCDEFGHIJKLMNOP\\x", 12, 17},
        {u"ABCDEFGHIJK\\x", 12, 12},
        {u"ABCDEFGHIJKL\\x", 12, 13},
        {u"ABCDEFGHIJK[player]\\x", 12, 14},
        {u"\\h41\\h42\\h43\\x", 2, 4},
        {u"[Lv][Lv][Lv]", 0, 3},
        {u"AB\\", 2, 3},
        {u"AB[", 2, 3},
    };
    constexpr size_t kGuard = 8;
    constexpr uint8_t kGuardByte = 0xA5;
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        // Eight 0xA5 guard bytes sit on each side of the field, so any write outside it shows.
        Bytes buffer(kGuard + c.fieldSize + kGuard, kGuardByte);
        std::span<uint8_t> field(buffer.data() + kGuard, c.fieldSize);
        std::fill(field.begin(), field.end(), uint8_t{0});
        EXPECT_EQ(EncodeText(c.text, field), c.needed);
        for (size_t k = 0; k < kGuard; ++k) {
            EXPECT_EQ(buffer[k], kGuardByte);
            EXPECT_EQ(buffer[kGuard + c.fieldSize + k], kGuardByte);
        }
        // What fits is the start of the encoding a large enough field receives.
        const Bytes whole = Encode(c.text, 32);
        EXPECT_TRUE(std::equal(field.begin(), field.end(), whole.begin()));
    }
}

// Decoding and encoding again gives the bytes back for every byte whose text
// the encoder can tell apart, including the control bytes with their parameter.
TEST(EncodeText, RoundTripsDecodedBytes) {
    const auto& western = WesternDecodeTable();
    std::vector<Bytes> fields;
    for (int b = 0; b < 0xFF; ++b) {
        const std::u16string& text = western[b];
        // These three bytes decode to "K", "A" and "E", the same text as the ordinary letters, so
        // encoding that text gives back the letters' bytes instead.
        const bool plainLetterTwin = b == 0x59 || b == 0x62 || b == 0x63;
        if (b == 0xFC || b == 0xFD) {
            for (int param = 0; param < 256; ++param)
                fields.push_back({static_cast<uint8_t>(b), static_cast<uint8_t>(param), 0xFF});
        } else if ((text.size() == 1 && !plainLetterTwin) || text[0] == u'[' || text[0] == u'\\') {
            fields.push_back({static_cast<uint8_t>(b), 0xFF});
        }
    }
    fields.push_back({0x79, 0x53, 0x54, 0xFF}); // "PKMN" next to a tag is the two glyphs
    fields.push_back({0xC2, 0xFC, 0x0A, 0xFA, 0xB3, 0xFD, 0x01, 0x0A, 0xFF});
    // one-character texts but the three twins, bracket texts, default texts, the
    // three plain escapes, both parameter bytes with every parameter, the two above
    EXPECT_EQ(fields.size(), 133u + 16u + 88u + 3u + 512u + 2u);
    for (const Bytes& field : fields) {
        SCOPED_TRACE(::testing::PrintToString(field));
        // Appending "\x" makes the encoder write the 0xFF that ended the decoded field.
        EXPECT_EQ(Encode(DecodeText(field, false) + u"\\x", 16), Padded(field, 16));
    }
    // The bytes whose texts are plain letters come back as the letters' bytes.
    for (int b : {0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63}) {
        SCOPED_TRACE(b);
        // These bytes decode to plain letters, such as "PK" for 0x53, and written without brackets
        // those letters encode to the letters' own bytes.
        EXPECT_NE(Encode(DecodeText(Bytes{static_cast<uint8_t>(b)}, false))[0], b);
    }
}

// ---- helpers

TEST(ReplaceText, Cases) {
    struct Case {
        std::u16string text, find, replacement;
        int32_t start, count, compare;
        std::u16string expected;
    };
    constexpr int32_t kAll = INT32_MAX;
    // start counts from 1; any start below 1 acts as 1, and a start past the end changes nothing.
    // The text before start is kept. A count of zero or less replaces nothing. Matches do not
    // overlap and are taken left to right, as "aaa" becoming "ba" shows.
    const Case cases[] = {
        {u"aXbxc", u"x", u"-", 1, kAll, kCompareText, u"a-b-c"},
        {u"aXbxc", u"x", u"-", 1, kAll, kCompareBinary, u"aXb-c"},
        {u"aXbxc", u"x", u"-", 1, kAll, 2, u"aXb-c"}, // any other value compares exactly
        {u"aaa", u"aa", u"b", 1, kAll, kCompareBinary, u"ba"},
        {u"abc", u"", u"z", 1, kAll, kCompareBinary, u"abc"},
        {u"abc", u"q", u"z", 1, kAll, kCompareText, u"abc"},
        {u"xxxx", u"x", u"y", 3, kAll, kCompareBinary, u"xxyy"},
        {u"xxxx", u"x", u"y", 0, kAll, kCompareBinary, u"yyyy"},
        {u"xxxx", u"x", u"y", INT32_MIN, kAll, kCompareBinary, u"yyyy"},
        {u"xxxx", u"x", u"y", 5, kAll, kCompareBinary, u"xxxx"},
        {u"xxxx", u"x", u"y", INT32_MAX, kAll, kCompareBinary, u"xxxx"},
        {u"xxxx", u"x", u"y", 2, 2, kCompareBinary, u"xyyx"},
        {u"xxxx", u"x", u"y", 1, 0, kCompareBinary, u"xxxx"},
        {u"xxxx", u"x", u"y", 1, -1, kCompareBinary, u"xxxx"},
        {u"a.b.c", u".", u"--", 1, kAll, kCompareBinary, u"a--b--c"},
        {u"axbx", u"x", u"xx", 1, kAll, kCompareBinary, u"axxbxx"}, // inserted text not searched
        {u"abcabc", u"b", u"", 1, kAll, kCompareBinary, u"acac"},
        {u"ab", u"abc", u"z", 1, kAll, kCompareText, u"ab"},
        {u"ÀÉéŒ", u"é", u"-", 1, kAll, kCompareText, u"À--Œ"},
        {u"Œœ", u"œ", u"oe", 1, kAll, kCompareText, u"oeoe"},
        {u"x[PLAYER]y", u"[player]", u"\\v\\h01", 1, kAll, kCompareText, u"x\\v\\h01y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text + u" / " + c.find));
        std::u16string text = c.text;
        ReplaceText(text, c.find, c.replacement, c.start, c.count, c.compare);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(Utf8, Conversions) {
    const std::pair<std::u16string, std::string> valid[] = {
        {u"", ""},
        {u"Ké·", "K\xC3\xA9\xC2\xB7"},
        {u"Œ", "\xC5\x92"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
    };
    for (const auto& [utf16, utf8] : valid) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(ToUtf8(utf16), utf8);
        EXPECT_EQ(FromUtf8(utf8), utf16);
    }
    const std::pair<std::u16string, std::string> lone[] = {
        {std::u16string(1, char16_t{0xD800}), "\xEF\xBF\xBD"},
        {u"a" + std::u16string(1, char16_t{0xDC00}) + u"b", "a\xEF\xBF\xBD"
                                                            "b"},
    };
    for (const auto& [utf16, utf8] : lone)
        EXPECT_EQ(ToUtf8(utf16), utf8);
    // Every maximal ill-formed part becomes one replacement character.
    const std::pair<std::string, std::u16string> invalid[] = {
        {"\xC3", u"\uFFFD"},
        {"A\xE2\x82", u"A\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\x80z\xFF", u"\uFFFDz\uFFFD"},
    };
    for (const auto& [utf8, utf16] : invalid) {
        SCOPED_TRACE(::testing::PrintToString(utf8));
        EXPECT_EQ(FromUtf8(utf8), utf16);
    }
}

} // namespace
} // namespace tolvane
