#pragma once
// Builds made-up ROM images for any supported header: every table at a place
// of its own with its pointer where the game profile looks, trainers with all
// four party layouts and the awkward cases the editor must survive, LZ77
// sprites, and runs of 0xFF and 0x00 for the free-space search. Nothing here
// comes from a real game: names and pictures are generated.
#include "rom/Error.h"
#include "rom/GameProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane::samples {

struct SampleOptions {
    std::string Code = "BPRE"; // game code and region letter
    uint8_t Version = 0;       // software version byte
    std::string Title;         // the header's 12-character title; empty: "SAMPLE " and the code
    int32_t RomSize = 16 * 1024 * 1024;
    int32_t TrainerCount = -1;          // records in the trainer table; -1: the profile's count
    bool EndRecord = false;             // an end-marker record right after the table
    bool CutAfterTrainerTable = false;  // the file ends right after the trainer table
    bool CorruptTrainerPointer = false; // the stored trainer-table pointer leads before the file
    uint32_t Seed = 0x70A7E5u;          // filler bytes
};

// Trainers with something special about them (same numbers in every sample).
namespace trainers {
inline constexpr int kEmpty = 0;   // no name, no party, party pointer 0
inline constexpr int kJoe = 1;     // two members of type 3
inline constexpr int kSharedA = 2; // kSharedA and kSharedB point at one party
inline constexpr int kSharedB = 3;
inline constexpr int kTypeAbove3 = 4;      // PartyType 5
inline constexpr int kBadPartyPointer = 5; // party pointer 0x0A000000
inline constexpr int kOutOfRange = 6;      // class, items, species and attacks beyond the lists
inline constexpr int kFullParty = 7;       // six members of type 3
inline constexpr int kLongName = 8;        // an 11-character name filling the whole field
inline constexpr int kFemale = 9;          // gender bit set, music 5
inline constexpr int kSpareWord = 10;      // type 0 with a non-zero fourth word
inline constexpr int kTypeOneSpare = 11;   // type 1 with a non-zero last word
} // namespace trainers

// Where the builder put things, for tests that check bytes.
struct SampleLayout {
    GameProfile Profile;
    int32_t MovesOffset = 0, SpeciesOffset = 0, ItemsOffset = 0, ClassNamesOffset = 0;
    int32_t MoneyTableOffset = 0, SpriteTableOffset = 0, TrainerOffset = 0, PartiesOffset = 0;
    int32_t TrainerCount = 0;                   // records written in the table
    int32_t FreeFFOffset = 0, FreeFFLength = 0; // a run of 0xFF
    int32_t Free00Offset = 0, Free00Length = 0; // a run of 0x00
    std::vector<int32_t> PartyOffsets;          // per trainer, 0 when it has none
};

// Builds the image in memory. Fails for a header no profile supports or a
// size too small to hold the tables.
Result<std::vector<uint8_t>> BuildSampleRom(const SampleOptions& options,
                                            SampleLayout* layout = nullptr);
Status WriteSampleRom(const std::string& path, const SampleOptions& options);

// The made-up names the builder stores (as display text, Western ROMs).
std::string SampleTrainerName(int index);
std::string SampleClassName(int index);

} // namespace tolvane::samples
