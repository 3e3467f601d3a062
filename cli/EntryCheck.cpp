/*
 * Checks the entries of an apply input one at a time against the trainers in the ROM, and turns
 * each entry into a TrainerEdit. CheckEntry resolves the entry's index, refuses a second entry for
 * the same trainer, reads that trainer, and renders it with FillTrainerJson the way dump writes
 * it. An entry equal to that rendering is skipped. Any other entry goes to EntryCheck::Run, which
 * compares field by field against the rendering and range-checks only the values that differ.
 * Problems collect in the ApplyResult, capped at kListedProblems, while each change line and its
 * expected value goes into the edit. EntryChecks carries the read buffers and the per-trainer
 * entry numbers from one entry to the next.
 */
#include "cli/EntryCheck.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>
#include <charconv>
#include <span>

namespace tolvane::cli {

namespace {

// A key outside this list is reported as unknown, but the rest of the entry is still checked.
constexpr std::string_view kTrainerKeys[] = {
    "index",      "id",          "name",         "class",   "className", "gender",     "music",
    "sprite",     "items",       "doubleBattle", "unknown", "moneyRate", "prizeMoney", "partyType",
    "partyCount", "partyOffset", "party",        "aiFlags"}; // what `show` prints beside "unknown";
                                                             // the number is what counts
constexpr std::string_view kMemberKeys[] = {"species",  "speciesName",  "level",   "ai",
                                            "heldItem", "heldItemName", "attacks", "attackNames"};

bool IsKey(std::span<const std::string_view> keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The keys of `object` that are not `keys`, quoted and listed: a few at
// most, each cut short, and how many more there are.
std::string UnknownKeys(const Json& object, std::span<const std::string_view> keys) {
    // With 13 unknown keys, 10 are quoted and " and 3 more" is appended.
    constexpr size_t kListed = 10;
    std::string listed;
    size_t count = 0;
    for (const auto& [key, value] : object.items()) {
        if (IsKey(keys, key)) continue;
        if (++count <= kListed) listed += (listed.empty() ? "" : ", ") + QuoteJson(Json(key));
    }
    if (count > kListed) listed += " and " + std::to_string(count - kListed) + " more";
    return listed;
}

// The value of `key` in `object`, or null when it has none: one look
// through its keys, where contains() and [] take one each.
const Json* Find(const Json& object, std::string_view key) {
    const auto at = object.find(key);
    return at == object.end() ? nullptr : &*at;
}

// Only JSON integers count. A floating value such as 5.0, a string or a boolean gives no number,
// and an unsigned value above INT64_MAX is refused rather than wrapped.
std::optional<int64_t> WholeNumber(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    return std::nullopt;
}

// What the party of the loaded trainer allows once it has party type `type`
// (the list showing `viewType`) and `count` members: whether changed members
// can be saved, and how many members an entry lists.
struct PartyState {
    // Whether member changes can be written: the layout is known and the party either has a
    // nonzero ROM pointer or grows and will be moved to a ROM pointer of its own.
    bool Savable = false;
    // How many members an entry must list; 0 when the layout is unknown, or when the party neither
    // grows nor has a ROM pointer.
    int32_t Shown = 0;
};
// `readable` and `Savable` differ only in that Savable also refuses a zero pointer when the party
// does not grow. So a zero-pointer party is shown and listed, yet its members cannot be changed.
PartyState PartyStateOf(const StoredTrainer& read, int type, int32_t count) {
    const int32_t pointer = read.Value.Record.PartyPointer();
    // The party then needs more room than it has, and must be moved.
    const bool grows = NeedsRepoint(read.Room, type, count);
    // A party that grows gets a ROM pointer of its own when it is moved.
    const bool readable = IsKnownPartyType(type) && (grows || IsRomPointer(pointer));
    return {IsKnownPartyType(type) && ((pointer != 0 && IsRomPointer(pointer)) || grows),
            readable ? PartyMembersToTransfer(count) : 0};
}

// Checks one entry against the trainer the editor has just loaded.
class EntryCheck {
  public:
    // Holds references only; CheckEntry builds it as a temporary and runs it at once, while the
    // entry and the stored rendering are still alive.
    EntryCheck(const OpenedRom& rom, const StoredTrainer& read, const Json& entry,
               const Json& stored, TrainerEdit& edit, ApplyResult& problems)
        : m_rom(rom), m_read(read), m_entry(entry), m_stored(stored), m_edit(edit),
          m_problems(problems) {}

    void Run();

  private:
    // Every problem is prefixed with the entry's place, such as "entry 4 (trainer 003): ".
    void Problem(const std::string& text) { AddProblem(m_problems, m_edit.Where + ": " + text); }
    // Records both a readable change line and a (label, value) pair. The labels use the same
    // "party[0].attacks[1]" form that ValueAt reads.
    void Change(const std::string& label, const Json& before, const Json& after) {
        m_edit.Changes.push_back(m_edit.Id + " " + label + ": " +
                                 (before.is_discarded() ? "-" : QuoteJson(before)) + " -> " +
                                 QuoteJson(after));
        m_edit.Expected.push_back({label, after});
    }
    // A whole number in [min, max]; returns it when it differs from `before`.
    // label() names the value in a problem (made only then: most values are
    // in range).
    template <typename Label>
    std::optional<int64_t> Number(const Json& value, const Json& before, const Label& label,
                                  int64_t min, int64_t max);
    // A key absent from the entry is left as stored, with no problem. A change is recorded only
    // when the value is a whole number that differs from the stored one and lies in range.
    std::optional<int64_t> Field(const char* key, int64_t min, int64_t max) {
        const Json* value = Find(m_entry, key);
        if (!value) return std::nullopt;
        const Json& before = m_stored[key];
        auto changed = Number(
            *value, before, [key] { return std::string(key); }, min, max);
        if (changed) Change(key, before, *value);
        return changed;
    }
    // A name the editor writes into a field of `size` bytes when `fits` allows it.
    std::optional<std::u16string> NameField(const char* key, size_t size,
                                            bool (*fits)(std::u16string_view));
    void CheckParty(int type, int32_t count, bool countChanged);
    void CheckMember(size_t m, const Json& member, const Json& stored, int type);

    const OpenedRom& m_rom;
    const StoredTrainer& m_read;
    const Json& m_entry;
    const Json& m_stored;
    TrainerEdit& m_edit;
    ApplyResult& m_problems;
};

template <typename Label>
std::optional<int64_t> EntryCheck::Number(const Json& value, const Json& before, const Label& label,
                                          int64_t min, int64_t max) {
    // The order matters: the type test comes first, then sameness, then range. So an unchanged
    // value outside the range, such as a stored music number the range does not cover and that the
    // entry repeats, passes without a problem.
    const auto n = WholeNumber(value);
    if (!n) {
        Problem(label() + " must be a whole number, not " + QuoteJson(value));
        return std::nullopt;
    }
    if (Same(value, before)) return std::nullopt;
    if (*n < min || *n > max) {
        Problem(label() + " must be " + std::to_string(min) + " to " + std::to_string(max) +
                ", not " + QuoteJson(value));
        return std::nullopt;
    }
    return n;
}

// The raw value is compared with the stored one, and then again after the game's gender glyphs are
// converted to "[m]"/"[f]" tags, so either spelling of an unchanged name changes nothing. Only a
// real change goes on to the checks for a Japanese ROM, emptiness, the character set and the byte
// size, in that order. The tagged form is both recorded and returned.
std::optional<std::u16string> EntryCheck::NameField(const char* key, size_t size,
                                                    bool (*fits)(std::u16string_view)) {
    const Json* found = Find(m_entry, key);
    if (!found) return std::nullopt;
    const Json& value = *found;
    if (value == m_stored[key]) return std::nullopt;
    if (!value.is_string()) {
        Problem(std::string(key) + " must be a text, not " + QuoteJson(value));
        return std::nullopt;
    }
    const std::u16string text = FromUtf8(value.get<std::string>());
    // The signs are stored as the game's glyphs, which read back as "[m]" and "[f]".
    const std::u16string shownText = WithSignTags(text);
    const Json shown = ToUtf8(shownText);
    if (shown == m_stored[key]) return std::nullopt;
    if (m_rom.Rom.IsJapanese()) {
        Problem(std::string(key) + " cannot be changed in a Japanese ROM");
        return std::nullopt;
    }
    if (text.empty()) {
        Problem(std::string(key) + " cannot be empty");
        return std::nullopt;
    }
    if (const auto bad = FirstUnstorableCharacter(text)) {
        Problem(std::string(key) + " " + QuoteJson(value) + ": character " +
                std::to_string(bad->Position) + ", \"" + ToUtf8(bad->Character) +
                "\", is not in the game's character set");
        return std::nullopt;
    }
    if (!fits(text)) {
        Problem(std::string(key) + " " + QuoteJson(value) + " does not fit its " +
                std::to_string(size) + " bytes");
        return std::nullopt;
    }
    Change(key, m_stored[key], shown);
    return shownText;
}

// Fields are checked in this order because later checks read earlier results. className uses the
// new class, and doubleBattle and CheckParty use the new partyType and partyCount.
void EntryCheck::Run() {
    const RomLists& lists = m_rom.Lists;
    // A list of 256 names allows 0 to 255; an empty list gives -1, so every value is then out of
    // range.
    auto listMax = [](const NameList& list) { return static_cast<int64_t>(list.size()) - 1; };

    m_edit.Name = NameField("name", kTrainerNameSize, &TrainerNameFits);
    if (auto n = Field("class", 0, listMax(lists.Classes))) m_edit.Class = static_cast<int>(*n);
    if (auto n = Field("moneyRate", kMoneyRateRange.Min, kMoneyRateRange.Max))
        m_edit.MoneyRate = static_cast<int>(*n);
    if (auto n = Field("music", kMusicRange.Min, kMusicRange.Max))
        m_edit.Music = static_cast<int>(*n);
    if (auto n = Field("sprite", 0, m_rom.Rom.Profile.MaxSprite))
        m_edit.Sprite = static_cast<int>(*n);
    if (auto n = Field("unknown", INT32_MIN, INT32_MAX)) m_edit.Unknown = static_cast<int32_t>(*n);
    if (auto n = Field("partyType", 0, 3)) m_edit.PartyType = static_cast<int>(*n);
    // A trainer without members may keep none; one with members keeps one at least.
    if (auto n = Field("partyCount", m_read.Value.PartyCount() < 1 ? 0 : kPartyCountRange.Min,
                       kPartyCountRange.Max))
        m_edit.PartyCount = static_cast<int>(*n);

    // Only the strings "M" and "F" are accepted; anything else, even a matching number, is a
    // problem.
    if (m_entry.contains("gender")) {
        const Json& g = m_entry["gender"];
        if (g != "M" && g != "F")
            Problem("gender must be \"M\" or \"F\", not " + QuoteJson(g));
        else if (g != m_stored["gender"]) {
            m_edit.Female = g == "F";
            Change("gender", m_stored["gender"], g);
        }
    }

    if (m_entry.contains("items")) {
        const Json& items = m_entry["items"];
        // Exactly four items are needed; a shorter or longer list is refused as a whole, and none
        // of its items is checked.
        if (!items.is_array() || items.size() != 4) {
            Problem("items must be a list of four item numbers, not " + QuoteJson(items));
        } else {
            for (size_t i = 0; i < 4; ++i) {
                auto label = [i] { return "items[" + std::to_string(i) + "]"; };
                if (auto n =
                        Number(items[i], m_stored["items"][i], label, 0, listMax(lists.Items))) {
                    m_edit.Items[i] = static_cast<int>(*n);
                    Change(label(), m_stored["items"][i], items[i]);
                }
            }
        }
    }

    // Field already keeps a new class inside the class list, so this refusal can only fire for a
    // stored class that lies outside it.
    const int resultClass = m_edit.Class.value_or(m_stored["class"].get<int>());
    if (m_entry.contains("className") && m_entry["className"] != m_stored["className"] &&
        static_cast<size_t>(resultClass) >= lists.Classes.size())
        Problem("class " + std::to_string(resultClass) +
                " has no entry in the class list, so its name cannot be set");
    else
        m_edit.ClassName = NameField("className", kClassNameSize, &ClassNameFits);

    // The offset is shown but read-only: any difference is a problem, and nothing is applied.
    if (m_entry.contains("partyOffset") && m_entry["partyOffset"] != m_stored["partyOffset"])
        Problem("partyOffset " + QuoteJson(m_entry["partyOffset"]) + " is not the ROM's " +
                QuoteJson(m_stored["partyOffset"]) +
                ": it cannot be set (--repoint moves a party that outgrows its bytes; after a "
                "move, dump the ROM again)");

    const int type = m_edit.PartyType.value_or(m_stored["partyType"].get<int>());
    const int32_t count = m_edit.PartyCount.value_or(m_stored["partyCount"].get<int32_t>());

    // The value is applied only when it is 0 or 1 and either it or partyCount changed, and only
    // for two or more members. Example: partyCount goes from 3 to 1 while the entry keeps
    // doubleBattle 1, which is a problem. With 0 and one member, nothing is set. When only
    // partyCount changed, the kept value is set and expected without a change line.
    if (m_entry.contains("doubleBattle")) {
        const Json& value = m_entry["doubleBattle"];
        const auto changed = Number(
            value, m_stored["doubleBattle"], [] { return std::string("doubleBattle"); }, 0, 1);
        if (changed) Change("doubleBattle", m_stored["doubleBattle"], value);
        const auto wanted = WholeNumber(value);
        if (wanted && (*wanted == 0 || *wanted == 1) && (changed || m_edit.PartyCount)) {
            if (count >= 2) {
                m_edit.DoubleBattle = static_cast<int>(*wanted);
                if (!changed) m_edit.Expected.push_back({"doubleBattle", value});
            } else if (*wanted == 1) {
                Problem("doubleBattle 1 needs two or more party members");
            }
        }
    }

    CheckParty(type, count, m_edit.PartyCount.has_value());
}

// Without a "party" key, the entry passes unless the trainer now shows more members than are
// stored, since new members would have no values. With the key, the list must match `shown`
// exactly; members beyond the stored ones are checked against Missing, so all their values count
// as changes.
void EntryCheck::CheckParty(int type, int32_t count, bool countChanged) {
    const int32_t pointer = m_read.Value.Record.PartyPointer();
    const PartyState state = PartyStateOf(m_read, type, count);
    const bool savable = state.Savable;
    const int32_t shown = state.Shown;
    const Json& stored = m_stored["party"];

    if (!m_entry.contains("party")) {
        if (shown > static_cast<int32_t>(stored.size()))
            Problem("party must list all " + std::to_string(shown) +
                    " members: the new ones have no values yet");
        return;
    }
    const Json& party = m_entry["party"];
    if (!party.is_array()) {
        Problem("party must be a list of members, not " + QuoteJson(party));
        return;
    }
    if (static_cast<int64_t>(party.size()) != shown) {
        Problem("party lists " + std::to_string(party.size()) + " members, but the trainer has " +
                std::to_string(shown) + (countChanged ? " with the new partyCount" : "") +
                " (partyCount " + std::to_string(count) + ")");
        return;
    }
    m_edit.Members.resize(party.size());
    for (size_t m = 0; m < party.size(); ++m)
        CheckMember(m, party[m], m < stored.size() ? stored[m] : Missing(), type);

    const bool memberChanged = std::any_of(m_edit.Members.begin(), m_edit.Members.end(),
                                           [](const MemberEdit& me) { return me.Any(); });
    // The reason is picked in order: unknown layout first, then a zero pointer, otherwise a
    // pointer outside the ROM.
    if (memberChanged && !savable) {
        std::string why;
        if (!IsKnownPartyType(type))
            why = "party type " + std::to_string(type) + " has no members the editor reads";
        else if (pointer == 0)
            why = "the trainer has no party bytes (party offset 0)";
        else
            why = "the party pointer is not a ROM pointer";
        Problem("party members cannot be changed: " + why);
    }
}

// Unknown keys are reported, but the member's other keys are still checked. For a new member,
// every stored value is Missing, so Same never matches and each given value is both range-checked
// and recorded.
void EntryCheck::CheckMember(size_t m, const Json& member, const Json& stored, int type) {
    const RomLists& lists = m_rom.Lists;
    const std::string at = "party[" + std::to_string(m) + "]";
    if (!member.is_object()) {
        Problem(at + " must be an object, not " + QuoteJson(member));
        return;
    }
    const std::string unknown = UnknownKeys(member, kMemberKeys);
    if (!unknown.empty()) Problem(at + " has unknown keys: " + unknown);

    const bool isNew = stored.is_discarded();
    auto storedValue = [&](const char* key) -> const Json& {
        const Json* value = isNew ? nullptr : Find(stored, key);
        return value ? *value : Missing();
    };
    MemberEdit& edit = m_edit.Members[m];
    auto number = [&](const char* key, int64_t min, int64_t max) -> std::optional<int> {
        const Json* value = Find(member, key);
        if (!value) return std::nullopt;
        const Json& before = storedValue(key);
        auto label = [&at, key] { return at + "." + key; };
        const auto n = Number(*value, before, label, min, max);
        if (!n) return std::nullopt;
        Change(label(), before, *value);
        return static_cast<int>(*n);
    };
    const int64_t maxItem = static_cast<int64_t>(lists.Items.size()) - 1;
    const int64_t maxMove = static_cast<int64_t>(lists.Moves.size()) - 1;
    edit.Species = number("species", 0, static_cast<int64_t>(lists.Species.size()) - 1);
    edit.Level = number("level", kLevelRange.Min, kLevelRange.Max);
    edit.Ai = number("ai", kAiRange.Min, kAiRange.Max);

    // Layouts 2 and 3 carry a held item, and layouts 1 and 3 carry attacks. A value that merely
    // repeats the stored one passes even under a layout without that field.
    const bool hasItem = type == 2 || type == 3;
    const bool hasAttacks = type == 1 || type == 3;
    if (member.contains("heldItem")) {
        if (hasItem)
            edit.HeldItem = number("heldItem", 0, maxItem);
        else if (!Same(member["heldItem"], storedValue("heldItem")))
            Problem(at + ".heldItem needs party type 2 or 3 (the type is " + std::to_string(type) +
                    ")");
    }
    if (member.contains("attacks")) {
        const Json& attacks = member["attacks"];
        const Json& before = storedValue("attacks");
        if (!attacks.is_array() || attacks.size() != 4) {
            Problem(at + ".attacks must be a list of four move numbers, not " + QuoteJson(attacks));
        } else if (!hasAttacks) {
            if (!Same(attacks, before))
                Problem(at + ".attacks need party type 1 or 3 (the type is " +
                        std::to_string(type) + ")");
        } else {
            for (size_t a = 0; a < 4; ++a) {
                auto label = [&at, a] { return at + ".attacks[" + std::to_string(a) + "]"; };
                const Json& old = before.is_array() ? before[a] : Missing();
                if (auto n = Number(attacks[a], old, label, 0, maxMove)) {
                    edit.Attacks[a] = static_cast<int>(*n);
                    Change(label(), old, attacks[a]);
                }
            }
        }
    }
}

// How a problem names entry `n` (counted from 0), and the trainer it gives
// when that is known: "entry 4 (trainer 003)".
std::string EntryWhere(size_t n, std::optional<int32_t> trainer = std::nullopt) {
    std::string where = "entry ";
    where += std::to_string(n + 1);
    if (trainer) {
        where += " (trainer ";
        where += ToHexLowDigits(*trainer, 3);
        where += ')';
    }
    return where;
}

} // namespace

// Follows a label such as "party[1].attacks[2]". It finds "party", takes element 1, skips the dot,
// finds "attacks", then takes element 2. An index that is not all digits, is past the end, or
// applies to a non-list gives null, and so does a missing key. A label with no closing ']' takes
// the rest of the label as the index.
const Json* ValueAt(const Json& object, std::string_view label) {
    const Json* value = &object;
    size_t at = 0;
    while (value && at < label.size()) {
        if (label[at] == '[') {
            // A list index: "[1]".
            const size_t end = std::min(label.find(']', at), label.size());
            size_t index = 0;
            const auto [next, fault] =
                std::from_chars(label.data() + at + 1, label.data() + end, index);
            value = fault == std::errc() && next == label.data() + end && value->is_array() &&
                            index < value->size()
                        ? &(*value)[index]
                        : nullptr;
            at = end + 1;
            continue;
        }
        if (label[at] == '.') ++at;
        const size_t end = std::min(label.find_first_of(".[", at), label.size());
        value = Find(*value, label.substr(at, end - at));
        at = end;
    }
    return value;
}

bool MemberEdit::Any() const {
    return Species || Level || Ai || HeldItem ||
           std::any_of(Attacks.begin(), Attacks.end(), [](const auto& a) { return a.has_value(); });
}

// The first kListedProblems problems are kept as text, and any beyond that are only counted.
void AddProblem(ApplyResult& result, std::string text) {
    if (result.Problems.size() < kListedProblems)
        result.Problems.push_back(std::move(text));
    else
        ++result.MoreProblems;
}

// A discarded value never equals anything, itself included, so a missing stored value always
// counts as a difference.
bool Same(const Json& a, const Json& b) {
    return !a.is_discarded() && !b.is_discarded() && a == b;
}

// One static discarded value, returned by reference, so callers can bind a const Json& to "no
// value" without a temporary.
const Json& Missing() {
    static const Json missing(Json::value_t::discarded);
    return missing;
}

// EntryOfTrainer has one slot per trainer, each holding the 1-based number of the entry that named
// it, or 0 for none. LastId is the highest index in three hex digits.
EntryChecks::EntryChecks(RomFile& file, const OpenedRom& rom)
    : File(file), Rom(rom), Names(rom.Lists),
      Trainers(static_cast<int64_t>(rom.Lists.Trainers.size())),
      LastId(ToHexLowDigits(static_cast<int32_t>(Trainers - 1), 3)),
      EntryOfTrainer(static_cast<size_t>(Trainers)) {}

// Unknown keys are reported but do not stop the entry. A missing index, an index out of range, or
// a trainer already named stops it after one problem. The trainer is claimed before it is read, so
// a later entry for a trainer that failed to read is still refused as a duplicate.
void CheckEntry(size_t n, const Json& entry, EntryChecks& checks, ApplyResult& result) {
    const int64_t trainers = checks.Trainers;
    const std::string where = EntryWhere(n);
    if (!entry.is_object()) {
        AddProblem(result, where + ": must be a trainer object, not " + QuoteJson(entry));
        return;
    }
    const std::string unknown = UnknownKeys(entry, kTrainerKeys);
    // -1 stands for an index that is missing or no whole number.
    // The index as a number, or as the list shows it ("19E", "0x19E").
    int64_t index = -1;
    if (entry.contains("index")) {
        const Json& value = entry["index"];
        if (value.is_string())
            index = ParseHexIndex(value.get<std::string>()).value_or(-1);
        else
            index = WholeNumber(value).value_or(-1);
    }
    const bool listed = index >= 0 && index < trainers;
    if (!unknown.empty())
        AddProblem(result,
                   where +
                       (listed ? " (trainer " + ToHexLowDigits(static_cast<int32_t>(index), 3) + ")"
                               : "") +
                       ": unknown keys: " + unknown);
    if (!entry.contains("index")) {
        AddProblem(result, where + ": index is required");
        return;
    }
    if (!listed) {
        AddProblem(result, where + ": index " + QuoteJson(entry["index"]) +
                               " is not a trainer of this ROM (0 to " +
                               std::to_string(trainers - 1) + ", 000 to " + checks.LastId + ")");
        return;
    }
    TrainerEdit edit;
    edit.Index = static_cast<int32_t>(index);
    edit.Id = ToHexLowDigits(edit.Index, 3);
    edit.Where = EntryWhere(n, edit.Index);
    size_t& given = checks.EntryOfTrainer[static_cast<size_t>(edit.Index)];
    if (given != 0) {
        AddProblem(result,
                   edit.Where + ": the trainer is also given by entry " + std::to_string(given));
        return;
    }
    // Stored as n + 1 so that 0 can mean no entry yet: the first entry is recorded as 1.
    given = n + 1;
    if (auto read = ReadTrainerForShow(checks.File, checks.Rom, edit.Index, checks.Read); !read) {
        AddProblem(result, edit.Where + ": " + read.error().Description);
        return;
    }
    // An entry that is the trainer's object as dump writes it changes
    // nothing and has nothing to check: the usual case in a whole dump.
    FillTrainerJson(checks.Stored, checks.Read.Value, checks.Rom, checks.Names);
    if (entry == checks.Stored) return;
    EntryCheck(checks.Rom, checks.Read, entry, checks.Stored, edit, result).Run();
    if (edit.Any()) checks.Edits.push_back(std::move(edit));
}

} // namespace tolvane::cli
