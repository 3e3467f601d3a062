#include "space/FreeSpace.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

namespace tolvane {

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Windows are read from the file this many bytes at a time (whole windows,
// at least one): one read per small window costs more than the search itself.
constexpr int64_t kReadBlock = 1 << 20;

// The eight bytes at p as one word (memcpy: p need not be aligned).
uint64_t Word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Which of a word's eight bytes, counted in memory order, is the last whose
// bits are set in `difference` (not zero).
int64_t LastByteSet(uint64_t difference) {
    if constexpr (std::endian::native == std::endian::little)
        return 7 - std::countl_zero(difference) / 8;
    else
        return 7 - std::countr_zero(difference) / 8;
}

// The index of the last byte in buf[from, to) that is not `fill`, or from - 1
// when there is none. Reads forward, 32 bytes (four words) per step without a
// branch, only noting the last step that held another byte; then finds that
// byte among the step's words.
int64_t LastOtherInSpan(const uint8_t* buf, int64_t from, int64_t to, uint8_t fill) {
    const uint64_t pattern = 0x0101010101010101ull * fill;
    int64_t group = -1;
    int64_t k = from;
    for (; to - k >= 32; k += 32) {
        const uint8_t* q = buf + k;
        const uint64_t difference = (Word(q) ^ pattern) | (Word(q + 8) ^ pattern) |
                                    (Word(q + 16) ^ pattern) | (Word(q + 24) ^ pattern);
        group = difference != 0 ? k : group;
    }
    // The fewer than 32 bytes after the last step come last: they are looked at first.
    for (int64_t j = to; j > k;) {
        if (j - k >= 8) {
            if (const uint64_t difference = Word(buf + j - 8) ^ pattern; difference != 0)
                return j - 8 + LastByteSet(difference);
            j -= 8;
        } else if (buf[--j] != fill) {
            return j;
        }
    }
    if (group < 0) return from - 1;
    for (int64_t j = group + 24;; j -= 8)
        if (const uint64_t difference = Word(buf + j) ^ pattern; difference != 0)
            return j + LastByteSet(difference);
}

// The same over any length: spans of 1 KiB from the end backward, each read
// forward. Reading forward is what runs at memory speed; going span by span
// from the end stops a long candidate (a table-sized run) at its last other
// byte instead of reading all of it.
int64_t LastOther(const uint8_t* buf, int64_t from, int64_t to, uint8_t fill) {
    constexpr int64_t kSpan = 1024;
    for (int64_t end = to; end > from;) {
        const int64_t begin = std::max(from, end - kSpan);
        if (const int64_t other = LastOtherInSpan(buf, begin, end, fill); other >= begin)
            return other;
        end = begin;
    }
    return from - 1;
}

// Which of a word's eight bytes, counted in memory order, is the first whose
// bits are set in `difference` (not zero).
int64_t FirstByteSet(uint64_t difference) {
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(difference) / 8;
    else
        return std::countl_zero(difference) / 8;
}

// The index of the first byte in buf[from, to) that is not `fill`, or `to`
// when there is none. For a few bytes: word by word.
int64_t FirstOther(const uint8_t* buf, int64_t from, int64_t to, uint8_t fill) {
    const uint64_t pattern = 0x0101010101010101ull * fill;
    int64_t k = from;
    for (; to - k >= 8; k += 8)
        if (const uint64_t difference = Word(buf + k) ^ pattern; difference != 0)
            return k + FirstByteSet(difference);
    for (; k < to; ++k)
        if (buf[k] != fill) return k;
    return to;
}

// The first index at which `needed` consecutive `fill` bytes begin in
// buf[0, n), or -1. Looks at the last byte of each candidate run first: when
// it is not fill, no run holding it exists and the next candidate starts past
// it. When it is fill, the first bytes of the candidate come next: runs just
// too short, each broken by another byte, are passed by that byte. Past them,
// the last other byte before the last one (looking back only as far as the
// bytes already known to be fill) either does not exist, and the candidate
// is the run, or is where the next candidate starts past. Every byte is
// looked at no more than once; on data with few runs most of them not at all.
int64_t FindRun(const uint8_t* buf, int64_t n, int64_t needed, uint8_t fill) {
    int64_t p = 0;     // no run begins before p
    int64_t known = 0; // buf[p, known) are all fill
    while (n - p >= needed) {
        const int64_t last = p + needed - 1;
        if (buf[last] != fill) {
            p = known = last + 1;
            continue;
        }
        // The first bytes not yet known to be fill: up to 32 of them.
        const int64_t probed = std::min(last, known + 32);
        if (const int64_t near = FirstOther(buf, known, probed, fill); near < probed) {
            p = known = near + 1;
            continue;
        }
        known = probed;
        const int64_t other = LastOther(buf, known, last, fill);
        if (other < known) return p;
        p = other + 1;
        known = last + 1;
    }
    return -1;
}

// Searches one window: `inFile` bytes read from the file, then `tail` bytes
// past its end, which read as zeros. Returns the window index of the first
// run, or -1.
int64_t SearchWindow(const uint8_t* buf, int64_t inFile, int64_t tail, int64_t needed,
                     uint8_t fill) {
    const int64_t k = FindRun(buf, inFile, needed, fill);
    if (k >= 0 || fill != 0 || tail == 0) return k;
    // Zeros at the end of the file continue into the zeros past it.
    const int64_t from = inFile - std::min(inFile, needed);
    const int64_t zeros = inFile - 1 - LastOther(buf, from, inFile, 0);
    return zeros + tail >= needed ? inFile - zeros : -1;
}

} // namespace

int32_t FindFreeSpace(RomFile& file, int32_t start, int32_t needed, uint8_t fill, int32_t chunk) {
    // A run longer than the window can never lie inside one.
    if (needed < 1 || chunk < 1 || start < 0 || needed > chunk) return 0;
    const int64_t length = file.Length();
    // Every hit would lie at or past the end of the file, which counts as none.
    if (start >= length) return 0;

    // Only the part of a window inside the file needs memory: the rest reads
    // as zeros, so a window reaching far past the end costs nothing.
    const int64_t windowsPerRead = std::max<int64_t>(1, kReadBlock / chunk);
    const int64_t blockSize = std::min<int64_t>(windowsPerRead * chunk, length - start);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(blockSize)]);
    if (!buffer) return 0;

    // A window that begins at the end holds only hits that do not count; one
    // past the 32-bit range holds only hits that cannot be returned.
    for (int64_t blockStart = start; blockStart < length && blockStart <= kInt32Max;
         blockStart += windowsPerRead * chunk) {
        const int64_t blockInFile = std::min(blockSize, length - blockStart);
        if (!file.Read(blockStart,
                       std::span<uint8_t>(buffer.get(), static_cast<size_t>(blockInFile))))
            return 0;
        for (int64_t at = 0; at < blockInFile && blockStart + at <= kInt32Max; at += chunk) {
            const int64_t inFile = std::min<int64_t>(chunk, blockInFile - at);
            const int64_t k = SearchWindow(buffer.get() + at, inFile, chunk - inFile, needed, fill);
            if (k >= 0) {
                const int64_t result = blockStart + at + k;
                return result < length && result <= kInt32Max ? static_cast<int32_t>(result) : 0;
            }
        }
    }
    return 0;
}

int32_t FindFreeSpace(const std::string& path, int32_t start, int32_t needed, uint8_t fill,
                      int32_t chunk) {
    auto file = DiskRomFile::Open(path, OpenMode::Read);
    if (!file) return 0;
    return FindFreeSpace(**file, start, needed, fill, chunk);
}

// Values above the last multiple of 4 that fits (0x7FFFFFFC) have no aligned
// value in range; they get that last multiple rather than an overflow.
int32_t AlignOffset(int32_t value) {
    const int64_t v = value;
    const int64_t remainder = ((v % 4) + 4) % 4;
    const int64_t aligned = remainder == 0 ? v : v + 4 - remainder;
    return static_cast<int32_t>(std::min(aligned, kInt32Max - kInt32Max % 4));
}

int32_t GetFileLength(const std::string& path) {
    if (!FileExists(path)) return -1;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return -1;
    return static_cast<int32_t>(std::min<uintmax_t>(size, static_cast<uintmax_t>(kInt32Max)));
}

int32_t NewOffsetDigits(int32_t fileLength) {
    return fileLength <= 0x1000000 ? 6 : 7;
}

} // namespace tolvane
