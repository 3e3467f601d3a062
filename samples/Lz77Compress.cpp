#include "samples/Lz77Compress.h"

#include <algorithm>
#include <optional>

namespace tolvane::samples {

namespace {

constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;      // 4-bit length field + 3
constexpr size_t kWindow = 4096;      // 12-bit distance field + 1
constexpr size_t kMaxSize = 0xFFFFFF; // the header's 24-bit size field
constexpr size_t kHashBits = 12;

struct Match {
    size_t Length = 0;
    size_t Distance = 0; // 1..4096 bytes back
};

// Hash chains over 3-byte prefixes: head[h] is the latest position with hash h,
// prev[p] the one before p. Positions are added in increasing order, so a chain
// walks back in distance and can stop at the window's edge.
class MatchFinder {
  public:
    explicit MatchFinder(std::span<const uint8_t> data)
        : m_data(data), m_head(size_t{1} << kHashBits, -1), m_prev(data.size(), -1) {}

    void Insert(size_t pos) {
        if (pos + kMinMatch > m_data.size()) return;
        const size_t h = Hash(pos);
        m_prev[pos] = m_head[h];
        m_head[h] = static_cast<int64_t>(pos);
    }

    // The longest earlier match for `pos` (the nearest of equal length).
    // Comparing against the input itself lets a match run into the bytes it
    // produces, which the decoder's byte-by-byte copy reproduces.
    Match Find(size_t pos) const {
        Match best;
        if (pos + kMinMatch > m_data.size()) return best;
        const size_t maxLength = std::min(kMaxMatch, m_data.size() - pos);
        for (int64_t cand = m_head[Hash(pos)]; cand >= 0;
             cand = m_prev[static_cast<size_t>(cand)]) {
            const auto c = static_cast<size_t>(cand);
            if (pos - c > kWindow) break;
            size_t length = 0;
            while (length < maxLength && m_data[c + length] == m_data[pos + length])
                ++length;
            if (length > best.Length) {
                best = {length, pos - c};
                if (length == maxLength) break;
            }
        }
        if (best.Length < kMinMatch) return {};
        return best;
    }

  private:
    size_t Hash(size_t pos) const {
        const uint32_t v =
            (uint32_t{m_data[pos]} << 16) | (uint32_t{m_data[pos + 1]} << 8) | m_data[pos + 2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    std::span<const uint8_t> m_data;
    std::vector<int64_t> m_head;
    std::vector<int64_t> m_prev;
};

// Appends blocks behind flag bytes, eight blocks per flag byte, first block in bit 7.
class BlockWriter {
  public:
    explicit BlockWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void Literal(uint8_t b) {
        StartBlock(false);
        m_out.push_back(b);
    }

    void Reference(const Match& m) {
        StartBlock(true);
        const auto t = static_cast<unsigned>(((m.Length - kMinMatch) << 12) | (m.Distance - 1));
        m_out.push_back(static_cast<uint8_t>(t >> 8));
        m_out.push_back(static_cast<uint8_t>(t & 0xFF));
    }

  private:
    void StartBlock(bool reference) {
        if (m_blocks == 8) {
            m_flagIndex = m_out.size();
            m_out.push_back(0);
            m_blocks = 0;
        }
        if (reference) m_out[m_flagIndex] |= static_cast<uint8_t>(0x80u >> m_blocks);
        ++m_blocks;
    }

    std::vector<uint8_t>& m_out;
    size_t m_flagIndex = 0;
    int m_blocks = 8;
};

} // namespace

// Empty input gives the bare header (a size of 0); input beyond the header's
// 24-bit size field cannot be described and gives an empty result.
std::vector<uint8_t> Lz77Compress(std::span<const uint8_t> data) {
    const size_t size = data.size();
    if (size > kMaxSize) return {};
    std::vector<uint8_t> out{0x10, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                             static_cast<uint8_t>(size >> 16)};
    out.reserve(4 + size + size / 8 + 1);

    MatchFinder finder(data);
    BlockWriter writer(out);
    // Lazy matching: a match is put off by one literal when the next position
    // has a longer one.
    std::optional<Match> pending;
    size_t pos = 0;
    while (pos < size) {
        const Match current = pending ? *pending : finder.Find(pos);
        pending.reset();
        finder.Insert(pos);
        if (current.Length < kMinMatch) {
            writer.Literal(data[pos++]);
            continue;
        }
        if (current.Length < kMaxMatch && pos + 1 < size) {
            const Match next = finder.Find(pos + 1);
            if (next.Length > current.Length) {
                writer.Literal(data[pos++]);
                pending = next;
                continue;
            }
        }
        writer.Reference(current);
        for (size_t k = 1; k < current.Length; ++k)
            finder.Insert(pos + k);
        pos += current.Length;
    }
    return out;
}

} // namespace tolvane::samples
