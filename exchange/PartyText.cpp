#include "exchange/PartyText.h"

#include "text/Text.h"
#include "trainer/NumberBox.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tolvane {

namespace {

constexpr size_t kMaxAttacks = 4;
constexpr int64_t kMaxLevel = 100;   // the editor's level box
constexpr int64_t kMaxAiValue = 255; // the editor's AI value box
constexpr int kMaxIv = 31;
constexpr int kUnlistedLevel = 100; // team builders leave out "Level: 100"
constexpr int64_t kMaxWord = 0xFFFF;
constexpr size_t kQuotedChars = 60;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x3000;
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char16_t FoldCase(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c == 0x152 ? char16_t{0x153} : c; // Œ
}

std::u16string Folded(std::u16string_view s) {
    std::u16string out(s);
    std::transform(out.begin(), out.end(), out.begin(), FoldCase);
    return out;
}

bool EndsWithFolded(std::u16string_view s, std::u16string_view lowerSuffix) {
    return s.size() >= lowerSuffix.size() &&
           Folded(s.substr(s.size() - lowerSuffix.size())) == lowerSuffix;
}

// Latin-1 letters 0xC0-0xFF without their accents; a space drops the sign.
constexpr char kLatinBase[] = "aaaaaaaceeeeiiiidnooooo ouuuuytsaaaaaaaceeeeiiiidnooooo ouuuuyty";

// A name's letters and digits alone, case folded and without accents, the
// way team builders compare names: "Thunder Punch", "THUNDERPUNCH" and
// "thunder-punch" are one name, and so are "Poké Ball" and "POKé BALL".
std::u16string Loose(std::u16string_view s) {
    std::u16string out;
    for (const char16_t c : s) {
        if (c < 0x80) {
            if (IsDigit(c) || (c >= u'a' && c <= u'z')) out += c;
            if (c >= u'A' && c <= u'Z') out += FoldCase(c);
        } else if (c >= 0xC0 && c <= 0xFF) {
            if (kLatinBase[c - 0xC0] != ' ') out += static_cast<char16_t>(kLatinBase[c - 0xC0]);
        } else if (c == 0x2642 || c == 0x2640) {
            out += c == 0x2642 ? u'm' : u'f'; // the game's own text writes [m] and [f]
        } else if (c > 0xFF && !(c >= 0x2018 && c <= 0x201D) && c != 0x3000) {
            out += FoldCase(c);
        }
        // Signs and spaces are dropped: ASCII and Latin-1 ones (0x80-0xBF),
        // curly quotes and the wide space.
    }
    return out;
}

// A text as a message quotes it, cut short when it is long.
std::string Quote(std::u16string_view text) {
    if (text.size() <= kQuotedChars) return "\"" + ToUtf8(text) + "\"";
    size_t cut = kQuotedChars;
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut; // not inside a pair
    return "\"" + ToUtf8(text.substr(0, cut)) + "...\"";
}

// One to nine decimal digits, nothing else.
std::optional<int64_t> WholeNumber(std::u16string_view s) {
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), IsDigit)) return std::nullopt;
    int64_t n = 0;
    for (const char16_t c : s)
        n = n * 10 + (c - u'0');
    return n;
}

// What a name in the text stands for.
struct Lookup {
    enum class Outcome { Found, Missing, Refused };
    Outcome What = Outcome::Missing;
    uint16_t Index = 0;
    std::string Problem; // when refused: why
};

Lookup FoundAt(size_t index) {
    return {Lookup::Outcome::Found, static_cast<uint16_t>(index), {}};
}
Lookup Refused(std::string problem) {
    return {Lookup::Outcome::Refused, 0, std::move(problem)};
}

// "Name #12" or "#12": a name with its number.
struct NumberedName {
    std::u16string_view Name;
    int64_t Number = 0; // at most kMaxWord + 1
    std::u16string_view Digits;
};

