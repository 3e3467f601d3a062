#include "cli/Apply.h"

#include "rom/Pointers.h"
#include "space/Occupancy.h"
#include "space/Relocation.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <set>

namespace tolvane::cli {

namespace {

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

std::string Text(const Json& value) {
    return QuoteJson(value);
}

constexpr size_t kQuoteLength = 60;

// The start of a value's JSON text, a little past `limit` characters at most.
void AppendPrefix(std::string& out, const Json& value, size_t limit) {
    if (out.size() > limit) return;
    if (value.is_array() || value.is_object()) {
        out += value.is_array() ? '[' : '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= limit; ++it) {
            if (!first) out += ',';
            first = false;
            if (value.is_object()) {
                AppendPrefix(out, Json(it.key()), limit);
                out += ':';
            }
            AppendPrefix(out, *it, limit);
        }
        out += value.is_array() ? ']' : '}';
        return;
    }
    if (value.is_string() && value.get_ref<const std::string&>().size() > limit) {
        // Only as much of a long text as can be shown.
        out += Json(value.get_ref<const std::string&>().substr(0, limit))
                   .dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A text cut to `limit` bytes, not inside a UTF-8 sequence, marked as cut.
std::string Shortened(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text + "...";
}

// The keys of `object` that are not `keys`, quoted and listed: a few at
// most, each cut short, and how many more there are.
std::string UnknownKeys(const Json& object, std::span<const std::string_view> keys) {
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

// The problems of a run: the first kListedProblems in words, the rest counted.
void AddProblem(ApplyResult& result, std::string text) {
    if (result.Problems.size() < kListedProblems)
        result.Problems.push_back(std::move(text));
    else
        ++result.MoreProblems;
}

// Equality where a missing value (discarded) equals nothing, not even another
// missing value: the library's operators answer false both ways for those.
bool Same(const Json& a, const Json& b) {
    return !a.is_discarded() && !b.is_discarded() && a == b;
}

// The value of a key that is not there, by reference: a member the ROM does
// not have yet, a field its party type has not.
const Json& Missing() {
    static const Json missing(Json::value_t::discarded);
    return missing;
}

std::optional<int64_t> WholeNumber(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    return std::nullopt;
}

struct MemberEdit {
    std::optional<int> Species, Level, Ai, HeldItem;
    std::array<std::optional<int>, 4> Attacks;
    bool Any() const {
        return Species || Level || Ai || HeldItem ||
               std::any_of(Attacks.begin(), Attacks.end(),
                           [](const auto& a) { return a.has_value(); });
    }
};

struct Expectation {
    std::string Label; // "party[1].level"
    Json::json_pointer Pointer;
    Json Value;
};

// What one entry changes, relative to the trainer as the ROM held it.
struct TrainerEdit {
    int32_t Index = 0;
    std::string Id, Where;
    std::optional<std::u16string> Name, ClassName;
    std::optional<int> Class, Music, Sprite, MoneyRate, PartyType, PartyCount;
    std::optional<bool> Female;
    std::array<std::optional<int>, 4> Items;
    std::optional<int32_t> Unknown;
    // The double-battle value to hold once the party has two or more members.
    std::optional<int> DoubleBattle;
    std::vector<MemberEdit> Members;
    std::vector<Expectation> Expected;
    std::vector<std::string> Changes;
    bool Any() const { return !Expected.empty(); }
};

// An edit as the checks leave it. One that whole numbers alone make keeps
// only its trainer, its entry and its numbers until it is saved, so that a
// file that changes every trainer holds little more than its numbers
// meanwhile, and is read back number by number; any other is kept whole.
struct PlannedEdit {
    int32_t Index = 0;
    size_t Entry = 0; // counted from 0
    std::vector<NumberChange> Numbers;
    std::unique_ptr<TrainerEdit> Whole;
};

struct UnstorableCharacter {
    size_t Position = 0;   // counted in characters from 1
    std::string Character; // as UTF-8
    std::string Hint;      // how to write it instead, when there is a way
};

bool IsSurrogatePair(std::u16string_view text, size_t k) {
    return text[k] >= 0xD800 && text[k] <= 0xDBFF && k + 1 < text.size() && text[k + 1] >= 0xDC00 &&
           text[k + 1] <= 0xDFFF;
}

// The first character of `text` that the game's text has no byte for, with
// its position as a person counts it.
std::optional<UnstorableCharacter> FirstUnstorableCharacter(std::u16string_view text) {
    const auto at = FindUnencodableChar(text);
    if (!at) return std::nullopt;
    UnstorableCharacter bad;
    for (size_t k = 0; k <= *at; ++k, ++bad.Position)
        if (IsSurrogatePair(text, k)) ++k;
    const bool pair = IsSurrogatePair(text, *at);
    bad.Character = ToUtf8(text.substr(*at, pair ? 2 : 1));
    if (text[*at] == u'\u2642') bad.Hint = "; write the male sign as [m]";
    if (text[*at] == u'\u2640') bad.Hint = "; write the female sign as [f]";
    return bad;
}

// Values whose bytes other trainers can use too: a shared party, and what
// belongs to the trainer's class (its name and money rate).
bool SharedWithOtherTrainers(const std::string& label) {
    return label.starts_with("party") || label == "className" || label == "moneyRate" ||
           label == "prizeMoney";
}

// What the party of the loaded trainer allows once it has party type `type`
// (the list showing `viewType`) and `count` members: whether changed members
// can be saved, and how many members an entry lists.
struct PartyState {
    bool Savable = false;
    int32_t Shown = 0;
};
PartyState PartyStateOf(const TrainerEditor& e, int type, int viewType, int32_t count) {
    const int32_t pointer = e.CurrentTrainer.PartyPointer();
    // The editor's repoint alert: the party then needs more room than it has.
    const bool grows = e.NeedsRepoint(viewType, count);
    // A party that grows gets a ROM pointer of its own when it is moved.
    const bool readable = IsKnownPartyType(type) && (grows || IsRomPointer(pointer));
    return {IsKnownPartyType(type) && ((pointer != 0 && IsRomPointer(pointer)) || grows),
            readable ? PartyMembersToTransfer(count) : 0};
}

// Checks one entry against the trainer the editor has just loaded.
class EntryCheck {
  public:
    EntryCheck(const TrainerEditor& editor, const Json& entry, const Json& stored,
               TrainerEdit& edit, ApplyResult& problems)
        : m_editor(editor), m_entry(entry), m_stored(stored), m_edit(edit), m_problems(problems) {}

    void Run();

  private:
    void Problem(const std::string& text) { AddProblem(m_problems, m_edit.Where + ": " + text); }
    void Change(const std::string& label, const std::string& pointer, const Json& before,
                const Json& after) {
        m_edit.Changes.push_back(m_edit.Id + " " + label + ": " +
                                 (before.is_discarded() ? "-" : Text(before)) + " -> " +
                                 Text(after));
        m_edit.Expected.push_back({label, Json::json_pointer(pointer), after});
    }
    // A whole number in [min, max]; returns it when it differs from `before`.
    std::optional<int64_t> Number(const Json& value, const Json& before, const std::string& label,
                                  int64_t min, int64_t max);
    std::optional<int64_t> Field(const char* key, int64_t min, int64_t max) {
        if (!m_entry.contains(key)) return std::nullopt;
        auto changed = Number(m_entry[key], m_stored[key], key, min, max);
        if (changed) Change(key, std::string("/") + key, m_stored[key], m_entry[key]);
        return changed;
    }
    // A name the editor writes into a field of `size` bytes when `fits` allows it.
    std::optional<std::u16string> NameField(const char* key, size_t size,
                                            bool (*fits)(std::u16string_view));
    void CheckParty(int type, int32_t count, bool countChanged);
    void CheckMember(size_t m, const Json& member, const Json& stored, int type);

    const TrainerEditor& m_editor;
    const Json& m_entry;
    const Json& m_stored;
    TrainerEdit& m_edit;
    ApplyResult& m_problems;
};

std::optional<int64_t> EntryCheck::Number(const Json& value, const Json& before,
                                          const std::string& label, int64_t min, int64_t max) {
    const auto n = WholeNumber(value);
    if (!n) {
        Problem(label + " must be a whole number, not " + Text(value));
        return std::nullopt;
    }
    if (Same(value, before)) return std::nullopt;
    if (*n < min || *n > max) {
        Problem(label + " must be " + std::to_string(min) + " to " + std::to_string(max) +
                ", not " + Text(value));
        return std::nullopt;
    }
    return n;
}

std::optional<std::u16string> EntryCheck::NameField(const char* key, size_t size,
                                                    bool (*fits)(std::u16string_view)) {
    if (!m_entry.contains(key)) return std::nullopt;
    const Json& value = m_entry[key];
    if (value == m_stored[key]) return std::nullopt;
    if (!value.is_string()) {
        Problem(std::string(key) + " must be a text, not " + Text(value));
        return std::nullopt;
    }
    if (m_editor.Rom().IsJapanese()) {
        Problem(std::string(key) + " cannot be changed in a Japanese ROM");
        return std::nullopt;
    }
    const std::u16string text = FromUtf8(value.get<std::string>());
    if (text.empty()) {
        Problem(std::string(key) + " cannot be empty");
        return std::nullopt;
    }
    if (const auto bad = FirstUnstorableCharacter(text)) {
        Problem(std::string(key) + " " + Text(value) + ": character " +
                std::to_string(bad->Position) + ", \"" + bad->Character +
                "\", is not in the game's character set" + bad->Hint);
        return std::nullopt;
    }
    if (!fits(text)) {
        Problem(std::string(key) + " " + Text(value) + " does not fit its " + std::to_string(size) +
                " bytes");
        return std::nullopt;
    }
    Change(key, std::string("/") + key, m_stored[key], value);
    return text;
}

void EntryCheck::Run() {
    const TrainerEditor& e = m_editor;
    const EditorView& v = e.View();
    const RomLists& lists = e.Lists();
    auto listMax = [](const NameList& list) { return static_cast<int64_t>(list.size()) - 1; };

    m_edit.Name = NameField("name", kTrainerNameSize, &TrainerEditor::TrainerNameFits);
    if (auto n = Field("class", 0, listMax(lists.Classes))) m_edit.Class = static_cast<int>(*n);
    if (auto n = Field("moneyRate", v.MoneyRate.Min(), v.MoneyRate.Max()))
        m_edit.MoneyRate = static_cast<int>(*n);
    if (auto n = Field("music", v.Music.Min(), v.Music.Max())) m_edit.Music = static_cast<int>(*n);
    if (auto n = Field("sprite", v.Sprite.Min(), v.Sprite.Max()))
        m_edit.Sprite = static_cast<int>(*n);
    if (auto n = Field("unknown", INT32_MIN, INT32_MAX)) m_edit.Unknown = static_cast<int32_t>(*n);
    if (auto n = Field("partyType", 0, 3)) m_edit.PartyType = static_cast<int>(*n);
    if (auto n = Field("partyCount", v.PartySize.Min(), v.PartySize.Max()))
        m_edit.PartyCount = static_cast<int>(*n);

    if (m_entry.contains("gender")) {
        const Json& g = m_entry["gender"];
        if (g != "M" && g != "F")
            Problem("gender must be \"M\" or \"F\", not " + Text(g));
        else if (g != m_stored["gender"]) {
            m_edit.Female = g == "F";
            Change("gender", "/gender", m_stored["gender"], g);
        }
    }

    if (m_entry.contains("items")) {
        const Json& items = m_entry["items"];
        if (!items.is_array() || items.size() != 4) {
            Problem("items must be a list of four item numbers, not " + Text(items));
        } else {
            for (size_t i = 0; i < 4; ++i) {
                const std::string label = "items[" + std::to_string(i) + "]";
                if (auto n =
                        Number(items[i], m_stored["items"][i], label, 0, listMax(lists.Items))) {
                    m_edit.Items[i] = static_cast<int>(*n);
                    Change(label, "/items/" + std::to_string(i), m_stored["items"][i], items[i]);
                }
            }
        }
    }

    const int resultClass = m_edit.Class.value_or(m_stored["class"].get<int>());
    if (m_entry.contains("className") && m_entry["className"] != m_stored["className"] &&
        static_cast<size_t>(resultClass) >= lists.Classes.size())
        Problem("class " + std::to_string(resultClass) +
                " has no entry in the class list, so its name cannot be set");
    else
        m_edit.ClassName = NameField("className", kClassNameSize, &TrainerEditor::ClassNameFits);

    if (m_entry.contains("partyOffset") && m_entry["partyOffset"] != m_stored["partyOffset"])
        Problem("partyOffset " + Text(m_entry["partyOffset"]) + " is not the ROM's " +
                Text(m_stored["partyOffset"]) +
                ": it cannot be set (--repoint moves a party that outgrows its bytes; after a "
                "move, dump the ROM again)");

    const int type = m_edit.PartyType.value_or(m_stored["partyType"].get<int>());
    const int32_t count = m_edit.PartyCount.value_or(m_stored["partyCount"].get<int32_t>());

    if (m_entry.contains("doubleBattle")) {
        const Json& value = m_entry["doubleBattle"];
        const auto changed = Number(value, m_stored["doubleBattle"], "doubleBattle", 0, 1);
        if (changed) Change("doubleBattle", "/doubleBattle", m_stored["doubleBattle"], value);
        const auto wanted = WholeNumber(value);
        if (wanted && (*wanted == 0 || *wanted == 1) && (changed || m_edit.PartyCount)) {
            if (count >= 2) {
                m_edit.DoubleBattle = static_cast<int>(*wanted);
                if (!changed)
                    m_edit.Expected.push_back(
                        {"doubleBattle", Json::json_pointer("/doubleBattle"), value});
            } else if (*wanted == 1) {
                Problem("doubleBattle 1 needs two or more party members");
            }
        }
    }

    CheckParty(type, count, m_edit.PartyCount.has_value());
}

void EntryCheck::CheckParty(int type, int32_t count, bool countChanged) {
    const TrainerEditor& e = m_editor;
    const int32_t pointer = e.CurrentTrainer.PartyPointer();
    const PartyState state =
        PartyStateOf(e, type, m_edit.PartyType.value_or(e.View().PartyType), count);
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
        Problem("party must be a list of members, not " + Text(party));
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

void EntryCheck::CheckMember(size_t m, const Json& member, const Json& stored, int type) {
    const RomLists& lists = m_editor.Lists();
    const EditorView& v = m_editor.View();
    const std::string at = "party[" + std::to_string(m) + "]";
    const std::string pointer = "/party/" + std::to_string(m);
    if (!member.is_object()) {
        Problem(at + " must be an object, not " + Text(member));
        return;
    }
    const std::string unknown = UnknownKeys(member, kMemberKeys);
    if (!unknown.empty()) Problem(at + " has unknown keys: " + unknown);

    const bool isNew = stored.is_discarded();
    auto storedValue = [&](const char* key) -> const Json& {
        return !isNew && stored.contains(key) ? stored[key] : Missing();
    };
    MemberEdit& edit = m_edit.Members[m];
    auto number = [&](const char* key, int64_t min, int64_t max) -> std::optional<int> {
        if (!member.contains(key)) return std::nullopt;
        const Json& before = storedValue(key);
        const auto n = Number(member[key], before, at + "." + key, min, max);
        if (!n) return std::nullopt;
        Change(at + "." + key, pointer + "/" + key, before, member[key]);
        return static_cast<int>(*n);
    };
    const int64_t maxItem = static_cast<int64_t>(lists.Items.size()) - 1;
    const int64_t maxMove = static_cast<int64_t>(lists.Moves.size()) - 1;
    edit.Species = number("species", 0, static_cast<int64_t>(lists.Species.size()) - 1);
    edit.Level = number("level", v.Level.Min(), v.Level.Max());
    edit.Ai = number("ai", v.AiValue.Min(), v.AiValue.Max());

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
            Problem(at + ".attacks must be a list of four move numbers, not " + Text(attacks));
        } else if (!hasAttacks) {
            if (!Same(attacks, before))
                Problem(at + ".attacks need party type 1 or 3 (the type is " +
                        std::to_string(type) + ")");
        } else {
            for (size_t a = 0; a < 4; ++a) {
                const std::string label = at + ".attacks[" + std::to_string(a) + "]";
                const Json& old = before.is_array() ? before[a] : Missing();
                if (auto n = Number(attacks[a], old, label, 0, maxMove)) {
                    edit.Attacks[a] = static_cast<int>(*n);
                    Change(label, pointer + "/attacks/" + std::to_string(a), old, attacks[a]);
                }
            }
        }
    }
}

// Where a number comes in the order the checks above note changes: the
// trainer's own fields as Run takes them, then each member's as CheckMember
// does.
int ChangeRank(NumberField field) {
    using Kind = NumberField::Kind;
    switch (field.Of) {
    case Kind::MoneyRate:
        return 0;
    case Kind::Music:
        return 1;
    case Kind::Sprite:
        return 2;
    case Kind::Unknown:
        return 3;
    case Kind::Item:
        return 4 + field.Slot;
    default:
        break;
    }
    const int inMember = field.Of == Kind::Species    ? 0
                         : field.Of == Kind::Level    ? 1
                         : field.Of == Kind::Ai       ? 2
                         : field.Of == Kind::HeldItem ? 3
                                                      : 4 + field.Slot;
    return 8 + field.Member * 8 + inMember;
}

// The range EntryCheck takes a whole number of field `f` in.
std::pair<int64_t, int64_t> NumberRange(const TrainerEditor& e, NumberField f) {
    using Kind = NumberField::Kind;
    const EditorView& v = e.View();
    const RomLists& lists = e.Lists();
    auto last = [](const NameList& list) { return static_cast<int64_t>(list.size()) - 1; };
    switch (f.Of) {
    case Kind::Music:
        return {v.Music.Min(), v.Music.Max()};
    case Kind::Sprite:
        return {v.Sprite.Min(), v.Sprite.Max()};
    case Kind::Item:
    case Kind::HeldItem:
        return {0, last(lists.Items)};
    case Kind::Unknown:
        return {INT32_MIN, INT32_MAX};
    case Kind::MoneyRate:
        return {v.MoneyRate.Min(), v.MoneyRate.Max()};
    case Kind::Species:
        return {0, last(lists.Species)};
    case Kind::Level:
        return {v.Level.Min(), v.Level.Max()};
    case Kind::Ai:
        return {v.AiValue.Min(), v.AiValue.Max()};
    case Kind::Attack:
        return {0, last(lists.Moves)};
    }
    return {0, -1};
}

// The value of an edit that field `f` sets; the edit's members reach f's.
std::optional<int>& NumberTarget(TrainerEdit& edit, NumberField f) {
    using Kind = NumberField::Kind;
    const auto slot = static_cast<size_t>(f.Slot);
    switch (f.Of) {
    case Kind::Music:
        return edit.Music;
    case Kind::Sprite:
        return edit.Sprite;
    case Kind::Item:
        return edit.Items[slot];
    case Kind::Unknown:
        return edit.Unknown;
    case Kind::MoneyRate:
        return edit.MoneyRate;
    default:
        break;
    }
    MemberEdit& member = edit.Members[static_cast<size_t>(f.Member)];
    switch (f.Of) {
    case Kind::Species:
        return member.Species;
    case Kind::Level:
        return member.Level;
    case Kind::Ai:
        return member.Ai;
    case Kind::HeldItem:
        return member.HeldItem;
    default:
        return member.Attacks[slot];
    }
}

// The edit of entry `n`, which is its trainer's dump object but for the
// whole numbers `changes` lists, checked as EntryCheck checks it; the editor
// holds the trainer as LoadTrainerForShow loads it. Nothing when a number is
// out of its range or a member changes in a party that cannot be saved: the
// entry then goes through EntryCheck, which says why.
std::optional<PlannedEdit> EditOfNumbers(const TrainerEditor& e, int32_t index, size_t n,
                                         std::vector<NumberChange>& changes) {
    const int type = e.CurrentTrainer.PartyType();
    const int32_t count = e.CurrentTrainer.PartyCount();
    const int32_t shown = ShownMembers(type, count, e.CurrentTrainer.PartyPointer());
    bool memberChanged = false;
    for (const NumberChange& c : changes) {
        if (c.Field.Member >= shown) return std::nullopt;
        const auto [min, max] = NumberRange(e, c.Field);
        if (c.After < min || c.After > max) return std::nullopt;
        memberChanged = memberChanged || c.Field.Member >= 0;
    }
    const PartyState party = PartyStateOf(e, type, e.View().PartyType, count);
    if (shown != party.Shown || (memberChanged && !party.Savable)) return std::nullopt;
    std::stable_sort(changes.begin(), changes.end(),
                     [](const NumberChange& a, const NumberChange& b) {
                         return ChangeRank(a.Field) < ChangeRank(b.Field);
                     });
    // A copy of its own size: `changes` keeps its room for the next entry.
    return PlannedEdit{index, n, {changes.begin(), changes.end()}, nullptr};
}

// Puts the values that `numbers` give in the fields of `edit`, as EditTrainer
// takes them, for the trainer the editor has loaded.
void SetValuesOfNumbers(const TrainerEditor& e, std::span<const NumberChange> numbers,
                        TrainerEdit& edit) {
    edit.Members.resize(static_cast<size_t>(ShownMembers(e.CurrentTrainer.PartyType(),
                                                         e.CurrentTrainer.PartyCount(),
                                                         e.CurrentTrainer.PartyPointer())));
    for (const NumberChange& c : numbers) {
        if (c.Field.Member >= std::ssize(edit.Members))
            edit.Members.resize(static_cast<size_t>(c.Field.Member) + 1);
        NumberTarget(edit, c.Field) = static_cast<int>(c.After);
    }
}

// The change lines of trainer `id`'s edit made from `numbers` ("01A
// party[2].level: 32 -> 33"), each made in one string of its own length.
void AddNumberChangeLines(const std::string& id, std::span<const NumberChange> numbers,
                          std::vector<std::string>& lines) {
    std::string line;
    for (const NumberChange& c : numbers) {
        line.assign(id);
        line += ' ';
        AppendNumberFieldLabel(line, c.Field);
        line += ": ";
        AppendDecimal(line, c.Before);
        line += " -> ";
        AppendDecimal(line, c.After);
        lines.emplace_back(line);
    }
}

// Carries one entry's changes into the editor, control by control, in the
// order a user would make them: the class before its name and money rate, the
// party type before the count, the count before the double-battle box and the
// members.
void EditTrainer(TrainerEditor& e, const TrainerEdit& edit) {
    if (edit.Name) e.SetTrainerName(*edit.Name);
    if (edit.Class) e.SelectClass(*edit.Class);
    if (edit.ClassName) e.SetClassText(*edit.ClassName);
    if (edit.MoneyRate) e.SetMoneyRate(*edit.MoneyRate);
    if (edit.Music) e.SetMusic(*edit.Music);
    if (edit.Female) e.SetFemale(*edit.Female);
    if (edit.Sprite) e.SetSprite(*edit.Sprite);
    for (int i = 0; i < 4; ++i)
        if (edit.Items[static_cast<size_t>(i)])
            e.SelectItem(i, *edit.Items[static_cast<size_t>(i)]);
    if (edit.Unknown) e.SetUnknown(*edit.Unknown);
    if (edit.PartyType) e.SelectPartyType(*edit.PartyType);
    if (edit.PartyCount) e.SetPartySize(*edit.PartyCount);
    if (edit.DoubleBattle && (e.CurrentTrainer.DualBattle() != 0) != (*edit.DoubleBattle != 0))
        e.SetDualBattle(*edit.DoubleBattle != 0);
    for (size_t m = 0; m < edit.Members.size(); ++m) {
        const MemberEdit& member = edit.Members[m];
        if (!member.Any()) continue;
        e.MoveSlot(static_cast<int>(m));
        if (member.Level) e.SetLevel(*member.Level);
        if (member.Ai) e.SetAiValue(*member.Ai);
        if (member.Species) e.SelectSpecies(*member.Species);
        if (member.HeldItem) e.SelectHeldItem(*member.HeldItem);
        for (int a = 0; a < 4; ++a)
            if (member.Attacks[static_cast<size_t>(a)])
                e.SelectAttack(a, *member.Attacks[static_cast<size_t>(a)]);
    }
}

// Loads a trainer as ShowTrainer does (the party slots beyond the trainer's
// own members hold nothing from other trainers), without making its object.
Status LoadFresh(TrainerEditor& e, int32_t index) {
    e.CurrentParty = Party{};
    e.LoadTrainer(index);
    return e.LastLoadError();
}

} // namespace

std::string QuoteJson(const Json& value) {
    std::string out;
    AppendPrefix(out, value, kQuoteLength);
    return Shortened(std::move(out), kQuoteLength);
}

Result<std::string> RepointGrownParty(RomSession& session, std::vector<ByteRange>& moved) {
    TrainerEditor& e = session.Editor();
    const std::string id = HexPad(e.CurrentTrainerIndex, 3);
    const int32_t oldSpace = e.PartyOldSpace(), newSpace = e.PartyNewSpace();
    const std::u16string oldOffset = e.View().PartyAddress;
    const int64_t start = std::min<int64_t>(ParseHex(oldOffset).value_or(0), INT32_MAX);
    // The place the window's Repoint dialog suggests; parties moved earlier in
    // this run are passed over too (one made of fill bytes would look free).
    const auto target = SuggestRepointTarget(e, static_cast<int32_t>(start), moved);
    if (!target)
        return MakeError(Errc::RepointPending, id + ": " + kRepointPendingMessage +
                                                   " (no free space for its " +
                                                   std::to_string(newSpace) + " bytes was found)");
    // The window's Repoint with its default fill byte: one policy for both.
    std::u16string newOffset = HexText(*target);
    if (newOffset.size() < 6) newOffset.insert(0, 6 - newOffset.size(), u'0');
    RepointReport report;
    if (auto s = RepointParty(e, oldOffset, newOffset, kDefaultRepointFill, &report); !s)
        return s.error();
    moved.push_back({*target, newSpace});
    std::string kept;
    for (int32_t t : report.KeptFor)
        kept += (kept.empty() ? "; kept for " : ", ") + TrainerLabel(e.Lists(), t);
    return id + " party moved from " + ToUtf8(oldOffset) + " to " + ToUtf8(HexText(*target)) +
           " (" + std::to_string(newSpace) + " bytes; the old " + std::to_string(oldSpace) +
           " bytes are filled where no other party uses them" + kept + ")";
}

namespace {

// Builds the values in the same pass that checks them: nesting deeper than
// kMaxJsonDepth stops the parse, and a key given twice in one object is
// noted (objects keep their first value). One pass of the lexer, and no
// callback or set of keys per object: a long file costs what reading it does.
struct CheckedBuilder {
    explicit CheckedBuilder(Json& root) : Root(root) {}

