/*
 * Plans and stages a batch edit of many trainers: parsing its pieces, choosing trainers by range,
 * class and name, and turning levels, AI values and flag bits into byte writes. PlanBatch reads
 * the whole trainer table at once, indexes every party by offset, then walks the chosen trainers
 * in index order. A Claims map gives each touched byte to the first trainer reaching it, so shared
 * party bytes change once. The plan's writes, changes and notes go to StageBatch and
 * BatchPreviewLines.
 */
#include "exchange/Batch.h"

#include "rom/Pointers.h"
#include "rom/RomDocument.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "trainer/Records.h"

#include <algorithm>
#include <unordered_map>

namespace tolvane {

namespace {

// Every party layout starts with the AI value word, then the level word.
constexpr int64_t kAiValueAt = 0;
// Byte offsets of the two words inside an entry; each change claims the two bytes at the entry's
// offset plus one of these.
constexpr int64_t kLevelAt = 2;

// Types 0 and 2 share the Plain layout, and any other type gives null, so callers check the type
// first, as PartyProblem does before PlanBatch gets here.
int16_t* LevelOf(PartySlot& slot, int type) {
    switch (type) {
    case 0:
    case 2:
        return &slot.Plain.Level;
    case 1:
        return &slot.Attack.Level;
    case 3:
        return &slot.Full.Level;
    default:
        return nullptr;
    }
}

// The same choice as LevelOf, for the AI value word.
int16_t* AiValueOf(PartySlot& slot, int type) {
    switch (type) {
    case 0:
    case 2:
        return &slot.Plain.AiValue;
    case 1:
        return &slot.Attack.AiValue;
    case 3:
        return &slot.Full.AiValue;
    default:
        return nullptr;
    }
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Rounds a / 100 to the nearest whole number, halves up, for any sign.
int64_t RoundPercent(int64_t a) {
    // Adding 50 before dividing rounds halves up: 250 gives 300/100 = 3, 249 gives 2. For negative
    // n the second branch rounds toward minus infinity: -250 gives n = -200 and -(299/100) = -2,
    // which is -2.5 rounded up.
    const int64_t n = a + 50;
    return n >= 0 ? n / 100 : -((-n + 99) / 100);
}

// Which trainer first took each byte the batch touches: bytes that several
// trainers' parties share are changed once, for the first of them.
class Claims {
  public:
    explicit Claims(size_t expected) { m_owner.reserve(expected); }
    // The trainer that took a byte of the range first, or -1 when none did;
    // when none did, the range is `trainer`'s now.
    int32_t Take(int64_t offset, int64_t length, int32_t trainer) {
        // The first pass only checks, so a range partly owned by another trainer claims none of
        // its bytes; bytes this trainer already owns do not block it.
        for (int64_t at = offset; at < offset + length; ++at)
            if (const auto it = m_owner.find(at); it != m_owner.end() && it->second != trainer)
                return it->second;
        // emplace leaves existing entries as they are, so re-claimed bytes keep this trainer as
        // owner.
        for (int64_t at = offset; at < offset + length; ++at)
            m_owner.emplace(at, trainer);
        return -1;
    }

  private:
    // File offset of each claimed byte to the index of the trainer that claimed it.
    std::unordered_map<int64_t, int32_t> m_owner;
};

// Where each listed trainer's party lies, by offset: which parties a write reaches.
class PartyIndex {
  public:
    void Add(int64_t offset, int64_t length, int32_t trainer) {
        m_parties.push_back({offset, length, trainer});
    }
    // Orders by offset, then by trainer, which the binary search in Overlapping needs; it must run
    // after the last Add.
    void Sort() {
        std::sort(m_parties.begin(), m_parties.end(), [](const Party& a, const Party& b) {
            return a.Offset < b.Offset || (a.Offset == b.Offset && a.Trainer < b.Trainer);
        });
    }
    // Calls `found` for every trainer whose party overlaps the range.
    template <class F> void Overlapping(int64_t offset, int64_t length, F found) const {
        // A party is at most six 16-byte entries: only parties that start
        // that close before the range can reach into it.
        const int64_t from = offset - PartyBytes(1, kMaxPartySlots);
        auto it = std::lower_bound(m_parties.begin(), m_parties.end(), from,
                                   [](const Party& p, int64_t at) { return p.Offset < at; });
        // The loop stops at the first party starting at or past the range's end. E.g. for a range
        // at 0x1000, length 2, a 16-byte party at 0xFF8 is reported (0xFF8 + 16 = 0x1008 > 0x1000)
        // and an 8-byte one at 0xFF8 is not.
        for (; it != m_parties.end() && it->Offset < offset + length; ++it)
            if (it->Offset + it->Length > offset) found(it->Trainer);
    }

  private:
    struct Party {
        int64_t Offset, Length;
        int32_t Trainer;
    };
    std::vector<Party> m_parties;
};

// Appends a trainer only when the list lacks it, so each note names a trainer once.
void AddOnce(std::vector<int32_t>& list, int32_t trainer) {
    if (std::find(list.begin(), list.end(), trainer) == list.end()) list.push_back(trainer);
}

// Why a record's party cannot take the batch, or empty text when it can.
std::string PartyProblem(const TrainerRecord& record, int64_t fileLength) {
    // The checks run in order and the first that fails gives the reason. The layout is checked
    // before PartyBytes, so a size is computed only for one of the four known layouts.
    const int32_t pointer = record.PartyPointer();
    if (pointer == 0) return "no party (party offset 0)";
    if (!IsRomPointer(pointer))
        return "party pointer " + ToPrefixedHex(static_cast<uint32_t>(pointer), 8) +
               " is not a ROM pointer";
    if (!IsKnownPartyType(record.PartyType()))
        return "party type " + std::to_string(record.PartyType()) +
               " is none of the four layouts (0 to 3)";
    const int64_t offset = *PointerToOffset(pointer); // ROM pointers always convert
    const int64_t bytes = PartyBytes(record.PartyType(), record.PartyCount());
    if (ReachesIntoHeader(offset, bytes))
        return "party pointer " + ToPrefixedHex(static_cast<uint32_t>(pointer), 8) +
               " is an invalid pointer: its party would lie in the cartridge header (0x0 to 0xBF)";
    // A party whose last byte is the file's last byte still fits, since offset + bytes then equals
    // fileLength.
    if (offset + bytes > fileLength)
        return "its party (" + std::to_string(bytes) + " bytes at offset " + ToPrefixedHex(offset) +
               ") runs past the end of the file (" + ToPrefixedHex(fileLength) + ")";
    return {};
}

} // namespace

// The text splits at its first dash, and everything after it, any further dash included, goes to
// the second parse. Text with no dash, such as 1FF, is no range.
Result<TrainerRange> ParseTrainerRange(std::string_view text) {
    const size_t dash = text.find('-');
    const auto first =
        dash == std::string_view::npos ? std::nullopt : ParseHexIndex(text.substr(0, dash));
    const auto last =
        dash == std::string_view::npos ? std::nullopt : ParseHexIndex(text.substr(dash + 1));
    if (!first || !last)
        return MakeError(Errc::InvalidArgument,
                         Quoted(text) + " is no trainer range: write the first and the last index "
                                        "in hexadecimal as the list shows them, such as 100-1FF.");
    // The message suggests the range turned round, e.g. 1FF-100 suggests 100-1FF, in three low hex
    // digits.
    if (*first > *last)
        return MakeError(Errc::InvalidArgument, "The trainer range " + std::string(text) +
                                                    " is reversed: write the lower index first (" +
                                                    ToHexLowDigits(*last, 3) + "-" +
                                                    ToHexLowDigits(*first, 3) + ").");
    return TrainerRange{*first, *last};
}

Status ParseLevelChange(std::string_view text, BatchEdit& edit) {
    const auto malformed = [&] {
        return MakeError(Errc::InvalidArgument,
                         Quoted(text) + " is no level change: write +N or -N to add or subtract "
                                        "levels, or N% to scale them (+5, -3, 150%).");
    };
    // A trailing % with at least one character before it is a scale; "%" alone falls through to
    // malformed. A second scale is refused rather than replacing the first.
    if (text.size() >= 2 && text.back() == '%') {
        const auto percent = ParseDigits(text.substr(0, text.size() - 1));
        if (!percent) return malformed();
        if (*percent < 1 || *percent > kBatchMaxPercent)
            return MakeError(Errc::InvalidArgument, "The level scale " + std::string(text) +
                                                        " is outside 1% to " +
                                                        std::to_string(kBatchMaxPercent) + "%.");
        if (edit.LevelPercent)
            return MakeError(Errc::InvalidArgument, "Give one level scale (N%), not two.");
        edit.LevelPercent = static_cast<int>(*percent);
        return {};
    }
    // The amount is bounded before its sign is applied, so -N and +N share one limit, and a second
    // change is refused like a second scale.
    if (text.size() >= 2 && (text[0] == '+' || text[0] == '-')) {
        const auto amount = ParseDigits(text.substr(1));
        if (!amount) return malformed();
        if (*amount > kBatchMaxLevelDelta)
            return MakeError(Errc::InvalidArgument,
                             "The level change " + std::string(text) + " is outside -" +
                                 std::to_string(kBatchMaxLevelDelta) + " to +" +
                                 std::to_string(kBatchMaxLevelDelta) + ".");
        if (edit.LevelDelta)
            return MakeError(Errc::InvalidArgument, "Give one level change (+N or -N), not two.");
        edit.LevelDelta = static_cast<int>(text[0] == '-' ? -*amount : *amount);
        return {};
    }
    return malformed();
}

// An 0x or 0X prefix is dropped only when something follows it, so "0x" alone goes to ParseHex as
// it is.
Result<uint32_t> ParseFlagBits(std::string_view text) {
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    const auto value = ParseHex(digits);
    if (!value)
        return MakeError(Errc::InvalidArgument,
                         Quoted(text) + " is no flag value: write one to eight hexadecimal "
                                        "digits (1F or 0x1F).");
    return static_cast<uint32_t>(*value);
}

// Repeats the parsers' range checks, since a BatchEdit can be filled without them; PlanBatch runs
// it before building anything.
Status CheckBatchEdit(const BatchEdit& edit) {
    if (!edit.Any())
        return MakeError(Errc::InvalidArgument,
                         "The batch changes nothing: give a level change, a lowest or highest "
                         "level, an AI value, or flags to set or clear.");
    const auto level = [](const char* which, const std::optional<int>& value) -> Status {
        if (value && (*value < kBatchLowestLevel || *value > kBatchHighestLevel))
            return MakeError(Errc::InvalidArgument, std::string("The ") + which + " level " +
                                                        std::to_string(*value) + " is outside " +
                                                        std::to_string(kBatchLowestLevel) + " to " +
                                                        std::to_string(kBatchHighestLevel) + ".");
        return {};
    };
    if (auto s = level("lowest", edit.MinLevel); !s) return s;
    if (auto s = level("highest", edit.MaxLevel); !s) return s;
    if (edit.MinLevel && edit.MaxLevel && *edit.MinLevel > *edit.MaxLevel)
        return MakeError(Errc::InvalidArgument,
                         "The lowest level " + std::to_string(*edit.MinLevel) +
                             " is above the highest level " + std::to_string(*edit.MaxLevel) + ".");
    if (edit.LevelPercent && (*edit.LevelPercent < 1 || *edit.LevelPercent > kBatchMaxPercent))
        return MakeError(Errc::InvalidArgument,
                         "The level scale " + std::to_string(*edit.LevelPercent) +
                             "% is outside 1% to " + std::to_string(kBatchMaxPercent) + "%.");
    if (edit.LevelDelta &&
        (*edit.LevelDelta < -kBatchMaxLevelDelta || *edit.LevelDelta > kBatchMaxLevelDelta))
        return MakeError(Errc::InvalidArgument, "The level change " +
                                                    std::to_string(*edit.LevelDelta) +
                                                    " is outside -99 to +99.");
    // The AI value must fit one byte, though the slot stores it in a 16-bit word.
    if (edit.AiValue && (*edit.AiValue < 0 || *edit.AiValue > 255))
        return MakeError(Errc::InvalidArgument,
                         "The AI value " + std::to_string(*edit.AiValue) + " is outside 0 to 255.");
    return {};
}

// Steps run in a fixed order: scale, shift, the lowest and highest bounds, then the batch limits.
// E.g. level 30 with 150%, -3 and highest 40: 30 * 150 = 4500 rounds to 45, minus 3 is 42, capped
// to 40. The 64-bit value keeps level times percent from overflowing.
int BatchLevel(int level, const BatchEdit& edit) {
    int64_t x = level;
    if (edit.LevelPercent) x = RoundPercent(x * *edit.LevelPercent);
    if (edit.LevelDelta) x += *edit.LevelDelta;
    if (edit.MinLevel) x = std::max<int64_t>(x, *edit.MinLevel);
    if (edit.MaxLevel) x = std::min<int64_t>(x, *edit.MaxLevel);
    return static_cast<int>(std::clamp<int64_t>(x, kBatchLowestLevel, kBatchHighestLevel));
}

Result<BatchPlan> PlanBatch(RomFile& file, const LoadedRom& rom, const RomLists& lists,
                            const BatchSelection& selection, const BatchEdit& edit) {
    if (auto s = CheckBatchEdit(edit); !s) return s.error();
    const auto count = static_cast<int32_t>(lists.Trainers.size());
    // For an empty list lastId is 000, since count - 1 would be -1.
    const std::string lastId = ToHexLowDigits(std::max(count - 1, 0), 3);
    // No range means every trainer; with count 0 this is 0 to -1, which selects none.
    TrainerRange range{0, count - 1};
    if (selection.Range) {
        range = *selection.Range;
        // A range given here may not have come through ParseTrainerRange, so order and bounds are
        // checked again.
        if (range.First > range.Last)
            return MakeError(Errc::InvalidArgument,
                             "The trainer range " + ToHexLowDigits(range.First, 3) + "-" +
                                 ToHexLowDigits(range.Last, 3) + " is reversed.");
        if (range.First < 0 || range.Last >= count)
            return MakeError(Errc::InvalidArgument,
                             "The trainer range " + ToHexLowDigits(range.First, 3) + "-" +
                                 ToHexLowDigits(range.Last, 3) +
                                 " reaches past the list, which holds 000 to " + lastId + ".");
    }
    for (int c : selection.Classes)
        if (c < 0 || static_cast<size_t>(c) >= lists.Classes.size())
            return MakeError(
                Errc::InvalidArgument,
                "Class " + std::to_string(c) + " is not in this ROM's class list (0 to " +
                    std::to_string(static_cast<int64_t>(lists.Classes.size()) - 1) + ").");

    BatchPlan plan;
    // An empty list gives an empty plan only after the edit, range and classes have passed their
    // checks.
    if (count == 0) return plan;

    // Every record in one read: the selection needs their classes, and a
    // changed party needs to know which other parties share its bytes.
    const bool jp = rom.IsJapanese();
    const int32_t size = rom.TrainerSize();
    std::vector<uint8_t> table(static_cast<size_t>(count) * static_cast<size_t>(size));
    size_t got = 0;
    if (auto s = file.Read(rom.TrainerOffset, table, &got); !s) return s.error();
    // Only whole records read count; trainers at or past this index are treated as lying past the
    // end of the file.
    const auto recordsInFile = static_cast<int32_t>(got / static_cast<size_t>(size));
    const int64_t fileLength = file.Length();
    // Copies record i out of the table, so callers keep i below recordsInFile.
    auto recordAt = [&](int32_t i) {
        TrainerRecord record(jp);
        std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(i) * size, size,
                    record.Bytes().begin());
        return record;
    };

