#pragma once
// Trainer sprites: the GBA BIOS LZ77 format (type 0x10), 15-bit palettes and
// 4-bit 8x8 tiles drawn into a 64x64 picture.
#include "rom/RomFile.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tolvane {

inline constexpr size_t kCompressedBufferSize = 2049; // compressed data, header included, must fit
inline constexpr int kSpriteSide = 64;

// A drawing colour: red + green * 256 + blue * 65536, each channel 0..248.
using Colour = uint32_t;
// 16 palettes of 16 colours; Colours[p][c].
struct ColourTable {
    std::array<std::array<Colour, 16>, 16> Colours{};
};

// The picture of the sprite box. A pixel is either a drawing colour or
// kTransparent (the box's background shows through).
struct SpriteImage {
    static constexpr uint32_t kTransparent = 0xFFFFFFFFu;
    std::array<uint32_t, kSpriteSide * kSpriteSide> Pixels;
    SpriteImage() { Clear(); }
    void Clear() { Pixels.fill(kTransparent); }
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * kSpriteSide + x)]; }
    void Set(int x, int y, Colour c) { Pixels[static_cast<size_t>(y * kSpriteSide + x)] = c; }
    bool operator==(const SpriteImage&) const = default;
};

// Decompresses `src` (normally the 2049-byte buffer) into `out`, created with
// the size the header claims. Returns that size, or 0 on failure: a size that
// does not fit 32-bit arithmetic or is 0, input that runs past the end of `src`,
// or a back-reference before the start of the output. On failure `out` keeps
// what was produced before it, the rest 0.
int32_t Lz77Decompress(std::span<const uint8_t> src, std::vector<uint8_t>& out);

// Converts `count` palettes of 16 words each; stops at the end of `words` or after palette 15.
void ConvertPalette(std::span<const int16_t> words, ColourTable& table, int32_t count);

// Draws tile `t` (8 per row) with palette 0; colour 0 is transparent. Returns
// false when the tile's 32 bytes do not all lie in `data` (nothing drawn).
bool DrawTile(SpriteImage& image, int32_t t, std::span<const uint8_t> data,
              const ColourTable& table);

enum class SpriteDrawResult {
    KeptFormer, // a sprite or palette pointer was not a ROM pointer: the picture is unchanged
    Cleared,    // the palette failed to decompress: the picture is cleared
    Drawn,
    ReadFailed, // the system refused a read of the file: the picture is unchanged
};

// Finds sprite `sprite` and its palette through the sprite table at
// `spriteTableOffset` (palettes follow the maxSprite + 1 sprite entries) and
// draws it into `image`. A pointer before the file counts as KeptFormer; a
// read that the system refuses gives ReadFailed, so a caller can tell a broken
// table from a failing disk.
SpriteDrawResult DrawTrainerSprite(RomFile& file, int32_t spriteTableOffset, int32_t maxSprite,
                                   int32_t sprite, SpriteImage& image);

} // namespace tolvane