std::optional<NumberedName> ReadNumberedName(std::u16string_view token) {
    size_t digits = 0;
    while (digits < token.size() && IsDigit(token[token.size() - 1 - digits]))
        ++digits;
    if (digits == 0 || digits == token.size()) return std::nullopt;
    const size_t hash = token.size() - 1 - digits;
    if (token[hash] != u'#' || (hash > 0 && !IsBlank(token[hash - 1]))) return std::nullopt;
    int64_t number = 0;
    for (size_t i = hash + 1; i < token.size(); ++i)
        number = std::min<int64_t>(number * 10 + (token[i] - u'0'), kMaxWord + 1);
    return NumberedName{Trim(token.substr(0, hash)), number, token.substr(hash + 1)};
}

// One of the editor's name lists, searched the way a party text names things.
class NameLookup {
  public:
    NameLookup(const NameList& list, const char* noun) : m_list(list), m_noun(noun) {}

    size_t size() const { return m_list.size(); }
    std::u16string_view Name(size_t i) const { return m_list[i]; }

    Lookup Find(std::u16string_view text) const {
        const std::u16string_view token = Trim(text);
        if (token.empty()) return {};
        if (const auto numbered = ReadNumberedName(token)) return FindNumbered(*numbered);
        for (size_t i = 0; i < m_list.size(); ++i)
            if (m_list[i] == token) return FoundAt(i);
        if (Lookup found = FindAmong(Keys(false), Folded(token), token);
            found.What != Lookup::Outcome::Missing)
            return found;
        const std::u16string loose = Loose(token);
        return loose.empty() ? Lookup{} : FindAmong(Keys(true), loose, token);
    }

    // The words of a refusal for a name that `Find` did not find.
    std::string NotFound(std::u16string_view text) const {
        const std::u16string_view token = Trim(text);
        if (token.empty()) return std::string("the ") + m_noun + " is missing";
        return std::string("no ") + m_noun + " named " + Quote(token) + " in this ROM";
    }

  private:
    bool SameName(std::u16string_view written, std::u16string_view listed) const {
        listed = Trim(listed);
        const std::u16string loose = Loose(written);
        return written == listed || Folded(written) == Folded(listed) ||
               (!loose.empty() && loose == Loose(listed));
    }

    Lookup FindNumbered(const NumberedName& numbered) const {
        const std::string number = ToUtf8(numbered.Digits);
        if (numbered.Number > kMaxWord)
            return Refused("#" + number + " is no " + m_noun + " number (0 to 65535)");
        if (numbered.Name.empty()) return FoundAt(static_cast<size_t>(numbered.Number));
        if (static_cast<size_t>(numbered.Number) >= m_list.size())
            return Refused(std::string(m_noun) + " " + number +
                           " has no name in this ROM, so it cannot be " + Quote(numbered.Name) +
                           " (\"#" + number + "\" alone is the number)");
        const std::u16string_view listed = m_list[static_cast<size_t>(numbered.Number)];
        if (SameName(numbered.Name, listed)) return FoundAt(static_cast<size_t>(numbered.Number));
        return Refused(std::string(m_noun) + " " + number + " is " + Quote(Trim(listed)) +
                       " in this ROM, not " + Quote(numbered.Name));
    }