    Json& Root;
    std::vector<Json*> Open; // the containers being filled, innermost last
    std::string Key;         // the key of the next value, in an object
    std::set<std::string> Twice;
    std::list<Json> Dropped; // the second values of keys given twice
    bool TooDeep = false;
    std::string Error;

    // Puts a value where the parse stands; returns where it went.
    Json* Place(Json&& value) {
        if (Open.empty()) {
            Root = std::move(value);
            return &Root;
        }
        Json& parent = *Open.back();
        if (parent.is_array()) {
            parent.get_ref<Json::array_t&>().push_back(std::move(value));
            return &parent.get_ref<Json::array_t&>().back();
        }
        auto [at, fresh] = parent.get_ref<Json::object_t&>().emplace(Key, std::move(value));
        if (fresh) return &at->second;
        Twice.insert(Shortened(Key, kQuoteLength));
        // The second value is read into a place of its own and dropped: it
        // may be a list or an object whose values follow, and the first
        // value may be of another kind.
        Dropped.push_back(std::move(value));
        return &Dropped.back();
    }
    bool Enter(Json&& container) {
        if (std::ssize(Open) >= kMaxJsonDepth) {
            TooDeep = true;
            return false;
        }
        Open.push_back(Place(std::move(container)));
        return true;
    }
    bool start_object(std::size_t) { return Enter(Json::object()); }
    bool start_array(std::size_t) { return Enter(Json::array()); }
    bool end_object() {
        Open.pop_back();
        return true;
    }
    bool end_array() {
        Open.pop_back();
        return true;
    }
    bool key(std::string& name) {
        Key = std::move(name);
        return true;
    }
    bool null() { return Place(nullptr), true; }
    bool boolean(bool value) { return Place(value), true; }
    bool number_integer(Json::number_integer_t value) { return Place(value), true; }
    bool number_unsigned(Json::number_unsigned_t value) { return Place(value), true; }
    bool number_float(Json::number_float_t value, const std::string&) { return Place(value), true; }
    bool string(std::string& value) { return Place(std::move(value)), true; }
    bool binary(Json::binary_t& value) { return Place(Json::binary(std::move(value))), true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // The parser's words quote the token it stopped at, which may be long.
        Error = Shortened(e.what(), 200);
        return false;
    }
};

} // namespace

bool ParseTrainerFile(std::string_view text, Json& out, std::string& error) {
    Json parsed;
    CheckedBuilder builder(parsed);
    if (!Json::sax_parse(text, &builder)) {
        error = builder.TooDeep ? "values are nested more than " + std::to_string(kMaxJsonDepth) +
                                      " levels deep; a trainer file needs five"
                                : builder.Error;
        return false;
    }
    if (!builder.Twice.empty()) {
        error = "a key is given twice in one object:";
        size_t listed = 0;
        for (const auto& key : builder.Twice)
            if (++listed <= kListedProblems) error += " \"" + key + "\"";
        if (builder.Twice.size() > kListedProblems)
            error += " and " + std::to_string(builder.Twice.size() - kListedProblems) + " more";
        return false;
    }
    out = std::move(parsed);
    return true;
}

namespace {

// How a problem names entry `n` (counted from 0), and the trainer it gives
// when that is known: "entry 4 (trainer 003)".
std::string EntryWhere(size_t n, std::optional<int32_t> trainer = std::nullopt) {
    std::string where = "entry ";
    AppendDecimal(where, static_cast<int64_t>(n + 1));
    if (trainer) {
        where += " (trainer ";
        where += HexPad(*trainer, 3);
        where += ')';
    }
    return where;
}

// How a problem names the entry of a planned edit. Made only for a problem:
// most edits are saved and read back as they should be.
std::string WhereOf(const PlannedEdit& planned) {
    return planned.Whole ? planned.Whole->Where : EntryWhere(planned.Entry, planned.Index);
}

// What the check of a file's entries has gathered so far.
struct EntryChecks {
    explicit EntryChecks(const TrainerEditor& e)
        : Trainers(static_cast<int64_t>(e.Lists().Trainers.size())),
          LastId(HexPad(static_cast<int32_t>(Trainers - 1), 3)),
          EntryOfTrainer(static_cast<size_t>(Trainers)) {}

