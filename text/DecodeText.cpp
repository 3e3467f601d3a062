#include "text/Placeholders.h"
#include "text/Text.h"

namespace tolvane {

// The text is appended straight to the caller's string: no shared buffer, so
// decoding is reentrant, and a list of names fills one string without a
// temporary per name. Placeholder names are produced as the pairs are met, so
// they can only ever concern the bytes of this call, never text already in `out`.
void DecodeTextAppend(std::span<const uint8_t> bytes, bool japanese, std::u16string& out) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const auto& table = japanese ? JapaneseDecodeTable() : WesternDecodeTable();
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        if (b == 0xFF) break;
        // 0xFC and 0xFD take the next byte as their parameter, whatever its
        // value (a 0xFF there does not end the text); at the field's end they
        // simply have none.
        if ((b == 0xFC || b == 0xFD) && i + 1 < n) {
            const uint8_t param = bytes[++i];
            if (b == 0xFD) {
                const std::u16string_view name = detail::PlaceholderName(param);
                if (!name.empty()) {
                    out.append(name);
                    continue;
                }
            }
            out.append(table[b]);
            const char16_t escape[4] = {u'\\', u'h', kHex[param >> 4], kHex[param & 0xF]};
            out.append(escape, 4);
            continue;
        }
        out.append(table[b]);
    }
}

std::u16string DecodeText(std::span<const uint8_t> bytes, bool japanese) {
    std::u16string text;
    DecodeTextAppend(bytes, japanese, text);
    return text;
}

} // namespace tolvane
