/*
 * Backs the two relocation dialogs: moving one trainer's party, and resizing or moving the trainer
 * table. Dialog text is filtered and checked first, targets are then refused or suggested against
 * the occupant list, starting from free-space runs, and only StagePartyMove and ResizeTrainerTable
 * write to the file. Both writers fill the old area with a fill byte before writing the data at
 * its new place.
 */
#include "space/Relocation.h"

#include "rom/Pointers.h"
#include "space/FreeSpace.h"
#include "space/Occupancy.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "trainer/Records.h"
#include "trainer/Trainer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tolvane {

namespace {

constexpr int32_t kPointerSearchEnd =
    0x200000; // the game's code and data pointers live in the first 2 MiB

// All zeros except the last word, kEndMarker; size must be at least 4.
std::vector<uint8_t> EndMarkerRecord(int32_t size) {
    std::vector<uint8_t> record(static_cast<size_t>(size), 0);
    PutU32(record.data() + size - 4, kEndMarker);
    return record;
}

// value is set only on success: at least six hex characters forming a multiple of 4.
bool IsHexAligned(std::u16string_view text, int64_t& value) {
    if (text.size() < 6 || !IsHexNumber(text)) return false;
    const auto v = ParseHex(text);
    if (!v || *v % 4 != 0) return false;
    value = *v;
    return true;
}

} // namespace

std::optional<char16_t> FilterHexKey(char16_t key, bool prefixAllowed) {
    // Key codes 8, 1, 3, 22 and 24 pass unchanged; x or X becomes a lowercase x only where a
    // prefix is allowed, and lowercase hex digits become uppercase.
    if (key == 8 || key == 1 || key == 3 || key == 22 || key == 24) return key;
    if (prefixAllowed && (key == u'x' || key == u'X')) return u'x';
    if ((key >= u'0' && key <= u'9') || (key >= u'A' && key <= u'F')) return key;
    if (key >= u'a' && key <= u'f') return static_cast<char16_t>(key - u'a' + u'A');
    return std::nullopt;
}

std::optional<int32_t> SuggestFreeSpace(RomFile& file, int32_t start, int32_t needed,
                                        int32_t chunk) {
    // 0xFF runs are tried before 0x00, and FindFreeSpace reports no run as 0. The suggestion is
    // one byte past the run's start, rounded up to a multiple of 4: a hit at 0x1000 or at 0x1003
    // both give 0x1004.
    for (uint8_t fill : {uint8_t{0xFF}, uint8_t{0x00}}) {
        const int32_t found = FindFreeSpace(file, start, needed, fill, chunk);
        if (found > 0) return AlignOffset(found + 1);
    }
    return std::nullopt;
}

std::optional<int32_t> SuggestFreeSpace(const std::string& path, int32_t start, int32_t needed,
                                        int32_t chunk) {
    auto file = DiskRomFile::Open(path, OpenMode::Read);
    if (!file) return std::nullopt;
    return SuggestFreeSpace(**file, start, needed, chunk);
}

// ---- party repoint

