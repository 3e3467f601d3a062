#include "space/FreeSpace.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

namespace tolvane {

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// The first index at which `needed` consecutive `fill` bytes begin in
// buf[0, n), or -1. Skips ahead: when the last byte of a candidate run is not
// fill, no run holding that byte exists, so the next candidate starts past it.
// Every byte is looked at no more than once, most of them not at all.
int64_t FindRun(const uint8_t* buf, int64_t n, int64_t needed, uint8_t fill) {
    int64_t p = 0;
    while (n - p >= needed) {
        const int64_t last = p + needed - 1;
        if (buf[last] != fill) {
            p = last + 1;
            continue;
        }
        // The stretch of fill bytes around `last`, from its first byte at or after p.
        int64_t first = last;
        while (first > p && buf[first - 1] == fill)
            --first;
        int64_t end = last + 1;
        while (end < n && end - first < needed && buf[end] == fill)
            ++end;
        if (end - first >= needed) return first;
        p = end + 1; // buf[end] is not fill, or the data ends there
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
    int64_t zeros = 0;
    while (zeros < inFile && zeros < needed && buf[inFile - 1 - zeros] == 0)
        ++zeros;
    return zeros + tail >= needed ? inFile - zeros : -1;
}

} // namespace

int32_t FindFreeSpace(RomFile& file, int32_t start, int32_t needed, uint8_t fill, int32_t chunk) {
    // A run longer than the window can never lie inside one.
    if (needed < 1 || chunk < 1 || start < 0 || needed > chunk) return 0;
    const int64_t length = file.Length();
    // Every hit would lie at or past the end of the file, which counts as none.
    if (start >= length) return 0;

    const int64_t count = (length - start) / chunk;
    // Only the part of a window inside the file needs memory: the rest reads
    // as zeros, so a window reaching far past the end costs nothing.
    const auto bufferSize = static_cast<size_t>(std::min<int64_t>(chunk, length - start));
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bufferSize]);
    if (!buffer) return 0;

    int64_t windowStart = start;
    for (int64_t pass = 0; pass <= count; ++pass, windowStart += chunk) {
        // A window that begins at the end holds only hits that do not count;
        // one past the 32-bit range holds only hits that cannot be returned.
        if (windowStart >= length || windowStart > kInt32Max) break;
        const int64_t inFile = std::min<int64_t>(chunk, length - windowStart);
        if (!file.Read(windowStart, std::span<uint8_t>(buffer.get(), static_cast<size_t>(inFile))))
            return 0;
        const int64_t k = SearchWindow(buffer.get(), inFile, chunk - inFile, needed, fill);
        if (k >= 0) {
            const int64_t result = windowStart + k;
            return result < length && result <= kInt32Max ? static_cast<int32_t>(result) : 0;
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
