#include "cli/Apply.h"

#include "cli/EntryCheck.h"
#include "rom/Pointers.h"
#include "space/Occupancy.h"
#include "space/Relocation.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>
#include <array>

namespace tolvane::cli {

namespace {

// Values whose bytes other trainers can use too: a shared party, and what
// belongs to the trainer's class (its name and money rate).
bool SharedWithOtherTrainers(const std::string& label) {
    return label.starts_with("party") || label == "className" || label == "moneyRate" ||
           label == "prizeMoney";
}

// Carries one entry's changes into the editor, control by control, in the
// order a user would make them: the class before its name and money rate, the
// party type before the count, the count before the double-battle box and the
// members.
void EditTrainer(TrainerEditor& e, const TrainerEdit& edit) {
    if (edit.Name) e.SetTrainerName(*edit.Name);
    if (edit.Class) e.SelectClass(*edit.Class);
    if (edit.ClassName) e.SetClassText(*edit.ClassName);
    if (edit.MoneyRate) e.SetMoneyRate(*edit.MoneyRate);
    if (edit.Music) e.SetMusic(*edit.Music);
    if (edit.Female) e.SetFemale(*edit.Female);
    if (edit.Sprite) e.SetSprite(*edit.Sprite);
    for (int i = 0; i < 4; ++i)
        if (edit.Items[static_cast<size_t>(i)])
            e.SelectItem(i, *edit.Items[static_cast<size_t>(i)]);
    if (edit.Unknown) e.SetUnknown(*edit.Unknown);
    if (edit.PartyType) e.SelectPartyType(*edit.PartyType);
    if (edit.PartyCount) e.SetPartySize(*edit.PartyCount);
    if (edit.DoubleBattle && (e.CurrentTrainer.DualBattle() != 0) != (*edit.DoubleBattle != 0))
        e.SetDualBattle(*edit.DoubleBattle != 0);
    for (size_t m = 0; m < edit.Members.size(); ++m) {
        const MemberEdit& member = edit.Members[m];
        if (!member.Any()) continue;
        e.MoveSlot(static_cast<int>(m));
        if (member.Level) e.SetLevel(*member.Level);
        if (member.Ai) e.SetAiValue(*member.Ai);
        if (member.Species) e.SelectSpecies(*member.Species);
        if (member.HeldItem) e.SelectHeldItem(*member.HeldItem);
        for (int a = 0; a < 4; ++a)
            if (member.Attacks[static_cast<size_t>(a)])
                e.SelectAttack(a, *member.Attacks[static_cast<size_t>(a)]);
    }
}

// Loads a trainer as ShowTrainer does (the party slots beyond the trainer's
// own members hold nothing from other trainers), without making its object.
Status LoadFresh(TrainerEditor& e, int32_t index) {
    e.CurrentParty = Party{};
    e.LoadTrainer(index);
    return e.LastLoadError();
}

} // namespace

Result<std::string> RepointGrownParty(RomSession& session, std::vector<ByteRange>& moved) {
    TrainerEditor& e = session.Editor();
    const std::string id = ToHexLowDigits(e.CurrentTrainerIndex, 3);
    const int32_t oldSpace = e.PartyOldSpace(), newSpace = e.PartyNewSpace();
    const std::u16string oldOffset = e.View().PartyAddress;
    const int64_t start = std::min<int64_t>(ParseHex(oldOffset).value_or(0), INT32_MAX);
    // The place the window's Repoint dialog suggests; parties moved earlier in
    // this run are passed over too (one made of fill bytes would look free).
    const auto target = SuggestRepointTarget(e, static_cast<int32_t>(start), moved);
    if (!target)
        return MakeError(Errc::RepointPending, id + ": " + kRepointPendingMessage +
                                                   " (no free space for its " +
                                                   std::to_string(newSpace) + " bytes was found)");
    // The window's Repoint with its default fill byte: one policy for both.
    const std::u16string newOffset = ToHexU(*target, 6);
    RepointReport report;
    if (auto s = RepointParty(e, oldOffset, newOffset, kDefaultRepointFill, &report); !s)
        return s.error();
    moved.push_back({*target, newSpace});
    std::string kept;
    for (int32_t t : report.KeptFor)
        kept += (kept.empty() ? "; kept for " : ", ") + TrainerLabel(e.Lists(), t);
    return id + " party moved from " + ToUtf8(oldOffset) + " to " + ToHex(*target) + " (" +
           std::to_string(newSpace) + " bytes; the old " + std::to_string(oldSpace) +
           " bytes are filled where no other party uses them" + kept + ")";
}

namespace {

ApplyResult RefusedResult(ApplyResult result, ApplyResult::Outcome outcome) {
    result.Result = outcome;
    result.Changes.clear();
    result.TrainersSaved = 0;
    return result;
}

// The parties of a ROM by offset. PartiesChangedBySave compares the party
// bytes a save writes with every party it is given; given only those that
// overlap the saved party's bytes, in the order of the whole list, it finds
// the same ones, and a run that saves thousands of trainers pays for each
// save what one costs, not what the whole list does.
class PartiesByOffset {
  public:
    explicit PartiesByOffset(std::vector<Occupant> occupants) : m_all(std::move(occupants)) {
        for (size_t k = 0; k < m_all.size(); ++k) {
            if (m_all[k].Trainer < 0) continue;
            m_byOffset.push_back(k);
            m_longest = std::max(m_longest, m_all[k].Length);
        }
        std::stable_sort(m_byOffset.begin(), m_byOffset.end(),
                         [this](size_t a, size_t b) { return m_all[a].Offset < m_all[b].Offset; });
    }

