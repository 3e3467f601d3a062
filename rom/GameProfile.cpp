/*
 * Maps a cartridge's header to the profile by which the rest of the program reads the ROM.
 * ReadRomHeader takes the title, three-letter game code, region letter and version byte from the
 * file's first 0xBD bytes. SelectGameProfile turns code, region and version into a family with its
 * record counts and the offsets of seven table pointers, copied from the first matching row of
 * kRows. The header overload refuses a header from a file too short to be complete.
 * LanguageOfRegion and FamilyName give display names for a region letter and a family.
 */
#include "rom/GameProfile.h"

#include <array>

namespace tolvane {

namespace {

// A version that matches every version byte; since -1 never equals a uint8_t, only the explicit
// test in SelectGameProfile makes it a wildcard.
constexpr int kAnyVersion = -1;

// One supported cartridge: games it applies to, region, version (or any), and
// where the ROM stores the pointers to its tables.
struct ProfileRow {
    const char* Codes; // one or two three-letter codes, separated by '|'
    char Region;
    int Version;
    // File offsets at which each table's pointer is stored, copied unchanged into the GameProfile
    // fields of the same names.
    int32_t TrainerPointer, ClassNamesPointer, SpritePointer, MoneyPointer, ItemsPointer,
        SpeciesNamesPointer, MoveNamesPointer;
};

// clang-format off
constexpr std::array kRows{
    // Ruby and Sapphire share every value.
    ProfileRow{"AXV|AXP", 'J', kAnyVersion, 0xB8E4, 0xF22E8, 0x2EEF4, 0x21408, 0xA5398, 0xCD74, 0x2B580},
    ProfileRow{"AXV|AXP", 'E', 0,           0xD890, 0xF7088, 0x31ADC, 0x24120, 0xA98F0, 0xFA58, 0x2E18C},
    ProfileRow{"AXV|AXP", 'E', 1,           0xD890, 0xF70A8, 0x31ADC, 0x24120, 0xA9910, 0xFA58, 0x2E18C},
    ProfileRow{"AXV|AXP", 'E', 2,           0xD890, 0xF70A8, 0x31ADC, 0x24120, 0xA9910, 0xFA58, 0x2E18C},
    ProfileRow{"AXV|AXP", 'I', kAnyVersion, 0xDA5C, 0x40FEC, 0x31CA8, 0x242EC, 0xA9A38, 0x144, 0x148},
    ProfileRow{"AXV|AXP", 'S', kAnyVersion, 0xDA5C, 0x40FE8, 0x31CA8, 0x242EC, 0xA9B3C, 0x144, 0x148},
    ProfileRow{"AXV|AXP", 'F', kAnyVersion, 0xDA64, 0x40FF0, 0x31CB0, 0x242F4, 0xA9B2C, 0x144, 0x148},
    ProfileRow{"AXV|AXP", 'D', kAnyVersion, 0xDA64, 0x40FF0, 0x31CB0, 0x242F4, 0xA9A40, 0x144, 0x148},
    // FireRed and LeafGreen.
    ProfileRow{"BPR", 'J', 0,           0xF5C0, 0xD90AC, 0x33EB0, 0x251B8, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPR", 'J', 1,           0xF52C, 0xD90F0, 0x33E1C, 0x25124, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPG", 'J', kAnyVersion, 0xF5C0, 0xD9080, 0x33EB0, 0x251B8, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPR", 'E', 0,           0xFC00, 0xD80A0, 0x3473C, 0x259CC, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPG", 'E', 0,           0xFC00, 0xD8074, 0x3473C, 0x259CC, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPR", 'E', 1,           0xFC14, 0xD80B4, 0x34750, 0x259E0, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPG", 'E', 1,           0xFC14, 0xD8088, 0x34750, 0x259E0, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPR", 'I', kAnyVersion, 0xFB84, 0xD7B0C, 0x34628, 0x25950, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPG", 'I', kAnyVersion, 0xFB84, 0xD7AE0, 0x34628, 0x25950, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPR", 'S', kAnyVersion, 0xFB70, 0xD7BF4, 0x34628, 0x2593C, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPG", 'S', kAnyVersion, 0xFB70, 0xD7BC8, 0x34628, 0x2593C, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPR", 'F', kAnyVersion, 0xFB70, 0xD7BCC, 0x34614, 0x2593C, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPG", 'F', kAnyVersion, 0xFB70, 0xD7BA0, 0x34614, 0x2593C, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPR", 'D', kAnyVersion, 0xFB84, 0xD7B0C, 0x3463C, 0x25950, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPG", 'D', kAnyVersion, 0xFB84, 0xD7AE0, 0x3463C, 0x25950, 0x1C8, 0x144, 0x148},
    // Emerald never looks at the version byte.
    ProfileRow{"BPE", 'J', kAnyVersion, 0x356D0, 0x17E6C, 0x5DB94, 0x4E2C4, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPE", 'E', kAnyVersion, 0x3587C, 0x183B4, 0x5DF78, 0x4E6A8, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPE", 'S', kAnyVersion, 0x3587C, 0x183B4, 0x5DF78, 0x4E6A8, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPE", 'F', kAnyVersion, 0x3587C, 0x183B4, 0x5DF78, 0x4E6A8, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPE", 'I', kAnyVersion, 0x35880, 0x183B4, 0x5DF7C, 0x4E6AC, 0x1C8, 0x144, 0x148},
    ProfileRow{"BPE", 'D', kAnyVersion, 0x35880, 0x183B4, 0x5DF7C, 0x4E6AC, 0x1C8, 0x144, 0x148},
};
// clang-format on

bool RowNamesCode(const ProfileRow& row, std::string_view code) {
    // Compares each '|'-separated piece whole: for "AXV|AXP" and "AXP", "AXV" fails, the prefix
    // through the bar is dropped, and the last piece, reached with no bar left, matches.
    std::string_view codes = row.Codes;
    while (!codes.empty()) {
        const auto bar = codes.find('|');
        if (codes.substr(0, bar) == code) return true;
        if (bar == std::string_view::npos) break;
        codes.remove_prefix(bar + 1);
    }
    return false;
}

// The family follows from the three-letter code alone; region and version only choose a row. Any
// other code gives no family.
std::optional<GameFamily> FamilyOfCode(std::string_view code) {
    if (code == "AXV" || code == "AXP") return GameFamily::RubySapphire;
    if (code == "BPR" || code == "BPG") return GameFamily::FireRedLeafGreen;
    if (code == "BPE") return GameFamily::Emerald;
    return std::nullopt;
}

} // namespace

RomHeader ReadRomHeader(RomFile& file) {
    RomHeader header;
    // The buffer ends just past the version byte at 0xBC, the last field read.
    uint8_t bytes[0xBD] = {};
    // Reads never fail at offset 0; a short file simply reads as zeros.
    (void)file.Read(0, bytes);
    // The title keeps all 12 bytes, zero padding included; the code keeps three, and the fourth
    // code byte at 0xAF becomes the region letter.
    header.GameTitle.assign(reinterpret_cast<const char*>(bytes + 0xA0), 12);
    header.GameCode.assign(reinterpret_cast<const char*>(bytes + 0xAC), 3);
    header.RegionLetter = static_cast<char>(bytes[0xAF]);
    header.SoftwareVersion = bytes[0xBC];
    // Complete depends only on the length: a shorter file still gets fields from the zeros it
    // reads, but the header overload of SelectGameProfile refuses it.
    header.Complete = file.Length() >= kHeaderMinLength;
    return header;
}

// An unknown code ends the search at once; a known code with no row for its region and version
// also gives nothing, so "BPR" with 'J' and version 2 has no profile.
std::optional<GameProfile> SelectGameProfile(std::string_view gameCode, char regionLetter,
                                             uint8_t softwareVersion) {
    const auto family = FamilyOfCode(gameCode);
    if (!family) return std::nullopt;

    GameProfile profile;
    profile.Family = *family;
    profile.MaxSpecies = 411;
    profile.MaxMove = 354;
    // The record counts depend on the family only, so they are set before the row search and are
    // the same for every region and version.
    switch (*family) {
    case GameFamily::RubySapphire:
        profile.MaxTrainer = 693, profile.MaxClass = 57, profile.MaxSprite = 82;
        profile.MaxMoney = 54, profile.MaxItem = 347;
        break;
    case GameFamily::FireRedLeafGreen:
        profile.MaxTrainer = 742, profile.MaxClass = 106, profile.MaxSprite = 147;
        profile.MaxMoney = 104, profile.MaxItem = 373;
        break;
    case GameFamily::Emerald:
        profile.MaxTrainer = 854, profile.MaxClass = 65, profile.MaxSprite = 92;
        profile.MaxMoney = 55, profile.MaxItem = 375;
        break;
    }

    // Rows are tried in table order and the first match wins, so a row with a fixed version must
    // come before any row of the same code and region that accepts any version.
    for (const auto& row : kRows) {
        if (row.Region != regionLetter || !RowNamesCode(row, gameCode)) continue;
        if (row.Version != kAnyVersion && row.Version != softwareVersion) continue;
        // IsJapanese is set only for region 'J'.
        profile.IsJapanese = regionLetter == 'J';
        profile.TrainerPointer = row.TrainerPointer;
        profile.ClassNamesPointer = row.ClassNamesPointer;
        profile.SpritePointer = row.SpritePointer;
        profile.MoneyPointer = row.MoneyPointer;
        profile.ItemsPointer = row.ItemsPointer;
        profile.SpeciesNamesPointer = row.SpeciesNamesPointer;
        profile.MoveNamesPointer = row.MoveNamesPointer;
        return profile;
    }
    return std::nullopt;
}

// A file shorter than kHeaderMinLength gets no profile, even when its code, region and version
// name one.
std::optional<GameProfile> SelectGameProfile(const RomHeader& header) {
    if (!header.Complete) return std::nullopt;
    return SelectGameProfile(header.GameCode, header.RegionLetter, header.SoftwareVersion);
}

// Covers each of the six region letters that kRows uses; any other letter gives nothing.
std::optional<RegionLanguage> LanguageOfRegion(char regionLetter) {
    switch (regionLetter) {
    case 'J':
        return RegionLanguage{"Japanese", 1};
    case 'E':
        return RegionLanguage{"English", 2};
    case 'I':
        return RegionLanguage{"Italian", 3};
    case 'S':
        return RegionLanguage{"Spanish", 4};
    case 'F':
        return RegionLanguage{"French", 5};
    case 'D':
        return RegionLanguage{"German", 6};
    default:
        return std::nullopt;
    }
}

// A value outside the three enumerators falls through to the empty name.
const char* FamilyName(GameFamily family) {
    switch (family) {
    case GameFamily::RubySapphire:
        return "Ruby/Sapphire";
    case GameFamily::FireRedLeafGreen:
        return "FireRed/LeafGreen";
    case GameFamily::Emerald:
        return "Emerald";
    }
    return "";
}

} // namespace tolvane
