#pragma once
// Names in a party text, found in the ROM's lists the way team builders
// write them: any case, with or without accents, signs and spaces, a
// nickname before the species, "Name #12" or "#12" for a numbered entry.
#include "rom/LoadedRom.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::partytext {

inline constexpr int64_t kMaxWord = 0xFFFF;
inline constexpr size_t kQuotedChars = 60;

inline bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x3000;
}
inline bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

inline std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

inline char16_t FoldCase(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c == 0x152 ? char16_t{0x153} : c; // Œ
}

inline std::u16string Folded(std::u16string_view s) {
    std::u16string out(s);
    std::transform(out.begin(), out.end(), out.begin(), FoldCase);
    return out;
}

inline bool EndsWithFolded(std::u16string_view s, std::u16string_view lowerSuffix) {
    return s.size() >= lowerSuffix.size() &&
           Folded(s.substr(s.size() - lowerSuffix.size())) == lowerSuffix;
}

// Latin-1 letters 0xC0-0xFF without their accents; a space drops the sign.
inline constexpr char kLatinBase[] =
    "aaaaaaaceeeeiiiidnooooo ouuuuytsaaaaaaaceeeeiiiidnooooo ouuuuyty";

// A name's letters and digits alone, case folded and without accents, the
// way team builders compare names: "Thunder Punch", "THUNDERPUNCH" and
// "thunder-punch" are one name, and so are "Poké Ball" and "POKé BALL".
inline std::u16string Loose(std::u16string_view s) {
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
inline std::string Quote(std::u16string_view text) {
    if (text.size() <= kQuotedChars) return "\"" + ToUtf8(text) + "\"";
    size_t cut = kQuotedChars;
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut; // not inside a pair
    return "\"" + ToUtf8(text.substr(0, cut)) + "...\"";
}

// What a name in the text stands for.
struct Lookup {
    enum class Outcome { Found, Missing, Refused };
    Outcome What = Outcome::Missing;
    uint16_t Index = 0;
    std::string Problem; // when refused: why
};

inline Lookup FoundAt(size_t index) {
    return {Lookup::Outcome::Found, static_cast<uint16_t>(index), {}};
}
inline Lookup Refused(std::string problem) {
    return {Lookup::Outcome::Refused, 0, std::move(problem)};
}

// "Name #12" or "#12": a name with its number.
struct NumberedName {
    std::u16string_view Name;
    int64_t Number = 0; // at most kMaxWord + 1
    std::u16string_view Digits;
};

inline std::optional<NumberedName> ReadNumberedName(std::u16string_view token) {
    size_t digits = 0;
    while (digits < token.size() && IsDigit(token[token.size() - 1 - digits]))
        ++digits;
    if (digits == 0 || digits == token.size()) return std::nullopt;
    const size_t hash = token.size() - 1 - digits;
    if (token[hash] != u'#' || (hash > 0 && !IsBlank(token[hash - 1]))) return std::nullopt;
    const std::u16string_view number = token.substr(hash + 1);
    return NumberedName{Trim(token.substr(0, hash)), *ParseDigitsUpTo(number, kMaxWord + 1),
                        number};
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
                       Quote(std::u16string(Trim(m_list[other])) + u" #" + ToDecimalU(other)));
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
inline Lookup FindAttack(const NameLookup& attacks, std::u16string_view text) {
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
inline Lookup FindSpecies(const NameLookup& species, std::u16string_view text) {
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

inline std::string Problem(const Lookup& found, const NameLookup& list, std::u16string_view text) {
    return found.What == Lookup::Outcome::Refused ? found.Problem : list.NotFound(text);
}

} // namespace tolvane::partytext
