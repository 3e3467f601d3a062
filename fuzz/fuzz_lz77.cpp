// Arbitrary bytes as LZ77 streams, palettes and tiles, and as a ROM whose
// sprite table is followed from arbitrary offsets. The drawing is checked
// against the same steps done with the public pieces, and the sample
// builder's compressor must give back what it was given.
#include "samples/Lz77Compress.h"
#include "sprite/Sprite.h"

#include "rom/Pointers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using namespace tolvane;
using Bytes = std::vector<uint8_t>;

void Check(bool ok) {
    if (!ok) std::abort();
}

uint32_t TakeU32(const uint8_t* p) {
    return GetU32(p);
}

// The first n bytes as little-endian words, zero past them: n / 2 + 1 words,
// cut after the 16 palettes that ConvertPalette can read.
std::vector<int16_t> Words(const Bytes& bytes, size_t n) {
    std::vector<int16_t> words(std::min<size_t>(n / 2 + 1, 257), 0);
    for (size_t k = 0; k < std::min(n, words.size() * 2); ++k)
        words[k / 2] =
            static_cast<int16_t>(static_cast<uint16_t>(words[k / 2]) | bytes[k] << (k % 2 ? 8 : 0));
    return words;
}

// Headers that claim more than this are decoded by the drawing only (which
// keeps the first bytes it needs); a full-size output of a 16 MiB claim per
// run would make the harness too slow to find anything.
constexpr int32_t kFullDecodeLimit = 0x10000;

bool ClaimsMoreThanLimit(std::span<const uint8_t> b) {
    return b.size() >= 4 && b[3] < 0x80 && (b[1] | b[2] << 8 | b[3] << 16) > kFullDecodeLimit;
}

void DecodeAndDraw(std::span<const uint8_t> src) {
    if (ClaimsMoreThanLimit(src)) return;
    Bytes out{1, 2, 3};
    const int32_t n = Lz77Decompress(src, out);
    Check(n >= 0);
    Check(n == 0 || static_cast<size_t>(n) == out.size());
    ColourTable table;
    ConvertPalette(Words(out, out.size()), table, static_cast<int32_t>(out.size() / 32));
    SpriteImage image;
    for (int32_t t = 0; t < kSpriteSide; ++t)
        (void)DrawTile(image, t, out, table);
}

// The drawing done step by step with the public functions and the full-size
// outputs; nothing when a header claims more than kFullDecodeLimit bytes.
std::optional<SpriteDrawResult> Reference(RomFile& file, int32_t table, int32_t maxSprite,
                                          int32_t sprite, SpriteImage& image) {
    auto follow = [&](int64_t entry) -> std::optional<int32_t> {
        auto w = file.Read32(entry);
        if (!w || !IsRomPointer(static_cast<int32_t>(*w))) return std::nullopt;
        return *PointerToOffset(static_cast<int32_t>(*w));
    };
    auto claim = [](const Bytes& b) { return ClaimsMoreThanLimit(b); };
    Bytes buffer(kCompressedBufferSize);
    const auto spriteAt = follow(int64_t{table} + int64_t{sprite} * 8);
    if (!spriteAt || !file.Read(*spriteAt, buffer)) return SpriteDrawResult::KeptFormer;
    if (claim(buffer)) return std::nullopt;
    Bytes tiles;
    (void)Lz77Decompress(buffer, tiles);
    const auto paletteAt =
        follow(int64_t{table} + (int64_t{maxSprite} + 1) * 8 + int64_t{sprite} * 8);
    if (!paletteAt || !file.Read(*paletteAt, buffer)) return SpriteDrawResult::KeptFormer;
    if (claim(buffer)) return std::nullopt;
    image.Clear();
    Bytes palette;
    const int32_t n = Lz77Decompress(buffer, palette);
    if (n <= 0) return SpriteDrawResult::Cleared;
    ColourTable colours;
    ConvertPalette(Words(palette, static_cast<size_t>(n)), colours, n / 32);
    for (int32_t t = 0; t < 64; ++t)
        if (!DrawTile(image, t, tiles, colours)) break;
    return SpriteDrawResult::Drawn;
}

void DrawFromRom(const uint8_t* data, size_t size) {
    if (size < 13) return;
    int32_t table = static_cast<int32_t>(TakeU32(data));
    int32_t maxSprite = static_cast<int32_t>(TakeU32(data + 4));
    int32_t sprite = static_cast<int32_t>(TakeU32(data + 8));
    const uint8_t mode = data[12];
    Bytes rom(data + 13, data + size);
    const auto romSize = static_cast<int64_t>(rom.size());
    // Mostly keep the offsets near the data, so that the tables are found.
    if (mode & 1) table = static_cast<int32_t>(static_cast<uint32_t>(table) % (romSize + 16));
    if (mode & 2) maxSprite = static_cast<int32_t>(static_cast<uint32_t>(maxSprite) % 8);
    if ((mode & 4) && maxSprite >= 0)
        sprite = static_cast<int32_t>(static_cast<uint32_t>(sprite) % (uint32_t(maxSprite) + 1));
    if ((mode & 8) && romSize > 0) {
        // Turn both entries into pointers into the data.
        for (int64_t entry : {int64_t{table} + int64_t{sprite} * 8,
                              int64_t{table} + (int64_t{maxSprite} + 1 + sprite) * 8}) {
            if (entry < 0 || entry + 4 > romSize) continue;
            const uint32_t target = GetU32(rom.data() + entry) % static_cast<uint32_t>(romSize);
            PutU32(rom.data() + entry, 0x08000000u + target);
        }
    }
    MemoryRomFile file(rom, false);
    SpriteImage drawn;
    drawn.Pixels.fill(0x00ABCDEF);
    SpriteImage expected = drawn;
    const SpriteDrawResult result = DrawTrainerSprite(file, table, maxSprite, sprite, drawn);
    if (const auto want = Reference(file, table, maxSprite, sprite, expected)) {
        Check(result == *want);
        Check(drawn == expected);
    }
}

void RoundTrip(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, std::min<size_t>(size, 0x4000));
    const Bytes packed = samples::Lz77Compress(input);
    Bytes out;
    const int32_t n = Lz77Decompress(packed, out);
    if (input.empty()) {
        Check(n == 0 && out.empty());
        return;
    }
    Check(n == static_cast<int32_t>(input.size()));
    Check(std::equal(out.begin(), out.end(), input.begin(), input.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The buffer the drawing reads: 2049 bytes, zero past the data.
    Bytes buffer(kCompressedBufferSize, 0);
    if (size) std::memcpy(buffer.data(), data, std::min(size, buffer.size()));
    DecodeAndDraw(buffer);
    DecodeAndDraw(std::span<const uint8_t>(data, size));

    // Tile numbers anywhere, over the input as sprite data.
    if (size >= 4) {
        ColourTable table;
        table.Colours[0].fill(7);
        SpriteImage image;
        (void)DrawTile(image, static_cast<int32_t>(GetU32(data)),
                       std::span<const uint8_t>(data, size), table);
    }

    DrawFromRom(data, size);
    RoundTrip(data, size);
    return 0;
}
