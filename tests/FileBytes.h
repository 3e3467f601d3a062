#pragma once
// A file's bytes in one read or write. The tests compare whole 16 MiB ROMs; copied a
// byte at a time through a stream iterator (unoptimised, and checked by the
// sanitizers) one such read costs a second.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace tolvane::testing {

// The bytes of `path`, or none when it cannot be read.
template <typename Bytes = std::vector<uint8_t>>
Bytes ReadFileBytes(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    Bytes bytes(error ? 0 : static_cast<size_t>(size), 0);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Writes `bytes` as the whole of `path`.
template <typename Bytes>
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The offsets at which two images differ (every offset past the end of the
// shorter one too).
inline std::vector<size_t> ChangedOffsets(const std::vector<uint8_t>& a,
                                          const std::vector<uint8_t>& b) {
    // Equal blocks are passed over with one comparison each: the tests
    // compare whole 16 MiB ROMs, in unoptimised code.
    constexpr size_t kBlock = 4096;
    const size_t common = std::min(a.size(), b.size());
    std::vector<size_t> changed;
    for (size_t block = 0; block < common; block += kBlock) {
        const size_t end = std::min(block + kBlock, common);
        if (std::memcmp(a.data() + block, b.data() + block, end - block) == 0) continue;
        for (size_t i = block; i < end; ++i)
            if (a[i] != b[i]) changed.push_back(i);
    }
    for (size_t i = common; i < std::max(a.size(), b.size()); ++i)
        changed.push_back(i);
    return changed;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    return ReadFileBytes<std::string>(path);
}

} // namespace tolvane::testing
