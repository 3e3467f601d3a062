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

// Carries one entry's changes into the trainer, in the order a user would
// make them in the window: the class before its name and money rate, the
// party type before the count, the count before the double-battle box and
// the members. Every value has been checked against its range.
void EditTrainer(Trainer& t, const StoredTrainer& read, const TrainerEdit& edit,
                 const OpenedRom& rom) {
    TrainerRecord& r = t.Record;
    if (edit.Name) SetTrainerName(r, *edit.Name);
    if (edit.Class) {
        r.SetTrainerClass(static_cast<uint8_t>(*edit.Class));
        t.ClassName = rom.Lists.Classes[static_cast<size_t>(*edit.Class)];
        // The class brings its own money rate, as its list choice shows it.
        if (const uint8_t rate = FindMoneyRate(rom.Rom.MoneyTable, *edit.Class);
            kMoneyRateRange.Holds(rate))
            t.MoneyRate = rate;
    }
    if (edit.ClassName) t.ClassName = *edit.ClassName;
    if (edit.MoneyRate) t.MoneyRate = static_cast<uint8_t>(*edit.MoneyRate);
    if (edit.Music)
        r.SetMusicAndGender(static_cast<uint8_t>((r.MusicAndGender() & 0x80) | *edit.Music));
    if (edit.Female)
        r.SetMusicAndGender(static_cast<uint8_t>(t.Music() | (*edit.Female ? 0x80 : 0)));
    if (edit.Sprite) r.SetSprite(static_cast<uint8_t>(*edit.Sprite));
    for (int i = 0; i < 4; ++i)
        if (const auto& item = edit.Items[static_cast<size_t>(i)])
            r.SetItem(i, static_cast<uint16_t>(*item));
    if (edit.Unknown) r.SetUnknown(static_cast<uint32_t>(*edit.Unknown));
    if (edit.PartyType) {
        ConvertParty(t.Members, read.Room.Type, *edit.PartyType);
        r.SetPartyType(static_cast<uint8_t>(*edit.PartyType));
    }
    if (edit.PartyCount) {
        // A single member fights alone.
        if (*edit.PartyCount <= 1) r.SetDualBattle(0);
        SetPartyCount(t, read.Room, *edit.PartyCount);
    }
    if (edit.DoubleBattle && (r.DualBattle() != 0) != (*edit.DoubleBattle != 0))
        r.SetDualBattle(*edit.DoubleBattle != 0 ? 1u : 0u);
    for (size_t m = 0; m < edit.Members.size(); ++m) {
        const MemberEdit& member = edit.Members[m];
        const MemberWords w = WordsOf(t.Members[m], t.PartyType());
        if (!member.Any() || !w.Level) continue;
        if (member.Level) *w.Level = static_cast<int16_t>(*member.Level);
        if (member.Ai) *w.AiValue = static_cast<int16_t>(*member.Ai);
        if (member.Species) *w.Species = static_cast<int16_t>(*member.Species);
        if (member.HeldItem && w.HeldItem) *w.HeldItem = static_cast<int16_t>(*member.HeldItem);
        for (size_t a = 0; a < 4; ++a)
            if (member.Attacks[a] && w.Attacks)
                w.Attacks[a] = static_cast<int16_t>(*member.Attacks[a]);
    }
}

// After a save was staged: the lists name what the ROM now holds, and the
// trainer's bytes as staged are what was read.
void TakeSaved(RomFile& file, OpenedRom& rom, StoredTrainer& read, const Trainer& edited,
               const SavePlan& plan) {
    if (!rom.Rom.IsJapanese()) {
        if (static_cast<size_t>(edited.Index) < rom.Lists.Trainers.size())
            rom.Lists.Trainers.Set(static_cast<size_t>(edited.Index),
                                   DecodeText(edited.Record.Name(), false));
        if (plan.RenamesClass)
            rom.Lists.Classes.Set(edited.Record.TrainerClass(), edited.ClassName);
    }
    (void)TakeSavedAsRead(file, rom.Rom, read, plan);
    rom.Rom.MoneyTable = read.Base.Money;
}

} // namespace