    // The entries whose key is `key`. A name the ROM lists more than once is
    // the first of them (the text writes the others with their numbers);
    // different names that one key matches are refused.
    Lookup FindAmong(const std::vector<std::u16string>& keys, const std::u16string& key,
                     std::u16string_view token) const {
        std::vector<size_t> hits;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) hits.push_back(i);
        if (hits.empty()) return {};
        const std::u16string_view first = Trim(m_list[hits[0]]);
        if (std::all_of(hits.begin(), hits.end(),
                        [&](size_t i) { return Trim(m_list[i]) == first; }))
            return FoundAt(hits[0]);
        // Each name once, with the number the text would read back.
        std::vector<std::u16string_view> named;
        std::string choices;
        for (size_t i : hits) {
            const std::u16string_view name = Trim(m_list[i]);
            if (std::find(named.begin(), named.end(), name) != named.end()) continue;
            named.push_back(name);
            if (named.size() <= 3)
                choices += (named.size() == 1 ? "" : ", ") + std::to_string(i) + " " + Quote(name);
        }
        const auto other = *std::find_if(hits.begin(), hits.end(),
                                         [&](size_t i) { return Trim(m_list[i]) != first; });
        return Refused(Quote(token) + " could be " + m_noun + " " + choices +
                       (named.size() > 3 ? " and more" : "") +
                       ": write it as this ROM spells it, or with its number, as in " +
                       Quote(std::u16string(Trim(m_list[other])) + u" #" + DecimalText(other)));
    }

    // Folded or loose keys of the trimmed names, made when first needed.
    const std::vector<std::u16string>& Keys(bool loose) const {
        auto& keys = loose ? m_loose : m_folded;
        if (!keys) {
            keys.emplace();
            keys->reserve(m_list.size());
            for (size_t i = 0; i < m_list.size(); ++i)
                keys->push_back(loose ? Loose(Trim(m_list[i])) : Folded(Trim(m_list[i])));
        }
        return *keys;
    }

    const NameList& m_list;
    const char* m_noun;
    mutable std::optional<std::vector<std::u16string>> m_folded, m_loose;
};

struct Lookups {
    explicit Lookups(const RomLists& lists)
        : Species(lists.Species, "species"), Items(lists.Items, "item"),
          Attacks(lists.Moves, "attack") {}
    NameLookup Species, Items, Attacks;
};

// An attack line's name; "Hidden Power [Fire]" as team builders write it is
// the ROM's Hidden Power.
Lookup FindAttack(const NameLookup& attacks, std::u16string_view text) {
    const std::u16string_view token = Trim(text);
    Lookup found = attacks.Find(token);
    const size_t bracket = token.rfind(u" [");
    if (found.What == Lookup::Outcome::Missing && bracket != std::u16string_view::npos &&
        token.back() == u']')
        found = attacks.Find(token.substr(0, bracket));
    return found;
}

// A species as the first line of a block writes it: the name, or a nickname
// with the species in parentheses, either perhaps with a gender "(M)"/"(F)"
// (the ROM stores neither nickname nor gender).
Lookup FindSpecies(const NameLookup& species, std::u16string_view text) {
    std::u16string_view token = Trim(text);
    Lookup found = species.Find(token);
    if (found.What != Lookup::Outcome::Missing) return found;
    if (EndsWithFolded(token, u" (m)") || EndsWithFolded(token, u" (f)")) {
        token = Trim(token.substr(0, token.size() - 4));
        found = species.Find(token);
        if (found.What != Lookup::Outcome::Missing) return found;
    }
    const size_t open = token.rfind(u'(');
    if (!token.empty() && token.back() == u')' && open != std::u16string_view::npos && open > 0)
        found = species.Find(token.substr(open + 1, token.size() - open - 2));
    return found;
}

std::string Problem(const Lookup& found, const NameLookup& list, std::u16string_view text) {
    return found.What == Lookup::Outcome::Refused ? found.Problem : list.NotFound(text);
}

// A block's first line: the species and, after " @ ", the held item.
struct Head {
    uint16_t Species = 0;
    std::optional<uint16_t> Item;
    bool operator==(const Head&) const = default;
};

