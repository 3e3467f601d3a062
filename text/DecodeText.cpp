#include "text/Numbers.h"
#include "text/Placeholders.h"
#include "text/Text.h"

#include <array>
#include <cstring>

namespace tolvane {

namespace {

// The glyph texts of one table packed together, so that the decoder copies a
// glyph's characters instead of appending a string per byte: decoding the
// names is most of the time it takes to open a ROM.
struct PackedTable {
    std::u16string Chars;
    std::array<uint16_t, 256> Start{};
    std::array<uint8_t, 256> Length{};
};

PackedTable Pack(const std::array<std::u16string, 256>& table) {
    PackedTable packed;
    for (size_t b = 0; b < table.size(); ++b) {
        packed.Start[b] = static_cast<uint16_t>(packed.Chars.size());
        packed.Length[b] = static_cast<uint8_t>(table[b].size());
        packed.Chars += table[b];
    }
    return packed;
}

// The most characters one step of the decoder gives: a placeholder name.
constexpr size_t kMostCharsPerStep = 17;

} // namespace

// The text is appended straight to the caller's string: no shared buffer, so
// decoding is reentrant, and a list of names fills one string without a
// temporary per name. Placeholder names are produced as the pairs are met, so
// they can only ever concern the bytes of this call, never text already in `out`.
void DecodeTextAppend(std::span<const uint8_t> bytes, bool japanese, std::u16string& out) {
    static const PackedTable western = Pack(WesternDecodeTable());
    static const PackedTable japaneseTable = Pack(JapaneseDecodeTable());
    const PackedTable& table = japanese ? japaneseTable : western;
    const size_t n = bytes.size();
    // Gathered on the stack and appended in pieces: a name is one append.
    std::array<char16_t, 256> gathered;
    size_t used = 0;
    auto put = [&](const char16_t* chars, size_t count) {
        std::memcpy(gathered.data() + used, chars, count * sizeof(char16_t));
        used += count;
    };
    // Most glyphs are one character: those are stored, not copied by length.
    auto glyph = [&](uint8_t b) {
        if (table.Length[b] == 1)
            gathered[used++] = table.Chars[table.Start[b]];
        else
            put(table.Chars.data() + table.Start[b], table.Length[b]);
    };
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        if (b == 0xFF) break;
        if (used + kMostCharsPerStep > gathered.size()) {
            out.append(gathered.data(), used);
            used = 0;
        }
        // 0xFC and 0xFD take the next byte as their parameter, whatever its
        // value (a 0xFF there does not end the text); at the field's end they
        // simply have none.
        if ((b == 0xFC || b == 0xFD) && i + 1 < n) {
            const uint8_t param = bytes[++i];
            if (b == 0xFD) {
                const std::u16string_view name = detail::PlaceholderName(param);
                if (!name.empty()) {
                    put(name.data(), name.size());
                    continue;
                }
            }
            glyph(b);
            const std::u16string escape = u"\\h" + ToHexLowDigitsU(param, 2);
            put(escape.data(), escape.size());
            continue;
        }
        glyph(b);
    }
    out.append(gathered.data(), used);
}

std::u16string DecodeText(std::span<const uint8_t> bytes, bool japanese) {
    std::u16string text;
    DecodeTextAppend(bytes, japanese, text);
    return text;
}

} // namespace tolvane
