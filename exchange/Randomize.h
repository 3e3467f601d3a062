#pragma once
// Whole-trainer actions on a typed trainer: randomize within the loaded
// game's limits, and erase. Both change only the trainer they are given;
// nothing reaches the ROM until it is saved.
#include "rom/LoadedRom.h"
#include "trainer/Trainer.h"

#include <cstdint>
#include <functional>

namespace tolvane {

// A uniform number in [0, 1).
using RandomSource = std::function<float()>;
// A source seeded from the clock, for the program itself.
RandomSource ClockSeededRandom();

// A whole number in [min, max], both ends included.
int32_t PickRandom(int32_t min, int32_t max, const RandomSource& random);

// Draws, in this order: how many of the four items (0 to 4) and, with one
// or more, the item; the music; the sprite; the class (with its name and
// money rate); the gender; one level and one AI value (a multiple of 10) for
// the whole party; then, for all six slots whatever the count, the species
// and, as the party type has them, the held item and the four attacks; and
// last, for a party of two or more, whether it fights in pairs. The name,
// the party type, count and address and the unknown value stay.
void RandomizeTrainer(Trainer& trainer, const OpenedRom& rom, const RandomSource& random);
// Clears the name, the music, the sprite, the unknown value, the items and
// every party slot (all six, all layouts), and selects class 0 with its name
// and money rate. The gender, the party type, count and address and the
// double-battle flag stay.
void EraseTrainer(Trainer& trainer, const OpenedRom& rom);

} // namespace tolvane