std::optional<Head> ReadHead(std::u16string_view line, const Lookups& names, std::string& problem) {
    line = Trim(line);
    Head head;
    std::u16string_view speciesText = line;
    if (line == u"@" || (line.size() > 2 && line.substr(line.size() - 2) == u" @")) {
        problem = "the held item after \"@\" is missing";
        return std::nullopt;
    }
    if (const size_t at = line.rfind(u" @ "); at != std::u16string_view::npos) {
        speciesText = line.substr(0, at);
        const std::u16string_view itemText = line.substr(at + 3);
        const Lookup item = names.Items.Find(itemText);
        if (item.What != Lookup::Outcome::Found) {
            problem = Problem(item, names.Items, itemText);
            return std::nullopt;
        }
        head.Item = item.Index;
    }
    const Lookup species = FindSpecies(names.Species, speciesText);
    if (species.What != Lookup::Outcome::Found) {
        problem = Problem(species, names.Species, speciesText);
        return std::nullopt;
    }
    head.Species = species.Index;
    return head;
}

// The IVs line ("12 HP / 12 Atk / ..."): the one value all stats have. A
// stat the line leaves out is 31, as team builders read it.
std::optional<int> ReadIvs(std::u16string_view value, std::string& problem) {
    static constexpr std::u16string_view kStats[] = {u"hp", u"atk", u"def", u"spa", u"spd", u"spe"};
    std::array<std::optional<int>, std::size(kStats)> given;
    const std::string form =
        "IVs are written as \"12 HP / 12 Atk / 12 Def / 12 SpA / 12 SpD / 12 Spe\", not " +
        Quote(value);
    size_t start = 0;
    while (true) {
        const size_t slash = value.find(u'/', start);
        const std::u16string_view part = Trim(
            value.substr(start, slash == std::u16string_view::npos ? value.npos : slash - start));
        size_t digits = 0;
        while (digits < part.size() && IsDigit(part[digits]))
            ++digits;
        const auto number = WholeNumber(part.substr(0, digits));
        const std::u16string stat = Folded(Trim(part.substr(digits)));
        const auto* known = std::find(std::begin(kStats), std::end(kStats), stat);
        if (!number || digits == part.size() || !IsBlank(part[digits]) ||
            known == std::end(kStats)) {
            problem = form;
            return std::nullopt;
        }
        if (*number > kMaxIv) {
            problem = "an IV is 0 to 31, not " + std::to_string(*number);
            return std::nullopt;
        }
        auto& slot = given[static_cast<size_t>(known - std::begin(kStats))];
        if (slot) {
            problem = "the IVs line names " + ToUtf8(Trim(part.substr(digits))) + " twice";
            return std::nullopt;
        }
        slot = static_cast<int>(*number);
        if (slash == std::u16string_view::npos) break;
        start = slash + 1;
    }
    const int first = given[0].value_or(kMaxIv);
    for (const auto& iv : given)
        if (iv.value_or(kMaxIv) != first) {
            problem = "the IVs differ from stat to stat (one the line leaves out is 31), but "
                      "the game gives every stat the same IV: AI value x 31 / 255";
            return std::nullopt;
        }
    return first;
}

// The spare word: 0 to 65535, in decimal or as 0x and hexadecimal digits.
std::optional<uint16_t> ReadWord(std::u16string_view value) {
    std::optional<int64_t> n;
    if (value.size() > 2 && value[0] == u'0' && (value[1] == u'x' || value[1] == u'X'))
        n = value.size() <= 6 ? ParseHex(value.substr(2)) : std::nullopt;
    else
        n = WholeNumber(value);
    if (!n || *n > kMaxWord) return std::nullopt;
    return static_cast<uint16_t>(*n);
}

// The words of one member, whatever its layout; Fourth is the held item of
// layouts 2 and 3 and the spare word of 0 and 1.
struct MemberWords {
    int16_t AiValue = 0, Level = 0, Species = 0, Fourth = 0;
    std::array<int16_t, kMaxAttacks> Attacks{};
};

MemberWords WordsOf(const PartySlot& slot, int type) {
    switch (type) {
    case 1:
        return {slot.Attack.AiValue, slot.Attack.Level, slot.Attack.Species, slot.Attack.Spare,
                slot.Attack.Attacks};
    case 3:
        return {slot.Full.AiValue, slot.Full.Level, slot.Full.Species, slot.Full.HeldItem,
                slot.Full.Attacks};
    default:
        return {slot.Plain.AiValue, slot.Plain.Level, slot.Plain.Species, slot.Plain.Fourth, {}};
    }
}

