#pragma once
// What the program knows about the loaded ROM, and the open pass that reads
// it: identify the cartridge, follow the profile's pointers, decode the name
// tables, list the trainers (scanning past the table's nominal end) and read
// the money-rate table.
#include "rom/Error.h"
#include "rom/GameProfile.h"
#include "rom/NameList.h"
#include "rom/RomFile.h"
#include "rom/RomTables.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

inline constexpr int32_t kMaxTrainerLimit = 4095; // the list holds trainers 000 to FFF
// The most a GBA cartridge holds.
inline constexpr int64_t kMaxRomImage = 32 * 1024 * 1024;
inline constexpr char kLargerThanRomText[] = " is larger than 32 MiB: it is no GBA ROM image.";

struct LoadedRom {
    std::string LoadedFile;
    RomHeader Header;
    GameProfile Profile; // MaxTrainer may be raised by the scan past the table
    int32_t TrainerOffset = 0;
    int32_t ClassNamesOffset = 0;
    int32_t SpriteTableOffset = 0;
    int32_t MoneyTableOffset = 0;
    int32_t MovesOffset = 0;   // move names
    int32_t SpeciesOffset = 0; // species names
    int32_t ItemsOffset = 0;   // item records, item 0 first
    std::vector<MoneyEntry> MoneyTable;

    bool IsJapanese() const { return Profile.IsJapanese; }
    int32_t MaxTrainer() const { return Profile.MaxTrainer; }
    int32_t TrainerSize() const { return TrainerSizeFor(Profile.IsJapanese); }
    int32_t TrainerOldSpace() const { return (int32_t{Profile.MaxTrainer} + 1) * TrainerSize(); }
};

// The names the editor's lists show, in table order: a name's position is its
// number in the game.
struct RomLists {
    NameList Moves;    // MaxMove + 1 names
    NameList Species;  // MaxSpecies + 1 names
    NameList Items;    // "--------" for no item, then items 1 to MaxItem + 1
    NameList Classes;  // MaxClass + 1 names
    NameList Trainers; // decoded trainer names; position = trainer number
};

struct OpenedRom {
    LoadedRom Rom;
    RomLists Lists;
};

inline constexpr char16_t kNoItemText[] = u"--------";

// Reads the tables of an identified ROM (the file is already open). A file
// larger than a cartridge fails with Errc::TooLarge, one that ends before the
// pointers to the profile's tables with Errc::TooShort; a pointer leading
// before the file fails with Errc::BeforeStart, a pointer that leaves the
// 32-bit range with Errc::Overflow. Parts of tables past the end of the file
// read as zeros.
Status ReadRomTables(RomFile& file, LoadedRom& rom, RomLists& lists);

// Re-reads the trainer list after the table moved or changed size: resolves
// the table pointer again and lists trainers 0..MaxTrainer, with no scan.
Status ReloadTrainerList(RomFile& file, LoadedRom& rom, NameList& trainers);

// The whole open pass on an open file: header, profile, tables.
// `header`, when given, receives the header even when the ROM is refused.
Result<OpenedRom> LoadRom(RomFile& file, RomHeader* header = nullptr);
// The same on a file on disk, opened for reading for this pass only.
Result<OpenedRom> LoadRom(const std::string& path, RomHeader* header = nullptr);

// The words the user sees for a failed open pass.
std::string LoadFailureMessage(const Error& error);

inline constexpr char kNotSupportedMessage[] = "Loaded ROM is not supported.";
inline constexpr char kCorruptedMessage[] = "ROM seems corrupted. Cannot load it properly.";

// A trainer list line: three hexadecimal digits, a TAB, the name.
std::u16string TrainerListLine(int32_t index, std::u16string_view name);
// "19F MISTY": a trainer as the list shows it, with a space for the tab.
std::string TrainerLabel(const RomLists& lists, int32_t trainer);

} // namespace tolvane
