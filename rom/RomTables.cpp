/*
 * Converts the money-rate table between its byte form (four bytes per entry: class, rate, then the
 * two kept bytes) and MoneyEntry values, field for field in that order.
 */
#include "rom/RomTables.h"

namespace tolvane {

std::vector<uint8_t> EncodeMoneyTable(const std::vector<MoneyEntry>& table) {
    std::vector<uint8_t> bytes(table.size() * 4);
    for (size_t i = 0; i < table.size(); ++i) {
        const MoneyEntry& e = table[i];
        bytes[4 * i] = e.Class;
        bytes[4 * i + 1] = e.Rate;
        bytes[4 * i + 2] = e.Rest[0];
        bytes[4 * i + 3] = e.Rest[1];
    }
    return bytes;
}

std::vector<MoneyEntry> DecodeMoneyTable(std::span<const uint8_t> bytes) {
    // Trailing bytes that do not fill a whole entry are dropped, so 10 bytes decode to 2 entries.
    std::vector<MoneyEntry> table(bytes.size() / 4);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = {bytes[4 * i], bytes[4 * i + 1], {bytes[4 * i + 2], bytes[4 * i + 3]}};
    return table;
}

} // namespace tolvane
