#include "text/Numbers.h"
#include "text/Text.h"

#include <utility>
#include <vector>

namespace tolvane {
namespace {

// A byte without a glyph of its own is shown as "\h" and its two hexadecimal
// digits, the form the encoder reads back.
std::u16string DefaultText(int byte) {
    return u"\\h" + ToHexLowDigitsU(byte, 2);
}

// Western glyphs by byte; a null entry keeps the default text.
constexpr const char16_t* no = nullptr;
// clang-format off
constexpr const char16_t* kWesternGrid[256] = {
    // 0x00
    u" ", u"À", u"Á", u"Â", u"Ç", u"È", u"É", u"Ê",
    u"Ë", u"Ì", no, u"Î", u"Ï", u"Ò", u"Ó", u"Ô",
    // 0x10
    u"Œ", u"Ù", u"Ú", u"Û", u"Ñ", u"ß", u"à", u"á",
    no, u"ç", u"è", u"é", u"ê", u"ë", u"ì", no,
    // 0x20
    u"î", u"ï", u"ò", u"ó", u"ô", u"œ", u"ù", u"ú",
    u"û", u"ñ", u"º", u"ª", no, u"&", u"+", no,
    // 0x30
    no, no, no, no, u"[Lv]", u"=", u";", no,
    no, no, no, no, no, no, no, no,
    // 0x40
    no, no, no, no, no, no, no, no,
    no, no, no, no, no, no, no, no,
    // 0x50
    no, u"¿", u"¡", u"PK", u"MN", u"PO", u"Ké", u"BL",
    u"OC", u"K", u"Í", u"%", u"(", u")", u"PO", u"Ké",
    // 0x60
    u"ME", u"LL", u"A", u"E", no, no, no, no,
    u"â", no, no, no, no, no, no, u"í",
    // 0x70
    no, no, no, no, no, no, no, no,
    no, u"[U]", u"[D]", u"[L]", u"[R]", no, no, no,
    // 0x80
    no, no, no, no, no, u"<", u">", no,
    no, no, no, no, no, no, no, no,
    // 0x90
    no, no, no, no, no, no, no, no,
    no, no, no, no, no, no, no, no,
    // 0xA0
    no, u"0", u"1", u"2", u"3", u"4", u"5", u"6",
    u"7", u"8", u"9", u"!", u"?", u".", u"-", u"·",
    // 0xB0
    u"[.]", u"[\"]", u"\"", u"[']", u"'", u"[m]", u"[f]", u"[$]",
    u",", u"[x]", u"/", u"A", u"B", u"C", u"D", u"E",
    // 0xC0
    u"F", u"G", u"H", u"I", u"J", u"K", u"L", u"M",
    u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U",
    // 0xD0
    u"V", u"W", u"X", u"Y", u"Z", u"a", u"b", u"c",
    u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k",
    // 0xE0
    u"l", u"m", u"n", u"o", u"p", u"q", u"r", u"s",
    u"t", u"u", u"v", u"w", u"x", u"y", u"z", u"[>]",
    // 0xF0
    u":", u"Ä", u"Ö", u"Ü", u"ä", u"ö", u"ü", u"[u]",
    u"[d]", u"[l]", u"\\l", u"\\p", u"\\c", u"\\v", u"\\n", u"",
};

// Japanese syllables (in Latin transcription) of the bytes 0x01-0x50; the
// bytes 0x51-0xA0 repeat them entry for entry.
constexpr const char16_t* kJapaneseSyllables[80] = {
    // 0x01
    u"A", u"I", u"U", u"E", u"O",
    // 0x06
    u"KA", u"KI", u"KU", u"KE", u"KO", u"SA", u"SHI", u"SU", u"SE", u"SO",
    u"TA", u"CHI", u"TSU", u"TE", u"TO", u"NA", u"NI", u"NU", u"NE", u"NO",
    u"HA", u"HI", u"FU", u"HE", u"HO", u"MA", u"MI", u"MU", u"ME", u"MO",
    u"YA", u"YU", u"YO", u"RA", u"RI", u"RU", u"RE", u"RO", u"WA", u"WO",
    // 0x2E
    u"N",
    // 0x2F
    u"A", u"I", u"U", u"E", u"O", u"YA", u"YU", u"YO",
    // 0x37
    u"GA", u"GI", u"GU", u"GE", u"GO", u"ZA", u"JI", u"ZU", u"ZE", u"ZO",
    u"DA", u"DJI", u"DU", u"DE", u"DO", u"BA", u"BI", u"BU", u"BE", u"BO",
    u"PA", u"PI", u"PU", u"PE", u"PO",
    // 0x50
    u"TSU",
};
// clang-format on

using DecodeTable = std::array<std::u16string, 256>;

DecodeTable BuildWestern() {
    DecodeTable table;
    for (int b = 0; b < 256; ++b)
        table[b] = kWesternGrid[b] != nullptr ? std::u16string(kWesternGrid[b]) : DefaultText(b);
    return table;
}

DecodeTable BuildJapanese() {
    DecodeTable table = WesternDecodeTable();
    for (int b = 0x01; b <= 0xA0; ++b)
        table[b] = kJapaneseSyllables[(b - 1) % 80];
    table[0xAE].clear();
    return table;
}

// The encoder is the inverse of the single-character glyphs. Bytes are visited
// in ascending order so that, for the letters that stand at two bytes (K, A and
// E), the main letter block at the higher byte wins.
struct EncodeTable {
    std::array<uint8_t, 256> Latin1{};
    std::vector<std::pair<char16_t, uint8_t>> Beyond; // the few glyphs above U+00FF
};

EncodeTable BuildEncode() {
    EncodeTable table;
    const DecodeTable& western = WesternDecodeTable();
    for (int b = 0; b < 256; ++b) {
        if (western[b].size() != 1) continue;
        const char16_t c = western[b][0];
        const auto byte = static_cast<uint8_t>(b);
        if (c < 0x100) {
            table.Latin1[c] = byte;
            continue;
        }
        auto entry = table.Beyond.begin();
        while (entry != table.Beyond.end() && entry->first != c)
            ++entry;
        if (entry != table.Beyond.end())
            entry->second = byte;
        else
            table.Beyond.emplace_back(c, byte);
    }
    // The game's male and female signs (0xB5, 0xB6) show as "[m]" and "[f]";
    // the signs themselves, as a keyboard or a pasted name gives them, are
    // the same glyphs and take the same bytes rather than a space.
    table.Beyond.emplace_back(u'\u2642', 0xB5);
    table.Beyond.emplace_back(u'\u2640', 0xB6);
    return table;
}

} // namespace

const std::array<std::u16string, 256>& WesternDecodeTable() {
    static const DecodeTable table = BuildWestern();
    return table;
}

const std::array<std::u16string, 256>& JapaneseDecodeTable() {
    static const DecodeTable table = BuildJapanese();
    return table;
}

uint8_t EncodeChar(char16_t c) {
    static const EncodeTable table = BuildEncode();
    if (c < 0x100) return table.Latin1[c];
    for (const auto& entry : table.Beyond)
        if (entry.first == c) return entry.second;
    return 0x00;
}

} // namespace tolvane