    int64_t Trainers;
    std::string LastId;
    // A deque: an edit is never moved once made, and memory is taken as it
    // is used, not as the list of edits doubles.
    std::deque<PlannedEdit> Edits;
    // The entry (counted from 1) that gives each trainer; 0 for none yet.
    std::vector<size_t> EntryOfTrainer;
};

// Checks entry `n` (counted from 0) against the ROM as it is and notes what
// it changes. `loaded` names a trainer the editor has just loaded as
// LoadTrainerJson loads it, which then is not loaded again.
void CheckEntry(TrainerEditor& e, size_t n, const Json& entry, std::optional<int32_t> loaded,
                EntryChecks& checks, ApplyResult& result) {
    const int64_t trainers = checks.Trainers;
    const std::string where = EntryWhere(n);
    if (!entry.is_object()) {
        AddProblem(result, where + ": must be a trainer object, not " + Text(entry));
        return;
    }
    const std::string unknown = UnknownKeys(entry, kTrainerKeys);
    // -1 stands for an index that is missing or no whole number.
    // The index as a number, or as the list shows it ("19E", "0x19E").
    int64_t index = -1;
    if (entry.contains("index")) {
        const Json& value = entry["index"];
        if (value.is_string())
            index = ParseTrainerIndex(value.get<std::string>()).value_or(-1);
        else
            index = WholeNumber(value).value_or(-1);
    }
    const bool listed = index >= 0 && index < trainers;
    if (!unknown.empty())
        AddProblem(result,
                   where +
                       (listed ? " (trainer " + HexPad(static_cast<int32_t>(index), 3) + ")" : "") +
                       ": unknown keys: " + unknown);
    if (!entry.contains("index")) {
        AddProblem(result, where + ": index is required");
        return;
    }
    if (!listed) {
        AddProblem(result, where + ": index " + Text(entry["index"]) +
                               " is not a trainer of this ROM (0 to " +
                               std::to_string(trainers - 1) + ", 000 to " + checks.LastId + ")");
        return;
    }
    TrainerEdit edit;
    edit.Index = static_cast<int32_t>(index);
    edit.Id = HexPad(edit.Index, 3);
    edit.Where = EntryWhere(n, edit.Index);
    size_t& given = checks.EntryOfTrainer[static_cast<size_t>(edit.Index)];
    if (given != 0) {
        AddProblem(result,
                   edit.Where + ": the trainer is also given by entry " + std::to_string(given));
        return;
    }
    given = n + 1;
    const auto stored = loaded == edit.Index ? Result<Json>(TrainerJson(e, edit.Index))
                                             : LoadTrainerJson(e, edit.Index);
    if (!stored) {
        AddProblem(result, edit.Where + ": " + stored.error().Description);
        return;
    }
    // An entry that is the trainer's object as dump writes it changes
    // nothing and has nothing to check: the usual case in a whole dump.
    if (entry == *stored) return;
    EntryCheck(e, entry, *stored, edit, result).Run();
    if (edit.Any())
        checks.Edits.push_back({edit.Index, n, {}, std::make_unique<TrainerEdit>(std::move(edit))});
}

ApplyResult RefusedResult(ApplyResult result, ApplyResult::Outcome outcome) {
    result.Result = outcome;
    result.Changes.clear();
    result.TrainersSaved = 0;
    return result;
}

ApplyResult ApplyEdits(RomSession& session, std::deque<PlannedEdit>& edits,
                       const ApplyOptions& options, ApplyResult result);

} // namespace

ApplyResult ApplyTrainerFile(RomSession& session, const Json& file, const ApplyOptions& options) {
    ApplyResult result;
    TrainerEditor& e = session.Editor();
    if (!file.is_array()) {
        AddProblem(result, "the file must hold a list of trainer objects (as `dump` writes)");
        return RefusedResult(std::move(result), ApplyResult::Outcome::Invalid);
    }
    // ---- check every entry against the ROM as it is
    EntryChecks checks(e);
    for (size_t n = 0; n < file.size(); ++n)
        CheckEntry(e, n, file[n], std::nullopt, checks, result);
    if (!result.Problems.empty())
        return RefusedResult(std::move(result), ApplyResult::Outcome::Invalid);
    return ApplyEdits(session, checks.Edits, options, std::move(result));
}

ApplyResult ApplyTrainerFile(RomSession& session, const TrainerFile& file,
                             const ApplyOptions& options) {
    if (const Json* values = file.Values()) return ApplyTrainerFile(session, *values, options);
    // An entry that the fast reader does not take: the whole file is read as
    // values and checked from its start, as if the fast reader had never
    // seen it. Nothing has been staged yet; the checks only read.
    auto asValues = [&session, &file, &options] {
        std::string error;
        if (const Json* values = file.ReadValues(error))
            return ApplyTrainerFile(session, *values, options);
        ApplyResult unreadable;
        unreadable.Result = ApplyResult::Outcome::Unreadable;
        unreadable.ReadError = std::move(error);
        return unreadable;
    };
    ApplyResult result;
    TrainerEditor& e = session.Editor();
    // ---- check every entry against the ROM as it is
    EntryChecks checks(e);
    TrainerTextWriter dumped(e.Lists());
    DumpLayout layout;
    std::vector<NumberChange> numbers;
    // Whether to compare the next entry by its text first: not after one
    // written otherwise than dump or a script writes it, whose neighbours
    // likely are too, until an entry is passed over by its values. The text
    // costs as much to make as the values cost to compare.
    bool textFirst = true;
    // Entry `n`, trainer `index`, differs from the trainer's object in
    // `numbers` alone: noted as that edit (or as nothing), unless a number
    // is one the edit cannot take, which the full check then words.
    auto takeNumbers = [&](size_t n, int32_t index) {
        if (!numbers.empty()) {
            auto edit = EditOfNumbers(e, index, n, numbers);
            if (!edit) return false;
            checks.Edits.push_back(std::move(*edit));
        }
        checks.EntryOfTrainer[static_cast<size_t>(index)] = n + 1;
        return true;
    };
    // Whether the last entry compared by its text differed from it: the next
    // then likely does too (a dump with every level raised, or laid out by a
    // script), and is compared with the text's layout at once.
    bool laidOut = false;
    // Whether entry `n` is the dump text of trainer `index`, which the editor
    // has loaded, or that text with other white space and numbers (then in
    // `numbers`).
    auto byText = [&](size_t n, int32_t index) {
        numbers.clear();
        if (!laidOut && file.HasText(n, dumped.Write(e, index, 2))) return true;
        const std::string_view text = dumped.Write(e, index, 2, &layout);
        if (!file.IsEditedDumpText(n, text, layout, numbers)) return false;
        laidOut = !numbers.empty() || !file.HasText(n, text);
        return true;
    };
    for (size_t n = 0; file.Has(n); ++n) {
        // An entry that is its trainer's dump object, or that object with
        // whole numbers changed (levels, attacks, items), becomes its edit
        // from those numbers, with no values made: by its text, when it is
        // written as dump writes it, or laid out otherwise (the usual cases:
        // a dump with values edited in place or by a script), else by its
        // values.
        std::optional<int32_t> loaded;
        if (const auto index = file.DumpIndex(n);
            index && *index < checks.Trainers &&
            checks.EntryOfTrainer[static_cast<size_t>(*index)] == 0 &&
            LoadTrainerForShow(e, *index)) {
            bool walk = true;
            if (textFirst) {
                if (byText(n, *index)) {
                    if (takeNumbers(n, *index)) continue;
                    walk = false; // the values' walk would find the same numbers
                } else {
                    textFirst = false;
                }
            }
            if (walk) {
                if (!file.Readable(n)) return asValues();
                if (file.IsEditedDumpObject(n, e, *index, numbers)) {
                    if (numbers.empty()) textFirst = true;
                    if (takeNumbers(n, *index)) continue;
                }
            }
            loaded = *index;
        }
        if (!file.Readable(n)) return asValues();
        CheckEntry(e, n, file.Entry(n), loaded, checks, result);
    }
    if (file.Broken()) return asValues();
    if (!result.Problems.empty())
        return RefusedResult(std::move(result), ApplyResult::Outcome::Invalid);
    return ApplyEdits(session, checks.Edits, options, std::move(result));
}

namespace {

// The parties of a ROM by offset. PartiesChangedBySave compares the party
// bytes a save writes with every party it is given; given only those that
// overlap the saved party's bytes, in the order of the whole list, it finds
// the same ones, and a run that saves thousands of trainers pays for each
// save what one costs, not what the whole list does.
class PartiesByOffset {
  public:
    explicit PartiesByOffset(std::vector<Occupant> occupants) : m_all(std::move(occupants)) {
        for (size_t k = 0; k < m_all.size(); ++k) {
            if (m_all[k].Trainer < 0) continue;
            m_byOffset.push_back(k);
            m_longest = std::max(m_longest, m_all[k].Length);
        }
        std::stable_sort(m_byOffset.begin(), m_byOffset.end(),
                         [this](size_t a, size_t b) { return m_all[a].Offset < m_all[b].Offset; });
    }

