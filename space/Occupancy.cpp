/*
 * Lists what lies in a ROM's bytes and checks proposed ranges against that list. RomOccupants
 * sizes the profile's tables from their highest indices and adds one occupant per party, read from
 * the trainer records as the file now holds them. TargetRefusal and PartiesOverlapping test ranges
 * against that list with half-open overlap. IsOwnParty and IsTrainerTable are filters for
 * TargetRefusal that let the data being moved not block itself. PartiesChangedBy turns a save
 * plan's changed bytes into the other trainers whose parties they would touch.
 */
#include "space/Occupancy.h"

#include "rom/Pointers.h"
#include "rom/RomDocument.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "trainer/Records.h"
#include "trainer/Trainer.h"

#include <algorithm>

namespace tolvane {

namespace {

constexpr std::string_view kTrainerTable = "the trainer table";

} // namespace

std::vector<Occupant> RomOccupants(RomFile& file, const LoadedRom& rom, const RomLists& lists) {
    const GameProfile& p = rom.Profile;
    const bool jp = p.IsJapanese;
    const int64_t trainers = static_cast<int64_t>(lists.Trainers.size());
    // Each size is (highest index + 1) times the entry width, with Japanese widths where they
    // differ; a highest class of 0x6A with 13-byte names covers 0x6B * 13 = 1391 bytes. The
    // trainer table counts at least one record, the palette table is taken to follow the sprite
    // table at equal size, and the item table counts one entry more.
    std::vector<Occupant> occupants = {
        {rom.TrainerOffset, std::max<int64_t>(trainers, 1) * rom.TrainerSize(), kTrainerTable},
        {rom.ClassNamesOffset, (int64_t{p.MaxClass} + 1) * (jp ? 11 : 13),
         "the trainer class names"},
        {rom.MoneyTableOffset, (int64_t{p.MaxMoney} + 1) * 4, "the money-rate table"},
        {rom.SpriteTableOffset, (int64_t{p.MaxSprite} + 1) * 8, "the trainer sprite table"},
        {rom.SpriteTableOffset + (int64_t{p.MaxSprite} + 1) * 8, (int64_t{p.MaxSprite} + 1) * 8,
         "the trainer palette table"},
        {rom.MovesOffset, (int64_t{p.MaxMove} + 1) * (jp ? 8 : 13), "the move names"},
        {rom.SpeciesOffset, (int64_t{p.MaxSpecies} + 1) * (jp ? 6 : 11), "the species names"},
        {rom.ItemsOffset, (int64_t{p.MaxItem} + 2) * (jp ? 40 : 44), "the item table"},
    };
    // The records are read in one piece: the parties are where they point.
    const int32_t size = rom.TrainerSize();
    // One read covers every listed record; with no trainers, or a failed read, only the tables are
    // returned.
    std::vector<uint8_t> table(static_cast<size_t>(trainers) * static_cast<size_t>(size));
    if (!table.empty() && file.Read(rom.TrainerOffset, table)) {
        TrainerRecord record(jp);
        for (int32_t i = 0; i < trainers; ++i) {
            std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(i) * size, size,
                        record.Bytes().begin());
            const int32_t pointer = record.PartyPointer();
            // A record with no party, a pointer outside ROM space or a party type that is not
            // known adds nothing.
            if (pointer == 0 || !IsRomPointer(pointer) || !IsKnownPartyType(record.PartyType()))
                continue;
            const int64_t bytes = PartyBytes(record.PartyType(), record.PartyCount());
            if (bytes > 0) occupants.push_back({*PointerToOffset(pointer), bytes, {}, i});
        }
    }
    return occupants;
}

bool IsOwnParty(const Occupant& occupant, int32_t movingTrainer) {
    // Table occupants carry -1 and fail the first test, so the default movingTrainer of -1 matches
    // nothing.
    return occupant.Trainer >= 0 && occupant.Trainer == movingTrainer;
}