    PartyIndex parties;
    // Every readable record's party is indexed, chosen or not, so a write can be traced to the
    // parties of trainers outside the batch.
    for (int32_t i = 0; i < recordsInFile; ++i) {
        const TrainerRecord record = recordAt(i);
        const int32_t pointer = record.PartyPointer();
        const int64_t bytes = PartyBytes(record.PartyType(), record.PartyCount());
        if (pointer != 0 && IsRomPointer(pointer) && IsKnownPartyType(record.PartyType()) &&
            bytes > 0)
            parties.Add(*PointerToOffset(pointer), bytes, i);
    }
    parties.Sort();

    std::vector<int32_t> chosen;
    for (int32_t i = range.First; i <= range.Last; ++i) {
        if (!selection.Classes.empty()) {
            // A record past the file gets class -1, which matches no listed class, since every
            // listed class was checked to be 0 or more.
            const int trainerClass = i < recordsInFile ? recordAt(i).TrainerClass() : -1;
            if (std::find(selection.Classes.begin(), selection.Classes.end(), trainerClass) ==
                selection.Classes.end())
                continue;
        }
        if (!selection.NameContains.empty() &&
            !ContainsIgnoringCase(lists.Trainers[static_cast<size_t>(i)], selection.NameContains))
            continue;
        chosen.push_back(i);
    }
    plan.Selected = static_cast<int32_t>(chosen.size());

