#include "trainer/AiFlags.h"

#include <string_view>

namespace tolvane {

namespace {

struct NamedBit {
    int Bit;
    std::string_view Earlier; // Ruby, Sapphire, FireRed, LeafGreen
    std::string_view Emerald;
};

// The bits the games use; the others are named by number. Emerald swapped
// the meaning of bits 1 and 2, changed bit 5, and gave bit 9 a use.
constexpr NamedBit kNamedBits[] = {
    {0, "Check bad move", "Check bad move"},
    {1, "Check viability", "Try to faint"},
    {2, "Try to faint", "Check viability"},
    {3, "Set up first turn", "Set up first turn"},
    {4, "Risky", "Risky"},
    {5, "Prefer strongest move", "Prefer power extremes"},
    {6, "Prefer Baton Pass", "Prefer Baton Pass"},
    {7, "Double battle", "Double battle"},
    {8, "HP aware", "HP aware"},
    {9, "Unknown", "Try Sunny Day start"},
    {29, "Roaming", "Roaming"},
    {30, "Safari", "Safari"},
    {31, "First battle", "First battle"},
};

std::string_view NameOf(GameFamily family, int bit) {
    for (const NamedBit& named : kNamedBits)
        if (named.Bit == bit) return family == GameFamily::Emerald ? named.Emerald : named.Earlier;
    return {};
}

} // namespace

bool IsNamedAiFlag(GameFamily family, int bit) {
    return !NameOf(family, bit).empty();
}

std::string AiFlagName(GameFamily family, int bit) {
    const std::string_view name = NameOf(family, bit);
    return name.empty() ? "Bit " + std::to_string(bit) : std::string(name);
}

std::vector<std::string> AiFlagNames(GameFamily family, uint32_t flags) {
    std::vector<std::string> names;
    for (int bit = 0; bit < kAiFlagBits; ++bit)
        if (flags & (uint32_t{1} << bit)) names.push_back(AiFlagName(family, bit));
    return names;
}

} // namespace tolvane
