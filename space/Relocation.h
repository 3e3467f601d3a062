#pragma once
// Moving data inside the ROM: a party that outgrew its bytes, and the whole
// trainer table (grown, shrunk or moved, ended by an end-marker record, its
// pointer redirected). Also the small rules the two relocation dialogs share.
#include "rom/Error.h"
#include "rom/RomDocument.h"
#include "rom/RomFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct OpenedRom;
struct SavePlan;
struct StoredTrainer;
struct Trainer;

// ---- shared by both dialogs
inline constexpr int32_t kPartyScanNeeded = 0x200;
inline constexpr int32_t kPartyScanChunk = 0x10000;
inline constexpr int32_t kTableScanNeeded = 163880; // (0xFFF + 1) * 40 bytes and more
inline constexpr int32_t kTableScanChunk = 0x50000;

// The key filter of the hexadecimal boxes: the character to insert, or nothing
// to drop the key. Backspace and Ctrl+A/C/V/X pass; a-f become upper case.
// With `prefixAllowed` (a box that takes "0x", its caret just after the
// leading 0), x and X are typed as the x of "0x".
std::optional<char16_t> FilterHexKey(char16_t key, bool prefixAllowed = false);

// The suggestion of a free-space scan from `start` (0xFF first, then 0x00):
// the aligned offset after the hit, or nothing ("N/A").
std::optional<int32_t> SuggestFreeSpace(const std::string& path, int32_t start, int32_t needed,
                                        int32_t chunk);
std::optional<int32_t> SuggestFreeSpace(RomFile& file, int32_t start, int32_t needed,
                                        int32_t chunk);

// ---- party repoint
// The file offset a New Offset text means, after an optional "0x": six or
// seven hexadecimal digits are the offset itself (leading zeros count, as in
// 0F0000), eight are a ROM pointer (08000000 to 09FFFFFF, the offset plus
// 0x08000000). It must be a multiple of 4 other than the old offset. Fails
// with Errc::InvalidArgument and a short reason the dialog shows as it is.
Result<int64_t> ReadRepointOffset(std::u16string_view newOffset, std::u16string_view oldOffset);
// True when ReadRepointOffset reads the text: the rule that enables OK.
bool RepointOffsetAcceptable(std::u16string_view newOffset, std::u16string_view oldOffset);

// The fill byte the Repoint dialog starts with.
inline constexpr uint8_t kDefaultRepointFill = 0x00;

// What a move left behind: the trainers whose parties still use some of the
// old bytes (those bytes were not filled).
struct RepointReport {
    std::vector<int32_t> KeptFor;
};
// Why `needed` bytes of trainer `trainer`'s party in `file` cannot go to
// `offset` (inside the file, over no table and no other trainer's party), or
// empty text when they can.
std::string RepointTargetRefusal(RomFile& file, const OpenedRom& rom, int32_t trainer,
                                 int64_t needed, int64_t offset);
// Where the free-space scan from `start` finds room for `needed` bytes of
// trainer `trainer`'s party that RepointTargetRefusal accepts: scan hits
// whose bytes hold a table or another party (data made of fill bytes looks
// free) are passed over, as are the `taken` ranges. Nothing when no such
// place is found.
std::optional<int32_t> SuggestRepointTarget(RomFile& file, const OpenedRom& rom, int32_t trainer,
                                            int64_t needed, int32_t start,
                                            const std::vector<ByteRange>& taken = {});
// The move itself, staged onto `file` (a change being built): the party's
// `oldSpace` bytes at `oldOffset` filled with `fill` where no other party
// uses them, and `edited`, read as `read`, saved with its party at `target`.
// Returns the plan of the save. The target must have been checked.
Result<SavePlan> StagePartyMove(RomFile& file, const OpenedRom& rom, const StoredTrainer& read,
                                Trainer edited, int64_t oldOffset, int32_t oldSpace, int64_t target,
                                uint8_t fill, RepointReport* report = nullptr);

// ---- trainer table resize
struct ResizeRequest {
    int32_t OldAmount = 0; // records now (MaxTrainer + 1)
    int32_t NewAmount = 0; // records wanted, 1..0xFFF
    int32_t OldOffset = 0; // the table's offset
    int32_t NewOffset = 0; // where it goes (the same offset when not moving)
    bool Move = false;     // the offset text changed
    int32_t TrainerSize = 40;
    int32_t TrainerPointer = 0; // where the table's pointer is stored
    uint8_t Fill = 0x00;
};

struct ResizeDialogState {
    bool OkEnabled = false;
    std::optional<int32_t> NeededBytes; // shown when OK is enabled
};
// The rule that enables OK in "Edit Trainer Amount".
ResizeDialogState AmountDialogState(std::u16string_view newAmount, std::u16string_view oldAmount,
                                    std::u16string_view newOffset, std::u16string_view oldOffset,
                                    int32_t trainerSize);
// What the new-amount box shows after its change rule ("0" and the like become "1").
std::u16string NormalizeAmountText(std::u16string_view text);

// Rewrites the table: copy, fill of the old place when moving, the old end
// record cleared, blank records and the end record, and every copy of the old
// table pointer in [TrainerPointer, 0x200000) redirected. `file` must be open
// for writing.
Status ResizeTrainerTable(RomFile& file, const ResizeRequest& request);

// Why the table asked for cannot be written where the request puts it (with
// its end record), or empty text when it can: it must lie inside the file
// and overlap no other table and no party.
std::string ResizeTargetRefusal(RomFile& file, const OpenedRom& rom, const ResizeRequest& request);

// ---- the game's "defeated" flags
// How many trainers the game's flag range has room for; past it the extra
// trainers' flags overlap other game flags.
int32_t TrainerFlagRoom(bool emerald);

} // namespace tolvane
