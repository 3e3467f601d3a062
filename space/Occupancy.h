#pragma once
// What occupies the bytes of a ROM: the tables the game profile locates and
// every trainer's party. Moved data may only go where none of them lies.
#include "rom/LoadedRom.h"
#include "rom/RomFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct Occupant {
    int64_t Offset = 0;
    int64_t Length = 0;
    std::string_view Table; // "the trainer table"; empty for a party
    int32_t Trainer = -1;   // whose party it is, or -1 for a table
};

// "the party of 19F MISTY", "the trainer table". Parties are named only when
// a message needs them: a ROM has hundreds, and a refusal names one.
std::string OccupantName(const Occupant& occupant, const RomLists& lists);

// The tables (trainer records, class names, money rates, sprite and palette
// entries, move, species and item names) and the parties of every listed
// trainer, as `file` holds them now.
std::vector<Occupant> RomOccupants(RomFile& file, const LoadedRom& rom, const RomLists& lists);

// Why `length` bytes at `offset` cannot take moved data, or empty text when
// they can: the range must lie inside the file and overlap no occupant but
// the ones `ignore` accepts (the data being moved itself).
std::string TargetRefusal(const std::vector<Occupant>& occupants, const RomLists& lists,
                          int64_t fileLength, int64_t offset, int64_t length,
                          bool (*ignore)(const Occupant&, int32_t) = nullptr,
                          int32_t movingTrainer = -1);

// Ignores the moving trainer's own party (its bytes are the ones given up).
bool IsOwnParty(const Occupant& occupant, int32_t movingTrainer);
// Ignores the trainer table (the table being resized or moved).
bool IsTrainerTable(const Occupant& occupant, int32_t);

// True when every byte of the range is `fill` (a range past the end is not).
bool HoldsOnly(RomFile& file, int64_t offset, int64_t length, uint8_t fill);

// The trainers other than `trainer` whose parties overlap the range.
std::vector<int32_t> PartiesOverlapping(const std::vector<Occupant>& occupants, int64_t offset,
                                        int64_t length, int32_t trainer);

struct SavePlan;

// The trainers other than `trainer` whose parties a save with `plan` over
// `file` would change (their bytes are the ones the save writes).
// `occupants`, when given, are the ROM's occupants as the file holds them now
// (a caller saving many trainers reads them once).
std::vector<int32_t> PartiesChangedBy(RomFile& file, const LoadedRom& rom, const RomLists& lists,
                                      int32_t trainer, const SavePlan& plan,
                                      const std::vector<Occupant>* occupants = nullptr);

} // namespace tolvane