bool IsTrainerTable(const Occupant& occupant, int32_t) {
    // The name comparison keeps other table occupants from being ignored; the unused parameter
    // gives this the same signature as IsOwnParty.
    return occupant.Trainer < 0 && occupant.Table == kTrainerTable;
}

std::string OccupantName(const Occupant& occupant, const RomLists& lists) {
    if (occupant.Trainer >= 0) return "the party of " + TrainerLabel(lists, occupant.Trainer);
    return std::string(occupant.Table);
}

std::string TargetRefusal(const std::vector<Occupant>& occupants, const RomLists& lists,
                          int64_t fileLength, int64_t offset, int64_t length,
                          bool (*ignore)(const Occupant&, int32_t), int32_t movingTrainer) {
    if (length <= 0) return {};
    // The end shown is the last byte, not one past it: 16 bytes at 0x1000 end at 0x100F.
    auto range = [&] { return ToHex(offset) + "\u2013" + ToHex(offset + length - 1); };
    if (offset < 0 || offset + length > fileLength)
        return range() + " lies outside the file, which ends at " + ToHex(fileLength) + ".";
    for (const Occupant& o : occupants) {
        if (ignore && ignore(o, movingTrainer)) continue;
        // Two ranges overlap when each starts before the other ends; the first match in list order
        // is named, so tables are named before parties.
        if (offset < o.Offset + o.Length && o.Offset < offset + length)
            return range() + " holds " + OccupantName(o, lists) + ".";
    }
    return {};
}

bool HoldsOnly(RomFile& file, int64_t offset, int64_t length, uint8_t fill) {
    if (length <= 0) return true;
    // A range outside the file, or a failed read, does not count as free.
    if (offset < 0 || offset + length > file.Length()) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!file.Read(offset, bytes)) return false;
    return std::all_of(bytes.begin(), bytes.end(), [fill](uint8_t b) { return b == fill; });
}

std::vector<int32_t> PartiesOverlapping(const std::vector<Occupant>& occupants, int64_t offset,
                                        int64_t length, int32_t trainer) {
    std::vector<int32_t> found;
    for (const Occupant& o : occupants)
        if (o.Trainer >= 0 && o.Trainer != trainer && offset < o.Offset + o.Length &&
            o.Offset < offset + length)
            found.push_back(o.Trainer);
    return found;
}

std::vector<int32_t> PartiesChangedBy(RomFile& file, const LoadedRom& rom, const RomLists& lists,
                                      int32_t trainer, const SavePlan& plan,
                                      const std::vector<Occupant>* known) {
    // The pointer is the one the plan will store, so the party checked is at its location after
    // the save.
    const int32_t pointer = plan.Record.PartyPointer();
    if (pointer == 0 || !IsRomPointer(pointer)) return {};
    const int64_t partyAt = *PointerToOffset(pointer);
    std::vector<int32_t> changed;
    std::vector<Occupant> read;
    for (const auto& write : plan.Writes) {
        if (write.Offset != partyAt) continue;
        std::vector<uint8_t> now(write.Bytes.size());
        if (!file.Read(write.Offset, now)) continue;
        // Without a baseline of matching size the file's current bytes are compared, so only bytes
        // the save would really change count.
        const auto& base = write.Baseline.size() == write.Bytes.size() ? write.Baseline : now;
        ForEachChangedRange(base, write.Bytes, [&](ByteRange r) {
            // The occupants are read only once a changed range turns up and no list was passed,
            // then reused for later ranges.
            if (!known && read.empty()) read = RomOccupants(file, rom, lists);
            for (int32_t t : PartiesOverlapping(known ? *known : read, write.Offset + r.Offset,
                                                r.Length, trainer))
                if (std::find(changed.begin(), changed.end(), t) == changed.end())
                    changed.push_back(t);
        });
    }
    return changed;
}

} // namespace tolvane
