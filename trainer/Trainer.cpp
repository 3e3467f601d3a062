#include "trainer/Trainer.h"

#include "rom/Pointers.h"
#include "rom/RomDocument.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>
#include <array>

namespace tolvane {

namespace {

template <typename Words, typename Slot> Words WordsIn(Slot& slot, int type) {
    switch (type) {
    case 0:
        return {&slot.Plain.AiValue, &slot.Plain.Level, &slot.Plain.Species, nullptr, nullptr};
    case 2:
        return {&slot.Plain.AiValue, &slot.Plain.Level, &slot.Plain.Species, &slot.Plain.Fourth,
                nullptr};
    case 1:
        return {&slot.Attack.AiValue, &slot.Attack.Level, &slot.Attack.Species, nullptr,
                slot.Attack.Attacks.data()};
    case 3:
        return {&slot.Full.AiValue, &slot.Full.Level, &slot.Full.Species, &slot.Full.HeldItem,
                slot.Full.Attacks.data()};
    default:
        return {};
    }
}

// Converts one slot from layout `a` to layout `b`.
void ConvertSlot(PartySlot& slot, int a, int b) {
    auto copyFirstThree = [](auto& to, const auto& from) {
        to.AiValue = from.AiValue, to.Level = from.Level, to.Species = from.Species;
    };
    switch (a * 4 + b) {
    case 0 * 4 + 1:
    case 2 * 4 + 1: // plain -> attacks
        slot.Attack = {};
        copyFirstThree(slot.Attack, slot.Plain);
        break;
    case 0 * 4 + 3: // plain without item -> full
        slot.Full = {};
        copyFirstThree(slot.Full, slot.Plain);
        break;
    case 2 * 4 + 3: // plain with item -> full keeps the item
        slot.Full = {};
        copyFirstThree(slot.Full, slot.Plain);
        slot.Full.HeldItem = slot.Plain.Fourth;
        break;
    case 1 * 4 + 0:
    case 1 * 4 + 2: // attacks -> plain
        slot.Plain = {};
        copyFirstThree(slot.Plain, slot.Attack);
        break;
    case 1 * 4 + 3: // attacks -> full keeps the attacks
        slot.Full = {};
        copyFirstThree(slot.Full, slot.Attack);
        slot.Full.Attacks = slot.Attack.Attacks;
        break;
    case 3 * 4 + 0: // full -> plain without item
        slot.Plain = {};
        copyFirstThree(slot.Plain, slot.Full);
        break;
    case 3 * 4 + 1: // full -> attacks keeps the attacks
        slot.Attack = {};
        copyFirstThree(slot.Attack, slot.Full);
        slot.Attack.Attacks = slot.Full.Attacks;
        break;
    case 3 * 4 + 2: // full -> plain with item keeps the item
        slot.Plain = {};
        copyFirstThree(slot.Plain, slot.Full);
        slot.Plain.Fourth = slot.Full.HeldItem;
        break;
    default: // same layout, or 0 <-> 2 which share the plain entry
        break;
    }
}

// Encodes `text` and its terminator into `field`. False when they need more
// bytes than the field has: the game would then read past the field.
bool EncodeTerminated(std::u16string_view text, std::span<uint8_t> field) {
    std::u16string terminated(text);
    terminated += u"\\x";
    return EncodeText(terminated, field) <= field.size();
}

} // namespace

MemberWords WordsOf(PartySlot& slot, int type) {
    return WordsIn<MemberWords>(slot, type);
}

ConstMemberWords WordsOf(const PartySlot& slot, int type) {
    return WordsIn<ConstMemberWords>(slot, type);
}

std::optional<int64_t> Trainer::PartyOffset() const {
    const int32_t pointer = Record.PartyPointer();
    if (!IsRomPointer(pointer)) return std::nullopt;
    return *PointerToOffset(pointer); // ROM pointers always convert
}

int32_t Trainer::ShownMembers() const {
    if (!IsKnownPartyType(PartyType()) || !IsRomPointer(Record.PartyPointer())) return 0;
    return PartyMembersToTransfer(PartyCount());
}

bool NeedsRepoint(const PartyRoom& room, int partyType, int32_t partyCount) {
    const bool entryGrows = (room.Type & 1) == 0 && (partyType & 1) != 0;
    return entryGrows || partyCount > room.Count;
}

// ---- reading

Status ReadStoredTrainer(RomFile& file, const OpenedRom& opened, int32_t index,
                         StoredTrainer& out) {
    const LoadedRom& rom = opened.Rom;
    Trainer& t = out.Value;
    t = Trainer{};
    t.Index = index;
    t.Record = TrainerRecord(rom.IsJapanese());
    out.Room = {};
    // The money table is kept: ReadBaseline reads it again below.
    TrainerBaseline& base = out.Base;
    base.PartyOffset = -1;
    base.Party.clear();
    base.Record.clear();

    Status status = ReadTrainer(file, rom.TrainerOffset, index, t.Record);
    // A trainer that cannot be read is an empty one, never a part of another.
    if (!status) t.Record = TrainerRecord(rom.IsJapanese());
    const int type = t.PartyType();
    const int32_t count = t.PartyCount();
    if (status) {
        base.Record.assign(t.Record.Bytes().begin(), t.Record.Bytes().end());
        if (const auto offset = t.PartyOffset()) {
            const size_t size = static_cast<size_t>(IsKnownPartyType(type) ? EntrySize(type) : 0);
            std::vector<uint8_t> bytes(size * static_cast<size_t>(PartyMembersToTransfer(count)));
            if (auto s = file.Read(*offset, bytes); !s) {
                status = s;
            } else {
                for (size_t m = 0; size > 0 && m * size < bytes.size(); ++m)
                    DecodePartyEntry(bytes.data() + m * size, type, t.Members[m]);
                if (t.Record.PartyPointer() != 0 && IsKnownPartyType(type)) {
                    base.PartyOffset = *offset;
                    base.Party = std::move(bytes);
                }
            }
        }
    }
    out.Room = {static_cast<uint8_t>(type), count};
    const int classIndex = t.Record.TrainerClass();
    if (static_cast<size_t>(classIndex) < opened.Lists.Classes.size())
        t.ClassName = opened.Lists.Classes[static_cast<size_t>(classIndex)];
    t.MoneyRate = FindMoneyRate(rom.MoneyTable, classIndex);

    if (auto s = ReadBaseline(file, rom, out); !s && status) status = s;
    return status;
}

Status ReadBaseline(RomFile& file, const LoadedRom& rom, StoredTrainer& out) {
    TrainerBaseline& base = out.Base;
    std::vector<uint8_t> money(rom.MoneyTable.size() * 4);
    const Status read = money.empty() ? Status{} : file.Read(rom.MoneyTableOffset, money);
    if (!money.empty() && read) {
        // The same bytes as the trainer read before decode to the same table.
        if (money != base.MoneyBytes || base.Money.empty()) {
            base.Money = DecodeMoneyTable(money);
            base.MoneyBytes = std::move(money);
        }
    } else {
        base.Money = rom.MoneyTable;
        base.MoneyBytes.clear();
    }
    return read;
}

Status TakeSavedAsRead(RomFile& file, const LoadedRom& rom, StoredTrainer& read,
                       const SavePlan& plan) {
    Trainer& t = read.Value;
    t.Record = plan.Record;
    t.Members = plan.PartyAfter;
    if ((read.Room.Type & 1) == 0 && (t.PartyType() & 1) != 0)
        read.Room.Type = static_cast<uint8_t>(t.PartyType());
    read.Room.Count = std::max(read.Room.Count, t.PartyCount());

    // The record, the party's room and the money table as the file now holds them.
    TrainerBaseline& base = read.Base;
    Status status;
    base.Record.assign(static_cast<size_t>(rom.TrainerSize()), 0);
    if (auto s = file.Read(int64_t{rom.TrainerOffset} + int64_t{t.Index} * rom.TrainerSize(),
                           base.Record);
        !s) {
        base.Record.clear();
        status = s;
    }
    TrainerRecord record(rom.IsJapanese());
    if (base.Record.size() == record.Bytes().size())
        std::copy(base.Record.begin(), base.Record.end(), record.Bytes().begin());
    base.PartyOffset = -1;
    base.Party.clear();
    const int32_t pointer = record.PartyPointer();
    if (IsRomPointer(pointer) && pointer != 0 && IsKnownPartyType(read.Room.Type)) {
        base.PartyOffset = *PointerToOffset(pointer);
        base.Party.assign(static_cast<size_t>(EntrySize(read.Room.Type) *
                                              PartyMembersToTransfer(read.Room.Count)),
                          0);
        if (auto s = file.Read(base.PartyOffset, base.Party); !s) {
            base.Party.clear();
            if (status) status = s;
        }
    }
    if (auto s = ReadBaseline(file, rom, read); !s && status) status = s;
    return status;
}

// ---- rules

uint8_t FindMoneyRate(const std::vector<MoneyEntry>& table, int classIndex) {
    if (table.empty()) return 0;
    for (const auto& e : table)
        if (e.Class == classIndex) return e.Rate;
    return table.back().Rate;
}

int64_t PrizeMoney(const Trainer& trainer, int64_t rate, bool doubleBattle) {
    int64_t level = 0;
    const int32_t count = trainer.PartyCount();
    if (count >= 1) {
        const int last = std::min(count, kMaxPartySlots) - 1;
        const auto w = WordsOf(trainer.Members[static_cast<size_t>(last)], trainer.PartyType());
        if (w.Level) level = *w.Level;
    }
    return 4 * rate * level * (doubleBattle ? 2 : 1);
}

void ConvertParty(Party& party, int from, int to) {
    if (!IsKnownPartyType(from)) return;
    for (auto& slot : party)
        ConvertSlot(slot, from, to);
}

void SetPartyCount(Trainer& trainer, const PartyRoom& room, int32_t count) {
    const int32_t before = std::clamp(trainer.PartyCount(), 0, kMaxPartySlots);
    const int32_t firstNew = std::max(before, std::clamp(room.Count, 0, kMaxPartySlots));
    for (int32_t slot = firstNew; slot < std::min(count, kMaxPartySlots); ++slot)
        trainer.Members[static_cast<size_t>(slot)] =
            firstNew > 0 ? trainer.Members[static_cast<size_t>(firstNew - 1)] : PartySlot{};
    trainer.Record.SetPartyCount(count);
}

Status SetParty(Trainer& trainer, const PartyRoom& room, const PartyValues& party) {
    if (!IsKnownPartyType(party.Type) || party.Count < 1 || party.Count > kMaxPartySlots)
        return MakeError(Errc::InvalidArgument, "A party has a type of 0 to 3 and 1 to 6 members.");
    // A save writes the party where the pointer leads; one that grows is moved first.
    const int32_t pointer = trainer.Record.PartyPointer();
    if ((pointer == 0 || !IsRomPointer(pointer)) && !NeedsRepoint(room, party.Type, party.Count))
        return MakeError(Errc::InvalidArgument,
                         "Trainer " + ToHexLowDigits(trainer.Index, 3) + " has " +
                             (pointer == 0 ? std::string("no party bytes (party offset 0)")
                                           : "a party pointer that is not a ROM pointer") +
                             ", so its party cannot be saved there.");
    ConvertParty(trainer.Members, room.Type, party.Type);
    trainer.Record.SetPartyType(static_cast<uint8_t>(party.Type));
    SetPartyCount(trainer, room, party.Count);
    if (party.Count <= 1) trainer.Record.SetDualBattle(0);
    for (size_t m = 0; m < static_cast<size_t>(party.Count); ++m) {
        // Only the entry of the party's layout is the text's; the others keep theirs.
        PartySlot& slot = trainer.Members[m];
        const PartySlot& given = party.Members[m];
        switch (party.Type) {
        case 1:
            slot.Attack = given.Attack;
            break;
        case 3:
            slot.Full = given.Full;
            break;
        default:
            slot.Plain = given.Plain;
            break;
        }
    }
    return {};
}

bool NameFits(std::u16string_view text, size_t size) {
    std::array<uint8_t, 16> field{};
    return size <= field.size() && EncodeTerminated(text, std::span(field.data(), size));
}

bool SetTrainerName(TrainerRecord& record, std::u16string_view text) {
    if (record.IsJapanese()) return false;
    std::array<uint8_t, kTrainerNameSize> field{};
    // A text that needs more bytes than the field has would lose its
    // terminator; the name keeps its former bytes instead.
    if (!EncodeTerminated(text, field)) return false;
    std::copy(field.begin(), field.end(), record.Name().begin());
    return true;
}

std::vector<int> MembersWithoutPokemon(const Trainer& trainer) {
    std::vector<int> found;
    const int32_t count = std::clamp(trainer.PartyCount(), 0, kMaxPartySlots);
    for (int m = 0; m < count; ++m) {
        const auto w = WordsOf(trainer.Members[static_cast<size_t>(m)], trainer.PartyType());
        if (w.Species && (*w.Species == 0 || *w.Level == 0)) found.push_back(m);
    }
    return found;
}

// ---- saving

Result<SavePlan> PlanTrainerSave(const OpenedRom& opened, const StoredTrainer& read,
                                 const Trainer& edited, int64_t fileLength) {
    const LoadedRom& rom = opened.Rom;
    const TrainerBaseline& base = read.Base;
    // A party saved where it was read must fit the room it has there; one
    // that moves goes where its mover found room for it.
    if (edited.Record.PartyPointer() == read.Value.Record.PartyPointer() &&
        NeedsRepoint(read.Room, edited.PartyType(), edited.PartyCount()))
        return MakeError(Errc::RepointPending, kRepointPendingMessage);
    SavePlan plan;
    plan.Record = edited.Record;
    plan.PartyAfter = edited.Members;

    // The class's money rate: the first entry that names the class is the
    // one the game reads, the last entry serves classes none names.
    const bool fromBase = base.Money.size() == rom.MoneyTable.size();
    plan.MoneyTable = fromBase ? base.Money : rom.MoneyTable;
    // The pointer that leads to each write, and where it leads, for a refusal below.
    std::vector<std::pair<const char*, int64_t>> leads;
    // The money table, the record, the party and the class name at most.
    plan.Writes.reserve(4);
    leads.reserve(4);
    const int classIndex = edited.Record.TrainerClass();
    if (!plan.MoneyTable.empty()) {
        auto entry = std::find_if(plan.MoneyTable.begin(), plan.MoneyTable.end(),
                                  [&](const MoneyEntry& e) { return e.Class == classIndex; });
        if (entry == plan.MoneyTable.end()) entry = plan.MoneyTable.end() - 1;
        entry->Rate = edited.MoneyRate;
        // The table's bytes as they were read, when they were: the rate is
        // the one byte that changes.
        std::vector<uint8_t> before =
            fromBase && base.MoneyBytes.size() == 4 * base.Money.size()
                ? base.MoneyBytes
                : EncodeMoneyTable(fromBase ? base.Money : rom.MoneyTable);
        std::vector<uint8_t> after = before;
        after[4 * static_cast<size_t>(entry - plan.MoneyTable.begin()) + 1] = entry->Rate;
        plan.Writes.push_back({rom.MoneyTableOffset, std::move(after), std::move(before)});
        leads.emplace_back("the money table pointer", rom.MoneyTableOffset);
    }

    plan.Writes.push_back(
        {int64_t{rom.TrainerOffset} + int64_t{edited.Index} * rom.TrainerSize(),
         std::vector<uint8_t>(plan.Record.Bytes().begin(), plan.Record.Bytes().end()),
         base.Record});
    leads.emplace_back("the trainer table pointer", rom.TrainerOffset);

    const int32_t pointer = plan.Record.PartyPointer();
    if (IsRomPointer(pointer) && pointer != 0) {
        auto bytes =
            EncodeParty(plan.Record.PartyType(), plan.Record.PartyCount(), plan.PartyAfter);
        const int64_t at = *PointerToOffset(pointer);
        // Against what was read there, where the party still lies where it was read.
        std::vector<uint8_t> baseline;
        if (at == base.PartyOffset && bytes.size() <= base.Party.size())
            baseline.assign(base.Party.begin(),
                            base.Party.begin() + static_cast<std::ptrdiff_t>(bytes.size()));
        if (!bytes.empty()) {
            plan.Writes.push_back({at, std::move(bytes), std::move(baseline)});
            leads.emplace_back("the party pointer", at);
        }
    }

    const auto& classes = opened.Lists.Classes;
    if (!rom.IsJapanese() && !edited.ClassName.empty() &&
        static_cast<size_t>(classIndex) < classes.size() &&
        edited.ClassName != classes[static_cast<size_t>(classIndex)]) {
        std::vector<uint8_t> field(kClassNameSize, 0);
        if (!EncodeTerminated(edited.ClassName, field))
            return MakeError(Errc::InvalidArgument, "The class name is too long for its 13 bytes.");
        plan.Writes.push_back({int64_t{rom.ClassNamesOffset} + int64_t{classIndex} * kClassNameSize,
                               std::move(field),
                               {}});
        leads.emplace_back("the class names pointer", rom.ClassNamesOffset);
        plan.RenamesClass = true;
    }

    // A save never writes outside the file as it is, nor into the cartridge
    // header: a table or party pointer that leads past its end or into the
    // header is named, and nothing is written.
    for (size_t i = 0; i < plan.Writes.size(); ++i) {
        const SavePlan::Write& w = plan.Writes[i];
        if (w.Bytes == w.Baseline) continue; // writes nothing
        const int64_t end = w.Offset + std::ssize(w.Bytes);
        const auto& [lead, target] = leads[i];
        const std::string where = "Cannot save trainer " + ToHexLowDigits(edited.Index, 3) + ": " +
                                  std::string(lead) + " " + ToPrefixedHex(target + 0x08000000, 8) +
                                  " (offset " + ToPrefixedHex(target) + ") ";
        if (ReachesIntoHeader(w.Offset, std::ssize(w.Bytes)))
            return MakeError(Errc::OutsideFile,
                             where + "is an invalid pointer: " + std::to_string(w.Bytes.size()) +
                                 " bytes at offset " + ToPrefixedHex(w.Offset) +
                                 " would lie in the cartridge header (0x0 to 0xBF).");
        if (w.Offset >= 0 && end <= fileLength) continue;
        return MakeError(Errc::OutsideFile, where + "puts " + std::to_string(w.Bytes.size()) +
                                                " bytes at offset " + ToPrefixedHex(w.Offset) +
                                                ", past the end of the file (" +
                                                ToPrefixedHex(fileLength) + ").");
    }
    return plan;
}

Status WritePlan(RomFile& file, const SavePlan& plan) {
    for (const auto& write : plan.Writes)
        if (auto s = WriteOwnedBytes(file, write.Offset, write.Bytes, write.Baseline); !s) return s;
    return {};
}

} // namespace tolvane
