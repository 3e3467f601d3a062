/*
 * Converts between file offsets and cartridge pointers, keeping 0 as the null value in both
 * directions.
 */
#include "rom/Pointers.h"

#include "text/Numbers.h"

namespace tolvane {

Result<int32_t> PointerToOffset(int32_t p) {
    if (p == 0) return 0;
    // The subtraction is done in 64 bits, so a pointer with the top bit set is caught as out of
    // range and does not wrap.
    const int64_t offset = int64_t{p} - kRomBase;
    if (offset < INT32_MIN || offset > INT32_MAX) {
        return MakeError(Errc::Overflow, "Overflow converting pointer " +
                                             ToPrefixedHex(static_cast<uint32_t>(p), 8) +
                                             " to a file offset.");
    }
    return static_cast<int32_t>(offset);
}

bool IsRomPointer(int32_t p) {
    if (p == 0) return true;
    if (p < 0) return false;
    const uint32_t top = static_cast<uint32_t>(p) & 0xFF000000u;
    return top == 0x08000000u || top == 0x09000000u;
}

int32_t OffsetToPointer(int32_t o) {
    if (o <= 0) return 0;
    if (o > 0x09FFFFFF) return 0;
    if (o > 0x01FFFFFF) return o;
    // For example, offset 0x123456 becomes 0x08123456.
    return o + kRomBase;
}

} // namespace tolvane
