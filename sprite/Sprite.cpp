#include "sprite/Sprite.h"

#include "rom/Pointers.h"

#include <algorithm>
#include <optional>

namespace tolvane {

namespace {

constexpr int32_t kTileCount = 64;
constexpr size_t kTileBytes = 32;
// Tiles 0..63 never look past this many bytes of sprite data.
constexpr size_t kSpriteBytesUsed = kTileCount * kTileBytes;
// The drawing converts at most 16 palettes of 16 two-byte words.
constexpr size_t kPaletteBytesUsed = 16 * 16 * 2;

struct DecodeOutcome {
    int32_t Result = 0; // the claimed size on success, else 0
    int64_t Length = 0; // the length of the output the header asked for
};

// Decodes `src`, storing only the first `keep` output bytes in `out` (which
// ends up min(size, keep) bytes long, zero past what was produced). The bytes
// past `keep` are still counted and every reference is still checked, so the
// outcome is exactly that of a full decode; a drawing that needs only the
// start of the data therefore never allocates or fills a header's far-fetched
// size claim.
DecodeOutcome DecodeLz77(std::span<const uint8_t> src, std::vector<uint8_t>& out, size_t keep) {
    // A buffer too short for the header holds no size to create the output with.
    if (src.size() < 4 || src[3] >= 0x80) {
        out.clear();
        return {};
    }
    const int32_t size = src[1] | (src[2] << 8) | (src[3] << 16);
    out.assign(std::min(static_cast<size_t>(size), keep), 0);
    if (size == 0) return {};

    const DecodeOutcome failed{0, size};
    const size_t inputEnd = src.size();
    const int64_t kept = static_cast<int64_t>(out.size());
    uint8_t* const o = out.data();
    int64_t remaining = size;
    int64_t i = 0;
    size_t d = 4;
    for (;;) {
        if (d >= inputEnd) return failed;
        unsigned flags = src[d++];
        for (int block = 0; block < 8; ++block, flags <<= 1) {
            if (flags & 0x80) {
                if (d + 1 >= inputEnd) return failed;
                const unsigned t = src[d] * 256u + src[d + 1];
                d += 2;
                const int64_t length = std::min<int64_t>((t >> 12) + 3, remaining);
                int64_t h = i - static_cast<int64_t>(t & 4095) - 1;
                if (h < 0) return failed;
                // One byte at a time: the source may overlap what this copy produces.
                const int64_t end = i + length;
                for (const int64_t stop = std::min(end, kept); i < stop; ++i, ++h)
                    o[i] = o[h];
                i = end;
                remaining -= length;
            } else {
                if (d >= inputEnd) return failed;
                if (i < kept) o[i] = src[d];
                ++i;
                ++d;
                --remaining;
            }
            if (remaining == 0) return {size, size};
        }
    }
}

void PutPixel(SpriteImage& image, int64_t x, int64_t y, Colour c) {
    // Pixels outside the box are clipped, as on any drawing surface.
    if (x < 0 || y < 0 || x >= kSpriteSide || y >= kSpriteSide) return;
    image.Set(static_cast<int>(x), static_cast<int>(y), c);
}

bool IsSystemReadError(const Status& s) {
    return !s && s.error().Code == Errc::ReadFailed;
}

// The file offset that the table entry at `entryOffset` points to, or nothing
// when the entry cannot be read or holds no pointer that may be followed.
// `failed` is set when the system refused the read.
std::optional<int32_t> FollowEntry(RomFile& file, int64_t entryOffset, bool& failed) {
    auto word = file.Read32(entryOffset);
    if (!word) {
        failed = failed || word.error().Code == Errc::ReadFailed;
        return std::nullopt;
    }
    const auto pointer = static_cast<int32_t>(*word);
    if (!IsRomPointer(pointer)) return std::nullopt;
    auto offset = PointerToOffset(pointer);
    if (!offset) return std::nullopt;
    return *offset;
}

} // namespace

int32_t Lz77Decompress(std::span<const uint8_t> src, std::vector<uint8_t>& out) {
    return DecodeLz77(src, out, SIZE_MAX).Result;
}

void ConvertPalette(std::span<const int16_t> words, ColourTable& table, int32_t count) {
    const int32_t palettes = std::min(count, 16);
    for (int32_t p = 0; p < palettes; ++p) {
        for (int32_t c = 0; c < 16; ++c) {
            const auto index = static_cast<size_t>(p * 16 + c);
            if (index >= words.size()) return;
            // Signed words with truncating division: a word with bit 15 set
            // gives the colours the editor has always shown for it.
            const int32_t w = words[index];
            const int32_t red = (w & 31) * 8;
            const int32_t green = ((w / 32) & 31) * 8;
            const int32_t blue = ((w / 1024) & 31) * 8;
            table.Colours[static_cast<size_t>(p)][static_cast<size_t>(c)] =
                static_cast<Colour>(red + green * 256 + blue * 65536);
        }
    }
}

bool DrawTile(SpriteImage& image, int32_t t, std::span<const uint8_t> data,
              const ColourTable& table) {
    const size_t first = static_cast<size_t>(t & 1023) * kTileBytes;
    if (data.size() < first + kTileBytes) return false;
    const int64_t x0 = (int64_t{t} % 8) * 8;
    const int64_t y0 = (int64_t{t} / 8) * 8;
    const auto& colours = table.Colours[0];
    for (size_t k = 0; k < kTileBytes; ++k) {
        const uint8_t b = data[first + k];
        const int64_t y = y0 + static_cast<int64_t>(k / 4);
        const int64_t x = x0 + static_cast<int64_t>((2 * k) % 8);
        if (const unsigned left = b & 15u) PutPixel(image, x, y, colours[left]);
        if (const unsigned right = b >> 4) PutPixel(image, x + 1, y, colours[right]);
    }
    return true;
}

SpriteDrawResult DrawTrainerSprite(RomFile& file, int32_t spriteTableOffset, int32_t maxSprite,
                                   int32_t sprite, SpriteImage& image) {
    std::array<uint8_t, kCompressedBufferSize> buffer{};

    bool failed = false;
    const auto kept = [&failed] {
        return failed ? SpriteDrawResult::ReadFailed : SpriteDrawResult::KeptFormer;
    };
    const auto spriteData =
        FollowEntry(file, int64_t{spriteTableOffset} + int64_t{sprite} * 8, failed);
    if (!spriteData) return kept();
    if (auto s = file.Read(*spriteData, buffer); !s) {
        failed = IsSystemReadError(s);
        return kept();
    }
    // A sprite that fails to decompress is drawn as far as it got.
    std::vector<uint8_t> tiles;
    (void)DecodeLz77(buffer, tiles, kSpriteBytesUsed);

    const int64_t paletteEntry =
        int64_t{spriteTableOffset} + (int64_t{maxSprite} + 1) * 8 + int64_t{sprite} * 8;
    const auto paletteData = FollowEntry(file, paletteEntry, failed);
    if (!paletteData) return kept();
    if (auto s = file.Read(*paletteData, buffer); !s) {
        failed = IsSystemReadError(s);
        return kept();
    }

    image.Clear();
    std::vector<uint8_t> paletteBytes;
    const int32_t n = DecodeLz77(buffer, paletteBytes, kPaletteBytesUsed).Result;
    if (n <= 0) return SpriteDrawResult::Cleared;

    // n / 2 + 1 little-endian words, zero past the n bytes; words past the 16
    // palettes that ConvertPalette reads are left out.
    const size_t wordCount =
        std::min<size_t>(static_cast<size_t>(n) / 2 + 1, kPaletteBytesUsed / 2);
    std::array<int16_t, kPaletteBytesUsed / 2> words{};
    for (size_t k = 0; k < wordCount; ++k) {
        const uint8_t lo = 2 * k < paletteBytes.size() ? paletteBytes[2 * k] : 0;
        const uint8_t hi = 2 * k + 1 < paletteBytes.size() ? paletteBytes[2 * k + 1] : 0;
        words[k] = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    }
    ColourTable table;
    ConvertPalette(std::span<const int16_t>(words.data(), wordCount), table, n / 32);

    for (int32_t t = 0; t < kTileCount; ++t)
        if (!DrawTile(image, t, tiles, table)) break;
    return SpriteDrawResult::Drawn;
}

} // namespace tolvane