PartySlot SlotOf(const MemberWords& w, int type) {
    PartySlot slot;
    switch (type) {
    case 1:
        slot.Attack = {w.AiValue, w.Level, w.Species, w.Attacks, w.Fourth};
        break;
    case 3:
        slot.Full = {w.AiValue, w.Level, w.Species, w.Fourth, w.Attacks};
        break;
    default:
        slot.Plain = {w.AiValue, w.Level, w.Species, w.Fourth};
        break;
    }
    return slot;
}

// ---- writing

// The ways to write number `n` of a list, plainest first: the name, the name
// with its number, the number alone (which always reads back).
std::vector<std::u16string> Tokens(const NameLookup& list, uint16_t n) {
    std::vector<std::u16string> tokens;
    const std::u16string number = u"#" + DecimalText(n);
    if (n < list.size()) {
        const std::u16string_view name = list.Name(n);
        const std::u16string_view trimmed = Trim(name);
        const bool printable =
            std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20; });
        if (printable && !trimmed.empty()) {
            if (trimmed.size() == name.size()) tokens.emplace_back(name);
            tokens.push_back(std::u16string(trimmed) + u" " + number);
        }
    }
    tokens.push_back(number);
    return tokens;
}

std::u16string HeadLine(const Lookups& names, const Head& wanted) {
    std::string ignored;
    for (const std::u16string& species : Tokens(names.Species, wanted.Species)) {
        if (!wanted.Item) {
            if (ReadHead(species, names, ignored) == wanted) return species;
            continue;
        }
        for (const std::u16string& item : Tokens(names.Items, *wanted.Item)) {
            const std::u16string line = species + u" @ " + item;
            if (ReadHead(line, names, ignored) == wanted) return line;
        }
    }
    return {}; // not reached: the numbers alone read back
}

std::u16string AttackToken(const Lookups& names, uint16_t attack) {
    for (const std::u16string& token : Tokens(names.Attacks, attack)) {
        const Lookup found = FindAttack(names.Attacks, token);
        if (found.What == Lookup::Outcome::Found && found.Index == attack) return token;
    }
    return {}; // not reached
}

Error AtLine(int line, const std::string& what) {
    return MakeError(Errc::InvalidArgument, "line " + std::to_string(line) + ": " + what);
}

// One member as its block gives it.
struct MemberText {
    int Line = 0; // the block's first line
    Head First;
    std::optional<int> Level, AiValue, Iv;
    int AiValueLine = 0, IvLine = 0;
    std::optional<uint16_t> Spare;
    int SpareLine = 0;
    std::vector<uint16_t> Attacks;
};

// Keys of lines that team builders write for what the ROM does not hold.
bool IsForeignKey(std::u16string_view key) {
    static constexpr std::u16string_view kKeys[] = {
        u"ability",  u"evs",          u"shiny",     u"happiness",  u"friendship",
        u"gender",   u"hidden power", u"tera type", u"gigantamax", u"dynamax level",
        u"pokeball", u"ball",         u"trait",
    };
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

} // namespace

