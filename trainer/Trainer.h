#pragma once
// One trainer as typed values, read from the ROM, and the rules of editing
// it: what a party type holds, when a party outgrows its bytes, and the bytes
// a save writes. Nothing here knows a box, a window or a command line; the
// window's form and the command-line tool both edit a Trainer and hand it to
// PlanTrainerSave, so both write the very same bytes.
#include "rom/LoadedRom.h"
#include "rom/RomFile.h"
#include "trainer/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

inline constexpr char kRepointPendingMessage[] = "Cannot save yet. A repoint operation is pending.";
// The bytes of a trainer's name field in the ROMs whose names the editor writes.
inline constexpr size_t kTrainerNameSize = 12;

// The values the editor lets a field take.
struct ValueRange {
    int32_t Min = 0, Max = 0;
    bool Holds(int64_t n) const { return n >= Min && n <= Max; }
};
inline constexpr ValueRange kMusicRange{0, 127};
inline constexpr ValueRange kMoneyRateRange{1, 255};
inline constexpr ValueRange kPartyCountRange{1, kMaxPartySlots};
inline constexpr ValueRange kLevelRange{0, 100};
inline constexpr ValueRange kAiRange{0, 255};

// The 16-bit words of one member in the layout of a party type: a held item
// and attacks only where the layout has them (types 2 and 3, 1 and 3).
struct MemberWords {
    int16_t* AiValue = nullptr;
    int16_t* Level = nullptr;
    int16_t* Species = nullptr;
    int16_t* HeldItem = nullptr;
    int16_t* Attacks = nullptr; // four words
};
// Nothing (all null) for a type above 3.
MemberWords WordsOf(PartySlot& slot, int type);
struct ConstMemberWords {
    const int16_t* AiValue = nullptr;
    const int16_t* Level = nullptr;
    const int16_t* Species = nullptr;
    const int16_t* HeldItem = nullptr;
    const int16_t* Attacks = nullptr;
};
ConstMemberWords WordsOf(const PartySlot& slot, int type);

struct Trainer {
    int32_t Index = -1;
    TrainerRecord Record{false};
    // Member m's entry of the record's layout in slot m.
    Party Members{};
    // The class's name as the class list has it (empty when the list has no
    // entry for it); a save that finds another name here renames the class.
    std::u16string ClassName;
    // What the money table pays for the trainer's class.
    uint8_t MoneyRate = 0;

    int PartyType() const { return Record.PartyType(); }
    int32_t PartyCount() const { return Record.PartyCount(); }
    int Music() const { return Record.MusicAndGender() & 0x7F; }
    bool Female() const { return (Record.MusicAndGender() & 0x80) != 0; }
    // The double-battle box: only a party of two or more fights in pairs.
    bool DoubleBattle() const { return Record.PartyCount() >= 2 && Record.DualBattle() != 0; }
    // Where the party lies, when the pointer is a ROM pointer.
    std::optional<int64_t> PartyOffset() const;
    // The members a reader sees: none for a type above 3 or a party pointer
    // that is not a ROM pointer, else the count (at most six).
    int32_t ShownMembers() const;
};

// The room the party has in the ROM: a party that needs more (larger
// entries, or more of them) must be moved before it is saved.
struct PartyRoom {
    uint8_t Type = 0;
    int32_t Count = 0;
    int32_t Bytes() const { return Count * ((Type & 1) ? 16 : 8); }
};
bool NeedsRepoint(const PartyRoom& room, int partyType, int32_t partyCount);

// A trainer's bytes as they were read: a save writes only what an edit changed.
struct TrainerBaseline {
    std::vector<uint8_t> Record;
    int64_t PartyOffset = -1;
    std::vector<uint8_t> Party;
    std::vector<MoneyEntry> Money;
    std::vector<uint8_t> MoneyBytes; // what Money was decoded from, or nothing
};

// A trainer as the ROM holds it, with the room of its party and its bytes.
struct StoredTrainer {
    Trainer Value;
    PartyRoom Room;
    TrainerBaseline Base;
};

