// Trainer sprites: LZ77 decoding and its failure rules, palette words, tile
// layout, drawing through the sprite and palette tables, and the sample
// builder's compressor.
#include "samples/Lz77Compress.h"
#include "sprite/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace tolvane {
namespace {

using Bytes = std::vector<uint8_t>;

// A header claiming `size` bytes, then groups of literals (flag byte 0x00)
// until the stream is `total` bytes long.
Bytes LiteralStream(int32_t size, size_t total, uint8_t first = 1) {
    // The header is the byte 0x10 followed by the claimed size in three little-endian bytes. For
    // example, a size of 0x4000 gives 10 00 40 00. Any bits above 24 are dropped by the byte
    // casts.
    Bytes s{0x10, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
            static_cast<uint8_t>(size >> 16)};
    // Literal values count up from `first` and wrap after 255, so output byte k of the decoded
    // stream is first + k modulo 256. InputMustFitTheBuffer relies on this to check every byte.
    uint8_t next = first;
    // Each group is nine bytes: an all-literal flag byte and eight literals. The last group is cut
    // off at `total`. For total 2049 this gives 227 whole groups (4 + 2043 bytes), then a flag
    // byte and one literal.
    while (s.size() < total) {
        s.push_back(0x00);
        for (int k = 0; k < 8 && s.size() < total; ++k)
            s.push_back(next++);
    }
    return s;
}

// Each 5-bit channel is scaled by 8 into its own byte, red lowest. For example, 0x7FFF gives 248
// in all three bytes. Bit 15 is ignored, so this matches ConvertPalette only for words below
// 0x8000, which are the only words PatternPalette produces.
Colour Rgb(uint16_t w) {
    return ((w & 31u) * 8) | (((w >> 5) & 31u) * 8) << 8 | (((w >> 10) & 31u) * 8) << 16;
}

// The picture a sprite should give, worked out pixel by pixel: tiles 8 per
// row, two pixels per byte with the low nibble on the left, nibble 0 clear.
// Tiles whose 32 bytes are not all in `raw` stay clear; an empty palette is all black.
SpriteImage ExpectedImage(const Bytes& raw, const std::vector<uint16_t>& palette) {
    SpriteImage image;
    for (int y = 0; y < kSpriteSide; ++y) {
        for (int x = 0; x < kSpriteSide; ++x) {
            // Tiles run eight to a row. Within a tile, each row of 8 pixels takes 4 bytes. For
            // example, pixel (59, 1) is in tile 7, byte 1 * 4 + 3 / 2 = 5, which is the "tile 7
            // row 1" case of DrawTile.
            const size_t tile = static_cast<size_t>((y / 8) * 8 + x / 8);
            // A tile is drawn only if all 32 of its bytes exist. So 100 raw bytes draw tiles 0 to
            // 2 (96 bytes), and the four bytes of tile 3 are ignored.
            if ((tile + 1) * 32 > raw.size()) continue;
            const uint8_t b = raw[tile * 32 + static_cast<size_t>((y % 8) * 4 + (x % 8) / 2)];
            // Even x takes the low nibble and odd x takes the high nibble.
            const unsigned nibble = x % 2 ? b >> 4 : b & 15u;
            // Only palette 0 (entries 0 to 15) is ever looked up, because nibble values are below
            // 16.
            if (nibble) image.Set(x, y, palette.empty() ? 0 : Rgb(palette[nibble]));
        }
    }
    return image;
}

// Each word is stored low byte first, as two bytes.
Bytes PaletteBytes(const std::vector<uint16_t>& words) {
    Bytes b;
    for (uint16_t w : words) {
        b.push_back(static_cast<uint8_t>(w));
        b.push_back(static_cast<uint8_t>(w >> 8));
    }
    return b;
}

// A 2048-byte sprite of bands and blocks in every colour number, transparent
// ones included, laid out as the tiles store it.
Bytes PatternSprite(int seed) {
    // The colour number changes every 3 columns and every 5 rows and is XORed with the seed.
    // Masking to 4 bits means all 16 numbers appear, including the transparent 0.
    auto pixel = [&](int x, int y) {
        return static_cast<unsigned>((x / 3) ^ (y / 5) ^ seed) & 15u;
    };
    Bytes raw(2048);
    for (int y = 0; y < kSpriteSide; ++y)
        for (int x = 0; x < kSpriteSide; x += 2) {
            const int tile = (y / 8) * 8 + x / 8;
            raw[static_cast<size_t>(tile * 32 + (y % 8) * 4 + (x % 8) / 2)] =
                static_cast<uint8_t>(pixel(x, y) | pixel(x + 1, y) << 4);
        }
    return raw;
}

std::vector<uint16_t> PatternPalette(int seed) {
    std::vector<uint16_t> words(16);
    for (size_t c = 0; c < words.size(); ++c)
        words[c] = static_cast<uint16_t>((c * 2113 + static_cast<size_t>(seed) * 977) & 0x7FFF);
    return words;
}

// ---- Lz77Decompress

struct DecodeCase {
    const char* Name;
    Bytes Src;
    // Result is the value Lz77Decompress returns. OutSize is the size of `out` afterwards, which
    // stays at the claimed size even when decoding fails.
    int32_t Result;
    size_t OutSize;
    Bytes OutStart; // the rest of the output must be 0
};

// In these streams, each bit of a flag byte covers one item, starting from the top bit. A set bit
// marks a two-byte reference: its high nibble plus 3 is the length, and its 12-bit distance plus 1
// is how far back it copies. For example, 40 00 copies 7 bytes from one byte back. On success the
// result is the claimed size; on failure it is 0 and the decoded prefix is kept.
TEST(Lz77Decompress, ResultsAndOutputs) {
    const DecodeCase cases[] = {
        {"literals",
         {0x10, 0x04, 0, 0, 0x00, 0x41, 0x42, 0x43, 0x44},
         4,
         4,
         {0x41, 0x42, 0x43, 0x44}},
        {"run from distance 0", {0x10, 0x08, 0, 0, 0x40, 0x41, 0x40, 0x00}, 8, 8, Bytes(8, 0x41)},
        {"reference two bytes back",
         {0x10, 0x05, 0, 0, 0x20, 0x41, 0x42, 0x00, 0x01},
         5,
         5,
         {0x41, 0x42, 0x41, 0x42, 0x41}},
        {"stops inside a reference",
         {0x10, 0x03, 0, 0, 0x40, 0x41, 0x40, 0x00},
         3,
         3,
         Bytes(3, 0x41)},
        {"type byte not examined", {0x00, 0x01, 0, 0, 0x00, 0x7A}, 1, 1, {0x7A}},
        {"size byte 3 at 0x80", {0x10, 0x01, 0, 0x80, 0x00, 0x41}, 0, 0, {}},
        {"size 0", {0x10, 0x00, 0, 0, 0x00, 0x41}, 0, 0, {}},
        {"header cut short", {0x10, 0x04, 0}, 0, 0, {}},
        {"reference before the start", {0x10, 0x04, 0, 0, 0x40, 0x41, 0x40, 0x01}, 0, 4, {0x41}},
        {"first reference before the start", {0x10, 0x04, 0, 0, 0x80, 0x00, 0x00}, 0, 4, {}},
        {"input ends among literals", {0x10, 0x06, 0, 0, 0x00, 0x41, 0x42}, 0, 6, {0x41, 0x42}},
        {"input ends inside a reference", {0x10, 0x04, 0, 0, 0x40, 0x41, 0x40}, 0, 4, {0x41}},
        {"input ends before a flag byte",
         {0x10, 0x09, 0, 0, 0x00, 1, 2, 3, 4, 5, 6, 7, 8},
         0,
         9,
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"largest size claim", {0x10, 0xFF, 0xFF, 0x7F, 0x00, 0x41}, 0, 0x7FFFFF, {0x41}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starting with three 9s shows that the old contents are replaced: afterwards the buffer
        // holds only decoded bytes and zero fill.
        Bytes out{9, 9, 9};
        EXPECT_EQ(Lz77Decompress(c.Src, out), c.Result);
        ASSERT_EQ(out.size(), c.OutSize);
        EXPECT_TRUE(std::equal(c.OutStart.begin(), c.OutStart.end(), out.begin()));
        // Everything past the expected prefix must be zero, including the whole claimed size when
        // decoding stopped early.
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(c.OutStart.size()),
                                out.end(), [](uint8_t b) { return b == 0; }));
    }
}