Result<std::string> FormatPartyText(const RomLists& lists, const PartyValues& party) {
    if (!IsKnownPartyType(party.Type))
        return MakeError(Errc::InvalidArgument, "party type " + std::to_string(party.Type) +
                                                    " has no members the editor reads");
    const int members = PartyMembersToTransfer(party.Count);
    if (members == 0) return MakeError(Errc::InvalidArgument, "the party has no members");
    const Lookups names(lists);
    const bool hasItems = party.Type >= 2, hasAttacks = (party.Type & 1) != 0;
    std::vector<MemberWords> words;
    for (int m = 0; m < members; ++m)
        words.push_back(WordsOf(party.Members[static_cast<size_t>(m)], party.Type));
    const bool anyItem =
        std::any_of(words.begin(), words.end(), [](const MemberWords& w) { return w.Fourth != 0; });
    const bool anyAttack = std::any_of(words.begin(), words.end(), [](const MemberWords& w) {
        return std::any_of(w.Attacks.begin(), w.Attacks.end(), [](int16_t a) { return a != 0; });
    });

    std::u16string out;
    for (size_t m = 0; m < words.size(); ++m) {
        const MemberWords& w = words[m];
        if (m > 0) out += u'\n';
        Head head{static_cast<uint16_t>(w.Species), std::nullopt};
        // The first member shows a layout with items where no member holds one.
        if (hasItems && (w.Fourth != 0 || (m == 0 && !anyItem)))
            head.Item = static_cast<uint16_t>(w.Fourth);
        out += HeadLine(names, head) + u'\n';
        out += u"Level: " + DecimalText(w.Level) + u'\n';
        if (w.AiValue >= 0 && w.AiValue <= kMaxAiValue) {
            const std::u16string iv = DecimalText(IvFromAiValue(w.AiValue));
            out += u"IVs: " + iv + u" HP / " + iv + u" Atk / " + iv + u" Def / " + iv + u" SpA / " +
                   iv + u" SpD / " + iv + u" Spe\n";
        }
        out += u"AI Value: " + DecimalText(w.AiValue) + u'\n';
        if (!hasItems && w.Fourth != 0)
            out += u"Spare Word: 0x" + HexText(static_cast<uint16_t>(w.Fourth)) + u'\n';
        if (hasAttacks) {
            size_t shown = kMaxAttacks;
            while (shown > 0 && w.Attacks[shown - 1] == 0)
                --shown;
            // The first member shows a layout with attacks where no member has one.
            if (m == 0 && !anyAttack) shown = 1;
            for (size_t a = 0; a < shown; ++a)
                out += u"- " + AttackToken(names, static_cast<uint16_t>(w.Attacks[a])) + u'\n';
        }
    }
    return ToUtf8(out);
}