// Reads trainer `index` of `rom` from `file`. When a read fails the status
// says why and `out` holds what could be read: an empty trainer when its
// record could not be read, an empty party when its party could not.
// A trainer read before into `out` lends its money table when the table's
// bytes are the same, so reading trainer after trainer decodes it once.
Status ReadStoredTrainer(RomFile& file, const OpenedRom& rom, int32_t index, StoredTrainer& out);
// The money table of `out`'s baseline read again.
Status ReadBaseline(RomFile& file, const LoadedRom& rom, StoredTrainer& out);

// ---- rules
// The money rate the game pays for `classIndex`: the first entry that names
// the class; classes no entry names use the last entry. 0 without a table.
uint8_t FindMoneyRate(const std::vector<MoneyEntry>& table, int classIndex);
// What the game pays: 4 x rate x the level of the party's last member,
// twice that in a double battle.
int64_t PrizeMoney(const Trainer& trainer, int64_t rate, bool doubleBattle);
// Converts every slot from layout `from` to layout `to`: the first three
// words carry over, held items and attacks where both layouts have them.
void ConvertParty(Party& party, int from, int to);
// The party grown or shrunk to `count` members. Members that come into use
// for the first time (beyond both the present count and the room's) start as
// a copy of the last member before them: an empty member is no Pokemon the
// game can use, and nothing of another trainer may reach this party.
void SetPartyCount(Trainer& trainer, const PartyRoom& room, int32_t count);
// `party` as the trainer's party (a party text, say): its layout, its count
// (a party of one fights alone) and, member by member, its entries as given.
// The slots beyond the count are converted from the room's layout and grown
// as SetPartyCount grows them. Refused, with nothing changed, for a layout
// above 3 or a count outside 1..6, and when the party could not be saved
// where it lies (no party bytes, or a pointer that is no ROM pointer) and
// does not grow into a move either.
Status SetParty(Trainer& trainer, const PartyRoom& room, const PartyValues& party);
// True when `text` with its terminator fits a name field of `size` bytes.
bool NameFits(std::u16string_view text, size_t size);
inline bool TrainerNameFits(std::u16string_view text) {
    return NameFits(text, kTrainerNameSize);
}
inline bool ClassNameFits(std::u16string_view text) {
    return NameFits(text, kClassNameSize);
}
// Writes `text` into the record's name; false (the name kept) when it does not fit.
bool SetTrainerName(TrainerRecord& record, std::u16string_view text);
// The members (0-based) whose species or level is 0: no Pokemon the game can use.
std::vector<int> MembersWithoutPokemon(const Trainer& trainer);

// ---- saving
// What a save writes, computed in full before the first byte changes.
struct SavePlan {
    struct Write {
        int64_t Offset;
        std::vector<uint8_t> Bytes;
        // The bytes there as they were read, when they were: only the
        // bytes that differ from these are the edit's to write.
        std::vector<uint8_t> Baseline;
    };
    std::vector<Write> Writes;
    TrainerRecord Record{false};
    Party PartyAfter{};
    std::vector<MoneyEntry> MoneyTable;
    bool RenamesClass = false;
};

// The bytes a save of `edited` writes over `read` as the ROM held it, in a
// file of `fileLength` bytes: the money table's entry for the class, the
// record, the party where its pointer leads and, when the class has a new
// name, the class name. Refused with Errc::RepointPending while the party
// needs more room than it has, and with Errc::OutsideFile when a pointer
// leads past the end of the file or into the cartridge header.
Result<SavePlan> PlanTrainerSave(const OpenedRom& rom, const StoredTrainer& read,
                                 const Trainer& edited, int64_t fileLength);
// The writes of a plan, onto a change being built.
Status WritePlan(RomFile& file, const SavePlan& plan);
// After a plan was committed: the saved trainer and what `file` now holds
// are what was read. The room only grows: the party's bytes in the ROM stay
// where they were.
Status TakeSavedAsRead(RomFile& file, const LoadedRom& rom, StoredTrainer& read,
                       const SavePlan& plan);

} // namespace tolvane
