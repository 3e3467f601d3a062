#pragma once
// The sample builder's own LZ77 compressor (GBA BIOS type 0x10), used to make
// sprite and palette data for sample ROMs. It emits real back-references,
// overlapping ones included.
#include <cstdint>
#include <span>
#include <vector>

namespace tolvane::samples {

std::vector<uint8_t> Lz77Compress(std::span<const uint8_t> data);

} // namespace tolvane::samples
