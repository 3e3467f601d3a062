/*
 * Converts between a trainer's raw ROM bytes and typed values. TrainerRecord's dual-battle
 * accessors choose offset and width by ROM kind. DecodePartyEntry and EncodePartyEntry map one
 * party entry to and from the slot entry of its layout. ReadParty and EncodeParty/WriteParty move
 * up to six entries as one contiguous block, and ReadTrainer/WriteTrainer address record `index`
 * of the trainer table.
 */
#include "trainer/Records.h"

namespace tolvane {

uint32_t TrainerRecord::DualBattle() const {
    // Japanese records store this field as 16 bits at byte 18 and others as 32 bits at byte 24;
    // either is returned widened to 32 bits.
    return m_japanese ? GetU16(&m_bytes[18]) : GetU32(&m_bytes[24]);
}

void TrainerRecord::SetDualBattle(uint32_t v) {
    // Japanese records keep only the low 16 bits of v, so 0x10001 is stored and read back as 1.
    if (m_japanese)
        PutU16(&m_bytes[18], static_cast<uint16_t>(v));
    else
        PutU32(&m_bytes[24], v);
}

namespace {

// Word i is the 16-bit value at byte 2*i, read as signed; word 3 starts at byte 6.
int16_t Word(const uint8_t* p, int i) {
    return static_cast<int16_t>(GetU16(p + 2 * i));
}
void PutWord(uint8_t* p, int i, int16_t v) {
    PutU16(p + 2 * i, static_cast<uint16_t>(v));
}

} // namespace

// Only the slot entry of the layout named by type is overwritten; the other entries keep their
// values, and an unknown type leaves the slot untouched.
void DecodePartyEntry(const uint8_t* b, int type, PartySlot& slot) {
    switch (type) {
    case 0:
    case 2:
        slot.Plain = {Word(b, 0), Word(b, 1), Word(b, 2), Word(b, 3)};
        break;
    case 1:
        // Type 1 is 16 bytes: the four attacks are words 3 to 6 and word 7 is spare.
        slot.Attack.AiValue = Word(b, 0), slot.Attack.Level = Word(b, 1);
        slot.Attack.Species = Word(b, 2);
        for (int i = 0; i < 4; ++i)
            slot.Attack.Attacks[static_cast<size_t>(i)] = Word(b, 3 + i);
        slot.Attack.Spare = Word(b, 7);
        break;
    case 3:
        // Type 3 puts the held item at word 3, which shifts its attacks to words 4 to 7.
        slot.Full.AiValue = Word(b, 0), slot.Full.Level = Word(b, 1);
        slot.Full.Species = Word(b, 2), slot.Full.HeldItem = Word(b, 3);
        for (int i = 0; i < 4; ++i)
            slot.Full.Attacks[static_cast<size_t>(i)] = Word(b, 4 + i);
        break;
    default:
        break;
    }
}

void EncodePartyEntry(const PartySlot& slot, int type, uint8_t* b) {
    switch (type) {
    case 0:
    case 2:
        PutWord(b, 0, slot.Plain.AiValue), PutWord(b, 1, slot.Plain.Level);
        PutWord(b, 2, slot.Plain.Species), PutWord(b, 3, slot.Plain.Fourth);
        break;
    case 1:
        PutWord(b, 0, slot.Attack.AiValue), PutWord(b, 1, slot.Attack.Level);
        PutWord(b, 2, slot.Attack.Species);
        for (int i = 0; i < 4; ++i)
            PutWord(b, 3 + i, slot.Attack.Attacks[static_cast<size_t>(i)]);
        PutWord(b, 7, slot.Attack.Spare);
        break;
    case 3:
        PutWord(b, 0, slot.Full.AiValue), PutWord(b, 1, slot.Full.Level);
        PutWord(b, 2, slot.Full.Species), PutWord(b, 3, slot.Full.HeldItem);
        for (int i = 0; i < 4; ++i)
            PutWord(b, 4 + i, slot.Full.Attacks[static_cast<size_t>(i)]);
        break;
    default:
        break;
    }
}

Status ReadParty(RomFile& file, int64_t offset, int type, int32_t count, Party& party) {
    // An unknown type or a count of 0 or less succeeds without reading and leaves party as it was.
    if (!IsKnownPartyType(type)) return {};
    const int members = PartyMembersToTransfer(count);
    if (members == 0) return {};
    // Room for six entries of the larger 16-byte layout; type 3 with a stored count of 9 reads 6 x
    // 16 = 96 bytes.
    uint8_t bytes[16 * kMaxPartySlots];
    const size_t size = static_cast<size_t>(EntrySize(type));
    // A failed read returns before any slot is decoded, so party is unchanged.
    if (auto s = file.Read(offset, std::span(bytes, size * static_cast<size_t>(members))); !s)
        return s;
    for (int i = 0; i < members; ++i)
        DecodePartyEntry(bytes + size * static_cast<size_t>(i), type,
                         party[static_cast<size_t>(i)]);
    return {};
}

std::vector<uint8_t> EncodeParty(int type, int32_t count, const Party& party) {
    // Unknown types and counts of 0 or less give an empty vector.
    if (!IsKnownPartyType(type)) return {};
    const int members = PartyMembersToTransfer(count);
    const size_t size = static_cast<size_t>(EntrySize(type));
    std::vector<uint8_t> bytes(size * static_cast<size_t>(members));
    for (int i = 0; i < members; ++i)
        EncodePartyEntry(party[static_cast<size_t>(i)], type,
                         bytes.data() + size * static_cast<size_t>(i));
    return bytes;
}

Status WriteParty(RomFile& file, int64_t offset, int type, int32_t count, const Party& party) {
    return file.Write(offset, EncodeParty(type, count, party));
}

Status ReadTrainer(RomFile& file, int32_t trainerOffset, int32_t index, TrainerRecord& record) {
    // Computed in 64 bits so index times Size() cannot overflow; record i lies i * Size() bytes
    // past trainerOffset.
    return file.Read(int64_t{trainerOffset} + int64_t{index} * record.Size(), record.Bytes());
}

Status WriteTrainer(RomFile& file, int32_t trainerOffset, int32_t index,
                    const TrainerRecord& record) {
    return file.Write(int64_t{trainerOffset} + int64_t{index} * record.Size(), record.Bytes());
}

} // namespace tolvane
