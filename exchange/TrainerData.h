#pragma once
// The trainer data file (.tvd): one trainer and its party, no header. Bytes
// 0-39 are a 40-byte trainer record (in Japanese ROMs too), then the money
// rate, the 13-byte class name and the party members of the record's type.
#include "rom/Error.h"
#include "trainer/TrainerEditor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvane {

inline constexpr size_t kTrainerDataHeaderSize = 54;
inline constexpr char kTrainerDataFilter[] = "Tolvane Data (*.tvd)|*.tvd|";

// The file's bytes, taken from the editor's fields as they stand.
std::vector<uint8_t> ExportTrainerData(const TrainerEditor& editor);
// Why `bytes` are no trainer file for the editor's ROM, or success. A valid
// file has party type 0 to 3, party count 0 to 6, exactly 54 bytes plus the
// count's members of its type, and a class, items and sprite the ROM lists.
Status CheckTrainerData(const TrainerEditor& editor, std::span<const uint8_t> bytes);
// A class's name and money rate are no trainer's own: every trainer of the
// class shows them. What importing a valid file would change of them, or
// nothing when the file's name and rate are the ROM's for its class.
struct SharedClassChange {
    int Class = -1;
    bool Name = false, MoneyRate = false; // which of the two differ
    std::vector<int32_t> Sharers;         // the other trainers of the class
};
std::optional<SharedClassChange> ClassDataChange(const TrainerEditor& editor,
                                                 std::span<const uint8_t> bytes);
// "class 23 (LEADER), shared with 08F ROXANNE, 091 BRAWLY" for messages.
std::string SharedClassText(const TrainerEditor& editor, const SharedClassChange& change);

// Whether an import takes the file's class name and money rate or keeps the ROM's.
enum class ClassData { Keep, Change };
// Sets the editor's fields from a valid file's bytes, through the editor's
// rules; writes nothing to the ROM. The trainer keeps its own party address
// (the file's is where the exported trainer's party was, in its own ROM); a
// party that needs more bytes than the stored one shows the repoint alert.
// The class name and money rate stay the ROM's unless `classData` is Change.
// A file CheckTrainerData refuses changes nothing and is refused the same way.
Status ImportTrainerData(TrainerEditor& editor, std::span<const uint8_t> bytes,
                         ClassData classData = ClassData::Keep);

// The proposed file name: trainer name, "_", three hexadecimal digits, ".tvd",
// with characters a file name cannot hold replaced by "_".
std::string DefaultExportName(std::u16string_view trainerName, int32_t index);

// Writes the file whole or not at all (a temporary file renamed over it).
Status WriteTrainerDataFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole trainer data file (refused past 64 KiB: no such file is that large).
Result<std::vector<uint8_t>> ReadTrainerDataFile(const std::string& path);

} // namespace tolvane
