#pragma once
// The byte layouts the open pass reads besides the name tables: the size of a
// trainer table's record, the word that marks the record after a moved table,
// and the money-rate table. They live here, below the trainer rules, because
// listing the trainers and reading the money rates is part of opening a ROM.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tolvane {

inline constexpr int32_t kTrainerSize = 40;
inline constexpr int32_t kTrainerSizeJapanese = 32;
inline constexpr uint32_t kEndMarker = 0xADCEC9BFu; // last word of the record after a moved table

inline int32_t TrainerSizeFor(bool japanese) {
    return japanese ? kTrainerSizeJapanese : kTrainerSize;
}

// ---- money-rate table: 4-byte entries (class, rate, two bytes kept as read).
struct MoneyEntry {
    uint8_t Class = 0;
    uint8_t Rate = 0;
    std::array<uint8_t, 2> Rest{};
    bool operator==(const MoneyEntry&) const = default;
};
std::vector<uint8_t> EncodeMoneyTable(const std::vector<MoneyEntry>& table);
std::vector<MoneyEntry> DecodeMoneyTable(std::span<const uint8_t> bytes);

} // namespace tolvane
