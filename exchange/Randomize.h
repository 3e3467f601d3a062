#pragma once
// Whole-trainer actions on the editor's fields: randomize within the loaded
// game's limits, and erase. Both change only the trainer being edited.
#include "trainer/TrainerEditor.h"

#include <cstdint>
#include <functional>

namespace tolvane {

// A uniform number in [0, 1).
using RandomSource = std::function<float()>;
// A source seeded from the clock, for the program itself.
RandomSource ClockSeededRandom();

// A whole number in [min, max], both ends included.
int32_t PickRandom(int32_t min, int32_t max, const RandomSource& random);

void RandomizeTrainer(TrainerEditor& editor, const RandomSource& random);
void EraseTrainer(TrainerEditor& editor);

} // namespace tolvane