Result<int64_t> ReadRepointOffset(std::u16string_view newOffset, std::u16string_view oldOffset) {
    auto refuse = [](const char* why) { return MakeError(Errc::InvalidArgument, why); };
    std::u16string_view digits = newOffset;
    // The 0x prefix is dropped before digits are counted: 0x1A2B3C is six digits, offset 0x1A2B3C,
    // a multiple of 4, so accepted.
    if (digits.size() >= 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X'))
        digits.remove_prefix(2);
    // Fewer digits than six are most often an offset still being typed, and
    // one below 0x100000 would otherwise be read the moment it is half done.
    if (digits.size() < 6) return refuse("Six or seven hex digits are needed.");
    if (digits.size() > 8) return refuse("Too many digits for an offset.");
    const auto value = ParseHex(digits);
    if (!value) return refuse("Not a hexadecimal number.");
    int64_t offset = *value;
    if (digits.size() == 8) {
        // Eight digits are a pointer as the game stores it; no file offset
        // has eight (a ROM holds at most 32 MiB).
        if (*value == 0 || !IsRomPointer(static_cast<int32_t>(*value)))
            return refuse("Eight digits are a pointer: 08000000 to 09FFFFFF.");
        // The alignment check below applies to the offset, after kRomBase is removed.
        offset = *value - kRomBase;
    }
    if (offset % 4 != 0) return refuse("A party starts at a multiple of 4.");
    if (const auto old = ParseHex(oldOffset); old && *old == offset)
        return refuse("This is the party's offset now.");
    return offset;
}

bool RepointOffsetAcceptable(std::u16string_view newOffset, std::u16string_view oldOffset) {
    return ReadRepointOffset(newOffset, oldOffset).ok();
}

std::string RepointTargetRefusal(RomFile& file, const OpenedRom& rom, int32_t trainer,
                                 int64_t needed, int64_t offset) {
    // Occupants are read fresh on each call; the trainer's own party is not in the way.
    const auto occupants = RomOccupants(file, rom.Rom, rom.Lists);
    return TargetRefusal(occupants, rom.Lists, file.Length(), offset, needed, IsOwnParty, trainer);
}

std::optional<int32_t> SuggestRepointTarget(RomFile& romFile, const OpenedRom& rom, int32_t trainer,
                                            int64_t needed, int32_t start,
                                            const std::vector<ByteRange>& taken) {
    std::vector<Occupant> blocking = RomOccupants(romFile, rom.Rom, rom.Lists);
    std::erase_if(blocking, [&](const Occupant& o) { return IsOwnParty(o, trainer); });
    // Each range in taken blocks the way a table does.
    for (const ByteRange& r : taken)
        blocking.push_back({r.Offset, r.Length, {}, -1});
    int64_t from = start;
    while (from >= 0 && from <= INT32_MAX) {
        // The scan always looks for kPartyScanNeeded bytes in kPartyScanChunk windows; needed only
        // decides overlaps and the end-of-file check.
        const auto found = SuggestFreeSpace(romFile, static_cast<int32_t>(from), kPartyScanNeeded,
                                            kPartyScanChunk);
        if (!found) return std::nullopt;
        // The scan's hit, moved on past whatever lies in the way, until the
        // needed bytes are clear; past the scanned run, the scan starts again.
        int64_t at = *found;
        bool moved = true;
        while (moved) {
            moved = false;
            for (const Occupant& o : blocking)
                if (at < o.Offset + o.Length && at + needed > o.Offset) {
                    // Moves to the first multiple of 4 at or after the occupant's end: past one
                    // ending at 0x1022 the candidate becomes 0x1024. The pass repeats because a
                    // move can land on an occupant earlier in the list.
                    at = (o.Offset + o.Length + 3) & ~int64_t{3};
                    moved = true;
                }
        }
        // Only an unmoved hit is returned; a moved candidate restarts the free-space scan from its
        // new position.
        if (at == *found) {
            if (at + needed <= romFile.Length()) return *found;
            return std::nullopt;
        }
        if (at <= from) return std::nullopt; // no progress: give up rather than loop
        from = at;
    }
    return std::nullopt;
}

Result<SavePlan> StagePartyMove(RomFile& file, const OpenedRom& rom, const StoredTrainer& read,
                                Trainer edited, int64_t oldOffset, int32_t oldSpace, int64_t target,
                                uint8_t fill, RepointReport* report) {
    // The plan is built with the new pointer in the record; a planning error returns before
    // anything is written.
    edited.Record.SetPartyPointer(OffsetToPointer(static_cast<int32_t>(target)));
    auto plan = PlanTrainerSave(rom, read, edited, file.Length());
    if (!plan) return plan.error();
    if (oldSpace > 0) {
        // Read before any write, while the moving party is still at its old place;
        // PartiesOverlapping leaves it out by its index.
        const auto occupants = RomOccupants(file, rom.Rom, rom.Lists);
        // Bytes that another trainer's party still uses stay as they are.
        std::vector<uint8_t> bytes(static_cast<size_t>(oldSpace));
        if (auto s = file.Read(oldOffset, bytes); !s) return s.error();
        std::vector<int32_t> keptFor;
        // Each byte is tested alone, so only bytes another party covers are kept; each such
        // trainer is listed once in KeptFor.
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto users =
                PartiesOverlapping(occupants, oldOffset + static_cast<int64_t>(i), 1, edited.Index);
            if (users.empty())
                bytes[i] = fill;
            else
                for (int32_t user : users)
                    if (std::find(keptFor.begin(), keptFor.end(), user) == keptFor.end())
                        keptFor.push_back(user);
        }
        if (report) report->KeptFor = keptFor;
        // The old area is written before the plan, so where the target overlaps it the new bytes
        // remain. A failed write returns at once, leaving earlier writes in place.
        if (auto s = file.Write(oldOffset, bytes); !s) return s.error();
    }
    if (auto s = WritePlan(file, *plan); !s) return s.error();
    return plan;
}

