/*
 * Converts money tables to and from four bytes per entry: Class, Rate, then both Rest bytes.
 */
#include "app/RomTables.h"

namespace tolvane {

std::vector<uint8_t> EncodeMoneyTable(const std::vector<MoneyEntry>& table) {
    std::vector<uint8_t> bytes;
    bytes.reserve(table.size() * 4);
    for (const auto& e : table)
        bytes.insert(bytes.end(), {e.Class, e.Rate, e.Rest[0], e.Rest[1]});
    return bytes;
}

std::vector<MoneyEntry> DecodeMoneyTable(std::span<const uint8_t> bytes) {
    // Trailing bytes short of a whole entry are dropped, so 10 bytes decode to two entries.
    std::vector<MoneyEntry> table(bytes.size() / 4);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = {bytes[4 * i], bytes[4 * i + 1], {bytes[4 * i + 2], bytes[4 * i + 3]}};
    return table;
}

} // namespace tolvane