// The compressed data must fit the 2049-byte buffer: a stream whose last
// byte is index 2048 decodes, one needing index 2049 fails with its output kept.
TEST(Lz77Decompress, InputMustFitTheBuffer) {
    // 2049 - 4 header bytes = 2045 = 227 * 9 + 2, so the stream from LiteralStream yields 1817
    // literals in all.
    const size_t produced = 227 * 8 + 1; // 227 full groups, then a flag byte and one literal
    struct Case {
        const char* Name;
        int32_t Size;
        int32_t Result;
    } cases[] = {
        {"ends on the last byte", static_cast<int32_t>(produced), static_cast<int32_t>(produced)},
        {"needs one byte more", static_cast<int32_t>(produced) + 1, 0},
        {"claims far more", 4000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The stream is exactly kCompressedBufferSize bytes long, so its final literal sits on the
        // last byte the decoder may read.
        const Bytes src = LiteralStream(c.Size, kCompressedBufferSize);
        ASSERT_EQ(src.size(), kCompressedBufferSize);
        Bytes out;
        EXPECT_EQ(Lz77Decompress(src, out), c.Result);
        ASSERT_EQ(out.size(), static_cast<size_t>(c.Size));
        for (size_t k = 0; k < out.size(); ++k)
            ASSERT_EQ(out[k], k < produced ? static_cast<uint8_t>(k + 1) : 0) << "at " << k;
    }
}

// ---- ConvertPalette

TEST(ConvertPalette, ColourWords) {
    const struct {
        uint16_t Word;
        Colour Expected;
    } cases[] = {
        {0x7FFF, 248 + 248 * 256 + 248 * 65536},
        {0x001F, 248},
        {0x03E0, 248 * 256},
        {0x7C00, 248 * 65536},
        {0x0000, 0},
        {0x8021, 8 + 16 * 256 + 8 * 65536}, // bit 15 set: signed, truncating division
        {0xFFFF, 248 + 0 * 256 + 0 * 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Word);
        // ConvertPalette takes signed words, so a word with bit 15 set arrives as a negative
        // value. That is why 0x8021 and 0xFFFF do not convert like their low 15 bits.
        const int16_t word = static_cast<int16_t>(c.Word);
        ColourTable table;
        // A count of 1 converts one palette. Only its first entry is checked, because the span
        // holds a single word.
        ConvertPalette(std::span<const int16_t>(&word, 1), table, 1);
        EXPECT_EQ(table.Colours[0][0], c.Expected);
    }
}

// Palettes are 16 words each. Conversion stops when the words run out, for example 20 words give
// 20 colours. It also stops after palette 15, so 300 words with a count of 40 give 256 colours. A
// count of zero or less converts nothing.
TEST(ConvertPalette, StopsAtTheWordsOrPalette15) {
    const struct {
        const char* Name;
        size_t Words;
        int32_t Count;
        size_t Converted;
    } cases[] = {
        {"no palettes", 64, 0, 0},
        {"negative count", 64, -3, 0},
        {"two palettes", 64, 2, 32},
        {"words run out", 20, 2, 20},
        {"count past palette 15", 300, 40, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The word 0x001F converts to 248, so 248 marks a converted entry. Entries that were not
        // converted must stay at the 0 a new ColourTable holds.
        std::vector<int16_t> words(c.Words, 0x001F);
        ColourTable table;
        ConvertPalette(words, table, c.Count);
        for (size_t k = 0; k < 256; ++k)
            ASSERT_EQ(table.Colours[k / 16][k % 16], k < c.Converted ? 248u : 0u) << "colour " << k;
    }
}

// ---- DrawTile

TEST(DrawTile, PixelPositions) {
    ColourTable table;
    // Colour c is 100 + c, so each pixel's value shows which nibble produced it.
    for (uint32_t c = 0; c < 16; ++c)
        table.Colours[0][c] = 100 + c;
    // Palette 1 is given a distinct colour; DrawTile must never read it.
    table.Colours[1][1] = 999; // other palettes are never used
    struct Pixel {
        int X, Y;
        Colour C;
    };
    const struct {
        const char* Name;
        int32_t Tile;
        size_t Index; // byte index within the tile
        uint8_t Value;
        std::vector<Pixel> Pixels;
    } cases[] = {
        {"tile 9 byte 0", 9, 0, 0x21, {{8, 8, 101}, {9, 8, 102}}},
        {"zero byte", 9, 0, 0x00, {}},
        {"left pixel only", 0, 0, 0x05, {{0, 0, 105}}},
        {"tile 7 row 1", 7, 5, 0x40, {{59, 1, 104}}},
        {"last byte of tile 63", 63, 31, 0xF3, {{62, 63, 103}, {63, 63, 115}}},
        {"tile number wraps its data but lies outside the box", 1024 + 9, 0, 0x21, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes data(2048, 0);
        // `& 1023` places the byte where the wrapped tile number finds it. In the 1024 + 9 case
        // the data is found, but the tile lies outside the 64-tile box and draws nothing.
        data[static_cast<size_t>(c.Tile & 1023) * 32 + c.Index] = c.Value;
        SpriteImage image;
        // DrawTile returns true whenever the tile's 32 bytes are present, even when nothing is
        // drawn.
        EXPECT_TRUE(DrawTile(image, c.Tile, data, table));
        SpriteImage expected;
        for (const auto& p : c.Pixels)
            expected.Set(p.X, p.Y, p.C);
        EXPECT_EQ(image, expected);
    }
}

TEST(DrawTile, TileNotInTheData) {
    ColourTable table;
    SpriteImage image;
    // 9 * 32 + 31 = 319 bytes. Tile 8 ends at byte 288, but tile 9 needs bytes 288 to 319, which
    // is 320 bytes.
    const Bytes data(9 * 32 + 31, 0x11); // one byte short of tile 9
    EXPECT_TRUE(DrawTile(image, 8, data, table));
    const SpriteImage afterTile8 = image;
    // A tile missing even one byte is refused as a whole: the function returns false and leaves no
    // pixels behind.
    EXPECT_FALSE(DrawTile(image, 9, data, table));
    EXPECT_EQ(image, afterTile8);
}

// ---- DrawTrainerSprite

constexpr int32_t kTableOffset = 0x100;
constexpr int32_t kMaxSprite = 2;

// A ROM with a table of three sprites and their palettes, each sprite with its
// own pattern and colours.
class DrawTrainerSpriteTest : public ::testing::Test {
  public:
    // The 0x8000-byte ROM is filled with 0xEE so that nothing reads as zeros by accident.
    DrawTrainerSpriteTest() : m_rom(Bytes(0x8000, 0xEE)) {
        for (int s = 0; s <= kMaxSprite; ++s) {
            SetSprite(s, samples::Lz77Compress(PatternSprite(s)));
            SetPalette(s, samples::Lz77Compress(PaletteBytes(PatternPalette(s))));
        }
    }

    // Table entries are 8 bytes apart, so sprite s has its entry at 0x100 + 8s.
    static int64_t SpriteEntry(int32_t s) { return kTableOffset + s * 8; }
    // Palette entries start after all kMaxSprite + 1 sprite entries, so palette 0's entry is at
    // 0x118.
    static int64_t PaletteEntry(int32_t s) { return kTableOffset + (kMaxSprite + 1 + s) * 8; }

    void SetSprite(int32_t s, const Bytes& stream) {
        // Streams are 0x900 bytes apart, which is more than a 2049-byte buffer. Sprites sit at
        // 0x1000 to 0x2AFF and palettes from 0x3000, so no stream overlaps another.
        Place(SpriteEntry(s), 0x1000 + s * 0x900, stream);
    }
    void SetPalette(int32_t s, const Bytes& stream) {
        Place(PaletteEntry(s), 0x3000 + s * 0x900, stream);
    }
    void SetWord(int64_t offset, uint32_t word) { ASSERT_TRUE(m_rom.Write32(offset, word)); }

    SpriteDrawResult Draw(int32_t s, SpriteImage& image, int32_t tableOffset = kTableOffset) {
        // DrawTrainerSprite finds sprite s through the table at tableOffset, with kMaxSprite
        // setting where the palette entries begin.
        return DrawTrainerSprite(m_rom, tableOffset, kMaxSprite, s, image);
    }

    // An image that no drawing produces, to see whether a picture was kept.
    static SpriteImage Former() {
        SpriteImage image;
        // 0x123456 is never a colour from the test palettes; it only marks an untouched picture.
        image.Pixels.fill(0x123456);
        return image;
    }

    void Place(int64_t entry, int64_t at, const Bytes& stream) {
        // Each table entry holds 0x08000000 plus the stream's file offset. The failure cases use
        // 0x0A000000 and 0x02000000, which both lie outside the ROM.
        SetWord(entry, static_cast<uint32_t>(0x08000000 + at));
        ASSERT_TRUE(m_rom.Write(at, stream));
    }

  private:
    MemoryRomFile m_rom;
};

// The palette table follows all maxSprite + 1 sprite entries, also for the last sprite.
TEST_F(DrawTrainerSpriteTest, DrawsEachSpriteWithItsPalette) {
    for (int32_t s = 0; s <= kMaxSprite; ++s) {
        SCOPED_TRACE(s);
        SpriteImage image = Former();
        EXPECT_EQ(Draw(s, image), SpriteDrawResult::Drawn);
        EXPECT_EQ(image, ExpectedImage(PatternSprite(s), PatternPalette(s)));
    }
}

// If a table entry or a pointer lies outside the file, the former picture is kept. If a palette
// reaches its stream but fails to decompress, the picture is cleared to an empty image.
TEST_F(DrawTrainerSpriteTest, FailuresKeepOrClearThePicture) {
    const struct {
        const char* Name;
        std::function<void(DrawTrainerSpriteTest&)> Change;
        int32_t TableOffset;
        SpriteDrawResult Result;
    } cases[] = {
        {"sprite pointer outside the ROM",
         [](DrawTrainerSpriteTest& t) { t.SetWord(SpriteEntry(1), 0x0A000000); }, kTableOffset,
         SpriteDrawResult::KeptFormer},
        {"palette pointer outside the ROM",
         [](DrawTrainerSpriteTest& t) { t.SetWord(PaletteEntry(1), 0x02000000); }, kTableOffset,
         SpriteDrawResult::KeptFormer},
        {"table entry before the file", [](DrawTrainerSpriteTest&) {}, -0x10,
         SpriteDrawResult::KeptFormer},
        {"palette with byte 3 at 0x80",
         [](DrawTrainerSpriteTest& t) {
             t.SetPalette(1, {0x10, 0x20, 0x00, 0x80, 0x00});
         },
         kTableOffset, SpriteDrawResult::Cleared},
        {"palette that runs past the buffer",
         [](DrawTrainerSpriteTest& t) { t.SetPalette(1, LiteralStream(0x4000, 2049)); },
         kTableOffset, SpriteDrawResult::Cleared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The lambdas take the fixture by reference so they can call its setters on this test's
        // ROM.
        DrawTrainerSpriteTest& self = *this;
        c.Change(self);
        SpriteImage image = Former();
        EXPECT_EQ(Draw(1, image, c.TableOffset), c.Result);
        EXPECT_EQ(image, c.Result == SpriteDrawResult::KeptFormer ? Former() : SpriteImage());
        // Put the sprite back for the next case.
        SetSprite(1, samples::Lz77Compress(PatternSprite(1)));
        SetPalette(1, samples::Lz77Compress(PaletteBytes(PatternPalette(1))));
    }
}

// Sprite data draw as far as they go, whole tiles only; a palette too short
// for one set of 16 colours leaves every drawn pixel black.
TEST_F(DrawTrainerSpriteTest, PartialData) {
    const Bytes raw = PatternSprite(1);
    // The first 96 bytes are exactly three whole tiles.
    const Bytes first96(raw.begin(), raw.begin() + 96);
    // 100 literals of a 2048-byte sprite, then a reference 4096 bytes back.
    Bytes failing = LiteralStream(2048, 4 + 12 * 9);
    for (size_t k = 0; k < 96; ++k)
        failing[4 + (k / 8) * 9 + 1 + k % 8] = raw[k];
    // Flag 0x08 marks the fifth item as a reference. So raw[96..99] are literals, and 0F FF then
    // copies 3 bytes from 4096 back, which is before the start, and decoding fails after 100
    // bytes.
    failing.insert(failing.end(), {0x08, raw[96], raw[97], raw[98], raw[99], 0x0F, 0xFF});
    Bytes failingRaw(2048, 0);
    // The failed decode still leaves 2048 output bytes: the 100 decoded bytes followed by zeros.
    // So the four bytes of tile 3 are drawn, unlike in the 100-byte case.
    std::copy(raw.begin(), raw.begin() + 100, failingRaw.begin());
    // A literal stream that claims 8 MiB and produces 1817 bytes before the buffer ends.
    const Bytes hugeClaim = LiteralStream(0x7FFFFF, kCompressedBufferSize);
    Bytes hugeRaw;
    (void)Lz77Decompress(hugeClaim, hugeRaw);
    hugeRaw.resize(2048);
    const auto palette = PatternPalette(1);
    const Bytes paletteStream = samples::Lz77Compress(PaletteBytes(palette));
    Bytes shortPalette = PaletteBytes(palette);
    // 31 bytes is one byte short of 16 words, which matches ExpectedImage's empty palette: every
    // drawn pixel is black.
    shortPalette.resize(31);
    const struct {
        const char* Name;
        Bytes SpriteStream;
        Bytes PaletteStream;
        Bytes ExpectedRaw;
        std::vector<uint16_t> ExpectedPalette;
    } cases[] = {
        {"100-byte sprite draws three tiles",
         samples::Lz77Compress(Bytes(raw.begin(), raw.begin() + 100)), paletteStream, first96,
         palette},
        {"sprite failing after 100 bytes", failing, paletteStream, failingRaw, palette},
        {"sprite claiming 8 MiB", hugeClaim, paletteStream, hugeRaw, palette},
        {"31-byte palette",
         samples::Lz77Compress(raw),
         samples::Lz77Compress(shortPalette),
         raw,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetSprite(1, c.SpriteStream);
        SetPalette(1, c.PaletteStream);
        SpriteImage image = Former();
        EXPECT_EQ(Draw(1, image), SpriteDrawResult::Drawn);
        EXPECT_EQ(image, ExpectedImage(c.ExpectedRaw, c.ExpectedPalette));
    }
}

// ---- The compressor

TEST(Lz77Compress, SmallStreamsAreExact) {
    const struct {
        const char* Name;
        Bytes Data;
        Bytes Expected;
    } cases[] = {
        {"empty", {}, {0x10, 0, 0, 0}},
        {"literals", {0x41, 0x42, 0x43, 0x44}, {0x10, 0x04, 0, 0, 0x00, 0x41, 0x42, 0x43, 0x44}},
        {"overlapping run", Bytes(8, 0x41), {0x10, 0x08, 0, 0, 0x40, 0x41, 0x40, 0x00}},
        {"two bytes back",
         {0x41, 0x42, 0x41, 0x42, 0x41},
         {0x10, 0x05, 0, 0, 0x20, 0x41, 0x42, 0x00, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(samples::Lz77Compress(c.Data), c.Expected);
    }
}

TEST(Lz77Compress, RoundTrips) {
    // A fixed seed makes the data, and so the size bounds, the same on every run.
    std::mt19937 rng(12345);
    auto random = [&](size_t n, int alphabet) {
        Bytes b(n);
        for (auto& x : b)
            x = static_cast<uint8_t>(rng() % static_cast<unsigned>(alphabet));
        return b;
    };
    // The 12-bit distance field plus 1 reaches at most 4096 bytes back. This copy sits exactly
    // that far, and the 4097 case sits one byte beyond it, so the compressor cannot refer to it
    // there.
    Bytes copyAt4096 = random(4096, 256);
    copyAt4096.insert(copyAt4096.end(), copyAt4096.begin(), copyAt4096.begin() + 1000);
    Bytes copyAt4097 = random(4097, 256);
    copyAt4097.insert(copyAt4097.end(), copyAt4097.begin(), copyAt4097.begin() + 1000);
    Bytes mixed;
    // The data alternates between runs of one value and noise drawn from four values.
    for (int k = 0; k < 40; ++k) {
        const Bytes part = k % 2 ? Bytes(static_cast<size_t>(rng() % 300), static_cast<uint8_t>(k))
                                 : random(rng() % 200, 4);
        mixed.insert(mixed.end(), part.begin(), part.end());
    }
    const struct {
        const char* Name;
        Bytes Data;
        size_t MaxCompressed; // 0: no bound checked
    } cases[] = {
        {"one byte", {0x99}, 0},
        {"run of 5000", Bytes(5000, 0xFF), 640},
        {"alternation",
         [] {
             Bytes b(3000);
             for (size_t k = 0; k < b.size(); ++k)
                 b[k] = k % 2 ? 0x12 : 0x34;
             return b;
         }(),
         400},
        {"random bytes", random(2048, 256), 0},
        {"small alphabet", random(10000, 3), 0},
        {"copy 4096 bytes back", copyAt4096, 4096 + 4096 / 8 + 1000 / 18 * 2 + 64},
        {"copy 4097 bytes back", copyAt4097, 0},
        {"runs and noise", mixed, 0},
        {"sprite", PatternSprite(0), 1024},
        {"palette", PaletteBytes(PatternPalette(3)), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes packed = samples::Lz77Compress(c.Data);
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(packed[0], 0x10);
        if (c.MaxCompressed) {
            EXPECT_LE(packed.size(), c.MaxCompressed);
        }
        Bytes out;
        EXPECT_EQ(Lz77Decompress(packed, out), static_cast<int32_t>(c.Data.size()));
        EXPECT_EQ(out, c.Data);
        // A stream that fits the buffer is also decoded after being padded with 0xAB to the full
        // buffer size, which shows that bytes after the stream are never used.
        if (packed.size() <= kCompressedBufferSize) {
            Bytes buffer(kCompressedBufferSize, 0xAB);
            std::copy(packed.begin(), packed.end(), buffer.begin());
            EXPECT_EQ(Lz77Decompress(buffer, out), static_cast<int32_t>(c.Data.size()));
            EXPECT_EQ(out, c.Data);
        }
    }
}

} // namespace
} // namespace tolvane
