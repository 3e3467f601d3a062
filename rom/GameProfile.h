#pragma once
// Identification of a cartridge from its header, and the fixed table of
// supported games: where each ROM stores the pointers to its tables.
#include "rom/Error.h"
#include "rom/RomFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

struct RomHeader {
    std::string GameTitle;       // 12 characters at 0xA0
    std::string GameCode;        // 3 characters at 0xAC
    char RegionLetter = 0;       // at 0xAF
    uint8_t SoftwareVersion = 0; // at 0xBC
    bool Complete = false;       // the file holds the game code and region letter

    std::string Code() const { return GameCode + RegionLetter; } // e.g. "BPRE"
    std::string VersionText() const { return "1." + std::to_string(SoftwareVersion); }
};

enum class GameFamily { RubySapphire, FireRedLeafGreen, Emerald };

struct GameProfile {
    GameFamily Family = GameFamily::FireRedLeafGreen;
    bool IsJapanese = false;
    int16_t MaxTrainer = 0;
    int32_t TrainerPointer = 0;
    uint8_t MaxClass = 0;
    int32_t ClassNamesPointer = 0;
    uint8_t MaxSprite = 0;
    int32_t SpritePointer = 0;
    uint8_t MaxMoney = 0;
    int32_t MoneyPointer = 0;
    int16_t MaxItem = 0;
    int32_t ItemsPointer = 0;
    int16_t MaxSpecies = 0;
    int32_t SpeciesNamesPointer = 0;
    int16_t MaxMove = 0;
    int32_t MoveNamesPointer = 0;

    bool operator==(const GameProfile&) const = default;
};

inline constexpr int32_t kHeaderMinLength = 0xB0; // a shorter file lacks the region letter

RomHeader ReadRomHeader(RomFile& file);

// The profile for a header, or nothing when the game, region or version is not supported.
std::optional<GameProfile> SelectGameProfile(std::string_view gameCode, char regionLetter,
                                             uint8_t softwareVersion);
std::optional<GameProfile> SelectGameProfile(const RomHeader& header);

// Language text and flag picture for a region letter; nothing for an unknown letter.
struct RegionLanguage {
    const char* Language;
    int Flag;
};
std::optional<RegionLanguage> LanguageOfRegion(char regionLetter);

const char* FamilyName(GameFamily family);

} // namespace tolvane
