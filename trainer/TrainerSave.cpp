// Saving the shown trainer: the plan of every write, worked out before the
// first byte changes, the change it stages and what the editor takes as read
// afterwards.
#include "trainer/TrainerEditor.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "trainer/EditorFields.h"

#include <algorithm>

namespace tolvane {

using namespace editor;

Status TrainerEditor::Transact(const std::string& label,
                               const std::function<Status(RomFile&)>& stage) {
    if (!m_hasRom || !m_opener) return MakeError(Errc::InvalidArgument, "No ROM is loaded.");
    // Without a committer the change goes into the file the opener gives for
    // writing, and only once it is complete.
    auto target = m_opener(m_committer ? OpenMode::Read : OpenMode::ReadWrite);
    if (!target) return target.error();
    ChangeBuilder change(**target);
    if (auto s = stage(change); !s) return s;
    RomChange finished = change.Finish(label);
    if (m_committer) return m_committer(std::move(finished));
    for (const RomWrite& w : finished.Writes)
        if (auto s = (*target)->Write(w.Offset, w.After); !s) {
            // Put back what was written so far.
            for (const RomWrite& back : finished.Writes) {
                if (&back == &w) break;
                (void)(*target)->Write(back.Offset, back.Before);
            }
            return s;
        }
    return {};
}

Status TrainerEditor::ReadBaselines(RomFile& file, const TrainerRecord* justRead) {
    const LoadedRom& rom = m_opened.Rom;
    Status status;
    if (justRead && justRead->Size() == rom.TrainerSize()) {
        m_baseRecord.assign(justRead->Bytes().begin(), justRead->Bytes().end());
    } else {
        m_baseRecord.assign(static_cast<size_t>(rom.TrainerSize()), 0);
        if (auto s = file.Read(int64_t{rom.TrainerOffset} +
                                   int64_t{CurrentTrainerIndex} * rom.TrainerSize(),
                               m_baseRecord);
            !s) {
            m_baseRecord.clear();
            status = s;
        }
    }
    TrainerRecord record(rom.IsJapanese());
    if (m_baseRecord.size() == record.Bytes().size())
        std::copy(m_baseRecord.begin(), m_baseRecord.end(), record.Bytes().begin());
    m_basePartyOffset = -1;
    m_baseParty.clear();
    const int32_t pointer = record.PartyPointer();
    if (IsRomPointer(pointer) && pointer != 0 && IsKnownPartyType(StoredPartyType)) {
        m_basePartyOffset = *PointerToOffset(pointer);
        m_baseParty.assign(static_cast<size_t>(EntrySize(StoredPartyType) *
                                               PartyMembersToTransfer(StoredPartyCount)),
                           0);
        if (auto s = file.Read(m_basePartyOffset, m_baseParty); !s) {
            m_baseParty.clear();
            if (status) status = s;
        }
    }
    std::vector<uint8_t>& money = m_moneyRead;
    money.resize(rom.MoneyTable.size() * 4);
    Status moneyRead = money.empty() ? Status{} : file.Read(rom.MoneyTableOffset, money);
    if (!money.empty() && moneyRead) {
        // The same bytes as for the trainer before decode to the same table.
        if (money != m_baseMoneyBytes || m_baseMoney.empty()) {
            m_baseMoney = DecodeMoneyTable(money);
            std::swap(m_baseMoneyBytes, money);
        }
    } else {
        m_baseMoney = rom.MoneyTable;
        m_baseMoneyBytes.clear();
    }
    if (status && !moneyRead) status = moneyRead;
    return status;
}

// ---- saving

Result<SavePlan> TrainerEditor::PlanSave() const {
    if (!m_hasRom) return MakeError(Errc::InvalidArgument, "No ROM is loaded.");
    if (!m_loadStatus)
        return MakeError(m_loadStatus.error().Code,
                         "Trainer " + ToHexLowDigits(CurrentTrainerIndex, 3) +
                             " could not be read, so it cannot be saved. " +
                             m_loadStatus.error().Description);
    if (m_view.AlertVisible) return MakeError(Errc::RepointPending, kRepointPendingMessage);
    const LoadedRom& rom = m_opened.Rom;
    const bool jp = rom.IsJapanese();
    SavePlan plan;

    // The class's money rate: the first entry that names the class is the
    // one the game reads, the last entry serves classes none names.
    const bool fromBase = m_baseMoney.size() == rom.MoneyTable.size();
    plan.MoneyTable = fromBase ? m_baseMoney : rom.MoneyTable;
    // The pointer that leads to each write, and where it leads, for a refusal below.
    std::vector<std::pair<const char*, int64_t>> leads;
    // The money table, the record, the party and the class name at most.
    plan.Writes.reserve(4);
    leads.reserve(4);
    const int classIndex = EffectiveClass();
    if (!plan.MoneyTable.empty()) {
        auto entry = std::find_if(plan.MoneyTable.begin(), plan.MoneyTable.end(),
                                  [&](const MoneyEntry& e) { return e.Class == classIndex; });
        if (entry == plan.MoneyTable.end()) entry = plan.MoneyTable.end() - 1;
        // An empty box saves the last number it held.
        entry->Rate =
            static_cast<uint8_t>(m_view.MoneyRate.Number().value_or(m_view.MoneyRate.Value()));
        // The table's bytes as they were read, when the editor has them:
        // the rate is the one byte that changes.
        std::vector<uint8_t> before =
            fromBase && m_baseMoneyBytes.size() == 4 * m_baseMoney.size()
                ? m_baseMoneyBytes
                : EncodeMoneyTable(fromBase ? m_baseMoney : rom.MoneyTable);
        std::vector<uint8_t> after = before;
        after[4 * static_cast<size_t>(entry - plan.MoneyTable.begin()) + 1] = entry->Rate;
        plan.Writes.push_back({rom.MoneyTableOffset, std::move(after), std::move(before)});
        leads.emplace_back("the money table pointer", rom.MoneyTableOffset);
    }

    // The lists' selections, committed once more. A list without a selection
    // (its stored index has no name) leaves the stored value alone.
    plan.Record = CurrentTrainer;
    plan.PartyAfter = CurrentParty;
    for (int i = 0; i < 4; ++i)
        if (m_view.Items[static_cast<size_t>(i)] >= 0)
            plan.Record.SetItem(i, static_cast<uint16_t>(m_view.Items[static_cast<size_t>(i)]));
    const int type = plan.Record.PartyType();
    const EntryWords w =
        WordsOf(plan.PartyAfter[static_cast<size_t>(std::clamp(m_view.Slot, 0, 5))], type);
    if (w.Species && m_view.Species >= 0) *w.Species = static_cast<int16_t>(m_view.Species);
    if (w.HeldItem && m_view.HeldItem >= 0) *w.HeldItem = static_cast<int16_t>(m_view.HeldItem);
    if (w.Attacks)
        for (size_t i = 0; i < 4; ++i)
            if (m_view.Attacks[i] >= 0) w.Attacks[i] = static_cast<int16_t>(m_view.Attacks[i]);

    if (m_view.ClassIndex >= 0)
        plan.Record.SetTrainerClass(static_cast<uint8_t>(m_view.ClassIndex));
    const int32_t music = m_view.Music.Number().value_or(m_view.Music.Value());
    plan.Record.SetMusicAndGender(static_cast<uint8_t>((music & 0x7F) + (m_view.Female ? 128 : 0)));
    plan.Writes.push_back(
        {int64_t{rom.TrainerOffset} + int64_t{CurrentTrainerIndex} * rom.TrainerSize(),
         std::vector<uint8_t>(plan.Record.Bytes().begin(), plan.Record.Bytes().end()),
         m_baseRecord});
    leads.emplace_back("the trainer table pointer", rom.TrainerOffset);

    const int32_t pointer = plan.Record.PartyPointer();
    if (IsRomPointer(pointer) && pointer != 0) {
        auto bytes = EncodeParty(type, plan.Record.PartyCount(), plan.PartyAfter);
        const int64_t at = *PointerToOffset(pointer);
        // Against what was read there, where the party still lies where it was read.
        std::vector<uint8_t> baseline;
        if (at == m_basePartyOffset && bytes.size() <= m_baseParty.size())
            baseline.assign(m_baseParty.begin(),
                            m_baseParty.begin() + static_cast<std::ptrdiff_t>(bytes.size()));
        if (!bytes.empty()) {
            plan.Writes.push_back({at, std::move(bytes), std::move(baseline)});
            leads.emplace_back("the party pointer", at);
        }
    }

    if (!jp && !m_view.ClassText.empty() && m_view.ClassIndex >= 0 &&
        m_view.ClassText != m_opened.Lists.Classes[static_cast<size_t>(m_view.ClassIndex)]) {
        std::vector<uint8_t> field(kClassNameSize, 0);
        if (!EncodeTerminated(m_view.ClassText, field))
            return MakeError(Errc::InvalidArgument, "The class name is too long for its 13 bytes.");
        plan.Writes.push_back(
            {int64_t{rom.ClassNamesOffset} + int64_t{m_view.ClassIndex} * kClassNameSize,
             std::move(field),
             {}});
        leads.emplace_back("the class names pointer", rom.ClassNamesOffset);
        plan.RenamesClass = true;
    }

    // A save never writes outside the file as it is, nor into the cartridge
    // header: a table or party pointer that leads past its end or into the
    // header is named, and nothing is written.
    auto file = OpenRom(OpenMode::Read);
    if (!file) return file.error();
    const int64_t length = (*file)->Length();
    for (size_t i = 0; i < plan.Writes.size(); ++i) {
        const SavePlan::Write& w = plan.Writes[i];
        if (w.Bytes == w.Baseline) continue; // writes nothing
        const int64_t end = w.Offset + std::ssize(w.Bytes);
        const auto& [pointer, target] = leads[i];
        if (ReachesIntoHeader(w.Offset, std::ssize(w.Bytes)))
            return MakeError(Errc::OutsideFile,
                             "Cannot save trainer " + ToHexLowDigits(CurrentTrainerIndex, 3) +
                                 ": " + std::string(pointer) + " " +
                                 ToPrefixedHex(target + 0x08000000, 8) + " (offset " +
                                 ToPrefixedHex(target) +
                                 ") is an invalid pointer: " + std::to_string(w.Bytes.size()) +
                                 " bytes at offset " + ToPrefixedHex(w.Offset) +
                                 " would lie in the cartridge header (0x0 to 0xBF).");
        if (w.Offset >= 0 && end <= length) continue;
        return MakeError(Errc::OutsideFile,
                         "Cannot save trainer " + ToHexLowDigits(CurrentTrainerIndex, 3) + ": " +
                             std::string(pointer) + " " + ToPrefixedHex(target + 0x08000000, 8) +
                             " (offset " + ToPrefixedHex(target) + ") puts " +
                             std::to_string(w.Bytes.size()) + " bytes at offset " +
                             ToPrefixedHex(w.Offset) + ", past the end of the file (" +
                             ToPrefixedHex(length) + ").");
    }
    return plan;
}

Status TrainerEditor::WritePlan(RomFile& file, const SavePlan& plan) {
    for (const auto& write : plan.Writes)
        if (auto s = WriteOwnedBytes(file, write.Offset, write.Bytes, write.Baseline); !s) return s;
    return {};
}

std::string TrainerEditor::SaveLabel() const {
    if (m_imported) return "Import";
    std::string label = "Save " + ToHexLowDigits(CurrentTrainerIndex, 3);
    if (!m_view.TrainerName.empty()) label += " " + ToUtf8(m_view.TrainerName);
    return label;
}

bool TrainerEditor::HasUnsavedEdits() const {
    if (!m_hasRom || CurrentTrainerIndex < 0 || !m_loadStatus) return false;
    if (m_view.AlertVisible) return true;
    auto plan = PlanSave();
    if (!plan) return true;
    auto file = m_opener ? m_opener(OpenMode::Read) : Result<std::shared_ptr<RomFile>>(Error{});
    if (!file) return false;
    for (const auto& write : plan->Writes) {
        std::vector<uint8_t> now(write.Bytes.size());
        if (!(*file)->Read(write.Offset, now)) return true;
        // Only bytes the edit owns count: what another program changed meanwhile is no edit.
        const std::vector<uint8_t>& base =
            write.Baseline.size() == write.Bytes.size() ? write.Baseline : now;
        for (size_t i = 0; i < now.size(); ++i)
            if (write.Bytes[i] != base[i] && write.Bytes[i] != now[i]) return true;
    }
    return false;
}

Status TrainerEditor::Save() {
    auto plan = PlanSave();
    if (!plan) return plan.error();
    return Save(*plan);
}

Status TrainerEditor::Save(const SavePlan& plan) {
    if (auto s = Transact(SaveLabel(), [&](RomFile& file) { return WritePlan(file, plan); }); !s)
        return s;
    CompleteSave(plan);
    return {};
}

void TrainerEditor::CompleteSave(const SavePlan& plan) {
    LoadedRom& rom = m_opened.Rom;
    CurrentTrainer = plan.Record;
    CurrentParty = plan.PartyAfter;
    if (!rom.IsJapanese() && CurrentTrainerIndex >= 0 &&
        static_cast<size_t>(CurrentTrainerIndex) < m_opened.Lists.Trainers.size()) {
        m_opened.Lists.Trainers.Set(static_cast<size_t>(CurrentTrainerIndex), m_view.TrainerName);
    }
    if (!rom.IsJapanese()) {
        if (plan.RenamesClass)
            m_opened.Lists.Classes.Set(static_cast<size_t>(m_view.ClassIndex), m_view.ClassText);
    }
    // The bookkeeping only grows: the party's room in the ROM stays what it was.
    if ((StoredPartyType & 1) == 0 && (m_view.PartyType & 1) != 0)
        StoredPartyType = static_cast<uint8_t>(m_view.PartyType);
    if (const auto n = m_view.PartySize.Number(); n && *n > StoredPartyCount) StoredPartyCount = *n;
    // What the ROM now holds is what the editor has read: the money table
    // for the other classes too, in case another program changed it.
    if (auto file = m_opener(OpenMode::Read); file) {
        (void)ReadBaselines(**file);
        rom.MoneyTable = m_baseMoney;
    }
    m_imported = false;
}

} // namespace tolvane
