#pragma once
// Conversions between file offsets and the 0x08000000-based pointers that the
// cartridge stores. All values are 32-bit signed, as the ROM's own fields are.
#include "rom/Error.h"

#include <cstdint>

namespace tolvane {

inline constexpr int32_t kRomBase = 0x08000000;

// The cartridge header: the entry branch, the logo, the title, the game code
// and the checksum. No table or party starts or lies there, and no change
// writes there.
inline constexpr int64_t kCartridgeHeaderEnd = 0xC0;
// True when any of `length` bytes at `offset` lies in the cartridge header.
inline bool ReachesIntoHeader(int64_t offset, int64_t length) {
    return length > 0 && offset < kCartridgeHeaderEnd;
}

// 0 gives 0; otherwise p - 0x08000000. Pointers from 0x80000000 to 0x87FFFFFF
// (as unsigned) leave the 32-bit signed range and fail with Errc::Overflow.
Result<int32_t> PointerToOffset(int32_t p);

// True for 0 and for 0x08000000..0x09FFFFFF, the pointers that may be followed.
bool IsRomPointer(int32_t p);

// The pointer to store for offset o: 0 for o <= 0 or o > 0x09FFFFFF; o itself
// for 0x02000000..0x09FFFFFF (already a pointer); else o + 0x08000000.
int32_t OffsetToPointer(int32_t o);

} // namespace tolvane
