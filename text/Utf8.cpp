/*
 * Converts text between UTF-16 and UTF-8 for the program's edges. AppendUtf8 copies a leading
 * ASCII run in one step, then joins surrogate pairs into code points and writes each through
 * PutUtf8; ToUtf8 is AppendUtf8 into a fresh string. FromUtf8 walks the bytes, checks each lead
 * byte and the allowed range of its continuation bytes, and writes code points through PutUtf16.
 * Ill-formed input becomes U+FFFD.
 */
#include "text/Text.h"

namespace tolvane {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The byte count follows the code point's size: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
void PutUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void PutUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Twenty bits remain: the high ten go to the lead unit, the low ten to the trail; U+1F600
        // leaves 0xF600, giving 0xD83D and 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

} // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendUtf8(text, out);
    return out;
}

void AppendUtf8(std::u16string_view text, std::string& out) {
    // Most game text is ASCII: that part goes in one step.
    size_t ascii = 0;
    while (ascii < text.size() && text[ascii] < 0x80)
        ++ascii;
    const size_t at = out.size();
    out.resize(at + ascii);
    for (size_t i = 0; i < ascii; ++i)
        out[at + i] = static_cast<char>(text[i]);
    // Past the first non-ASCII unit, later ASCII units go through PutUtf8 one at a time.
    for (size_t i = ascii; i < text.size(); ++i) {
        const char32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The trail unit was used in the pair, so it is skipped.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            PutUtf8(out, kReplacement); // a surrogate without its partner
        } else {
            PutUtf8(out, u);
        }
    }
}

// Each maximal ill-formed part of the input (a lead byte and the continuation
// bytes that may follow it, or a stray byte) becomes one U+FFFD.
std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const auto b0 = static_cast<uint8_t>(text[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        uint8_t lo = 0x80; // allowed range of the second byte: excludes overlong
        uint8_t hi = 0xBF; // forms, surrogates and values above U+10FFFF
        // Bytes 0x80-0xC1 and 0xF5-0xFF fall to the last branch: stray continuations, overlong
        // two-byte leads and leads beyond U+10FFFF.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
            // E0 needs A0-BF (no overlong forms), ED stops at 9F (no surrogates), F4 stops at 8F
            // (nothing above U+10FFFF).
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        size_t k = i + 1;
        for (int m = 1; m < length; ++m, ++k) {
            if (k >= n) break;
            const auto b = static_cast<uint8_t>(text[k]);
            // A rejected byte is not consumed: with E2 82 41, the first two become one U+FFFD and
            // 41 is decoded next as 'A'.
            if (b < (m == 1 ? lo : 0x80) || b > (m == 1 ? hi : 0xBF)) break;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (k - i == static_cast<size_t>(length)) {
            PutUtf16(out, cp);
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
        }
        i = k;
    }
    return out;
}

} // namespace tolvane
