#pragma once
// The trainer object of `show --json`, `dump` and `apply`: one trainer as the
// editor shows it after selecting it. Scripts depend on its field names and
// meanings, so they change only with care.
#include "rom/LoadedRom.h"
#include "trainer/Trainer.h"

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

// The object of a trainer. Fields:
//   index, id (three hex digits), name, class, className, gender ("M"/"F"),
//   music (bits 0-6), sprite, items[4], doubleBattle (0 or 1; 1 only with two
//   or more members), unknown (signed 32-bit), moneyRate (the class's),
//   prizeMoney, partyType, partyCount, partyOffset (hex digits, "0" for a
//   pointer that is no ROM pointer), party[] with species, speciesName,
//   level, ai, heldItem + heldItemName (types 2 and 3) and attacks[4] +
//   attackNames[4] (types 1 and 3).
// A number with no entry in its name list gives null for its name.
Json TrainerJson(const Trainer& trainer, const OpenedRom& rom);

// The UTF-8 texts of a name list's entries, each made the first time it is
// asked for and then kept: a dump or an apply names the same species, items
// and moves thousands of times.
class NameTexts {
  public:
    explicit NameTexts(const NameList& list);
    // The text of entry `index`, or null when the list has none.
    const std::string* At(int64_t index) const;

  private:
    const NameList& m_list;
    mutable std::vector<std::string> m_texts;
    mutable std::vector<bool> m_made;
};

// The names a trainer's members show. The lists must outlive it, and their
// entries must not change meanwhile (no command renames a species, an item or
// a move).
struct MemberNames {
    explicit MemberNames(const RomLists& lists)
        : Species(lists.Species), Items(lists.Items), Moves(lists.Moves) {}
    NameTexts Species, Items, Moves;
};

// The same object made in `object`, which may hold the object of another
// trainer: its keys and texts are reused.
void FillTrainerJson(Json& object, const Trainer& trainer, const OpenedRom& rom,
                     const MemberNames& names);

// The trainer object with "aiFlags", the names of the bits set in
// "unknown", right after it. Only `show` prints them: they are read from
// "unknown" and never written back.
Json WithAiFlags(const Json& trainer, GameFamily family);

// Reads trainer `index` into `read`, or says why it cannot be read
// ("Trainer 007 cannot be read. ...").
Status ReadTrainerForShow(RomFile& file, const OpenedRom& rom, int32_t index, StoredTrainer& read);
// Its object, or why it cannot be read.
Result<Json> ReadTrainerJson(RomFile& file, const OpenedRom& rom, int32_t index,
                             StoredTrainer& read);
// The same into `object` (see FillTrainerJson).
Status ReadTrainerJson(RomFile& file, const OpenedRom& rom, int32_t index, StoredTrainer& read,
                       const MemberNames& names, Json& object);
// Its object; a trainer that cannot be read shows as the empty trainer.
Json ShowTrainer(RomFile& file, const OpenedRom& rom, int32_t index);

// The text `dump` prints: every trainer of the list as one JSON array, each
// trainer FormatJson(TrainerJson(...), 2), or the first read error.
Result<std::string> DumpText(RomFile& file, const OpenedRom& rom);
// The same text given to `write` a piece at a time as it is made; a read
// error ends it after the trainers before it.
Status WriteDump(RomFile& file, const OpenedRom& rom,
                 const std::function<void(std::string_view)>& write);

// JSON text for people and diffs: one key per line, and lists of plain values
// (items, attacks, names) on one line. Ends without a newline.
std::string FormatJson(const Json& value, int indent = 0);

// How long a value or a key may be where a message quotes it.
inline constexpr size_t kQuoteLength = 60;
// A value as a message quotes it: its JSON text, cut after a short prefix.
std::string QuoteJson(const Json& value);
// A text cut to `limit` bytes, not inside a UTF-8 sequence, marked as cut.
std::string Shortened(std::string text, size_t limit);

} // namespace tolvane::cli
