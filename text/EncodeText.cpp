#include "text/Numbers.h"
#include "text/Placeholders.h"
#include "text/Text.h"

#include <climits>
#include <optional>

namespace tolvane {
namespace {

// Bracket tags for the bytes whose glyph is not a single character, or that
// share their glyph with another byte. Matched exactly, case included.
struct Tag4 {
    char16_t A, B;
    uint8_t Byte;
};
constexpr Tag4 kTags4[] = {
    {u'L', u'v', 0x34}, {u'P', u'K', 0x53}, {u'M', u'N', 0x54}, {u'P', u'O', 0x55},
    {u'K', u'e', 0x56}, {u'B', u'L', 0x57}, {u'O', u'C', 0x58}, {u'P', u'o', 0x5E},
    {u'K', u'é', 0x5F}, {u'M', u'E', 0x60}, {u'L', u'L', 0x61},
};
struct Tag3 {
    char16_t A;
    uint8_t Byte;
};
constexpr Tag3 kTags3[] = {
    {u'K', 0x59}, {u'A', 0x62}, {u'E', 0x63}, {u'U', 0x79},  {u'D', 0x7A}, {u'L', 0x7B},
    {u'R', 0x7C}, {u'.', 0xB0}, {u'"', 0xB1}, {u'\'', 0xB3}, {u'm', 0xB5}, {u'f', 0xB6},
    {u'$', 0xB7}, {u'x', 0xB9}, {u'>', 0xEF}, {u'u', 0xF7},  {u'd', 0xF8}, {u'l', 0xF9},
};

int FindTag4(char16_t a, char16_t b) {
    for (const Tag4& t : kTags4)
        if (t.A == a && t.B == b) return t.Byte;
    return -1;
}

int FindTag3(char16_t a) {
    for (const Tag3& t : kTags3)
        if (t.A == a) return t.Byte;
    return -1;
}

// The control bytes written by a backslash and one letter, either case.
int ControlByte(char16_t d) {
    switch (d) {
    case u'l':
    case u'L':
        return 0xFA;
    case u'p':
    case u'P':
        return 0xFB;
    case u'c':
    case u'C':
        return 0xFC;
    case u'v':
    case u'V':
        return 0xFD;
    case u'n':
    case u'N':
        return 0xFE;
    default:
        return -1;
    }
}

// The byte of a "\hXX" escape whose backslash is at `at`: two hexadecimal
// digits after the letter; nothing when the text holds no such escape there.
std::optional<int64_t> EscapedByte(std::u16string_view text, size_t at) {
    const char16_t letter = text[at + 1];
    if ((letter != u'h' && letter != u'H') || at + 3 >= text.size()) return std::nullopt;
    return ParseHex(text.substr(at + 2, 2));
}

} // namespace

// Each step of the walk consumes one tag, escape or character and moves the
// write position on by one, whether or not it writes: an unrecognised "[" or
// backslash leaves the caller's byte in place. Once the write position reaches
// the field's end nothing more is written, but the walk goes on counting, so
// the result is the number of positions the whole text needs and a caller can
// tell that a text did not fit (result > field.size()).
size_t EncodeText(std::u16string_view text, std::span<uint8_t> field) {
    std::u16string work;
    std::u16string_view s = text;
    const size_t open = text.find(u'[');
    const size_t close = text.find(u']');
    if (open != std::u16string_view::npos && close != std::u16string_view::npos) {
        work.assign(text);
        // Placeholder names are only looked for when the first "]" lies far
        // enough behind the first "[" (positions counted from 1).
        const int64_t p = static_cast<int64_t>(open) + 1;
        const int64_t q = static_cast<int64_t>(close) + 1;
        if (2 * q - p > 4) {
            for (const detail::Placeholder& ph : detail::kPlaceholders)
                ReplaceText(work, ph.Name, ph.Escaped, 1, INT32_MAX, kCompareText);
        }
        // The game's "PKMN" is two glyphs; spelled out next to tags it means them.
        ReplaceText(work, u"PKMN", u"[PK][MN]", 1, INT32_MAX, kCompareBinary);
        s = work;
    }

    const size_t n = s.size();
    size_t i = 0;
    size_t j = 0;
    auto put = [&](int byte) {
        if (i < field.size()) field[i] = static_cast<uint8_t>(byte);
    };
    while (j < n) {
        const char16_t c = s[j];
        if (c == u'[') {
            int byte = -1;
            if (j + 3 < n && s[j + 3] == u']' && (byte = FindTag4(s[j + 1], s[j + 2])) >= 0) {
                put(byte);
                j += 4;
            } else if (j + 2 < n && s[j + 2] == u']' && (byte = FindTag3(s[j + 1])) >= 0) {
                put(byte);
                j += 3;
            } else {
                j += 1; // a "[" alone: its position keeps the caller's byte
            }
        } else if (c != u'\\') {
            put(EncodeChar(c));
            j += 1;
        } else if (j + 1 < n) {
            const char16_t d = s[j + 1];
            if (d == u'x' || d == u'X') {
                put(0xFF);
                return i + 1;
            }
            if (const int control = ControlByte(d); control >= 0) {
                put(control);
                j += 2;
            } else if (const auto escaped = EscapedByte(s, j)) {
                put(static_cast<int>(*escaped));
                j += 4;
            } else {
                j += 1; // the letter after the backslash is read as a plain character
            }
        } else {
            j += 1; // a backslash at the very end
        }
        ++i;
    }
    return i;
}

namespace {

// The index of the first character the encoder has no byte for.
std::optional<size_t> FindUnencodableChar(std::u16string_view text) {
    // The encoder's walk over tags and escapes, without writing. Brackets
    // pass: they open and close tags and placeholder names, and a lone one
    // keeps the caller's byte.
    const size_t n = text.size();
    for (size_t j = 0; j < n;) {
        const char16_t c = text[j];
        if (c == u'[') {
            if (j + 3 < n && text[j + 3] == u']' && FindTag4(text[j + 1], text[j + 2]) >= 0)
                j += 4;
            else if (j + 2 < n && text[j + 2] == u']' && FindTag3(text[j + 1]) >= 0)
                j += 3;
            else
                j += 1;
        } else if (c == u'\\') {
            if (j + 1 >= n) break;
            const char16_t d = text[j + 1];
            if (d == u'x' || d == u'X') break; // the rest is never encoded
            if (ControlByte(d) >= 0)
                j += 2;
            else if (EscapedByte(text, j))
                j += 4;
            else
                j += 1;
        } else {
            if (c != u' ' && c != u']' && EncodeChar(c) == 0) return j;
            j += 1;
        }
    }
    return std::nullopt;
}

bool IsSurrogatePair(std::u16string_view text, size_t k) {
    return text[k] >= 0xD800 && text[k] <= 0xDBFF && k + 1 < text.size() && text[k + 1] >= 0xDC00 &&
           text[k + 1] <= 0xDFFF;
}

} // namespace

std::optional<UnstorableCharacter> FirstUnstorableCharacter(std::u16string_view text) {
    const auto at = FindUnencodableChar(text);
    if (!at) return std::nullopt;
    UnstorableCharacter bad;
    for (size_t k = 0; k <= *at; ++k, ++bad.Position)
        if (IsSurrogatePair(text, k)) ++k;
    bad.Character = text.substr(*at, IsSurrogatePair(text, *at) ? 2 : 1);
    return bad;
}

std::u16string WithSignTags(std::u16string_view text) {
    std::u16string shown;
    shown.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\u2642')
            shown += u"[m]";
        else if (c == u'\u2640')
            shown += u"[f]";
        else
            shown += c;
    }
    return shown;
}

} // namespace tolvane
