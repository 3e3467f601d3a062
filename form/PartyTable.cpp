// The party table: every member of the shown party at once, each edited
// through the very rules of the one-member boxes, and the marks that let its
// edits be taken back.
#include "form/TrainerEditor.h"

#include <algorithm>

namespace tolvane {

bool MemberView::CanEdit(MemberField field) const {
    switch (field) {
    case MemberField::HeldItem:
        return HeldItemEditable;
    case MemberField::Attack1:
    case MemberField::Attack2:
    case MemberField::Attack3:
    case MemberField::Attack4:
        return AttacksEditable;
    default:
        return Editable;
    }
}

int TrainerEditor::PartyRows() const {
    if (!m_hasRom || m_index < 0 || !m_view.SlotEnabled) return 0;
    const int count = std::clamp(m_record.PartyCount(), 0, kMaxPartySlots);
    return std::clamp(m_view.SlotMax + 1, 0, count);
}

MemberView TrainerEditor::Member(int slot) const {
    if (slot < 0 || slot >= PartyRows()) return {};
    // The boxes show a member in the layout chosen in the type list; the
    // rules write into the record's own layout, so a layout the list cannot
    // show has nothing to edit.
    const int type = m_view.PartyType;
    MemberView m = ValuesOf(m_party[static_cast<size_t>(slot)], type);
    const bool writable = IsKnownPartyType(m_record.PartyType());
    // A trainer read without party bytes edits only what every layout has.
    const bool stored = m_read.Room.Count > 0;
    m.Editable = writable;
    m.HeldItemEditable = writable && stored && type >= 2;
    m.AttacksEditable = writable && stored && (type & 1) != 0;
    return m;
}

bool TrainerEditor::EditMember(int slot, MemberField field, int value) {
    if (!Member(slot).CanEdit(field)) return false;
    // A number box given a number outside its range writes the last valid
    // one, which after the move may be another member's: the table refuses
    // such a number, as it refuses a name the list does not have.
    const RomLists& lists = m_opened.Lists;
    auto listed = [value](const NameList& list) {
        return value >= 0 && static_cast<size_t>(value) < list.size();
    };
    switch (field) {
    case MemberField::Species:
        if (!listed(lists.Species)) return false;
        break;
    case MemberField::Level:
        if (!m_view.Level.InRange(value)) return false;
        break;
    case MemberField::HeldItem:
        if (!listed(lists.Items)) return false;
        break;
    case MemberField::AiValue:
        if (!m_view.AiValue.InRange(value)) return false;
        break;
    default:
        if (!listed(lists.Moves)) return false;
        break;
    }
    MoveSlot(slot);
    switch (field) {
    case MemberField::Species:
        SelectSpecies(value);
        break;
    case MemberField::Level:
        SetLevel(value);
        break;
    case MemberField::HeldItem:
        SelectHeldItem(value);
        break;
    case MemberField::AiValue:
        SetAiValue(value);
        break;
    case MemberField::Attack1:
    case MemberField::Attack2:
    case MemberField::Attack3:
    case MemberField::Attack4:
        SelectAttack(static_cast<int>(field) - static_cast<int>(MemberField::Attack1), value);
        break;
    }
    return true;
}

// ---- marks

struct TrainerEditor::EditPoint {
    int32_t Index;
    uint64_t ReadSerial;
    Trainer Saved; // what a save would write
    TrainerRecord Record;
    Party Members;
    EditorView View;
};

std::shared_ptr<const TrainerEditor::EditPoint> TrainerEditor::MarkEdits() const {
    return std::make_shared<const EditPoint>(
        EditPoint{m_index, m_readSerial, Edited(), m_record, m_party, m_view});
}

bool TrainerEditor::IsAt(const EditPoint& point) const {
    if (!m_hasRom || point.Index != m_index || point.ReadSerial != m_readSerial) return false;
    const Trainer now = Edited();
    const Trainer& then = point.Saved;
    return now.Record == then.Record && now.Members == then.Members &&
           now.ClassName == then.ClassName && now.MoneyRate == then.MoneyRate;
}

void TrainerEditor::ReturnTo(const EditPoint& point) {
    if (!m_hasRom || point.Index != m_index || point.ReadSerial != m_readSerial) return;
    m_record = point.Record;
    m_party = point.Members;
    m_view = point.View;
}

} // namespace tolvane
