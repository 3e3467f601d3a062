// One trainer sprite: decompressing a 64x64 sprite and drawing its 64 tiles,
// alone and through the sprite and palette tables of a ROM image, in memory
// and, as the editor draws it, from the file on disk opened for the drawing.
#include "TempFolder.h"
#include "samples/Lz77Compress.h"
#include "sprite/Sprite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>

namespace {

using namespace tolvane;
using Bytes = std::vector<uint8_t>;

// Diagonal bands and blocks over all 16 colours, in tile order.
Bytes PatternSprite() {
    Bytes raw(2048);
    auto pixel = [](int x, int y) {
        return static_cast<unsigned>((x + y) / 5 ^ (x / 8) ^ (y / 3)) & 15u;
    };
    for (int y = 0; y < kSpriteSide; ++y)
        for (int x = 0; x < kSpriteSide; x += 2)
            raw[static_cast<size_t>(((y / 8) * 8 + x / 8) * 32 + (y % 8) * 4 + (x % 8) / 2)] =
                static_cast<uint8_t>(pixel(x, y) | pixel(x + 1, y) << 4);
    return raw;
}

Bytes PatternPalette() {
    Bytes b;
    for (unsigned c = 0; c < 16; ++c) {
        const auto w =
            static_cast<uint16_t>((c * 2 + (c * 3 << 5) + ((31 - c * 2) << 10)) & 0x7FFF);
        b.push_back(static_cast<uint8_t>(w));
        b.push_back(static_cast<uint8_t>(w >> 8));
    }
    return b;
}

Bytes InBuffer(const Bytes& stream) {
    Bytes buffer(kCompressedBufferSize, 0);
    std::copy_n(stream.begin(), std::min(stream.size(), buffer.size()), buffer.begin());
    return buffer;
}

void BM_DecompressAndDraw(benchmark::State& state) {
    const Bytes sprite = InBuffer(samples::Lz77Compress(PatternSprite()));
    const Bytes palette = InBuffer(samples::Lz77Compress(PatternPalette()));
    Bytes tiles;
    if (Lz77Decompress(sprite, tiles) != 2048) state.SkipWithError("the sprite did not decompress");
    SpriteImage image;
    Bytes paletteBytes;
    for (auto _ : state) {
        (void)Lz77Decompress(sprite, tiles);
        image.Clear();
        const int32_t n = Lz77Decompress(palette, paletteBytes);
        std::vector<int16_t> words(static_cast<size_t>(n) / 2 + 1, 0);
        for (size_t k = 0; k + 1 < paletteBytes.size(); k += 2)
            words[k / 2] = static_cast<int16_t>(paletteBytes[k] | paletteBytes[k + 1] << 8);
        ColourTable table;
        ConvertPalette(words, table, n / 32);
        for (int32_t t = 0; t < 64; ++t)
            if (!DrawTile(image, t, tiles, table)) break;
        benchmark::DoNotOptimize(image.Pixels.data());
    }
}
BENCHMARK(BM_DecompressAndDraw);

// A small ROM image holding sprite 0 of 1: its table entry at 0x100, its
// palette's at 0x108.
constexpr int32_t kSpriteTable = 0x100;

Bytes SpriteRom() {
    Bytes rom(0x4000, 0);
    auto place = [&](size_t entry, size_t at, const Bytes& stream) {
        PutU32(rom.data() + entry, static_cast<uint32_t>(0x08000000 + at));
        std::copy(stream.begin(), stream.end(), rom.begin() + static_cast<std::ptrdiff_t>(at));
    };
    place(kSpriteTable, 0x1000, samples::Lz77Compress(PatternSprite()));
    place(kSpriteTable + 8, 0x3000, samples::Lz77Compress(PatternPalette()));
    return rom;
}

void BM_DrawTrainerSprite(benchmark::State& state) {
    MemoryRomFile file(SpriteRom(), false);
    SpriteImage image;
    if (DrawTrainerSprite(file, kSpriteTable, 0, 0, image) != SpriteDrawResult::Drawn)
        state.SkipWithError("the sprite was not drawn");
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawTrainerSprite(file, kSpriteTable, 0, 0, image));
        benchmark::DoNotOptimize(image.Pixels.data());
    }
}
BENCHMARK(BM_DrawTrainerSprite);

// The editor's way: the file opened for the drawing and read from the page cache.
void BM_DrawTrainerSpriteOnDisk(benchmark::State& state) {
    const std::string path = bench::TempFolder::File("sprite.gba");
    const Bytes rom = SpriteRom();
    if (!path.empty())
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()),
                   static_cast<std::streamsize>(rom.size()));
    SpriteImage image;
    for (auto _ : state) {
        auto file = DiskRomFile::Open(path, OpenMode::Read);
        if (!file ||
            DrawTrainerSprite(**file, kSpriteTable, 0, 0, image) != SpriteDrawResult::Drawn) {
            state.SkipWithError("the sprite was not drawn from the file");
            break;
        }
        benchmark::DoNotOptimize(image.Pixels.data());
    }
    state.SetLabel("vs BM_DrawTrainerSprite");
}
BENCHMARK(BM_DrawTrainerSpriteOnDisk);

} // namespace