    // The trainers the batch changes: the chosen ones whose party is in the ROM.
    std::vector<std::string> skipped(chosen.size());
    std::vector<bool> inBatch(static_cast<size_t>(count), false);
    for (size_t k = 0; k < chosen.size(); ++k) {
        const int32_t i = chosen[k];
        // The record's own place is checked first: a table reaching into the header skips the
        // trainer whatever its party.
        if (ReachesIntoHeader(int64_t{rom.TrainerOffset} + int64_t{i} * size, size))
            skipped[k] = "its record would lie in the cartridge header (0x0 to 0xBF): the trainer "
                         "table pointer is an invalid pointer";
        else
            skipped[k] = i < recordsInFile ? PartyProblem(recordAt(i), fileLength)
                                           : "its record lies past the end of the file";
        // inBatch holds only chosen trainers with no problem, and AlsoChanges notes name only
        // trainers outside it.
        inBatch[static_cast<size_t>(i)] = skipped[k].empty();
    }

    // Reserves room for the bytes likely claimed per trainer: six members with two 2-byte words
    // each, or the 4 bytes of the unknown field.
    Claims claims(chosen.size() * (edit.ChangesParty() ? 6 * 4 : 4));
    std::vector<uint8_t> partyBytes;
    for (size_t k = 0; k < chosen.size(); ++k) {
        const int32_t i = chosen[k];
        // A skipped trainer's note takes its index place among the other notes, keeping notes in
        // trainer order.
        if (!skipped[k].empty()) {
            plan.Notes.push_back({i, BatchNote::Kind::Skipped, std::move(skipped[k]), {}});
            continue;
        }
        const int64_t recordOffset = int64_t{rom.TrainerOffset} + int64_t{i} * size;
        TrainerRecord record = recordAt(i);
        const size_t changesBefore = plan.Changes.size();
        std::vector<int32_t> sharedWith;
        std::vector<std::pair<int64_t, int64_t>> changedWords; // offset, length

        const int type = record.PartyType();
        // When only flags change, no member is read or written; otherwise PartyMembersToTransfer
        // decides how many entries to take from PartyCount.
        const int members = edit.ChangesParty() ? PartyMembersToTransfer(record.PartyCount()) : 0;
        const int64_t partyOffset = *PointerToOffset(record.PartyPointer());
        const auto entrySize = static_cast<size_t>(EntrySize(type));
        partyBytes.resize(entrySize * static_cast<size_t>(members));
        // The members' entries come in one read and are decoded one by one from the buffer.
        if (members > 0)
            if (auto s = file.Read(partyOffset, partyBytes); !s) return s.error();
        for (int m = 0; m < members; ++m) {
            const int64_t entryAt = partyOffset + static_cast<int64_t>(entrySize) * m;
            const uint8_t* before = partyBytes.data() + entrySize * static_cast<size_t>(m);
            PartySlot slot;
            DecodePartyEntry(before, type, slot);
            bool entryChanged = false;
            // One word of the entry: changed here unless another trainer's
            // share of these bytes came first.
            auto change = [&](int64_t at, int16_t* word, BatchField field, int value) {
                // Claiming comes before the equality check, so this trainer takes the bytes even
                // when the value already matches, and a later sharer is then noted as changed
                // once.
                if (const int32_t owner = claims.Take(entryAt + at, 2, i); owner >= 0) {
                    AddOnce(sharedWith, owner);
                    return;
                }
                // A value that already matches adds no change and no write.
                if (*word == value) return;
                plan.Changes.push_back({i, field, m, *word, value});
                *word = static_cast<int16_t>(value);
                changedWords.emplace_back(entryAt + at, 2);
                entryChanged = true;
            };
            // Each word is claimed on its own, the level before the AI value, so one word of an
            // entry may be this trainer's and the other another's.
            if (edit.ChangesLevels()) {
                int16_t* level = LevelOf(slot, type);
                change(kLevelAt, level, BatchField::Level, BatchLevel(*level, edit));
            }
            if (edit.AiValue)
                change(kAiValueAt, AiValueOf(slot, type), BatchField::AiValue, *edit.AiValue);
            // One write per changed entry holds the whole re-encoded entry, with Before holding
            // the bytes it was decoded from.
            if (entryChanged) {
                BatchWrite write{
                    entryAt, {before, before + entrySize}, std::vector<uint8_t>(entrySize)};
                EncodePartyEntry(slot, type, write.After.data());
                plan.Writes.push_back(std::move(write));
                ++plan.MembersChanged;
            }
        }

        if (edit.ChangesUnknown()) {
            const uint32_t unknown = record.Unknown();
            // Clearing wins over setting for a bit in both: unknown 0x05 with set 0x02 and clear
            // 0x04 gives (0x05 | 0x02) & ~0x04 = 0x03.
            const uint32_t wanted = (unknown | edit.SetFlags) & ~edit.ClearFlags;
            if (wanted != unknown) {
                BatchWrite write{recordOffset, {record.Bytes().begin(), record.Bytes().end()}, {}};
                record.SetUnknown(wanted);
                write.After.assign(record.Bytes().begin(), record.Bytes().end());
                // The bytes of the field that change; a party that lies over
                // them (inside the trainer table) came first when it did.
                const auto ranges = ChangedRanges(write.Before, write.After);
                // Only the span from the first to the last changed byte is claimed, so bytes of
                // the field that stay the same block nothing.
                const int64_t from = ranges.front().Offset;
                const int64_t to = ranges.back().Offset + ranges.back().Length;
                const int32_t owner = claims.Take(recordOffset + from, to - from, i);
                if (owner >= 0) {
                    AddOnce(sharedWith, owner);
                } else {
                    plan.Changes.push_back({i, BatchField::Unknown, -1,
                                            static_cast<int32_t>(unknown),
                                            static_cast<int32_t>(wanted)});
                    plan.Writes.push_back(std::move(write));
                }
            }
        }

        // A trainer counts once however many changes it added, while MembersChanged counts
        // entries.
        if (plan.Changes.size() > changesBefore) ++plan.TrainersChanged;
        if (!sharedWith.empty()) {
            std::sort(sharedWith.begin(), sharedWith.end());
            plan.Notes.push_back({i, BatchNote::Kind::ChangedOnce, {}, std::move(sharedWith)});
        }
        // Parties of trainers outside the batch that the changed words are part of.
        std::vector<int32_t> alsoChanged;
        // Trainers in the batch are left out here: their shared bytes are covered by claims and
        // ChangedOnce notes.
        for (const auto& [at, length] : changedWords)
            parties.Overlapping(at, length, [&](int32_t other) {
                if (other != i && !inBatch[static_cast<size_t>(other)]) AddOnce(alsoChanged, other);
            });
        if (!alsoChanged.empty()) {
            std::sort(alsoChanged.begin(), alsoChanged.end());
            plan.Notes.push_back({i, BatchNote::Kind::AlsoChanges, {}, std::move(alsoChanged)});
        }
    }
    return plan;
}

// Writes go in plan order, each WriteOwnedBytes call given the Before bytes the plan was made
// from. A write whose Before and After differ in size stops staging, leaving the writes before it
// staged.
Status StageBatch(RomFile& staged, const BatchPlan& plan) {
    for (const BatchWrite& write : plan.Writes) {
        if (write.Before.size() != write.After.size())
            return MakeError(Errc::InvalidArgument, "A batch write has no bytes to compare with.");
        if (auto s = WriteOwnedBytes(staged, write.Offset, write.After, write.Before); !s) return s;
    }
    return {};
}

std::string BatchFieldName(const BatchChange& change) {
    // The change's member is zero-based and shows from 1; Unknown changes carry -1 and show no
    // member.
    const std::string member = std::to_string(change.Member + 1);
    switch (change.Field) {
    case BatchField::Level:
        return "Level of member " + member;
    case BatchField::AiValue:
        return "AI Value of member " + member;
    case BatchField::Unknown:
        return "Unknown";
    }
    return {};
}

std::vector<std::string> BatchPreviewLines(const BatchPlan& plan, const RomLists& lists) {
    std::vector<std::string> lines;
    lines.reserve(plan.Changes.size() + plan.Notes.size());
    auto names = [&](const std::vector<int32_t>& trainers) {
        std::string text;
        for (int32_t t : trainers)
            text += (text.empty() ? "" : ", ") + TrainerLabel(lists, t);
        return text;
    };
    auto change = plan.Changes.begin();
    auto note = plan.Notes.begin();
    // Changes and notes, each already in trainer order, merged: a trainer's
    // changes, then what is to know about them.
    while (change != plan.Changes.end() || note != plan.Notes.end()) {
        // For the same trainer the change goes first, so a trainer's notes follow all its changes.
        if (change != plan.Changes.end() &&
            (note == plan.Notes.end() || change->Trainer <= note->Trainer)) {
            std::string line = TrainerLabel(lists, change->Trainer) + " " +
                               BatchFieldName(*change) + ": " + std::to_string(change->Before) +
                               " -> " + std::to_string(change->After);
            // The unknown field also shows as eight hex digits beside the signed decimal stored in
            // the change.
            if (change->Field == BatchField::Unknown)
                line += " (" + ToPrefixedHex(static_cast<uint32_t>(change->Before), 8) + " -> " +
                        ToPrefixedHex(static_cast<uint32_t>(change->After), 8) + ")";
            lines.push_back(std::move(line));
            ++change;
            continue;
        }
        const std::string who = TrainerLabel(lists, note->Trainer);
        switch (note->What) {
        case BatchNote::Kind::Skipped:
            lines.push_back(who + " skipped: " + note->Reason);
            break;
        case BatchNote::Kind::ChangedOnce:
            lines.push_back(who + " party shares its bytes with " + names(note->Others) +
                            ": changed once, as theirs");
            break;
        case BatchNote::Kind::AlsoChanges:
            lines.push_back(who + " party bytes are shared: this also changes the party of " +
                            names(note->Others));
            break;
        }
        ++note;
    }
    return lines;
}

} // namespace tolvane
