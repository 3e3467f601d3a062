#pragma once
// Free space: runs of identical fill bytes (0xFF or 0x00) that the relocation
// dialogs suggest as new homes for a party or the trainer table.
#include "rom/RomFile.h"

#include <cstdint>
#include <string>

namespace tolvane {

// Scans in windows of `chunk` bytes, without overlap, from `start`, for the
// first `needed` consecutive `fill` bytes lying inside one window. Bytes past
// the end of the file read as 0x00. Returns the run's file offset, or 0 when
// nothing was found, the hit lies at or past the end, or an argument is out of
// range (needed < 1, chunk < 1, start < 0).
int32_t FindFreeSpace(RomFile& file, int32_t start, int32_t needed, uint8_t fill, int32_t chunk);
// The same on the file at `path`, opened for this scan only; 0 when it cannot be opened.
int32_t FindFreeSpace(const std::string& path, int32_t start, int32_t needed, uint8_t fill,
                      int32_t chunk);

// The smallest multiple of 4 that is >= value (values near INT32_MAX stay in range).
int32_t AlignOffset(int32_t value);

// The file's size, or -1 when it does not exist (sizes past 2 GiB are clamped).
int32_t GetFileLength(const std::string& path);

// How many hexadecimal digits the "New Offset" boxes accept for a file of this length.
int32_t NewOffsetDigits(int32_t fileLength);

} // namespace tolvane
