/*
 * Builds a made-up ROM image for one game profile, for tests and sample files. The image starts as
 * seeded filler; then the cartridge header is written and name tables, money rates, compressed
 * sprites and palettes, parties and the trainer table are laid out one after another from
 * kDataStart by a 4-byte-aligned bump allocator. The free areas and the pointers the profile reads
 * come last. SampleLayout records every offset chosen, and the trainers:: indices get hand-set
 * values, so callers know what each record holds. Options add an end record, a bad trainer pointer
 * or a cut file.
 */
#include "samples/SampleRom.h"

#include "rom/Pointers.h"
#include "rom/RomFile.h"
#include "samples/Lz77Compress.h"
#include "trainer/Records.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

namespace tolvane::samples {

namespace {

constexpr int32_t kDataStart = 0x100000; // past every pointer location of every profile
constexpr int kPictures = 8;             // distinct sprite pictures, shared round-robin

// Western game text for the characters the made-up names use.
uint8_t WesternByte(char c) {
    // Letters and digits map onto three contiguous runs, so 'C' gives 0xBB + 2; any character
    // other than these and the three marks below becomes 0x00.
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(0xBB + (c - 'A'));
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(0xD5 + (c - 'a'));
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(0xA1 + (c - '0'));
    switch (c) {
    case '.':
        return 0xAD;
    case '-':
        return 0xAE;
    case '?':
        return 0xAC;
    default:
        return 0x00;
    }
}

// Writes `text` and its 0xFF terminator into a field of `size` bytes (zero-padded).
void PutName(uint8_t* field, size_t size, const std::string& text) {
    std::fill(field, field + size, uint8_t{0});
    size_t i = 0;
    // At most size - 1 characters are written, so the terminator always fits: with size 14, a
    // 20-character text keeps 13 and puts 0xFF at index 13.
    for (; i < text.size() && i + 1 < size; ++i)
        field[i] = WesternByte(text[i]);
    field[i] = 0xFF;
}

// Japanese names: syllable bytes of the Japanese table (0x01..0x50), then 0xFF.
void PutJapaneseName(uint8_t* field, size_t size, int index, int salt) {
    std::fill(field, field + size, uint8_t{0});
    // For size 6, index 0 and salt 4: letters = min(5, 2 + 4 % 4) = 2, the bytes are 1 + 12 % 80 =
    // 13 and 1 + 23 % 80 = 24, and 0xFF goes at index 2.
    const size_t letters = std::min<size_t>(size - 1, 2 + static_cast<size_t>((index + salt) % 4));
    for (size_t i = 0; i < letters; ++i)
        field[i] =
            static_cast<uint8_t>(1 + (index * 7 + salt * 3 + static_cast<int>(i) * 11) % 0x50);
    field[letters] = 0xFF;
}

const char* const kSyllables[] = {"ka", "ro", "mi", "te", "su", "na", "lo", "vi",
                                  "da", "re", "bo", "zu", "fe", "gi", "ul", "po"};

std::string MadeUpName(int index, int salt, size_t maxLength) {
    std::string name;
    // For index 0 and salt 1: v = 108 and there are 3 parts; 108 % 16 = 12 gives "fe", v becomes 6
    // and gives "lo", then v becomes 5 and gives "na", so the name is "Felona".
    int v = index * 37 + salt * 101 + 7;
    const int parts = 2 + (index + salt) % 3;
    for (int p = 0; p < parts; ++p) {
        name += kSyllables[v % 16];
        v = v / 16 + index + p * 5;
    }
    // Every syllable starts with a lower-case letter, so this always gives a capital.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    if (name.size() > maxLength) name.resize(maxLength);
    return name;
}

// Deterministic filler with no long runs of one byte.
void FillRandom(std::vector<uint8_t>& rom, uint32_t seed) {
    // Each 64-bit xorshift step fills eight bytes, low word first; the same seed always gives the
    // same image.
    uint64_t x = 0x9E3779B97F4A7C15ull ^ seed;
    size_t i = 0;
    for (; i + 8 <= rom.size(); i += 8) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        PutU32(&rom[i], static_cast<uint32_t>(x));
        PutU32(&rom[i + 4], static_cast<uint32_t>(x >> 32));
    }
    for (; i < rom.size(); ++i)
        rom[i] = static_cast<uint8_t>(i * 31 + 7);
}

void PutPointer(std::vector<uint8_t>& rom, int32_t at, int32_t offset) {
    PutU32(&rom[static_cast<size_t>(at)], static_cast<uint32_t>(OffsetToPointer(offset)));
}

// A made-up 64x64 picture as 64 tiles of 4-bit pixels: rings and stripes.
std::vector<uint8_t> MakePicture(int k) {
    std::vector<uint8_t> tiles(2048, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Pixels within radius 29 of (32, 34) get a colour from 1 to 15 that bands with
            // distance and stripes with x, both scaled by k; the rest stay colour 0.
            const int dx = x - 32, dy = y - 34;
            const int d2 = dx * dx + dy * dy;
            int colour = 0;
            if (d2 < 29 * 29) colour = 1 + ((d2 / ((k + 3) * 40)) + (x / (8 + k)) % 2) % 15;
            const int t = (y / 8) * 8 + x / 8;
            // Tiles of 8x8 pixels take 32 bytes each and run eight to a row: x = 9, y = 10 gives
            // tile 9 and byte 288 + 8 + 4 = 300, and an odd x goes in the high nibble.
            const int byte = t * 32 + (y % 8) * 4 + (x % 8) / 2;
            tiles[static_cast<size_t>(byte)] |=
                static_cast<uint8_t>((x % 2 == 0) ? colour : colour << 4);
        }
    return tiles;
}

std::vector<uint8_t> MakePalette(int k) {
    std::vector<uint8_t> bytes(32);
    for (int c = 0; c < 16; ++c) {
        // Each of the 16 colours packs three 5-bit channels into one little-endian halfword,
        // giving 32 bytes.
        const int r = (c * 2 + k * 3) & 31, g = (c * 5 + k * 7) & 31, b = (31 - c * 2 + k) & 31;
        PutU16(&bytes[static_cast<size_t>(2 * c)], static_cast<uint16_t>(r | (g << 5) | (b << 10)));
    }
    return bytes;
}

// One trainer's values, settled before any bytes are laid out, so that special indices can be
// overridden first and each party's size is known when its space is taken.
struct TrainerPlan {
    uint8_t Type = 0;
    int32_t Count = 0;
    uint8_t Class = 0;
    uint8_t MusicGender = 0;
    uint8_t Sprite = 0;
    std::array<uint16_t, 4> Items{};
    uint32_t Dual = 0;
    uint32_t Unknown = 0;
    std::string Name;
};

} // namespace