    // The parties that overlap the bytes the saved party of `record` can
    // take, or every occupant when it has no party bytes in the ROM.
    const std::vector<Occupant>& Near(const TrainerRecord& record) {
        const int32_t pointer = record.PartyPointer();
        if (pointer == 0 || !IsRomPointer(pointer)) return m_all;
        const int64_t offset = *PointerToOffset(pointer);
        const int64_t end = offset + PartyBytes(3, kMaxPartySlots);
        auto at =
            std::lower_bound(m_byOffset.begin(), m_byOffset.end(), offset - m_longest,
                             [this](size_t k, int64_t value) { return m_all[k].Offset < value; });
        m_picked.clear();
        for (; at != m_byOffset.end() && m_all[*at].Offset < end; ++at)
            if (m_all[*at].Offset + m_all[*at].Length > offset) m_picked.push_back(*at);
        std::sort(m_picked.begin(), m_picked.end());
        m_near.clear();
        for (size_t k : m_picked)
            m_near.push_back(m_all[k]);
        return m_near;
    }

  private:
    std::vector<Occupant> m_all, m_near;
    std::vector<size_t> m_byOffset, m_picked;
    int64_t m_longest = 0;
};

ApplyResult ApplyEdits(RomSession& session, std::deque<TrainerEdit>& edits,
                       const ApplyOptions& options, ApplyResult result) {
    TrainerEditor& e = session.Editor();
    auto refuse = [&result](ApplyResult::Outcome outcome) {
        return RefusedResult(std::move(result), outcome);
    };
    // ---- edit and save each changed trainer in the working copy
    std::vector<ByteRange> moved;
    // Where every party lies, read once; a save that moves or resizes a party
    // makes it read again.
    PartiesByOffset parties(RomOccupants(session.Staged(), e.Rom(), e.Lists()));
    ApplyResult refusals;
    for (TrainerEdit& edit : edits) {
        if (auto s = LoadFresh(e, edit.Index); !s) {
            AddProblem(result, edit.Where + ": " + s.error().Description);
            continue;
        }
        EditTrainer(e, edit);
        // The lines move to the result: only the read-back below uses the edit again.
        result.Changes.insert(result.Changes.end(), std::make_move_iterator(edit.Changes.begin()),
                              std::make_move_iterator(edit.Changes.end()));
        // One plan serves the look at shared parties and the save: nothing
        // changes between them.
        const auto plan = e.PlanSave();
        if (const auto shared = plan ? PartiesChangedBy(e, *plan, &parties.Near(e.CurrentTrainer))
                                     : std::vector<int32_t>{};
            !shared.empty()) {
            std::string names;
            for (int32_t t : shared)
                names += (names.empty() ? "" : ", ") + TrainerLabel(e.Lists(), t);
            result.Changes.push_back(edit.Id + " party bytes are shared: this also changes the " +
                                     "party of " + names);
        }
        for (int m : e.MembersWithoutPokemon())
            result.Warnings.push_back(edit.Id + " party[" + std::to_string(m) +
                                      "] has species 0 or level 0: no Pokemon the game can use");
        Status saved = plan ? e.Save(*plan) : Status(plan.error());
        if (!saved && saved.error().Code == Errc::RepointPending) {
            if (!options.Repoint) {
                AddProblem(refusals, edit.Id + ": " + kRepointPendingMessage +
                                         " (the party needs " + std::to_string(e.PartyNewSpace()) +
                                         " bytes and has " + std::to_string(e.PartyOldSpace()) +
                                         "; --repoint moves it)");
                continue;
            }
            auto report = RepointGrownParty(session, moved);
            if (!report && report.error().Code == Errc::RepointPending) {
                AddProblem(refusals, report.error().Description);
                continue;
            }
            if (report) {
                result.Changes.push_back(*report);
                saved = Status{};
            } else {
                saved = report.error();
            }
        }
        if (!saved) {
            AddProblem(result, edit.Where + ": " + saved.error().Description);
            continue;
        }
        ++result.TrainersSaved;
        if (edit.PartyType || edit.PartyCount)
            parties = PartiesByOffset(RomOccupants(session.Staged(), e.Rom(), e.Lists()));
    }
    if (!result.Problems.empty()) return refuse(ApplyResult::Outcome::Invalid);
    if (!refusals.Problems.empty()) {
        result.Problems = std::move(refusals.Problems);
        result.MoreProblems = refusals.MoreProblems;
        return refuse(ApplyResult::Outcome::Refused);
    }

    // ---- read every changed field back: what the file asks for must be what the ROM now holds
    auto wouldRead = [&](const std::string& where, const std::string& label,
                         const std::string& actual, const std::string& wanted) {
        AddProblem(result, where + ": " + label + " would read " + actual + " after saving, not " +
                               wanted +
                               (SharedWithOtherTrainers(label)
                                    ? " (another entry changes the same bytes, or the "
                                      "value cannot be stored as given)"
                                    : " (the value cannot be stored as given)"));
    };
    for (const TrainerEdit& edit : edits) {
        const auto read = LoadTrainerJson(e, edit.Index);
        if (!read) {
            AddProblem(result, edit.Where + ": " + read.error().Description);
            continue;
        }
        const Json& now = *read;
        for (const Expectation& x : edit.Expected) {
            Json actual = now.contains(x.Pointer) ? now[x.Pointer] : Missing();
            if (x.Label == "className") {
                // The class list shows the typed text; the ROM's bytes tell what was stored.
                std::array<uint8_t, kClassNameSize> field{};
                const int64_t at = int64_t{e.Rom().ClassNamesOffset} +
                                   int64_t{now["class"].get<int>()} * kClassNameSize;
                if (session.Staged().Read(at, field)) actual = ToUtf8(DecodeText(field, false));
            }
            if (!Same(actual, x.Value))
                wouldRead(edit.Where, x.Label,
                          actual.is_discarded() ? "nothing" : QuoteJson(actual),
                          QuoteJson(x.Value));
        }
    }
    if (!result.Problems.empty()) return refuse(ApplyResult::Outcome::Invalid);
    return result;
}

} // namespace

ApplyResult ApplyTrainerFile(RomSession& session, std::string_view text,
                             const ApplyOptions& options) {
    ApplyResult result;
    TrainerEditor& e = session.Editor();
    // ---- check every entry against the ROM as it is, as it is read
    EntryChecks checks(e);
    Json other;
    TrainerFileError error;
    const bool read = ReadTrainerFile(
        text, [&](size_t n, const Json& entry) { CheckEntry(e, n, entry, checks, result); }, other,
        error);
    if (!read) {
        ApplyResult unreadable;
        unreadable.Result = ApplyResult::Outcome::Unreadable;
        unreadable.ReadError = std::move(error);
        return unreadable;
    }
    if (!other.is_discarded())
        AddProblem(result, "the file must hold a list of trainer objects (as `dump` writes)");
    if (!result.Problems.empty())
        return RefusedResult(std::move(result), ApplyResult::Outcome::Invalid);
    return ApplyEdits(session, checks.Edits, options, std::move(result));
}

} // namespace tolvane::cli
