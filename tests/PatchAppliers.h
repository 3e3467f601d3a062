#pragma once
// BPS and IPS appliers written from the published formats alone, to check the
// patches the program makes as a patching tool would apply them. They share
// no code with the program's writers, and refuse a malformed patch (nothing)
// rather than read or write outside a buffer.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolvane::testing {

inline uint32_t Crc32(std::span<const uint8_t> bytes) {
    return static_cast<uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

inline uint32_t Le32At(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The BPS number at `at`, with `at` moved past it; nothing when it runs off
// the patch or past 64 bits.
inline std::optional<uint64_t> ReadBpsNumber(std::span<const uint8_t> patch, size_t& at) {
    uint64_t value = 0, shift = 1;
    for (int i = 0; i < 9; ++i) {
        if (at >= patch.size()) return std::nullopt;
        const uint8_t byte = patch[at++];
        value += (byte & 0x7Fu) * shift;
        if (byte & 0x80) return value;
        shift <<= 7;
        value += shift;
    }
    return std::nullopt;
}

// The target, when the patch is whole, fits `source` and yields the target
// its CRC-32 names.
inline std::optional<std::vector<uint8_t>> ApplyBps(std::span<const uint8_t> source,
                                                    std::span<const uint8_t> patch) {
    constexpr size_t kFooter = 12;
    constexpr uint64_t kLargest = 64u << 20;
    if (patch.size() < 4 + kFooter || !std::equal(patch.begin(), patch.begin() + 4, "BPS1"))
        return std::nullopt;
    const size_t footer = patch.size() - kFooter;
    if (Le32At(patch, footer + 8) != Crc32(patch.first(footer + 8)) ||
        Le32At(patch, footer) != Crc32(source))
        return std::nullopt;
    const auto actions = patch.first(footer);
    size_t at = 4;
    const auto sourceSize = ReadBpsNumber(actions, at);
    const auto targetSize = ReadBpsNumber(actions, at);
    const auto metadata = ReadBpsNumber(actions, at);
    if (!sourceSize || !targetSize || !metadata || *sourceSize != source.size() ||
        *targetSize > kLargest || *metadata > actions.size() - at)
        return std::nullopt;
    at += static_cast<size_t>(*metadata);

    std::vector<uint8_t> target;
    target.reserve(static_cast<size_t>(*targetSize));
    int64_t sourceFrom = 0, targetFrom = 0; // the two copy pointers
    while (at < actions.size()) {
        const auto command = ReadBpsNumber(actions, at);
        if (!command) return std::nullopt;
        const uint64_t length = (*command >> 2) + 1;
        if (length > *targetSize - target.size()) return std::nullopt;
        const auto count = static_cast<size_t>(length);
        const unsigned action = *command & 3;
        if (action == 0) { // SourceRead: the source's bytes at the same offset
            const size_t from = target.size();
            if (from > source.size() || count > source.size() - from) return std::nullopt;
            target.insert(target.end(), source.begin() + from, source.begin() + from + count);
        } else if (action == 1) { // TargetRead: bytes from the patch
            if (count > actions.size() - at) return std::nullopt;
            target.insert(target.end(), actions.begin() + at, actions.begin() + at + count);
            at += count;
        } else { // SourceCopy, TargetCopy: from a pointer moved by a signed distance
            const auto offset = ReadBpsNumber(actions, at);
            if (!offset || (*offset >> 1) > kLargest) return std::nullopt;
            const auto distance = static_cast<int64_t>(*offset >> 1);
            int64_t& from = action == 2 ? sourceFrom : targetFrom;
            from += (*offset & 1) ? -distance : distance;
            for (size_t i = 0; i < count; ++i) {
                // A target copy may read the bytes it has just written.
                const auto limit = action == 2 ? source.size() : target.size();
                if (from < 0 || static_cast<uint64_t>(from) >= limit) return std::nullopt;
                const uint8_t byte = action == 2 ? source[static_cast<size_t>(from)]
                                                 : target[static_cast<size_t>(from)];
                target.push_back(byte);
                ++from;
            }
        }
    }
    if (target.size() != *targetSize || Crc32(target) != Le32At(patch, footer + 4))
        return std::nullopt;
    return target;
}

// The target, when the patch is whole: records up to "EOF", then nothing or
// the three-byte size to cut the result to.
inline std::optional<std::vector<uint8_t>> ApplyIps(std::span<const uint8_t> source,
                                                    std::span<const uint8_t> patch) {
    if (patch.size() < 8 || !std::equal(patch.begin(), patch.begin() + 5, "PATCH"))
        return std::nullopt;
    std::vector<uint8_t> target(source.begin(), source.end());
    size_t at = 5;
    auto bigEndian = [&](size_t width) -> std::optional<size_t> {
        if (width > patch.size() - at) return std::nullopt;
        size_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = (value << 8) | patch[at++];
        return value;
    };
    for (;;) {
        const auto offset = bigEndian(3);
        if (!offset) return std::nullopt;
        if (*offset == 0x454F46) break; // "EOF"
        const auto size = bigEndian(2);
        if (!size) return std::nullopt;
        size_t count = *size;
        std::optional<size_t> fill;
        if (count == 0) { // a run: a count and one byte
            const auto runCount = bigEndian(2);
            fill = bigEndian(1);
            if (!runCount || !fill) return std::nullopt;
            count = *runCount;
        } else if (count > patch.size() - at) {
            return std::nullopt;
        }
        if (*offset + count > target.size()) target.resize(*offset + count, 0);
        for (size_t i = 0; i < count; ++i)
            target[*offset + i] = fill ? static_cast<uint8_t>(*fill) : patch[at + i];
        if (!fill) at += count;
    }
    if (at == patch.size()) return target;
    const auto cut = bigEndian(3);
    if (!cut || at != patch.size() || *cut > target.size()) return std::nullopt;
    target.resize(*cut);
    return target;
}

} // namespace tolvane::testing