    // The parties that overlap the bytes the saved party of `record` can
    // take, or every occupant when it has no party bytes in the ROM.
    const std::vector<Occupant>& Near(const TrainerRecord& record) {
        const int32_t pointer = record.PartyPointer();
        if (pointer == 0 || !IsRomPointer(pointer)) return m_all;
        const int64_t offset = *PointerToOffset(pointer);
        const int64_t end = offset + PartyBytes(3, kMaxPartySlots);
        auto at =
            std::lower_bound(m_byOffset.begin(), m_byOffset.end(), offset - m_longest,
                             [this](size_t k, int64_t value) { return m_all[k].Offset < value; });
        m_picked.clear();
        for (; at != m_byOffset.end() && m_all[*at].Offset < end; ++at)
            if (m_all[*at].Offset + m_all[*at].Length > offset) m_picked.push_back(*at);
        std::sort(m_picked.begin(), m_picked.end());
        m_near.clear();
        for (size_t k : m_picked)
            m_near.push_back(m_all[k]);
        return m_near;
    }

  private:
    std::vector<Occupant> m_all, m_near;
    std::vector<size_t> m_byOffset, m_picked;
    int64_t m_longest = 0;
};

ApplyResult ApplyEdits(RomSession& session, std::deque<PlannedEdit>& edits,
                       const ApplyOptions& options, ApplyResult result) {
    TrainerEditor& e = session.Editor();
    auto refuse = [&result](ApplyResult::Outcome outcome) {
        return RefusedResult(std::move(result), outcome);
    };
    // ---- edit and save each changed trainer in the working copy
    std::vector<ByteRange> moved;
    // Where every party lies, read once; a save that moves or resizes a party
    // makes it read again.
    PartiesByOffset parties(RomOccupants(session.Staged(), e.Rom(), e.Lists()));
    ApplyResult refusals;
    // Room for a line per change at once; a note of a shared or moved party
    // may add a few.
    size_t lines = result.Changes.size();
    for (const PlannedEdit& planned : edits)
        lines += planned.Whole ? planned.Whole->Changes.size() : planned.Numbers.size();
    result.Changes.reserve(lines);
    // The edit being saved, when it was made from numbers: its values are
    // set once its trainer is loaded.
    TrainerEdit fromNumbers;
    for (PlannedEdit& planned : edits) {
        if (!planned.Whole) {
            fromNumbers = TrainerEdit{};
            fromNumbers.Index = planned.Index;
            fromNumbers.Id = HexPad(planned.Index, 3);
        }
        TrainerEdit& edit = planned.Whole ? *planned.Whole : fromNumbers;
        if (auto s = LoadFresh(e, edit.Index); !s) {
            AddProblem(result, WhereOf(planned) + ": " + s.error().Description);
            continue;
        }
        if (planned.Whole) {
            EditTrainer(e, edit);
            // The lines move to the result: only the read-back below uses the edit again.
            result.Changes.insert(result.Changes.end(),
                                  std::make_move_iterator(edit.Changes.begin()),
                                  std::make_move_iterator(edit.Changes.end()));
        } else {
            SetValuesOfNumbers(e, planned.Numbers, edit);
            EditTrainer(e, edit);
            AddNumberChangeLines(edit.Id, planned.Numbers, result.Changes);
        }
        // One plan serves the look at shared parties and the save: nothing
        // changes between them.
        const auto plan = e.PlanSave();
        if (const auto shared = plan ? PartiesChangedBy(e, *plan, &parties.Near(e.CurrentTrainer))
                                     : std::vector<int32_t>{};
            !shared.empty()) {
            std::string names;
            for (int32_t t : shared)
                names += (names.empty() ? "" : ", ") + TrainerLabel(e.Lists(), t);
            result.Changes.push_back(edit.Id + " party bytes are shared: this also changes the " +
                                     "party of " + names);
        }
        for (int m : e.MembersWithoutPokemon())
            result.Warnings.push_back(edit.Id + " party[" + std::to_string(m) +
                                      "] has species 0 or level 0: no Pokemon the game can use");
        Status saved = plan ? e.Save(*plan) : Status(plan.error());
        if (!saved && saved.error().Code == Errc::RepointPending) {
            if (!options.Repoint) {
                AddProblem(refusals, edit.Id + ": " + kRepointPendingMessage +
                                         " (the party needs " + std::to_string(e.PartyNewSpace()) +
                                         " bytes and has " + std::to_string(e.PartyOldSpace()) +
                                         "; --repoint moves it)");
                continue;
            }
            auto report = RepointGrownParty(session, moved);
            if (!report && report.error().Code == Errc::RepointPending) {
                AddProblem(refusals, report.error().Description);
                continue;
            }
            if (report) {
                result.Changes.push_back(*report);
                saved = Status{};
            } else {
                saved = report.error();
            }
        }
        if (!saved) {
            AddProblem(result, WhereOf(planned) + ": " + saved.error().Description);
            continue;
        }
        ++result.TrainersSaved;
        if (edit.PartyType || edit.PartyCount)
            parties = PartiesByOffset(RomOccupants(session.Staged(), e.Rom(), e.Lists()));
    }
    if (!result.Problems.empty()) return refuse(ApplyResult::Outcome::Invalid);
    if (!refusals.Problems.empty()) {
        result.Problems = std::move(refusals.Problems);
        result.MoreProblems = refusals.MoreProblems;
        return refuse(ApplyResult::Outcome::Refused);
    }

    // ---- read every changed field back: what the file asks for must be what the ROM now holds
    auto wouldRead = [&](const std::string& where, const std::string& label,
                         const std::string& actual, const std::string& wanted) {
        AddProblem(result, where + ": " + label + " would read " + actual + " after saving, not " +
                               wanted +
                               (SharedWithOtherTrainers(label)
                                    ? " (another entry changes the same bytes, or the "
                                      "value cannot be stored as given)"
                                    : " (the value cannot be stored as given)"));
    };
    for (const PlannedEdit& planned : edits) {
        if (!planned.Whole) {
            if (auto read = LoadTrainerForShow(e, planned.Index); !read) {
                AddProblem(result, WhereOf(planned) + ": " + read.error().Description);
                continue;
            }
            for (const NumberChange& c : planned.Numbers)
                if (const auto actual = NumberFieldValue(e, c.Field); actual != c.After)
                    wouldRead(WhereOf(planned), NumberFieldLabel(c.Field),
                              actual ? std::to_string(*actual) : "nothing",
                              std::to_string(c.After));
            continue;
        }
        const TrainerEdit& edit = *planned.Whole;
        const auto read = LoadTrainerJson(e, edit.Index);
        if (!read) {
            AddProblem(result, edit.Where + ": " + read.error().Description);
            continue;
        }
        const Json& now = *read;
        for (const Expectation& x : edit.Expected) {
            Json actual = now.contains(x.Pointer) ? now[x.Pointer] : Missing();
            if (x.Label == "className") {
                // The class list shows the typed text; the ROM's bytes tell what was stored.
                std::array<uint8_t, kClassNameSize> field{};
                const int64_t at = int64_t{e.Rom().ClassNamesOffset} +
                                   int64_t{now["class"].get<int>()} * kClassNameSize;
                if (session.Staged().Read(at, field)) actual = ToUtf8(DecodeText(field, false));
            }
            if (!Same(actual, x.Value))
                wouldRead(edit.Where, x.Label, actual.is_discarded() ? "nothing" : Text(actual),
                          Text(x.Value));
        }
    }
    if (!result.Problems.empty()) return refuse(ApplyResult::Outcome::Invalid);
    return result;
}

} // namespace

} // namespace tolvane::cli