// ---- trainer table resize

std::u16string NormalizeAmountText(std::u16string_view text) {
    // Empty or non-hex text is returned unchanged; zero or unparsable becomes 1; otherwise letters
    // are uppercased, leading zeros kept: 1f gives 1F.
    if (text.empty() || !IsHexNumber(text)) return std::u16string(text);
    const auto v = ParseHex(text);
    if (!v || *v <= 0) return u"1";
    std::u16string upper(text);
    for (auto& c : upper)
        if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
}

ResizeDialogState AmountDialogState(std::u16string_view newAmount, std::u16string_view oldAmount,
                                    std::u16string_view newOffset, std::u16string_view oldOffset,
                                    int32_t trainerSize) {
    ResizeDialogState state;
    int64_t offset = 0;
    if (!IsHexAligned(newOffset, offset)) return state;
    if (newAmount.empty() || !IsHexNumber(newAmount)) return state;
    const auto amount = ParseHex(newAmount);
    const auto old = ParseHex(oldAmount);
    if (!amount) return state;
    // Unchanged amount and offset text leaves OK disabled; a changed offset alone enables it.
    if (old && *amount == *old && newOffset == oldOffset) return state;
    state.OkEnabled = true;
    // One record more than the amount, for the end record: 0x100 records of 40 bytes need 0x101 *
    // 40 = 10280 bytes.
    state.NeededBytes = static_cast<int32_t>((*amount + 1) * trainerSize);
    return state;
}

