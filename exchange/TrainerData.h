#pragma once
// The trainer data file (.tvd): one trainer and its party, no header. Bytes
// 0-39 are a 40-byte trainer record (in Japanese ROMs too), then the money
// rate, the 13-byte class name and the party members of the record's type.
#include "app/Error.h"
#include "trainer/TrainerEditor.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tolvane {

inline constexpr size_t kTrainerDataHeaderSize = 54;
inline constexpr char kTrainerDataFilter[] = "Tolvane Data (*.tvd)|*.tvd|";

// The file's bytes, taken from the editor's fields as they stand.
std::vector<uint8_t> ExportTrainerData(const TrainerEditor& editor);
// Sets the editor's fields from a file's bytes, through the editor's rules;
// writes nothing to the ROM. Bytes missing at the end of a short file read as
// 0; at most six members are read; a party type above 3 reads no members.
void ImportTrainerData(TrainerEditor& editor, std::span<const uint8_t> bytes);

// The proposed file name: trainer name, "_", three hexadecimal digits, ".tvd",
// with characters a file name cannot hold replaced by "_".
std::string DefaultExportName(std::u16string_view trainerName, int32_t index);

Status WriteTrainerDataFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole trainer data file (refused past 64 KiB: no such file is that large).
Result<std::vector<uint8_t>> ReadTrainerDataFile(const std::string& path);

} // namespace tolvane
