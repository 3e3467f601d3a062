#pragma once
// Looking at text eight bytes at a time: each helper marks, in one word, the
// bytes that a byte-by-byte loop would stop at. A mark's lowest set bit names
// the first such byte exactly; bits above it may be set by the first.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tolvane::cli::wordscan {

// The eight bytes at p as one word, the first byte lowest.
inline uint64_t Word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

constexpr uint64_t Each(uint8_t byte) {
    return 0x0101010101010101ull * byte;
}

// The high bit of each byte of `w` below `n` (n at most 0x80).
constexpr uint64_t Below(uint64_t w, uint8_t n) {
    return (w - Each(n)) & ~w & Each(0x80);
}

// The high bit of each byte of `w` that is `byte`.
constexpr uint64_t Equal(uint64_t w, uint8_t byte) {
    return Below(w ^ Each(byte), 1);
}

// How many bytes come before the first byte that `marks` names (not zero).
inline size_t BytesBefore(uint64_t marks) {
    return static_cast<size_t>(std::countr_zero(marks)) / 8;
}

} // namespace tolvane::cli::wordscan