Status ResizeTrainerTable(RomFile& file, const ResizeRequest& r) {
    const int32_t size = r.TrainerSize;
    if (size != kTrainerSize && size != kTrainerSizeJapanese)
        return MakeError(Errc::InvalidArgument, "A trainer record is 40 or 32 bytes.");
    // The old amount may reach 0x1000, the new one only 0xFFF.
    if (r.NewAmount < 1 || r.NewAmount > 0xFFF || r.OldAmount < 1 || r.OldAmount > 0x1000)
        return MakeError(Errc::InvalidArgument, "A trainer table holds 1 to 0xFFF records.");
    if (r.OldOffset < 0 || r.NewOffset < 0 || r.TrainerPointer < 0)
        return MakeError(Errc::InvalidArgument, "Offsets cannot be negative.");

    const int64_t oldSpace = int64_t{r.OldAmount} * size;
    // Only surviving records are copied: shrinking from 0x100 to 0x80 records of 40 bytes copies
    // 0x80 * 40 = 5120 bytes.
    const int64_t copyLength = r.NewAmount < r.OldAmount ? int64_t{r.NewAmount} * size : oldSpace;

    std::vector<uint8_t> table(static_cast<size_t>(copyLength));
    // Read before a move fills the old area, which would erase the records.
    if (auto s = file.Read(r.OldOffset, table); !s) return s;

    int32_t newPointer = 0;
    uint8_t oldPointerBytes[4] = {};
    if (r.Move) {
        // Encoded here for the search below; newPointer stays 0 without a move, which skips all
        // pointer rewriting.
        PutU32(oldPointerBytes, static_cast<uint32_t>(OffsetToPointer(r.OldOffset)));
        newPointer = OffsetToPointer(r.NewOffset);
        const std::vector<uint8_t> filler(static_cast<size_t>(oldSpace), r.Fill);
        if (auto s = file.Write(r.OldOffset, filler); !s) return s;
    }

    // An end record after the old table is cleared, so the list stops only
    // where the table now ends.
    const int64_t after = r.OldOffset + (r.Move ? oldSpace : copyLength);
    // The record checked follows the old table when moving, otherwise the copied records; its last
    // word is compared with kEndMarker.
    auto marker = file.Read32(after + size - 4);
    if (!marker) return marker.error();
    const bool hadEndRecord = *marker == kEndMarker;
    if (hadEndRecord)
        if (auto s = file.Write32(after + size - 4, 0); !s) return s;

    if (auto s = file.Write(r.NewOffset, table); !s) return s;
    int64_t end = r.NewOffset + copyLength;
    if (r.NewAmount > r.OldAmount) {
        // Added records are zeroed: growing from 0x100 to 0x110 records of 40 bytes appends 16 *
        // 40 = 640 bytes.
        const std::vector<uint8_t> blank(static_cast<size_t>(r.NewAmount - r.OldAmount) * size, 0);
        if (auto s = file.Write(end, blank); !s) return s;
        end += static_cast<int64_t>(blank.size());
    }
    // An end record follows the last record when the count changed or one was there before.
    if (r.NewAmount != r.OldAmount || hadEndRecord)
        if (auto s = file.Write(end, EndMarkerRecord(size)); !s) return s;

    if (newPointer != 0) {
        // Every copy of the old pointer in the first 2 MiB points at the table.
        // The table pointer itself is always redirected, even where it lies
        // past that range.
        if (r.TrainerPointer >= kPointerSearchEnd)
            return file.Write32(r.TrainerPointer, static_cast<uint32_t>(newPointer));
        uint8_t newBytes[4];
        PutU32(newBytes, static_cast<uint32_t>(newPointer));
        const uint32_t oldPointer = GetU32(oldPointerBytes);
        if (oldPointer == 0)
            return file.Write32(r.TrainerPointer, static_cast<uint32_t>(newPointer));
        // Read a piece at a time (each with the 3 bytes a pointer at its end
        // reaches into); every hit is found before any is written.
        constexpr int64_t kPiece = 0x10000;
        // Positions past kPiece are left to the next piece, so no hit is counted twice.
        std::vector<uint8_t> area(static_cast<size_t>(kPiece + 3));
        std::vector<int64_t> hits;
        // The search starts at the table pointer's own location, so copies stored before it stay
        // unchanged.
        for (int64_t base = r.TrainerPointer; base < kPointerSearchEnd; base += kPiece) {
            const auto want = static_cast<size_t>(std::min(kPiece + 3, kPointerSearchEnd - base));
            size_t got = 0;
            if (auto s = file.Read(base, std::span(area).first(want), &got); !s) return s;
            const size_t last = std::min<size_t>(got >= 3 ? got - 3 : 0, kPiece);
            for (size_t i = 0; i < last;) {
                // memchr finds candidates by their first byte, then the whole word is compared; i
                // advances by one so overlapping candidates are not missed.
                const void* p = std::memchr(area.data() + i, oldPointerBytes[0], last - i);
                if (!p) break;
                i = static_cast<size_t>(static_cast<const uint8_t*>(p) - area.data());
                if (GetU32(area.data() + i) == oldPointer)
                    hits.push_back(base + static_cast<int64_t>(i));
                ++i;
            }
            if (got < want) break; // the end of the file
        }
        for (int64_t hit : hits)
            if (auto s = file.Write(hit, newBytes); !s) return s;
    }
    return {};
}

std::string ResizeTargetRefusal(RomFile& file, const OpenedRom& rom, const ResizeRequest& request) {
    const auto occupants = RomOccupants(file, rom.Rom, rom.Lists);
    // Includes one record for the end record; the trainer table does not block itself.
    const int64_t bytes = (int64_t{request.NewAmount} + 1) * request.TrainerSize;
    return TargetRefusal(occupants, rom.Lists, file.Length(), request.NewOffset, bytes,
                         IsTrainerTable);
}

int32_t TrainerFlagRoom(bool emerald) {
    return emerald ? 864 : 768;
}

} // namespace tolvane
