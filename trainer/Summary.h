#pragma once
// What the trainer list shows of each trainer beside its number and name: the
// class, the party size and the highest level of the party, as the ROM holds
// them. A hacker sorts the list by these to find, say, every trainer of a
// class or the strongest parties.
#include "rom/LoadedRom.h"
#include "rom/RomFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

struct TrainerSummary {
    // False when the trainer's record could not be read: nothing else is known.
    bool Read = false;
    // The record's class number and party size, as stored.
    int Class = 0;
    int32_t PartySize = 0;
    // The highest level among the members a reader sees (none for an unknown
    // party type or a party pointer that leads nowhere); nothing when there
    // are none or their bytes could not be read.
    std::optional<int> HighestLevel;

    bool operator==(const TrainerSummary&) const = default;
};

TrainerSummary SummarizeTrainer(RomFile& file, const LoadedRom& rom, int32_t index);
// Trainers 0 to count - 1.
std::vector<TrainerSummary> SummarizeTrainers(RomFile& file, const LoadedRom& rom, int32_t count);

} // namespace tolvane