Result<PartyMove> MoveGrownParty(RomFile& file, const OpenedRom& rom, const StoredTrainer& read,
                                 const Trainer& edited, std::vector<ByteRange>& moved) {
    const std::string id = ToHexLowDigits(edited.Index, 3);
    const int32_t oldSpace = read.Room.Bytes();
    const int32_t newSpace = edited.PartyCount() * EntrySize(edited.PartyType());
    const auto oldOffset = read.Value.PartyOffset();
    const std::u16string oldText = oldOffset ? ToHexU(*oldOffset) : u"0";
    // The place the window's Repoint dialog suggests; parties moved earlier in
    // this run are passed over too (one made of fill bytes would look free).
    const auto target = SuggestRepointTarget(
        file, rom, edited.Index, newSpace,
        static_cast<int32_t>(std::min<int64_t>(oldOffset.value_or(0), INT32_MAX)), moved);
    if (!target)
        return MakeError(Errc::RepointPending, id + ": " + kRepointPendingMessage +
                                                   " (no free space for its " +
                                                   std::to_string(newSpace) + " bytes was found)");
    // The window's Repoint with its default fill byte: one policy for both.
    const std::u16string newText = ToHexU(*target, 6);
    if (!RepointOffsetAcceptable(newText, oldText))
        return MakeError(Errc::InvalidArgument,
                         "The new offset must be six or seven hexadecimal digits, a "
                         "multiple of 4 other than the old offset.");
    if (const std::string refusal =
            RepointTargetRefusal(file, rom, edited.Index, newSpace, *target);
        !refusal.empty())
        return MakeError(Errc::InvalidArgument, refusal);
    // Offset 0 stands for a party that is not in the ROM: it has no old bytes.
    RepointReport report;
    auto plan = StagePartyMove(file, rom, read, edited, oldOffset.value_or(0),
                               oldOffset.value_or(0) == 0 ? 0 : oldSpace, *target,
                               kDefaultRepointFill, &report);
    if (!plan) return plan.error();
    moved.push_back({*target, newSpace});
    std::string kept;
    for (int32_t t : report.KeptFor)
        kept += (kept.empty() ? "; kept for " : ", ") + TrainerLabel(rom.Lists, t);
    return PartyMove{id + " party moved from " + ToUtf8(oldText) + " to " + ToHex(*target) + " (" +
                         std::to_string(newSpace) + " bytes; the old " + std::to_string(oldSpace) +
                         " bytes are filled where no other party uses them" + kept + ")",
                     std::move(*plan)};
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
    RomFile& file = session.File();
    OpenedRom& rom = session.Opened();
    auto refuse = [&result](ApplyResult::Outcome outcome) {
        return RefusedResult(std::move(result), outcome);
    };
    // ---- edit and save each changed trainer in the working copy
    std::vector<ByteRange> moved;
    // Where every party lies, read once; a save that moves or resizes a party
    // makes it read again.
    PartiesByOffset parties(RomOccupants(file, rom.Rom, rom.Lists));
    ApplyResult refusals;
    StoredTrainer read;
    for (TrainerEdit& edit : edits) {
        if (auto s = ReadStoredTrainer(file, rom, edit.Index, read); !s) {
            AddProblem(result, edit.Where + ": " + s.error().Description);
            continue;
        }
        Trainer edited = read.Value;
        EditTrainer(edited, read, edit, rom);
        // The lines move to the result: only the read-back below uses the edit again.
        result.Changes.insert(result.Changes.end(), std::make_move_iterator(edit.Changes.begin()),
                              std::make_move_iterator(edit.Changes.end()));
        // One plan serves the look at shared parties and the save: nothing
        // changes between them.
        auto plan = PlanTrainerSave(rom, read, edited, file.Length());
        if (const auto shared = plan ? PartiesChangedBy(file, rom.Rom, rom.Lists, edited.Index,
                                                        *plan, &parties.Near(edited.Record))
                                     : std::vector<int32_t>{};
            !shared.empty()) {
            std::string names;
            for (int32_t t : shared)
                names += (names.empty() ? "" : ", ") + TrainerLabel(rom.Lists, t);
            result.Changes.push_back(edit.Id + " party bytes are shared: this also changes the " +
                                     "party of " + names);
        }
        for (int m : MembersWithoutPokemon(edited))
            result.Warnings.push_back(edit.Id + " party[" + std::to_string(m) +
                                      "] has species 0 or level 0: no Pokemon the game can use");
        Status saved = plan ? WritePlan(file, *plan) : Status(plan.error());
        if (!saved && saved.error().Code == Errc::RepointPending) {
            if (!options.Repoint) {
                AddProblem(refusals,
                           edit.Id + ": " + kRepointPendingMessage + " (the party needs " +
                               std::to_string(edited.PartyCount() * EntrySize(edited.PartyType())) +
                               " bytes and has " + std::to_string(read.Room.Bytes()) +
                               "; --repoint moves it)");
                continue;
            }
            auto move = MoveGrownParty(file, rom, read, edited, moved);
            if (!move && move.error().Code == Errc::RepointPending) {
                AddProblem(refusals, move.error().Description);
                continue;
            }
            if (move) {
                result.Changes.push_back(move->Report);
                plan = std::move(move->Plan);
                saved = Status{};
            } else {
                saved = move.error();
            }
        }
        if (!saved) {
            AddProblem(result, edit.Where + ": " + saved.error().Description);
            continue;
        }
        TakeSaved(file, rom, read, edited, *plan);
        ++result.TrainersSaved;
        if (edit.PartyType || edit.PartyCount)
            parties = PartiesByOffset(RomOccupants(file, rom.Rom, rom.Lists));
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
    Json now; // one object, filled trainer after trainer
    const MemberNames names(rom.Lists);
    for (const TrainerEdit& edit : edits) {
        if (auto back = ReadTrainerJson(file, rom, edit.Index, read, names, now); !back) {
            AddProblem(result, edit.Where + ": " + back.error().Description);
            continue;
        }
        for (const Expectation& x : edit.Expected) {
            const Json* value = ValueAt(now, x.Label);
            Json actual = value ? *value : Missing();
            if (x.Label == "className") {
                // The class list shows the typed text; the ROM's bytes tell what was stored.
                std::array<uint8_t, kClassNameSize> field{};
                const int64_t at = int64_t{rom.Rom.ClassNamesOffset} +
                                   int64_t{now["class"].get<int>()} * kClassNameSize;
                if (file.Read(at, field)) actual = ToUtf8(DecodeText(field, false));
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

template <typename Text>
ApplyResult ApplyTrainerText(RomSession& session, Text& text, const ApplyOptions& options) {
    ApplyResult result;
    // ---- check every entry against the ROM as it is, as it is read
    EntryChecks checks(session.File(), session.Opened());
    Json other;
    TrainerFileError error;
    const bool read = ReadTrainerFile(
        text, [&](size_t n, const Json& entry) { CheckEntry(n, entry, checks, result); }, other,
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

} // namespace

ApplyResult ApplyTrainerFile(RomSession& session, std::string_view text,
                             const ApplyOptions& options) {
    return ApplyTrainerText(session, text, options);
}

ApplyResult ApplyTrainerFile(RomSession& session, FileTextBuffer& text,
                             const ApplyOptions& options) {
    return ApplyTrainerText(session, text, options);
}

} // namespace tolvane::cli
