#pragma once
// The trainer object of `show --json`, `dump` and `apply`: one trainer as the
// editor shows it after selecting it. Scripts depend on its field names and
// meanings, so they change only with care.
#include "trainer/TrainerEditor.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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

class DumpLayout;
// Writes the loaded trainer's object as FormatJson(TrainerJson(...), indent)
// writes it, without building the object, one trainer after another: the
// texts of the species, item and move names made for one trainer serve the
// next, so the name lists must not change while it is used.
class TrainerTextWriter {
  public:
    explicit TrainerTextWriter(const RomLists& lists);
    ~TrainerTextWriter();
    TrainerTextWriter(const TrainerTextWriter&) = delete;
    TrainerTextWriter& operator=(const TrainerTextWriter&) = delete;
    // The text, valid until the next call; with `layout`, also what an edit
    // of the text may change.
    std::string_view Write(const TrainerEditor& editor, int32_t index, int indent,
                           DumpLayout* layout = nullptr);

  private:
    struct State;
    std::unique_ptr<State> m_state;
};
// The text `dump` prints: every trainer of the list as one JSON array, or the
// first read error.
Result<std::string> DumpText(TrainerEditor& editor);
// The same text given to `write` a piece at a time as it is made; a read
// error ends it after the trainers before it.
Status WriteDump(TrainerEditor& editor, const std::function<void(std::string_view)>& write);

// The members `TrainerJson` lists for a trainer: none for a party type above 3
// or a party pointer that is not a ROM pointer, else the count (at most six).
int32_t ShownMembers(int partyType, int32_t partyCount, int32_t partyPointer);

// The words of one member in the layout of party type `type` (0 to 3): a
// held item and attacks only where the layout has them.
struct MemberWords {
    int16_t Species = 0, Level = 0, Ai = 0;
    const int16_t* HeldItem = nullptr;
    const int16_t* Attacks = nullptr;
};
MemberWords WordsOf(const PartySlot& slot, int type);

// One whole number of the trainer object that a plain edit of a dump changes:
// a field of the trainer's own (Member -1) or of party member `Member`; Slot
// picks one of the four items or attacks.
struct NumberField {
    enum class Kind : uint8_t {
        Music,
        Sprite,
        Item,
        Unknown,
        MoneyRate,
        Species,
        Level,
        Ai,
        HeldItem,
        Attack
    };
    Kind Of = Kind::Music;
    int Member = -1;
    int Slot = 0;
};
// What an edit of a trainer's dump text may change without changing what
// else it says, in text order: each number at a NumberField (its digits run
// from At to End, and it reads Value), and each place between two tokens
// where white space may be (the text's own runs of it, and the empty places
// inside the brackets of a list written on one line).
class DumpLayout {
  public:
    struct Number {
        uint32_t At = 0, End = 0;
        NumberField Field;
        int64_t Value = 0;
    };
    struct Space {
        uint32_t At = 0, End = 0;
    };
    std::span<const Number> Numbers() const { return {m_numbers.data(), m_numberCount}; }
    std::span<const Space> Spaces() const { return {m_spaces.data(), m_spaceCount}; }
    // False when the text had more of either than there is room for: the
    // layout then tells nothing.
    bool Complete() const { return m_complete; }

    void Clear() {
        m_numberCount = m_spaceCount = 0;
        m_complete = true;
    }
    void AddNumber(size_t at, size_t end, NumberField field, int64_t value) {
        if (m_numberCount == m_numbers.size()) m_complete = false;
        if (m_complete)
            m_numbers[m_numberCount++] = {static_cast<uint32_t>(at), static_cast<uint32_t>(end),
                                          field, value};
    }
    void AddSpace(size_t at, size_t end) {
        if (m_spaceCount == m_spaces.size()) m_complete = false;
        if (m_complete)
            m_spaces[m_spaceCount++] = {static_cast<uint32_t>(at), static_cast<uint32_t>(end)};
    }

  private:
    // A trainer has eight numbers of its own and eight for each of six
    // members, and about 250 places for white space.
    std::array<Number, 64> m_numbers;
    std::array<Space, 512> m_spaces;
    size_t m_numberCount = 0, m_spaceCount = 0;
    bool m_complete = true;
};
// The number TrainerJson gives the loaded trainer there, or nothing where
// the object has no such field (a member it does not list, a held item or
// attacks that the party type has not).
std::optional<int64_t> NumberFieldValue(const TrainerEditor& editor, NumberField field);
// The field as apply names it ("music", "items[2]", "party[1].level").
std::string NumberFieldLabel(NumberField field);
// The same label, added to the end of `out`.
void AppendNumberFieldLabel(std::string& out, NumberField field);

// JSON text for people and diffs: one key per line, and lists of plain values
// (items, attacks, names) on one line. Ends without a newline.
std::string FormatJson(const Json& value, int indent = 0);

// The text form of `show`: one "Label: value" line per control of the two panels.
std::string TrainerText(const TrainerEditor& editor, const Json& trainer);

// The list texts of the four party types, as the type list shows them.
const char* PartyTypeText(int type);

} // namespace tolvane::cli
