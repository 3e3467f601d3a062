#pragma once
// What the trainer's "Unknown" value and a member's AI value mean to the
// game: the first is the trainer's AI flags, one bit per behaviour of the
// battle AI; the second sets the member's individual values.
#include "rom/GameProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

inline constexpr int kAiFlagBits = 32;

// The name of one AI flag bit in a game family, as the games' own sources
// name it ("Check bad move"), or "Bit N" for a bit no game gives a meaning.
std::string AiFlagName(GameFamily family, int bit);
// True when the bit has a name of its own in that family.
bool IsNamedAiFlag(GameFamily family, int bit);
// The names of the bits set in `flags`, lowest bit first.
std::vector<std::string> AiFlagNames(GameFamily family, uint32_t flags);

// The individual value (0-31) every stat of a member gets from its AI value.
inline int IvFromAiValue(int aiValue) {
    return aiValue * 31 / 255;
}
// The smallest AI value that gives `iv` (0 to 31).
inline int AiValueFromIv(int iv) {
    return (iv * 255 + 30) / 31;
}

} // namespace tolvane