// Generated names are capped at 10 characters, so kLongName's 11 characters are the only longer
// name; kEmpty's empty name is written as a bare terminator.
std::string SampleTrainerName(int index) {
    if (index == trainers::kEmpty) return "";
    if (index == trainers::kJoe) return "Joe";
    if (index == trainers::kLongName) return "Vantorelimo"; // 11 characters
    return MadeUpName(index, 1, 10);
}

std::string SampleClassName(int index) {
    return MadeUpName(index, 2, 12);
}

Result<std::vector<uint8_t>> BuildSampleRom(const SampleOptions& options, SampleLayout* layout) {
    if (options.Code.size() != 4)
        return MakeError(Errc::InvalidArgument, "A game code has four letters.");
    auto chosen = SelectGameProfile(std::string_view(options.Code).substr(0, 3), options.Code[3],
                                    options.Version);
    if (!chosen) return MakeError(Errc::NotSupported, "No game profile for " + options.Code + ".");
    const GameProfile profile = *chosen;
    const bool jp = profile.IsJapanese;
    const int32_t trainerCount =
        options.TrainerCount > 0 ? options.TrainerCount : profile.MaxTrainer + 1;
    if (trainerCount > 4096) return MakeError(Errc::InvalidArgument, "At most 4096 trainers.");
    if (options.RomSize < 0x400000 || options.RomSize > 0x2000000)
        return MakeError(Errc::InvalidArgument, "A sample ROM is 4 to 32 MiB.");

    std::vector<uint8_t> rom(static_cast<size_t>(options.RomSize));
    FillRandom(rom, options.Seed);

    // Cartridge header.
    char title[13];
    // With no title, the header reads "SAMPLE " plus the code padded to five characters, twelve in
    // all; a given title is cut or space-padded to twelve. The terminator that snprintf writes in
    // title[12] is not copied.
    if (options.Title.empty())
        std::snprintf(title, sizeof title, "SAMPLE %-5s", options.Code.c_str());
    else
        std::snprintf(title, sizeof title, "%-12.12s", options.Title.c_str());
    std::copy(title, title + 12, rom.begin() + 0xA0);
    std::copy(options.Code.begin(), options.Code.end(), rom.begin() + 0xAC);
    rom[0xB0] = '0', rom[0xB1] = '1', rom[0xB2] = 0x96, rom[0xB3] = 0;
    std::fill(rom.begin() + 0xB4, rom.begin() + 0xBC, uint8_t{0});
    rom[0xBC] = options.Version;
    // The header check byte is the negated sum of bytes 0xA0 through 0xBC, minus 0x19, kept to its
    // low eight bits.
    int checksum = 0;
    for (int i = 0xA0; i <= 0xBC; ++i)
        checksum -= rom[static_cast<size_t>(i)];
    rom[0xBD] = static_cast<uint8_t>(checksum - 0x19);

    SampleLayout out;
    out.Profile = profile;
    out.TrainerCount = trainerCount;
    int32_t at = kDataStart;
    // Bump allocator: it returns the current offset and moves past `bytes`, rounded up to a
    // multiple of 4. At 0x100000, take(13) returns 0x100000 and leaves `at` at 0x100010.
    auto take = [&](int32_t bytes) {
        const int32_t where = at;
        at = (at + bytes + 3) & ~3;
        return where;
    };

    // Move, species, item and class names.
    const int32_t moveSize = jp ? 8 : 13, speciesSize = jp ? 6 : 11, itemSize = jp ? 40 : 44,
                  classSize = jp ? 11 : 13;
    out.MovesOffset = take((profile.MaxMove + 1) * moveSize);
    out.SpeciesOffset = take((profile.MaxSpecies + 1) * speciesSize);
    out.ItemsOffset = take((profile.MaxItem + 2) * itemSize);
    out.ClassNamesOffset = take((profile.MaxClass + 1) * classSize);
    auto nameAt = [&](int32_t base, int i, int32_t size) {
        return &rom[static_cast<size_t>(base + i * size)];
    };
    for (int i = 0; i <= profile.MaxMove; ++i) {
        if (jp)
            PutJapaneseName(nameAt(out.MovesOffset, i, moveSize), static_cast<size_t>(moveSize), i,
                            3);
        else
            PutName(nameAt(out.MovesOffset, i, moveSize), static_cast<size_t>(moveSize),
                    MadeUpName(i, 3, 12));
    }
    for (int i = 0; i <= profile.MaxSpecies; ++i) {
        if (jp)
            PutJapaneseName(nameAt(out.SpeciesOffset, i, speciesSize),
                            static_cast<size_t>(speciesSize), i, 4);
        else
            PutName(nameAt(out.SpeciesOffset, i, speciesSize), static_cast<size_t>(speciesSize),
                    MadeUpName(i, 4, 10));
    }
    for (int i = 0; i <= profile.MaxItem + 1; ++i) {
        uint8_t* record = nameAt(out.ItemsOffset, i, itemSize);
        // Each item record is cleared whole, gets its name in its first 13 or 14 bytes and its own
        // index as a halfword at byte 14.
        std::fill(record, record + itemSize, uint8_t{0});
        if (i == 0)
            PutName(record, 14, "????????");
        else if (jp)
            PutJapaneseName(record, 13, i, 5);
        else
            PutName(record, 14, MadeUpName(i, 5, 12));
        PutU16(record + 14, static_cast<uint16_t>(i)); // the item's number, as games keep it
    }
    for (int i = 0; i <= profile.MaxClass; ++i) {
        if (jp)
            PutJapaneseName(nameAt(out.ClassNamesOffset, i, classSize),
                            static_cast<size_t>(classSize), i, 6);
        else
            PutName(nameAt(out.ClassNamesOffset, i, classSize), static_cast<size_t>(classSize),
                    SampleClassName(i));
    }

    // Money rates: class 3 is named twice (rates 10 and 20), class 4 by none,
    // nor any class past the table; the last entry (class 0xFF) serves those.
    out.MoneyTableOffset = take((profile.MaxMoney + 1) * 4);
    // Entry 5, for example, gets class 5, rate 1 + 35 % 50 = 36 and byte 2 set to 5. Entry 4
    // repeats class 3, and the last entry is overwritten with class 0xFF and rate 5.
    for (int i = 0; i <= profile.MaxMoney; ++i) {
        uint8_t* e = &rom[static_cast<size_t>(out.MoneyTableOffset + i * 4)];
        e[0] = static_cast<uint8_t>(i == 4 ? 3 : i);
        e[1] = static_cast<uint8_t>(i == 3 ? 10 : i == 4 ? 20 : 1 + (i * 7) % 50);
        e[2] = static_cast<uint8_t>(i), e[3] = 0;
        if (i == profile.MaxMoney) e[0] = 0xFF, e[1] = 5;
    }

    // Sprites and palettes, compressed; entries share a few pictures.
    const int sprites = profile.MaxSprite + 1;
    // Room for two tables of `sprites` 8-byte entries: the picture table, then the palette table
    // starting sprites * 8 bytes later.
    out.SpriteTableOffset = take(sprites * 16);
    std::array<int32_t, kPictures> pictureAt{}, paletteAt{};
    // Only kPictures pictures and palettes are stored; sprite s points to number s % kPictures, so
    // sprites 3 and 11 share their data.
    for (int k = 0; k < kPictures; ++k) {
        const auto picture = Lz77Compress(MakePicture(k));
        pictureAt[static_cast<size_t>(k)] = take(static_cast<int32_t>(picture.size()));
        std::copy(picture.begin(), picture.end(), rom.begin() + pictureAt[static_cast<size_t>(k)]);
        const auto palette = Lz77Compress(MakePalette(k));
        paletteAt[static_cast<size_t>(k)] = take(static_cast<int32_t>(palette.size()));
        std::copy(palette.begin(), palette.end(), rom.begin() + paletteAt[static_cast<size_t>(k)]);
    }
    for (int s = 0; s < sprites; ++s) {
        uint8_t* entry = &rom[static_cast<size_t>(out.SpriteTableOffset + s * 8)];
        PutU32(entry, static_cast<uint32_t>(
                          OffsetToPointer(pictureAt[static_cast<size_t>(s % kPictures)])));
        PutU32(entry + 4, 0x0800u | (static_cast<uint32_t>(s) << 16));
        uint8_t* palette = &rom[static_cast<size_t>(out.SpriteTableOffset + (sprites + s) * 8)];
        PutU32(palette, static_cast<uint32_t>(
                            OffsetToPointer(paletteAt[static_cast<size_t>(s % kPictures)])));
        PutU32(palette + 4, static_cast<uint32_t>(s) << 16);
    }

    // Trainers and their parties.
    std::vector<TrainerPlan> plans(static_cast<size_t>(trainerCount));
    for (int i = 0; i < trainerCount; ++i) {
        TrainerPlan& t = plans[static_cast<size_t>(i)];
        // Values cycle with the index: trainer 10 gets type 2, 3 members, music byte 10 with no
        // 0x80 bit, no item (10 % 9 != 0) and Dual 1 (3 >= 2 and 10 % 5 == 0).
        t.Type = static_cast<uint8_t>(i % 4);
        t.Count = i % 7;
        t.Class = static_cast<uint8_t>(i % (profile.MaxClass + 1));
        t.MusicGender = static_cast<uint8_t>((i % 20) | (i % 3 == 0 ? 0x80 : 0));
        t.Sprite = static_cast<uint8_t>(i % sprites);
        if (i % 9 == 0) t.Items[0] = static_cast<uint16_t>(1 + i % (profile.MaxItem + 1));
        t.Dual = (t.Count >= 2 && i % 5 == 0) ? 1u : 0u;
        t.Unknown = static_cast<uint32_t>(i * 3);
        t.Name = SampleTrainerName(i);
    }
    auto special = [&](int i) -> TrainerPlan* {
        return i < trainerCount ? &plans[static_cast<size_t>(i)] : nullptr;
    };
    // Each override applies only when the trainer count reaches that index, and replaces what the
    // loop above derived.
    if (auto* t = special(trainers::kEmpty)) t->Count = 0, t->Type = 0;
    if (auto* t = special(trainers::kJoe))
        t->Type = 3, t->Count = 2, t->Class = 3, t->MusicGender = 5;
    if (auto* t = special(trainers::kSharedA)) t->Type = 0, t->Count = 3;
    if (auto* t = special(trainers::kSharedB)) t->Type = 0, t->Count = 3;
    if (auto* t = special(trainers::kTypeAbove3)) t->Type = 5, t->Count = 2;
    if (auto* t = special(trainers::kBadPartyPointer)) t->Type = 0, t->Count = 1;
    if (auto* t = special(trainers::kOutOfRange)) {
        t->Type = 3, t->Count = 1, t->Class = 250;
        t->Items = {900, 0x7FFF, 0, 0};
    }
    if (auto* t = special(trainers::kFullParty)) t->Type = 3, t->Count = 6, t->Dual = 1;
    if (auto* t = special(trainers::kLongName)) t->Type = 1, t->Count = 3;
    if (auto* t = special(trainers::kFemale)) t->MusicGender = 0x85;
    if (auto* t = special(trainers::kSpareWord)) t->Type = 0, t->Count = 2;
    if (auto* t = special(trainers::kTypeOneSpare)) t->Type = 1, t->Count = 2;

    out.PartiesOffset = at;
    out.PartyOffsets.assign(static_cast<size_t>(trainerCount), 0);
    for (int i = 0; i < trainerCount; ++i) {
        const TrainerPlan& t = plans[static_cast<size_t>(i)];
        // Trainers with no party, and kBadPartyPointer, take no space and keep offset 0; kSharedB
        // takes none either and reuses kSharedA's offset.
        if (t.Count == 0 || i == trainers::kBadPartyPointer) continue;
        if (i == trainers::kSharedB) {
            out.PartyOffsets[static_cast<size_t>(i)] = out.PartyOffsets[trainers::kSharedA];
            continue;
        }
        const int size = EntrySize(t.Type);
        const int32_t where = take(size * t.Count);
        out.PartyOffsets[static_cast<size_t>(i)] = where;
        for (int m = 0; m < t.Count; ++m) {
            uint8_t* e = &rom[static_cast<size_t>(where + m * size)];
            std::fill(e, e + size, uint8_t{0});
            const bool wild = i == trainers::kOutOfRange;
            PutU16(e + 0, static_cast<uint16_t>((i * 5 + m * 50) % 256)); // AI value
            // Levels run from 5 to 70; species and attacks run from 1 to MaxSpecies or MaxMove,
            // since the modulus leaves 0 to max - 1.
            PutU16(e + 2, static_cast<uint16_t>(5 + (i + m * 3) % 66));   // level
            PutU16(e + 4,
                   static_cast<uint16_t>(wild ? 999 : 1 + (i * 7 + m * 13) % profile.MaxSpecies));
            const auto attack = [&](int a) {
                return static_cast<uint16_t>(
                    wild ? 999 : 1 + (i * 11 + m * 3 + a * 17) % profile.MaxMove);
            };
            // Types 0 and 2 put one halfword at byte 6, and type 1 puts four attacks from byte 6
            // plus a spare word at 14; any other type, kTypeAbove3's 5 included, puts a held item
            // at 6 and attacks from 8.
            switch (t.Type) {
            case 0:
                PutU16(e + 6, i == trainers::kSpareWord ? 0x1234 : 0);
                break;
            case 1:
                for (int a = 0; a < 4; ++a)
                    PutU16(e + 6 + 2 * a, attack(a));
                PutU16(e + 14, i == trainers::kTypeOneSpare ? 0x4321 : 0);
                break;
            case 2:
                PutU16(e + 6,
                       static_cast<uint16_t>((i + m) % 3 == 0 ? 1 + (i + m) % profile.MaxItem : 0));
                break;
            default:
                PutU16(e + 6, static_cast<uint16_t>(
                                  wild ? 0x7FFF : (m % 2 ? 1 + (i + m) % profile.MaxItem : 0)));
                for (int a = 0; a < 4; ++a)
                    PutU16(e + 8 + 2 * a, attack(a));
                break;
            }
        }
    }

    // The trainer table comes last, so a file can end right after it.
    const int32_t size = TrainerSizeFor(jp);
    // One slot more than there are trainers: the record after the table, whose last word is set
    // below and whose other bytes keep the filler.
    out.TrainerOffset = take(trainerCount * size + size);
    for (int i = 0; i < trainerCount; ++i) {
        const TrainerPlan& t = plans[static_cast<size_t>(i)];
        TrainerRecord record(jp);
        record.SetPartyType(t.Type);
        record.SetTrainerClass(t.Class);
        record.SetMusicAndGender(t.MusicGender);
        record.SetSprite(t.Sprite);
        if (jp) {
            if (i != trainers::kEmpty)
                PutJapaneseName(record.Name().data(), record.NameSize(), i, 1);
            else
                record.Name()[0] = 0xFF;
        } else {
            PutName(record.Name().data(), record.NameSize(), t.Name);
        }
        for (int k = 0; k < 4; ++k)
            record.SetItem(k, t.Items[static_cast<size_t>(k)]);
        record.SetDualBattle(t.Dual);
        record.SetUnknown(t.Unknown);
        record.SetPartyCount(t.Count);
        const int32_t party = out.PartyOffsets[static_cast<size_t>(i)];
        // kBadPartyPointer gets a raw word, not one made by OffsetToPointer; a trainer with no
        // party gets OffsetToPointer(0).
        record.SetPartyPointer(i == trainers::kBadPartyPointer ? 0x0A000000
                                                               : OffsetToPointer(party));
        const auto bytes = record.Bytes();
        std::copy(bytes.begin(), bytes.end(), rom.begin() + out.TrainerOffset + i * size);
    }
    // What follows the table: an end-marker record, or one that is no trainer.
    uint8_t* after = &rom[static_cast<size_t>(out.TrainerOffset + trainerCount * size)];
    // Offset 28 or 36 is the last word of a 32- or 40-byte record; EndRecord picks kEndMarker, and
    // otherwise a different word.
    PutU32(after + (jp ? 28 : 36), options.EndRecord ? kEndMarker : 0xDEADBEEFu);

    // Free space for the relocation dialogs.
    out.Free00Offset = (options.RomSize / 8) * 5;
    out.Free00Length = 0x2000;
    std::fill_n(rom.begin() + out.Free00Offset, out.Free00Length, uint8_t{0x00});
    out.FreeFFOffset = (options.RomSize / 4) * 3;
    out.FreeFFLength = options.RomSize / 16;
    std::fill_n(rom.begin() + out.FreeFFOffset, out.FreeFFLength, uint8_t{0xFF});

    // Pointers where the profile looks for them.
    PutPointer(rom, profile.MoveNamesPointer, out.MovesOffset);
    PutPointer(rom, profile.SpeciesNamesPointer, out.SpeciesOffset);
    PutPointer(rom, profile.ItemsPointer, out.ItemsOffset);
    PutPointer(rom, profile.ClassNamesPointer, out.ClassNamesOffset);
    PutPointer(rom, profile.MoneyPointer, out.MoneyTableOffset);
    PutPointer(rom, profile.SpritePointer, out.SpriteTableOffset);
    PutPointer(rom, profile.TrainerPointer, out.TrainerOffset);
    // Replaces the trainer pointer just written with a raw word that is not in OffsetToPointer's
    // form.
    if (options.CorruptTrainerPointer)
        PutU32(&rom[static_cast<size_t>(profile.TrainerPointer)], 0x00001000u);

    // Ends the file at the last trainer record, dropping the record after it and everything later,
    // the free areas included.
    if (options.CutAfterTrainerTable)
        rom.resize(static_cast<size_t>(out.TrainerOffset + trainerCount * size));
    if (layout) *layout = std::move(out);
    return rom;
}

Status WriteSampleRom(const std::string& path, const SampleOptions& options) {
    auto rom = BuildSampleRom(options);
    if (!rom) return rom.error();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(rom->data()),
               static_cast<std::streamsize>(rom->size()));
    file.close();
    // A failure to open, write or close leaves the stream failed, so this one check after close
    // covers all three.
    if (!file) return MakeError(Errc::WriteFailed, "Cannot write " + path + ".");
    return {};
}

} // namespace tolvane::samples