Result<PartyValues> ParsePartyText(std::string_view utf8, const RomLists& lists) {
    const Lookups names(lists);
    const std::u16string decoded = FromUtf8(utf8);
    std::u16string_view text = decoded;
    if (!text.empty() && text.front() == 0xFEFF) text.remove_prefix(1); // a byte order mark

    std::vector<MemberText> members;
    bool inBlock = false;
    size_t start = 0;
    for (int number = 1;; ++number) {
        const size_t newline = text.find(u'\n', start);
        std::u16string_view line =
            text.substr(start, newline == std::u16string_view::npos ? text.npos : newline - start);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        start = newline + 1;
        const std::u16string_view t = Trim(line);
        std::string problem;

        if (t.empty()) {
            inBlock = false;
        } else if (!inBlock) {
            if (members.size() == kMaxPartySlots)
                return AtLine(number, "a party has at most six members");
            const auto head = ReadHead(t, names, problem);
            if (!head) return AtLine(number, problem);
            members.emplace_back();
            members.back().Line = number;
            members.back().First = *head;
            inBlock = true;
        } else if (MemberText& m = members.back(); t.front() == u'-') {
            if (m.Attacks.size() == kMaxAttacks)
                return AtLine(number, "a member has at most four attacks");
            const std::u16string_view name = t.substr(1);
            const Lookup attack = FindAttack(names.Attacks, name);
            if (attack.What != Lookup::Outcome::Found)
                return AtLine(number, Problem(attack, names.Attacks, name));
            m.Attacks.push_back(attack.Index);
        } else if (const size_t colon = t.find(u':'); colon == t.npos) {
            if (!EndsWithFolded(t, u" nature"))
                return AtLine(number, Quote(t) + " is not a line of a party text");
        } else {
            const std::u16string key = Folded(Trim(t.substr(0, colon)));
            const std::u16string_view value = Trim(t.substr(colon + 1));
            auto once = [&](bool given, const char* what) {
                if (given) problem = std::string("a second ") + what + " line for this member";
                return !given;
            };
            if (key == u"level") {
                if (!once(m.Level.has_value(), "Level")) return AtLine(number, problem);
                const auto n = WholeNumber(value);
                if (!n || *n > kMaxLevel)
                    return AtLine(number, "the level must be 0 to 100, not " + Quote(value));
                m.Level = static_cast<int>(*n);
            } else if (key == u"ai value") {
                if (!once(m.AiValue.has_value(), "AI Value")) return AtLine(number, problem);
                const auto n = WholeNumber(value);
                if (!n || *n > kMaxAiValue)
                    return AtLine(number, "the AI value must be 0 to 255, not " + Quote(value));
                m.AiValue = static_cast<int>(*n);
                m.AiValueLine = number;
            } else if (key == u"ivs") {
                if (!once(m.Iv.has_value(), "IVs")) return AtLine(number, problem);
                m.Iv = ReadIvs(value, problem);
                if (!m.Iv) return AtLine(number, problem);
                m.IvLine = number;
            } else if (key == u"spare word") {
                if (!once(m.Spare.has_value(), "Spare Word")) return AtLine(number, problem);
                m.Spare = ReadWord(value);
                if (!m.Spare)
                    return AtLine(number, "the spare word must be 0 to 65535 (0x0 to 0xFFFF), "
                                          "not " +
                                              Quote(value));
                m.SpareLine = number;
            } else if (!IsForeignKey(key)) {
                return AtLine(number, Quote(t) + " is not a line of a party text");
            }
        }
        if (newline == std::u16string_view::npos) break;
    }
    if (members.empty()) return AtLine(1, "the text has no party member");

    const bool hasItems = std::any_of(members.begin(), members.end(),
                                      [](const MemberText& m) { return m.First.Item.has_value(); });
    const bool hasAttacks = std::any_of(members.begin(), members.end(),
                                        [](const MemberText& m) { return !m.Attacks.empty(); });
    PartyValues party;
    party.Type = (hasItems ? 2 : 0) | (hasAttacks ? 1 : 0);
    party.Count = static_cast<int32_t>(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const MemberText& m = members[i];
        int aiValue = 0;
        if (m.AiValue) {
            aiValue = *m.AiValue;
            if (m.Iv && IvFromAiValue(aiValue) != *m.Iv)
                return AtLine(std::max(m.AiValueLine, m.IvLine),
                              "IVs of " + std::to_string(*m.Iv) + " (line " +
                                  std::to_string(m.IvLine) + ") and AI Value " +
                                  std::to_string(aiValue) + " (line " +
                                  std::to_string(m.AiValueLine) + ") disagree: AI value " +
                                  std::to_string(aiValue) + " gives IVs of " +
                                  std::to_string(IvFromAiValue(aiValue)));
        } else if (m.Iv) {
            aiValue = AiValueFromIv(*m.Iv);
        }
        if (m.Spare && hasItems)
            return AtLine(m.SpareLine, "a spare word needs a party without held items (there, "
                                       "its word holds the held item)");
        MemberWords w;
        w.AiValue = static_cast<int16_t>(aiValue);
        w.Level = static_cast<int16_t>(m.Level.value_or(kUnlistedLevel));
        w.Species = static_cast<int16_t>(m.First.Species);
        w.Fourth = static_cast<int16_t>(hasItems ? m.First.Item.value_or(0) : m.Spare.value_or(0));
        for (size_t a = 0; a < m.Attacks.size(); ++a)
            w.Attacks[a] = static_cast<int16_t>(m.Attacks[a]);
        party.Members[i] = SlotOf(w, party.Type);
    }
    return party;
}

} // namespace tolvane
