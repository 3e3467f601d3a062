/*
 * Reads an identified ROM's tables into a LoadedRom and its RomLists, and formats trainers for
 * display. LoadRom reads the header and picks the profile. ReadRomTables then checks the file
 * length against the profile's pointer words, follows each pointer through PointerToOffset, and
 * decodes fixed-size records into NameLists through one reused buffer. The trainer step stops at
 * an end record, or scans past the table's nominal end, and stores the resulting count in
 * Profile.MaxTrainer. ReloadTrainerList later re-lists only trainers 0..MaxTrainer.
 */
#include "rom/LoadedRom.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>

namespace tolvane {

namespace {

// Reads the pointer stored at `location` and converts it to a file offset.
Result<int32_t> ResolvePointer(RomFile& file, int32_t location) {
    auto word = file.Read32(location);
    if (!word) return word.error();
    // PointerToOffset keeps 0 as offset 0, so a zero pointer word resolves to the file start
    // instead of failing.
    return PointerToOffset(static_cast<int32_t>(*word));
}

// Reads `count` records of `size` bytes at `offset` in one read and decodes
// each whole record into `list`.
Status ReadNameTable(RomFile& file, int64_t offset, int32_t count, int32_t size, bool japanese,
                     NameList& list, std::vector<uint8_t>& buffer) {
    // One read covers the whole table: for example 355 move names of 13 bytes each need 4615
    // bytes.
    buffer.resize(static_cast<size_t>(count) * static_cast<size_t>(size));
    if (auto s = file.Read(offset, buffer); !s) return s;
    // The reserve counts entries already in the list, because the item list holds "no item" before
    // its records are appended.
    list.Reserve(list.size() + static_cast<size_t>(count), 10);
    for (int32_t i = 0; i < count; ++i)
        list.AddDecoded(
            std::span(buffer).subspan(static_cast<size_t>(i) * size, static_cast<size_t>(size)),
            japanese);
    return {};
}

// A trainer record's name starts 4 bytes in: 6 bytes in Japanese games, 12 in others.
std::span<const uint8_t> NameField(std::span<const uint8_t> record, bool japanese) {
    return record.subspan(4, japanese ? 6 : 12);
}

Status CheckRomFileSize(const RomFile& file, const GameProfile& p) {
    const int64_t length = file.Length();
    if (length > kMaxRomImage)
        return MakeError(Errc::TooLarge, std::string("The file") + kLargerThanRomText);
    // Where the tables are is read from these words: a file that ends before
    // them would show tables made of the zeros past its end.
    int64_t needed = 0;
    // Each pointer word is 4 bytes, so the file must reach past the farthest one: a word at 0x1000
    // needs a length of at least 0x1004.
    for (const int32_t at :
         {p.MoveNamesPointer, p.SpeciesNamesPointer, p.ItemsPointer, p.ClassNamesPointer,
          p.TrainerPointer, p.SpritePointer, p.MoneyPointer})
        needed = std::max(needed, int64_t{at} + 4);
    if (length < needed)
        return MakeError(Errc::TooShort, "The file is too short for a " +
                                             std::string(FamilyName(p.Family)) + " ROM: it has " +
                                             std::to_string(length) +
                                             " bytes, and the pointers to its tables end at byte " +
                                             std::to_string(needed) + ".");
    return {};
}

} // namespace

Status ReadRomTables(RomFile& file, LoadedRom& rom, RomLists& lists) {
    const GameProfile& p = rom.Profile;
    const bool jp = p.IsJapanese;
    std::vector<uint8_t> buffer;
    // The size check runs before the lists are reset, so a refused file leaves the caller's lists
    // as they were; a failure later returns with the lists partly filled.
    if (auto s = CheckRomFileSize(file, p); !s) return s;

    // ReadNameTable appends, so each list must start empty for a name's position to equal its
    // number in the game.
    lists = RomLists{};

    // Move names.
    auto moves = ResolvePointer(file, p.MoveNamesPointer);
    if (!moves) return moves.error();
    rom.MovesOffset = *moves;
    // Move names are fixed records of 13 bytes, or 8 in Japanese games, read MaxMove + 1 at a
    // time.
    if (auto s = ReadNameTable(file, *moves, p.MaxMove + 1, jp ? 8 : 13, jp, lists.Moves, buffer);
        !s)
        return s;

    // Species names.
    auto species = ResolvePointer(file, p.SpeciesNamesPointer);
    if (!species) return species.error();
    rom.SpeciesOffset = *species;
    if (auto s =
            ReadNameTable(file, *species, p.MaxSpecies + 1, jp ? 6 : 11, jp, lists.Species, buffer);
        !s)
        return s;

    // Items: "no item" first, then items 1 to MaxItem + 1 (item 0's record is skipped).
    auto items = ResolvePointer(file, p.ItemsPointer);
    if (!items) return items.error();
    rom.ItemsOffset = *items;
    const int32_t itemSize = jp ? 40 : 44;
    lists.Items.Add(kNoItemText);
    // Reading starts one record past the table start, so item 0's record is skipped; with MaxItem
    // 374 the list ends with 376 entries, "no item" included.
    if (auto s = ReadNameTable(file, int64_t{*items} + itemSize, p.MaxItem + 1, itemSize, jp,
                               lists.Items, buffer);
        !s)
        return s;

    // Trainer class names.
    auto classes = ResolvePointer(file, p.ClassNamesPointer);
    if (!classes) return classes.error();
    rom.ClassNamesOffset = *classes;
    if (auto s =
            ReadNameTable(file, *classes, p.MaxClass + 1, jp ? 11 : 13, jp, lists.Classes, buffer);
        !s)
        return s;

    // Trainers: the table, then the records past its end that still look like trainers.
    auto trainers = ResolvePointer(file, p.TrainerPointer);
    if (!trainers) return trainers.error();
    rom.TrainerOffset = *trainers;
    const int32_t size = rom.TrainerSize();
    const int32_t tableCount = p.MaxTrainer + 1;
    buffer.resize(static_cast<size_t>(tableCount) * static_cast<size_t>(size));
    if (auto s = file.Read(*trainers, buffer); !s) return s;
    lists.Trainers.Reserve(static_cast<size_t>(tableCount) + 16, 10);
    // Byte position of the party pointer inside a trainer record, which the end-marker and scan
    // checks test.
    const size_t pointerAt = jp ? 28 : 36;
    // A table shrunk below the game's own count ends at its end record: the
    // records after it are no trainers any more, and editing them would write
    // into space the table gave up.
    int32_t listed = 0;
    for (; listed < tableCount; ++listed) {
        const auto record =
            std::span<const uint8_t>(buffer).subspan(static_cast<size_t>(listed) * size);
        // Record 0 is never taken as the end record. A break leaves listed below tableCount, which
        // turns the scan off below.
        if (listed > 0 && GetU32(record.data() + pointerAt) == kEndMarker) break;
        lists.Trainers.AddDecoded(NameField(record, jp), jp);
    }

    // The scan reads record after record; it reads them in blocks only to save
    // system calls, and stops exactly where a record-by-record reading would.
    int32_t maxTrainer = listed - 1;
    // The scan starts right after the nominal table; it only runs when every record of that table
    // was listed.
    int64_t next = int64_t{*trainers} + int64_t{tableCount} * size;
    constexpr int32_t kBlockRecords = 64;
    bool scanning = listed == tableCount && maxTrainer < kMaxTrainerLimit;
    while (scanning) {
        buffer.resize(static_cast<size_t>(kBlockRecords) * static_cast<size_t>(size));
        size_t got = 0;
        // got counts the bytes actually read, so near the end of the file the block is partly
        // filled and the size test below stops at the first record that is not whole.
        if (auto s = file.Read(next, buffer, &got); !s) return s;
        for (int32_t r = 0; r < kBlockRecords; ++r) {
            const auto record = std::span<const uint8_t>(buffer).subspan(
                static_cast<size_t>(r) * size, static_cast<size_t>(size));
            const auto partyPointer = GetU32(record.data() + pointerAt);
            // The scan accepts a record only if its party pointer is a followable ROM pointer
            // other than the end marker. It stops at 4095, so trainer numbers stay within three
            // hex digits.
            if (partyPointer == kEndMarker || !IsRomPointer(static_cast<int32_t>(partyPointer)) ||
                got < static_cast<size_t>(r + 1) * static_cast<size_t>(size) ||
                maxTrainer >= kMaxTrainerLimit) {
                scanning = false;
                break;
            }
            ++maxTrainer;
            lists.Trainers.AddDecoded(NameField(record, jp), jp);
        }
        // The offset moves by a whole block only when all 64 records were accepted; otherwise
        // scanning is already off.
        next += int64_t{kBlockRecords} * size;
    }
    // This can also lower the count: a 743-entry table with its end record at position 700 leaves
    // MaxTrainer at 699.
    rom.Profile.MaxTrainer = static_cast<int16_t>(maxTrainer);

    // Sprite table: only located now; drawing reads it.
    auto sprites = ResolvePointer(file, p.SpritePointer);
    if (!sprites) return sprites.error();
    rom.SpriteTableOffset = *sprites;

    // Money-rate table.
    auto money = ResolvePointer(file, p.MoneyPointer);
    if (!money) return money.error();
    rom.MoneyTableOffset = *money;
    // The money table holds MaxMoney + 1 entries of 4 bytes each.
    buffer.resize(static_cast<size_t>(p.MaxMoney + 1) * 4);
    if (auto s = file.Read(*money, buffer); !s) return s;
    rom.MoneyTable = DecodeMoneyTable(buffer);
    return {};
}

// The pointer is read again instead of reusing TrainerOffset, because the table may have moved.
// The list and offset change only after the read succeeds, so a failure leaves the old list in
// place.
Status ReloadTrainerList(RomFile& file, LoadedRom& rom, NameList& trainers) {
    auto word = file.Read32(rom.Profile.TrainerPointer);
    if (!word) return word.error();
    auto offset = PointerToOffset(static_cast<int32_t>(*word));
    if (!offset) return offset.error();
    const int32_t size = rom.TrainerSize();
    // The max with 0 keeps a negative MaxTrainer from giving a negative record count.
    const int32_t count = std::max(rom.Profile.MaxTrainer + 1, 0);
    std::vector<uint8_t> buffer(static_cast<size_t>(count) * static_cast<size_t>(size));
    if (auto s = file.Read(*offset, buffer); !s) return s;
    rom.TrainerOffset = *offset;
    trainers.Clear();
    trainers.Reserve(static_cast<size_t>(count), 10);
    for (int32_t i = 0; i < count; ++i)
        trainers.AddDecoded(
            NameField(std::span<const uint8_t>(buffer).subspan(static_cast<size_t>(i) * size),
                      rom.IsJapanese()),
            rom.IsJapanese());
    return {};
}

Result<OpenedRom> LoadRom(RomFile& file, RomHeader* header) {
    OpenedRom opened;
    opened.Rom.Header = ReadRomHeader(file);
    // The header is handed out before the profile check, so a caller can name the game code of a
    // refused ROM.
    if (header) *header = opened.Rom.Header;
    auto profile = SelectGameProfile(opened.Rom.Header);
    if (!profile) return MakeError(Errc::NotSupported, kNotSupportedMessage);
    opened.Rom.Profile = *profile;
    if (auto s = ReadRomTables(file, opened.Rom, opened.Lists); !s) return s.error();
    return opened;
}

Result<OpenedRom> LoadRom(const std::string& path, RomHeader* header) {
    auto file = DiskRomFile::Open(path, OpenMode::Read);
    if (!file) return file.error();
    auto opened = LoadRom(**file, header);
    // LoadedFile is set only on success.
    if (opened) opened->Rom.LoadedFile = path;
    return opened;
}

// Messages for TooLarge and TooShort are already full sentences and pass through as they are;
// other codes without their own text get the number of their code in front.
std::string LoadFailureMessage(const Error& error) {
    switch (error.Code) {
    case Errc::NotSupported:
        return kNotSupportedMessage;
    case Errc::BeforeStart:
        return kCorruptedMessage;
    case Errc::TooLarge:
    case Errc::TooShort:
        return error.Description;
    default:
        return "Error " + std::to_string(static_cast<int>(error.Code)) +
               " while loading the ROM.\r\n" + error.Description;
    }
}

std::u16string TrainerListLine(int32_t index, std::u16string_view name) {
    std::u16string line = ToHexLowDigitsU(index, 3);
    line += u'\t';
    line += name;
    return line;
}

std::string TrainerLabel(const RomLists& lists, int32_t trainer) {
    std::string label = ToHexLowDigits(trainer, 3);
    // A number outside the list, or a trainer with an empty name, gives only the three digits with
    // no trailing space.
    if (trainer >= 0 && static_cast<size_t>(trainer) < lists.Trainers.size()) {
        const std::string name = ToUtf8(lists.Trainers[static_cast<size_t>(trainer)]);
        if (!name.empty()) label += " " + name;
    }
    return label;
}

} // namespace tolvane
