#pragma once
// Byte formats of one trainer: the trainer record (40 bytes, 32 in Japanese
// ROMs), the party entries in their four layouts and the class-name entry.
// Records are kept as their raw bytes, so every byte the editor does not
// interpret goes back to the ROM exactly as it was read.
#include "rom/RomFile.h"
#include "rom/RomTables.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tolvane {

inline constexpr int kMaxPartySlots = 6;

class TrainerRecord {
  public:
    explicit TrainerRecord(bool japanese = false) : m_japanese(japanese) {}

    bool IsJapanese() const { return m_japanese; }
    int32_t Size() const { return TrainerSizeFor(m_japanese); }
    std::span<uint8_t> Bytes() { return {m_bytes.data(), static_cast<size_t>(Size())}; }
    std::span<const uint8_t> Bytes() const { return {m_bytes.data(), static_cast<size_t>(Size())}; }

    uint8_t PartyType() const { return m_bytes[0]; }
    void SetPartyType(uint8_t v) { m_bytes[0] = v; }
    uint8_t TrainerClass() const { return m_bytes[1]; }
    void SetTrainerClass(uint8_t v) { m_bytes[1] = v; }
    uint8_t MusicAndGender() const { return m_bytes[2]; }
    void SetMusicAndGender(uint8_t v) { m_bytes[2] = v; }
    uint8_t Sprite() const { return m_bytes[3]; }
    void SetSprite(uint8_t v) { m_bytes[3] = v; }

    // 12 bytes (6 in Japanese ROMs) of game text.
    std::span<uint8_t> Name() { return {m_bytes.data() + 4, NameSize()}; }
    std::span<const uint8_t> Name() const { return {m_bytes.data() + 4, NameSize()}; }
    size_t NameSize() const { return m_japanese ? 6 : 12; }

    uint16_t Item(int i) const { return GetU16(&m_bytes[ItemsAt() + 2 * static_cast<size_t>(i)]); }
    void SetItem(int i, uint16_t v) { PutU16(&m_bytes[ItemsAt() + 2 * static_cast<size_t>(i)], v); }
    // 32 bits wide, 16 in Japanese ROMs.
    uint32_t DualBattle() const;
    void SetDualBattle(uint32_t v);
    uint32_t Unknown() const { return GetU32(&m_bytes[m_japanese ? 20 : 28]); }
    void SetUnknown(uint32_t v) { PutU32(&m_bytes[m_japanese ? 20 : 28], v); }
    int32_t PartyCount() const {
        return static_cast<int32_t>(GetU32(&m_bytes[m_japanese ? 24 : 32]));
    }
    void SetPartyCount(int32_t v) {
        PutU32(&m_bytes[m_japanese ? 24 : 32], static_cast<uint32_t>(v));
    }
    int32_t PartyPointer() const {
        return static_cast<int32_t>(GetU32(&m_bytes[PartyPointerAt()]));
    }
    void SetPartyPointer(int32_t v) {
        PutU32(&m_bytes[PartyPointerAt()], static_cast<uint32_t>(v));
    }
    size_t PartyPointerAt() const { return m_japanese ? 28 : 36; }

    bool operator==(const TrainerRecord&) const = default;

  private:
    size_t ItemsAt() const { return m_japanese ? 10 : 16; }
    bool m_japanese;
    std::array<uint8_t, kTrainerSize> m_bytes{};
};

// ---- party entries. All words are 16-bit; the editor treats them as signed.

// Types 0 and 2: the fourth word is the held item for type 2 and a spare word for type 0.
struct PlainEntry {
    int16_t AiValue = 0, Level = 0, Species = 0, Fourth = 0;
    bool operator==(const PlainEntry&) const = default;
};
// Type 1.
struct AttackEntry {
    int16_t AiValue = 0, Level = 0, Species = 0;
    std::array<int16_t, 4> Attacks{};
    int16_t Spare = 0;
    bool operator==(const AttackEntry&) const = default;
};
// Type 3.
struct FullEntry {
    int16_t AiValue = 0, Level = 0, Species = 0, HeldItem = 0;
    std::array<int16_t, 4> Attacks{};
    bool operator==(const FullEntry&) const = default;
};

// One member of the party as edited: an entry of each layout side by side, so
// that a change of layout can convert from the stored one.
struct PartySlot {
    PlainEntry Plain;
    AttackEntry Attack;
    FullEntry Full;
    bool operator==(const PartySlot&) const = default;
};
using Party = std::array<PartySlot, kMaxPartySlots>;

// A whole party as values: its layout (0 to 3), its number of members and, in
// slot m, member m's entry of that layout (the other entries are not used).
struct PartyValues {
    int Type = 0;
    int32_t Count = 0;
    Party Members{};
};

inline bool IsKnownPartyType(int type) {
    return type >= 0 && type <= 3;
}
// Bytes of one entry: 16 with custom attacks (odd types), else 8.
inline int32_t EntrySize(int type) {
    return 8 + 8 * (type & 1);
}
// Bytes a party occupies; at most six members are ever transferred.
inline int32_t PartyBytes(int type, int32_t count) {
    if (count <= 0) return 0;
    return EntrySize(type) * (count > kMaxPartySlots ? kMaxPartySlots : count);
}
// Members actually transferred for a stored count (0..6).
inline int PartyMembersToTransfer(int32_t count) {
    return count <= 0 ? 0 : (count > kMaxPartySlots ? kMaxPartySlots : static_cast<int>(count));
}

void DecodePartyEntry(const uint8_t* bytes, int type, PartySlot& slot);
void EncodePartyEntry(const PartySlot& slot, int type, uint8_t* bytes);

// Fills the entry of layout `type` of slots 0..count-1 (at most six); the other
// entries and slots keep what they held. Nothing for types above 3.
Status ReadParty(RomFile& file, int64_t offset, int type, int32_t count, Party& party);
// Writes the entries of layout `type` of slots 0..count-1 (at most six) as one block.
Status WriteParty(RomFile& file, int64_t offset, int type, int32_t count, const Party& party);
// The bytes WriteParty would write.
std::vector<uint8_t> EncodeParty(int type, int32_t count, const Party& party);

Status ReadTrainer(RomFile& file, int32_t trainerOffset, int32_t index, TrainerRecord& record);
Status WriteTrainer(RomFile& file, int32_t trainerOffset, int32_t index,
                    const TrainerRecord& record);

inline constexpr int32_t kClassNameSize = 13;

} // namespace tolvane
