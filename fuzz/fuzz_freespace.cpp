// Arbitrary files and arguments for the free-space search. With small
// arguments the result is checked against a plain scan of the same windows.
#include "space/FreeSpace.h"

#include <cstdlib>
#include <vector>

namespace {

using namespace tolvane;

// Window by window, zeros past the end, counting the current run of fill bytes.
int32_t Reference(const std::vector<uint8_t>& file, int32_t start, int32_t needed, uint8_t fill,
                  int32_t chunk) {
    if (needed < 1 || chunk < 1 || start < 0) return 0;
    const auto length = static_cast<int64_t>(file.size());
    const int64_t count = (length - start) / chunk;
    int64_t windowStart = start;
    int64_t result = 0;
    std::vector<uint8_t> window(static_cast<size_t>(chunk));
    for (int64_t pass = 0; pass <= count; ++pass, windowStart += chunk) {
        for (int64_t j = 0; j < chunk; ++j)
            window[static_cast<size_t>(j)] =
                windowStart + j < length ? file[static_cast<size_t>(windowStart + j)] : 0;
        int64_t run = 0;
        int64_t found = -1;
        for (int64_t j = 0; j < chunk && found < 0; ++j) {
            run = window[static_cast<size_t>(j)] == fill ? run + 1 : 0;
            if (run == needed) found = j - needed + 1;
        }
        if (found >= 0) {
            result = windowStart + found;
            break;
        }
    }
    return result < length ? static_cast<int32_t>(result) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 14) return 0;
    int32_t start = static_cast<int32_t>(GetU32(data));
    int32_t needed = static_cast<int32_t>(GetU32(data + 4));
    uint8_t fill = data[8];
    int32_t chunk = static_cast<int32_t>(GetU32(data + 9));
    const uint8_t mode = data[13];
    std::vector<uint8_t> bytes(data + 14, data + size);
    const auto length = static_cast<uint32_t>(bytes.size());

    if (mode & 4) fill = mode & 8 ? 0xFF : 0x00;
    // Make runs common: every odd byte becomes the fill byte.
    if (mode & 16)
        for (auto& b : bytes)
            if (b & 1) b = fill;
    switch (mode & 3) {
    case 0: // as given: negative and huge values included
        break;
    case 1: // small
        start = static_cast<int32_t>(static_cast<uint32_t>(start) % (length + 64));
        needed = static_cast<int32_t>(static_cast<uint32_t>(needed) % 64) + 1;
        chunk = static_cast<int32_t>(static_cast<uint32_t>(chunk) % 128) + 1;
        break;
    case 2: // small, either sign
        start = static_cast<int8_t>(start) * 16;
        needed = static_cast<int8_t>(needed);
        chunk = static_cast<int8_t>(chunk);
        break;
    default: // medium
        start = static_cast<int32_t>(static_cast<uint32_t>(start) % (length + 0x4000));
        needed = static_cast<int32_t>(static_cast<uint32_t>(needed) % 0x1000) + 1;
        chunk = static_cast<int32_t>(static_cast<uint32_t>(chunk) % 0x2000) + 1;
        break;
    }

    MemoryRomFile file(bytes, false);
    const int32_t result = FindFreeSpace(file, start, needed, fill, chunk);
    if (result != 0 && (result < start || result >= static_cast<int64_t>(bytes.size())))
        std::abort();
    // The plain scan reads every window in full; keep its work small.
    if (chunk <= 0x10000 &&
        (chunk < 1 || (static_cast<int64_t>(length) - start) / chunk < 0x10000)) {
        if (result != Reference(bytes, start, needed, fill, chunk)) std::abort();
    }
    return 0;
}
