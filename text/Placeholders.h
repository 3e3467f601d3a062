#pragma once
// The named placeholders of the game's text: the control byte 0xFD followed by
// a parameter byte stands for a name the game fills in at run time. The decoder
// shows the pair by name and the encoder turns the name back into the pair.
#include <array>
#include <cstdint>
#include <string_view>

namespace tolvane::detail {

struct Placeholder {
    uint8_t Param;
    std::u16string_view Name;    // as shown to the user
    std::u16string_view Escaped; // the pair as the escape form the encoder reads
};

// In the order the encoder applies them.
inline constexpr std::array<Placeholder, 12> kPlaceholders{{
    {0x01, u"[player]", u"\\v\\h01"},
    {0x02, u"[buffer1]", u"\\v\\h02"},
    {0x03, u"[buffer2]", u"\\v\\h03"},
    {0x04, u"[buffer3]", u"\\v\\h04"},
    {0x06, u"[rival]", u"\\v\\h06"},
    {0x07, u"[game]", u"\\v\\h07"},
    {0x08, u"[team]", u"\\v\\h08"},
    {0x09, u"[otherteam]", u"\\v\\h09"},
    {0x0A, u"[teamleader]", u"\\v\\h0A"},
    {0x0B, u"[otherteamleader]", u"\\v\\h0B"},
    {0x0C, u"[legend]", u"\\v\\h0C"},
    {0x0D, u"[otherlegend]", u"\\v\\h0D"},
}};

// The name shown for 0xFD followed by `param`; empty when the parameter has none.
constexpr std::u16string_view PlaceholderName(uint8_t param) {
    for (const Placeholder& p : kPlaceholders)
        if (p.Param == param) return p.Name;
    return {};
}

} // namespace tolvane::detail
