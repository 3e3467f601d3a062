#pragma once
// One edit of many trainers: which trainers (an index range, classes, a piece
// of the name), what happens to their parties (levels scaled, raised or
// lowered and clamped, one AI value for every member) and to the AI flags in
// their "Unknown" value; a preview of every field that changes; and the writes
// that make it one change of the ROM.
//
// The window and tolvane-cli go the same way:
//
//   auto plan = PlanBatch(file, rom, lists, selection, edit); // reads only
//   ... show plan->Changes and plan->Notes ...
//   StageBatch(change, *plan); // onto one ChangeBuilder, committed as kBatchLabel
//
// The window plans against its document's file with its form's tables,
// stages in one transaction of the form named kBatchLabel and then loads the
// trainer it shows again: the form's own copy of that trainer knows nothing
// of the batch.
#include "rom/Error.h"
#include "rom/LoadedRom.h"
#include "rom/RomFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

inline constexpr char kBatchLabel[] = "Batch Edit";
// Every level a batch writes lies in these bounds, as in the editor's level box
// (whose 0 means an empty member, which a batch never makes).
inline constexpr int kBatchLowestLevel = 1;
inline constexpr int kBatchHighestLevel = 100;
inline constexpr int kBatchMaxPercent = 10000; // 1 becomes 100: larger scales change nothing more
inline constexpr int kBatchMaxLevelDelta = 99; // 1 becomes 100, 100 becomes 1

struct TrainerRange {
    int32_t First = 0, Last = 0; // both included
};

// Which trainers of the list: those that pass every filter given. (Every
// member has an initializer, so a designated initializer may name only some.)
struct BatchSelection {
    std::optional<TrainerRange> Range{}; // none: the whole list
    std::vector<int> Classes{};          // the trainer's class is one of these; empty: any
    std::u16string NameContains{};       // in the listed name, whatever the case; empty: any
};

// What happens to each selected trainer, in this order.
struct BatchEdit {
    std::optional<int> LevelPercent{};         // levels scaled, rounded to nearest, halves up
    std::optional<int> LevelDelta{};           // then raised or lowered by this many
    std::optional<int> MinLevel{}, MaxLevel{}; // then kept within these (each 1 to 100)
    std::optional<int> AiValue{};              // every member's AI value (0 to 255)
    uint32_t SetFlags = 0;                     // bits set in the Unknown value,
    uint32_t ClearFlags = 0;                   // then bits cleared

    bool ChangesLevels() const { return LevelPercent || LevelDelta || MinLevel || MaxLevel; }
    bool ChangesParty() const { return ChangesLevels() || AiValue; }
    bool ChangesUnknown() const { return SetFlags != 0 || ClearFlags != 0; }
    bool Any() const { return ChangesParty() || ChangesUnknown(); }
};

// "100-1FF": two trainer indexes as the list shows them (hexadecimal, "0x"
// allowed), the first not above the last.
Result<TrainerRange> ParseTrainerRange(std::string_view text);
// "+5" or "-3" (added) or "150%" (scaled), into `edit`; one of each at most.
Status ParseLevelChange(std::string_view text, BatchEdit& edit);
// One to eight hexadecimal digits, "0x" allowed.
Result<uint32_t> ParseFlagBits(std::string_view text);
// Refuses an edit that does nothing or has a value out of its range.
Status CheckBatchEdit(const BatchEdit& edit);
// The level a member of level `level` (as the editor reads the word) gets.
int BatchLevel(int level, const BatchEdit& edit);

enum class BatchField { Level, AiValue, Unknown };

// One field that changes: values as the editor's boxes show them (the
// Unknown value as a signed 32-bit number).
struct BatchChange {
    int32_t Trainer = 0;
    BatchField Field = BatchField::Level;
    int Member = -1; // 0-based; -1 for Unknown
    int64_t Before = 0, After = 0;
};

struct BatchNote {
    enum class Kind {
        Skipped,     // nothing of the trainer changes; Reason says why
        ChangedOnce, // its party shares bytes with the party of Others, changed once as theirs
        AlsoChanges, // bytes it changes are also the party of Others, which are not in the batch
    };
    int32_t Trainer = 0;
    Kind What = Kind::Skipped;
    std::string Reason;
    std::vector<int32_t> Others;
};

// Bytes of the ROM as read (Before) and as the batch leaves them (After): a
// member's entry or a trainer's record; only the bytes that differ are written.
struct BatchWrite {
    int64_t Offset = 0;
    std::vector<uint8_t> Before, After;
};

struct BatchPlan {
    std::vector<BatchChange> Changes; // by trainer, then member, level before AI value
    std::vector<BatchNote> Notes;     // by trainer
    std::vector<BatchWrite> Writes;
    int32_t Selected = 0;        // trainers that passed the filters
    int32_t TrainersChanged = 0; // trainers with at least one change
    int32_t MembersChanged = 0;  // party entries with at least one change
};

// Reads every record once (the whole table in one read) and the party of each
// selected trainer once, and works out every change. A trainer whose party is
// not in the ROM (party offset 0, a pointer that is no ROM pointer, a party
// type above 3, bytes past the end of the file) is skipped and named. Bytes
// that several selected trainers share are changed once, for the first of
// them. Fails with Errc::InvalidArgument for an edit or a selection that does
// not fit this ROM (a range past its list, a class it has not), and with the
// read's error when the system refuses a read.
Result<BatchPlan> PlanBatch(RomFile& file, const LoadedRom& rom, const RomLists& lists,
                            const BatchSelection& selection, const BatchEdit& edit);

// Writes the plan onto a change being built: only the bytes the batch changes
// (a level, an AI value, the Unknown value), never the rest of an entry or record.
Status StageBatch(RomFile& staged, const BatchPlan& plan);

// "Level of member 2", "AI Value of member 1", "Unknown".
std::string BatchFieldName(const BatchChange& change);
// The preview in trainer order, one line per change or note:
// "019 Kaloro Level of member 2: 7 -> 8", "000 skipped: no party (party offset 0)".
std::vector<std::string> BatchPreviewLines(const BatchPlan& plan, const RomLists& lists);

} // namespace tolvane
