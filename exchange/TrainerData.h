#pragma once
// The trainer data file (.tvd): one trainer and its party, no header. Bytes
// 0-39 are a 40-byte trainer record (in Japanese ROMs too), then the money
// rate, the 13-byte class name and the party members of the record's type.
#include "rom/Error.h"
#include "rom/LoadedRom.h"
#include "rom/RomFile.h"
#include "trainer/Trainer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvane {

inline constexpr size_t kTrainerDataHeaderSize = 54;
inline constexpr char kTrainerDataFilter[] = "Tolvane Data (*.tvd)|*.tvd|";

// The file's bytes for `trainer` as it stands (the music without the gender
// bit, the name and class name zero-filled). A party type above 3 has no
// layout a file can hold: such a trainer is refused (Errc::NotSupported).
Result<std::vector<uint8_t>> ExportTrainerData(const Trainer& trainer);
// Why `bytes` are no trainer file for `rom`, or success. A valid file has
// party type 0 to 3, party count 0 to 6, exactly 54 bytes plus the count's
// members of its type, and a class, items and sprite the ROM lists.
Status CheckTrainerData(const OpenedRom& rom, std::span<const uint8_t> bytes);
// A class's name and money rate are no trainer's own: every trainer of the
// class shows them. What importing a valid file would change of them, or
// nothing when the file's name and rate are the ROM's for its class.
struct SharedClassChange {
    int Class = -1;
    bool Name = false, MoneyRate = false; // which of the two differ
    std::vector<int32_t> Sharers;         // the other trainers of the class
};
// `trainer` is the one the file goes into; `file` gives the trainer table.
std::optional<SharedClassChange> ClassDataChange(RomFile& file, const OpenedRom& rom,
                                                 int32_t trainer, std::span<const uint8_t> bytes);
// "class 23 (LEADER), shared with 08F ROXANNE, 091 BRAWLY" for messages.
std::string SharedClassText(const RomLists& lists, const SharedClassChange& change);

// Whether an import takes the file's class name and money rate or keeps the ROM's.
enum class ClassData { Keep, Change };
// `into` (the trainer as edited, whose party has `room` in the ROM) with a
// valid file's values; writes nothing to the ROM. The trainer keeps its
// index, its gender and its own party address (the file's is where the
// exported trainer's party was, in its own ROM); a party that needs more
// bytes than its room must be moved before it is saved (NeedsRepoint). The
// class name and money rate are the ROM's for the file's class unless
// `classData` is Change; a Japanese ROM keeps its own names. Members beyond
// the trainer's own count and room start as a copy of the last one, as when
// a party grows. A file CheckTrainerData refuses is refused the same way.
Result<Trainer> ImportTrainerData(const OpenedRom& rom, const Trainer& into, const PartyRoom& room,
                                  std::span<const uint8_t> bytes,
                                  ClassData classData = ClassData::Keep);

// The proposed file name: trainer name, "_", three hexadecimal digits, ".tvd",
// with characters a file name cannot hold replaced by "_".
std::string DefaultExportName(std::u16string_view trainerName, int32_t index);

// Writes the file whole or not at all (a temporary file renamed over it).
Status WriteTrainerDataFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole trainer data file (refused past 64 KiB: no such file is that large).
Result<std::vector<uint8_t>> ReadTrainerDataFile(const std::string& path);

} // namespace tolvane
