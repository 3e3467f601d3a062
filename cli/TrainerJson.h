#pragma once
// The trainer object of `show --json`, `dump` and `apply`: one trainer as the
// editor shows it after selecting it. Scripts depend on its field names and
// meanings, so they change only with care.
#include "trainer/TrainerEditor.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::cli {

// Keys keep the order in which they are written, so the output reads like the
// editor's panels and diffs well.
using Json = nlohmann::ordered_json;

// The object of the trainer the editor has loaded; `index` is its list
// position (the editor's CurrentTrainerIndex). Fields:
//   index, id (three hex digits), name, class, className, gender ("M"/"F"),
//   music (bits 0-6), sprite, items[4], doubleBattle (the check box: 0 or 1),
//   unknown (signed 32-bit), moneyRate, prizeMoney, partyType, partyCount,
//   partyOffset (the offset box's text, "0" for none), party[] with species,
//   speciesName, level, ai, heldItem + heldItemName (types 2 and 3) and
//   attacks[4] + attackNames[4] (types 1 and 3).
// A number with no entry in its name list gives null for its name.
Json TrainerJson(const TrainerEditor& editor, int32_t index);

// The trainer object with "aiFlags", the names of the bits set in
// "unknown", right after it. Only `show` prints them: they are read from
// "unknown" and never written back.
Json WithAiFlags(const Json& trainer, GameFamily family);

// Selects trainer `index` in a window that has just opened the ROM (the party
// slots hold nothing from other trainers) and returns its object.
Json ShowTrainer(TrainerEditor& editor, int32_t index);
// ShowTrainer, or why the trainer could not be read (then no object: the
// editor holds nothing worth showing).
Result<Json> LoadTrainerJson(TrainerEditor& editor, int32_t index);
// Loads trainer `index` as ShowTrainer does, or says why it cannot be read.
Status LoadTrainerForShow(TrainerEditor& editor, int32_t index);

// The text `dump` prints: every trainer of the list as one JSON array, each
// trainer FormatJson(TrainerJson(...), 2), or the first read error.
Result<std::string> DumpText(TrainerEditor& editor);
// The same text given to `write` a piece at a time as it is made; a read
// error ends it after the trainers before it.
Status WriteDump(TrainerEditor& editor, const std::function<void(std::string_view)>& write);

// JSON text for people and diffs: one key per line, and lists of plain values
// (items, attacks, names) on one line. Ends without a newline.
std::string FormatJson(const Json& value, int indent = 0);

// How long a value or a key may be where a message quotes it.
inline constexpr size_t kQuoteLength = 60;
// A value as a message quotes it: its JSON text, cut after a short prefix.
std::string QuoteJson(const Json& value);
// A text cut to `limit` bytes, not inside a UTF-8 sequence, marked as cut.
std::string Shortened(std::string text, size_t limit);

// The text form of `show`: one "Label: value" line per control of the two panels.
std::string TrainerText(const TrainerEditor& editor, const Json& trainer);

// The list texts of the four party types, as the type list shows them.
const char* PartyTypeText(int type);

} // namespace tolvane::cli
