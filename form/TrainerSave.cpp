// Saving the shown trainer: the plan of every write, worked out before the
// first byte changes, the change it stages and what the editor takes as read
// afterwards.
#include "form/TrainerEditor.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdio>

namespace tolvane {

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

// ---- saving

Trainer TrainerEditor::Edited() const {
    Trainer t;
    t.Index = m_index;
    t.Record = m_record;
    t.Members = m_party;
    // The lists' selections, committed once more. A list without a selection
    // (its stored index has no name) leaves the stored value alone.
    for (int i = 0; i < 4; ++i)
        if (m_view.Items[static_cast<size_t>(i)] >= 0)
            t.Record.SetItem(i, static_cast<uint16_t>(m_view.Items[static_cast<size_t>(i)]));
    const MemberWords w =
        WordsOf(t.Members[static_cast<size_t>(std::clamp(m_view.Slot, 0, 5))], t.PartyType());
    if (w.Species && m_view.Species >= 0) *w.Species = static_cast<int16_t>(m_view.Species);
    if (w.HeldItem && m_view.HeldItem >= 0) *w.HeldItem = static_cast<int16_t>(m_view.HeldItem);
    if (w.Attacks)
        for (size_t i = 0; i < 4; ++i)
            if (m_view.Attacks[i] >= 0) w.Attacks[i] = static_cast<int16_t>(m_view.Attacks[i]);
    if (m_view.ClassIndex >= 0) {
        t.Record.SetTrainerClass(static_cast<uint8_t>(m_view.ClassIndex));
        t.ClassName = m_view.ClassText;
    }
    // An empty box saves the last number it held.
    const int32_t music = m_view.Music.Number().value_or(m_view.Music.Value());
    t.Record.SetMusicAndGender(static_cast<uint8_t>((music & 0x7F) + (m_view.Female ? 128 : 0)));
    t.MoneyRate =
        static_cast<uint8_t>(m_view.MoneyRate.Number().value_or(m_view.MoneyRate.Value()));
    return t;
}

Status TrainerEditor::SaveRefusal(bool repointing) const {
    if (!m_hasRom) return MakeError(Errc::InvalidArgument, "No ROM is loaded.");
    if (!m_loadStatus)
        return MakeError(m_loadStatus.error().Code,
                         "Trainer " + ToHexLowDigits(m_index, 3) +
                             " could not be read, so it cannot be saved. " +
                             m_loadStatus.error().Description);
    if (m_view.AlertVisible && !repointing)
        return MakeError(Errc::RepointPending, kRepointPendingMessage);
    if (auto why = UnstorableName()) return MakeError(Errc::InvalidArgument, std::move(*why));
    return {};
}

std::optional<std::string> TrainerEditor::UnstorableName() const {
    // Names of Japanese ROMs are never written, and an empty box keeps the stored name.
    if (!m_hasRom || m_opened.Rom.IsJapanese()) return std::nullopt;
    auto check = [](const char* what, std::u16string_view text) -> std::optional<std::string> {
        const auto bad = FirstUnstorableCharacter(text);
        if (!bad) return std::nullopt;
        return std::string("The ") + what + " \"" + ToUtf8(text) +
               "\" cannot be saved: character " + std::to_string(bad->Position) + ", \"" +
               ToUtf8(bad->Character) + "\", is not in the game's character set.";
    };
    if (!m_view.TrainerName.empty())
        if (auto why = check("trainer name", m_view.TrainerName)) return why;
    // The class name is written only when it differs from the class's entry.
    const auto& classes = m_opened.Lists.Classes;
    if (m_view.ClassIndex >= 0 && static_cast<size_t>(m_view.ClassIndex) < classes.size() &&
        !m_view.ClassText.empty() &&
        m_view.ClassText != classes[static_cast<size_t>(m_view.ClassIndex)])
        return check("class name", m_view.ClassText);
    return std::nullopt;
}

Result<SavePlan> TrainerEditor::PlanSave() const {
    if (auto refused = SaveRefusal(); !refused) return refused.error();
    auto file = OpenRom(OpenMode::Read);
    if (!file) return file.error();
    return PlanTrainerSave(m_opened, m_read, Edited(), (*file)->Length());
}

std::string TrainerEditor::SaveLabel() const {
    if (m_imported) return "Import";
    std::string label = "Save " + ToHexLowDigits(m_index, 3);
    if (!m_view.TrainerName.empty()) label += " " + ToUtf8(m_view.TrainerName);
    return label;
}

bool TrainerEditor::HasUnsavedEdits() const {
    if (!m_hasRom || m_index < 0 || !m_loadStatus) return false;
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
    ++m_readSerial; // what was saved is no edit any more
    m_record = plan.Record;
    m_party = plan.PartyAfter;
    // The lists name what was written, as a new read of the ROM would show
    // it (a typed male sign reads back as "[m]").
    if (!rom.IsJapanese() && m_index >= 0 &&
        static_cast<size_t>(m_index) < m_opened.Lists.Trainers.size()) {
        m_opened.Lists.Trainers.Set(static_cast<size_t>(m_index),
                                    DecodeText(m_record.Name(), false));
    }
    if (!rom.IsJapanese() && plan.RenamesClass) {
        const int64_t at =
            int64_t{rom.ClassNamesOffset} + int64_t{m_view.ClassIndex} * kClassNameSize;
        for (const auto& write : plan.Writes)
            if (write.Offset == at)
                m_opened.Lists.Classes.Set(static_cast<size_t>(m_view.ClassIndex),
                                           DecodeText(write.Bytes, false));
    }
    // What the ROM now holds is what the editor has read: the money table
    // for the other classes too, in case another program changed it.
    if (auto file = m_opener(OpenMode::Read); file) {
        (void)TakeSavedAsRead(**file, rom, m_read, plan);
        rom.MoneyTable = m_read.Base.Money;
    }
    m_imported = false;
}

} // namespace tolvane
