// The rules of the party boxes: its size, layout and address, the shown
// slot's member, and the repoint alert they lead to.
#include "form/TrainerEditor.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>

namespace tolvane {

void TrainerEditor::SetPartyAddress(std::u16string_view text) {
    m_view.PartyAddress = text;
    if (m_loading) return;
    // The text is kept in the view whatever it holds. The pointer changes only when the text reads
    // as hexadecimal and fits in int32, and never while a trainer is loading.
    if (const auto offset = ParseHex(text); offset && *offset <= INT32_MAX)
        m_record.SetPartyPointer(OffsetToPointer(static_cast<int32_t>(*offset)));
}

void TrainerEditor::SetPartySize(std::u16string_view text) {
    m_view.PartySize.SetText(text);
    PartySizeChanged();
}

void TrainerEditor::SetPartySize(int count) {
    m_view.PartySize.SetNumber(count);
    PartySizeChanged();
}

void TrainerEditor::PartySizeChanged() {
    const auto n = m_view.PartySize.Number();
    // An empty box, or a load in progress, changes nothing in the party.
    if (m_loading || !n) return;
    if (m_record.PartyPointer() != 0) m_view.SlotEnabled = true;
    if (*n > 0) {
        // SlotMax is limited to kMaxPartySlots − 1. For example, a count of 9 gives min(8,
        // kMaxPartySlots − 1). A shown slot past the new limit is moved back to it.
        m_view.SlotMax = std::min(*n - 1, kMaxPartySlots - 1);
        if (m_view.Slot > m_view.SlotMax) MoveSlot(m_view.SlotMax);
    }
    // A party of 0 or 1 members cannot fight in pairs, so the flag is cleared and its box is
    // disabled.
    if (*n <= 1) {
        SetDualBattle(false);
        m_view.DualEnabled = false;
    } else {
        m_view.DualEnabled = true;
    }
    UpdateRepointAlert();
    // The count is applied through the shared SetPartyCount rule on a temporary Trainer, and the
    // record and members are copied back afterwards. The editor therefore grows a party the same
    // way an import does.
    Trainer shown;
    shown.Record = m_record;
    shown.Members = m_party;
    tolvane::SetPartyCount(shown, m_read.Room, *n);
    m_record = shown.Record;
    m_party = shown.Members;
    UpdatePrizeMoney();
}

void TrainerEditor::SelectPartyType(int type) {
    if (!IsKnownPartyType(type)) return;
    m_view.PartyType = type;
    if (!m_loading) {
        UpdateRepointAlert();
        // Members are converted from the layout of the party as it was read (Room.Type) to the new
        // type, and the record gets the new type afterwards.
        ConvertParty(m_party, m_read.Room.Type, type);
        m_record.SetPartyType(static_cast<uint8_t>(type));
    }
    if (!m_opened.Lists.Trainers.empty()) ShowPartySlot();
    UpdatePrizeMoney();
}

Status TrainerEditor::SetParty(const PartyValues& party) {
    if (!m_hasRom || m_index < 0) return MakeError(Errc::InvalidArgument, "No trainer is shown.");
    if (!m_loadStatus)
        return MakeError(m_loadStatus.error().Code, "Trainer " + ToHexLowDigits(m_index, 3) +
                                                        " could not be read. " +
                                                        m_loadStatus.error().Description);
    // The party is applied to Edited(), a copy of the trainer as edited. A refused party leaves
    // the editor as it was, and only a successful one is shown.
    Trainer edited = Edited();
    if (auto s = tolvane::SetParty(edited, m_read.Room, party); !s) return s;
    m_view.Slot = 0; // the party is shown from its first member
    ShowEdit(edited);
    return {};
}

void TrainerEditor::MoveSlot(int slot) {
    // std::max(0, ...) keeps the upper bound at 0 or above, because std::clamp needs its low bound
    // to be no higher than its high bound; a negative SlotMax therefore gives slot 0.
    m_view.Slot = std::clamp(slot, 0, std::max(0, std::min(m_view.SlotMax, kMaxPartySlots - 1)));
    ShowPartySlot();
}

// ---- rules of the party slot controls

void TrainerEditor::SetLevel(std::u16string_view text) {
    m_view.Level.SetText(text);
    LevelChanged();
}

void TrainerEditor::SetLevel(int level) {
    m_view.Level.SetNumber(level);
    LevelChanged();
}

void TrainerEditor::LevelChanged() {
    const auto n = m_view.Level.Number();
    // An empty box leaves the member's level unchanged. While loading, only the prize money is
    // worked out again.
    if (!n) return;
    if (!m_loading) {
        const MemberWords w =
            WordsOf(m_party[static_cast<size_t>(m_view.Slot)], m_record.PartyType());
        // A null word pointer means the slot's layout has no such word, so nothing is written.
        if (w.Level) *w.Level = static_cast<int16_t>(*n);
    }
    UpdatePrizeMoney();
}

void TrainerEditor::SetAiValue(std::u16string_view text) {
    m_view.AiValue.SetText(text);
    AiValueChanged();
}

void TrainerEditor::SetAiValue(int ai) {
    m_view.AiValue.SetNumber(ai);
    AiValueChanged();
}

void TrainerEditor::AiValueChanged() {
    const auto n = m_view.AiValue.Number();
    // A change of AI value does not update the prize money, unlike a change of level.
    if (!n || m_loading) return;
    const MemberWords w = WordsOf(m_party[static_cast<size_t>(m_view.Slot)], m_record.PartyType());
    if (w.AiValue) *w.AiValue = static_cast<int16_t>(*n);
}

void TrainerEditor::SelectSpecies(int index) {
    SetSelectionIfListed(m_view.Species, index, m_opened.Lists.Species.size());
    // A selection below 0 writes nothing to the member.
    if (m_loading || m_view.Species < 0) return;
    const MemberWords w = WordsOf(m_party[static_cast<size_t>(m_view.Slot)], m_record.PartyType());
    if (w.Species) *w.Species = static_cast<int16_t>(m_view.Species);
}

void TrainerEditor::SelectHeldItem(int index) {
    SetSelectionIfListed(m_view.HeldItem, index, m_opened.Lists.Items.size());
    if (m_loading || m_view.HeldItem < 0) return;
    const MemberWords w = WordsOf(m_party[static_cast<size_t>(m_view.Slot)], m_record.PartyType());
    if (w.HeldItem) *w.HeldItem = static_cast<int16_t>(m_view.HeldItem);
}

void TrainerEditor::SelectAttack(int i, int index) {
    if (i < 0 || i > 3) return;
    int& selection = m_view.Attacks[static_cast<size_t>(i)];
    SetSelectionIfListed(selection, index, m_opened.Lists.Moves.size());
    if (m_loading || selection < 0) return;
    const MemberWords w = WordsOf(m_party[static_cast<size_t>(m_view.Slot)], m_record.PartyType());
    if (w.Attacks) w.Attacks[i] = static_cast<int16_t>(selection);
}

void TrainerEditor::UpdateRepointAlert() {
    // An empty size box counts as zero members.
    m_view.AlertVisible = NeedsRepoint(m_view.PartyType, m_view.PartySize.Number().value_or(0));
}

bool TrainerEditor::NeedsRepoint(int partyType, int32_t partyCount) const {
    return tolvane::NeedsRepoint(m_read.Room, partyType, partyCount);
}

int32_t TrainerEditor::PartyOldSpace() const {
    return m_read.Room.Bytes();
}

int32_t TrainerEditor::PartyNewSpace() const {
    // The low bit of the type picks 16 bytes per member, or 8 when it is clear. For example, type
    // 3 with 4 members needs 64 bytes.
    return PartySizeNumber() * ((m_view.PartyType & 1) ? 16 : 8);
}

} // namespace tolvane
