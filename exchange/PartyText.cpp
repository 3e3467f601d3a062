/*
 * Converts a trainer party between its stored member words and the plain text that team builders
 * use. Formatting pulls each member's words out of its layout-specific slot with WordsOf, then
 * spells each species, item and attack with HeadLine or AttackToken, which keep the plainest token
 * that ReadHead or FindAttack maps back to the same number. Parsing walks the text line by line
 * into MemberText records, chooses the layout only after all lines are read (from whether any
 * member has an item or attacks), reconciles the IVs and AI Value lines, and packs each member
 * back with SlotOf. Both directions build their Lookups from the same RomLists, so a token is
 * written with the matching that will read it.
 */
#include "exchange/PartyText.h"

#include "exchange/PartyNames.h"

#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tolvane {

using namespace partytext;

namespace {

// Both the size of every Attacks array and the most "- " lines one member may give.
constexpr size_t kMaxAttacks = 4;
constexpr int64_t kMaxLevel = 100;   // the editor's level box
constexpr int64_t kMaxAiValue = 255; // the editor's AI value box
constexpr int kMaxIv = 31;
constexpr int kUnlistedLevel = 100; // team builders leave out "Level: 100"
// A block's first line: the species and, after " @ ", the held item.
struct Head {
    uint16_t Species = 0;
    std::optional<uint16_t> Item;
    bool operator==(const Head&) const = default;
};

// Looks up the item before the species, and on failure leaves the lookup's message in `problem`
// and returns nothing.
std::optional<Head> ReadHead(std::u16string_view line, const Lookups& names, std::string& problem) {
    line = Trim(line);
    Head head;
    std::u16string_view speciesText = line;
    // A trailing "@" with nothing after it has no " @ " to split on, so without this check the
    // whole line would be looked up as a species and give a misleading message.
    if (line == u"@" || (line.size() > 2 && line.substr(line.size() - 2) == u" @")) {
        problem = "the held item after \"@\" is missing";
        return std::nullopt;
    }
    // rfind splits at the last " @ ", so a species name that itself holds " @ " stays whole.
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
    // One slot per entry of kStats; a slot left empty is a stat the line does not name.
    std::array<std::optional<int>, std::size(kStats)> given;
    const std::string form =
        "IVs are written as \"12 HP / 12 Atk / 12 Def / 12 SpA / 12 SpD / 12 Spe\", not " +
        Quote(value);
    size_t start = 0;
    while (true) {
        const size_t slash = value.find(u'/', start);
        const std::u16string_view part = Trim(
            value.substr(start, slash == std::u16string_view::npos ? value.npos : slash - start));
        // Each part must be digits, a blank, then a known stat name: "12 Atk" gives 12 for slot 1,
        // while "12Atk", "12" and "12 Foo" are all refused with the expected form.
        size_t digits = 0;
        while (digits < part.size() && IsDigit(part[digits]))
            ++digits;
        const auto number = ParseDigits(part.substr(0, digits));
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
        // The slot index is the stat's position in kStats, so "Atk" and "atk" land in the same
        // slot after folding and a repeat is caught.
        auto& slot = given[static_cast<size_t>(known - std::begin(kStats))];
        if (slot) {
            problem = "the IVs line names " + ToUtf8(Trim(part.substr(digits))) + " twice";
            return std::nullopt;
        }
        slot = static_cast<int>(*number);
        if (slash == std::u16string_view::npos) break;
        start = slash + 1;
    }
    // An unnamed stat counts as 31: "31 Atk" alone returns 31, while "20 HP / 20 Atk" compares 20
    // with 31 and is refused.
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
    // Hex takes at most four digits after "0x" (size at most 6), so "0x10000" is refused before
    // parsing; decimal is capped by kMaxWord instead.
    if (value.size() > 2 && value[0] == u'0' && (value[1] == u'x' || value[1] == u'X'))
        n = value.size() <= 6 ? ParseHex(value.substr(2)) : std::nullopt;
    else
        n = ParseDigits(value);
    if (!n || *n > kMaxWord) return std::nullopt;
    return static_cast<uint16_t>(*n);
}

// The words of one member, whatever its layout; Fourth is the held item of
// layouts 2 and 3 and the spare word of 0 and 1.
struct MemberWords {
    // Kept as signed 16-bit words; the formatter casts them to uint16_t before looking names up.
    int16_t AiValue = 0, Level = 0, Species = 0, Fourth = 0;
    std::array<int16_t, kMaxAttacks> Attacks{};
};

// Layouts 1 and 3 carry attacks; every other layout, including 2, reads the Plain view and leaves
// Attacks all zero.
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

// The inverse of WordsOf; the brace order follows each view's field order, which differs (Attack
// ends with the spare word, Full puts the held item before the attacks).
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
    // Example for n = 5 named "Foo": "Foo", "Foo #5", "#5". A name with spaces at either end skips
    // the bare form, and one with control characters or only blanks, or an n beyond the list,
    // gives "#5" alone.
    std::vector<std::u16string> tokens;
    const std::u16string number = u"#" + ToDecimalU(n);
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

// Tries each species token, paired with each item token when there is an item, and keeps the first
// line ReadHead reads back to the same Head; a name listed twice thus falls through to its "Name
// #N" form.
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

// Same search as HeadLine for one attack: a token is kept only if FindAttack finds exactly this
// index.
std::u16string AttackToken(const Lookups& names, uint16_t attack) {
    for (const std::u16string& token : Tokens(names.Attacks, attack)) {
        const Lookup found = FindAttack(names.Attacks, token);
        if (found.What == Lookup::Outcome::Found && found.Index == attack) return token;
    }
    return {}; // not reached
}

// Every parse failure goes through here, so each message starts with "line N: ".
Error AtLine(int line, const std::string& what) {
    return MakeError(Errc::InvalidArgument, "line " + std::to_string(line) + ": " + what);
}

// One member as its block gives it.
struct MemberText {
    int Line = 0; // the block's first line
    Head First;
    std::optional<int> Level, AiValue, Iv;
    // Remembered so a disagreement between IVs and AI Value can name both lines and report the
    // later one.
    int AiValueLine = 0, IvLine = 0;
    std::optional<uint16_t> Spare;
    int SpareLine = 0;
    std::vector<uint16_t> Attacks;
};

// Keys of lines that team builders write for what the ROM does not hold.
bool IsForeignKey(std::u16string_view key) {
    // Compared against the folded key, so these entries stay lower case; nature lines have no
    // colon and are handled apart.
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
    // Zero members to transfer is refused rather than writing an empty text that ParsePartyText
    // would reject.
    const int members = PartyMembersToTransfer(party.Count);
    if (members == 0) return MakeError(Errc::InvalidArgument, "the party has no members");
    const Lookups names(lists);
    // Bit 1 of the type means held items and bit 0 attacks, so type 3 has both.
    const bool hasItems = party.Type >= 2, hasAttacks = (party.Type & 1) != 0;
    std::vector<MemberWords> words;
    for (int m = 0; m < members; ++m)
        words.push_back(WordsOf(party.Members[static_cast<size_t>(m)], party.Type));
    // Computed over every member first, so only the first member writes a placeholder item or
    // attack.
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
        out += u"Level: " + ToDecimalU(w.Level) + u'\n';
        // The IVs line is written only for AI values in 0 to 255.
        if (w.AiValue >= 0 && w.AiValue <= kMaxAiValue) {
            const std::u16string iv = ToDecimalU(IvFromAiValue(w.AiValue));
            out += u"IVs: " + iv + u" HP / " + iv + u" Atk / " + iv + u" Def / " + iv + u" SpA / " +
                   iv + u" SpD / " + iv + u" Spe\n";
        }
        out += u"AI Value: " + ToDecimalU(w.AiValue) + u'\n';
        // Only layouts without items have a spare word; a zero one is left out since the parser
        // fills 0.
        if (!hasItems && w.Fourth != 0)
            out += u"Spare Word: 0x" + ToHexU(static_cast<uint16_t>(w.Fourth)) + u'\n';
        if (hasAttacks) {
            // Drops trailing zero attacks but keeps zeros between: {5, 0, 7, 0} shows 5, 0 and 7,
            // and reads back to the same four words.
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
    // `number` is the 1-based line number used in every error.
    for (int number = 1;; ++number) {
        const size_t newline = text.find(u'\n', start);
        std::u16string_view line =
            text.substr(start, newline == std::u16string_view::npos ? text.npos : newline - start);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        // When no newline is left this wraps, but the loop breaks below before `start` is used
        // again.
        start = newline + 1;
        const std::u16string_view t = Trim(line);
        std::string problem;

        // A blank line ends the block, so the next non-blank line is read as a new member's first
        // line; runs of blank lines are harmless.
        if (t.empty()) {
            inBlock = false;
        } else if (!inBlock) {
            // Checked before the head is read, so a seventh member fails even if its name is
            // valid.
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
            // Colonless lines are accepted only when they end in " nature", ignoring case;
            // anything else refuses the text.
            if (!EndsWithFolded(t, u" nature"))
                return AtLine(number, Quote(t) + " is not a line of a party text");
        } else {
            const std::u16string key = Folded(Trim(t.substr(0, colon)));
            const std::u16string_view value = Trim(t.substr(colon + 1));
            // Returns false and sets `problem` when the key was already given, so every keyed line
            // may appear once per member.
            auto once = [&](bool given, const char* what) {
                if (given) problem = std::string("a second ") + what + " line for this member";
                return !given;
            };
            if (key == u"level") {
                if (!once(m.Level.has_value(), "Level")) return AtLine(number, problem);
                const auto n = ParseDigits(value);
                if (!n || *n > kMaxLevel)
                    return AtLine(number, "the level must be 0 to 100, not " + Quote(value));
                m.Level = static_cast<int>(*n);
            } else if (key == u"ai value") {
                if (!once(m.AiValue.has_value(), "AI Value")) return AtLine(number, problem);
                const auto n = ParseDigits(value);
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

    // The layout is chosen for the whole party: one member with "@" gives every member an item
    // word, 0 for those without one.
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
            // When both lines are given they must agree under IvFromAiValue: AI value 100 gives
            // 100 x 31 / 255 = 12, so "IVs 12" passes and "IVs 13" is refused.
            if (m.Iv && IvFromAiValue(aiValue) != *m.Iv)
                return AtLine(std::max(m.AiValueLine, m.IvLine),
                              "IVs of " + std::to_string(*m.Iv) + " (line " +
                                  std::to_string(m.IvLine) + ") and AI Value " +
                                  std::to_string(aiValue) + " (line " +
                                  std::to_string(m.AiValueLine) + ") disagree: AI value " +
                                  std::to_string(aiValue) + " gives IVs of " +
                                  std::to_string(IvFromAiValue(aiValue)));
        } else if (m.Iv) {
            // Only the IVs line given: the smallest AI value that yields those IVs.
            aiValue = AiValueFromIv(*m.Iv);
        }
        // In item layouts the fourth word holds the item, so a spare word has nowhere to go.
        if (m.Spare && hasItems)
            return AtLine(m.SpareLine, "a spare word needs a party without held items (there, "
                                       "its word holds the held item)");
        MemberWords w;
        w.AiValue = static_cast<int16_t>(aiValue);
        w.Level = static_cast<int16_t>(m.Level.value_or(kUnlistedLevel));
        w.Species = static_cast<int16_t>(m.First.Species);
        // The fourth word is the item in item layouts and the spare word otherwise; either
        // defaults to 0.
        w.Fourth = static_cast<int16_t>(hasItems ? m.First.Item.value_or(0) : m.Spare.value_or(0));
        for (size_t a = 0; a < m.Attacks.size(); ++a)
            w.Attacks[a] = static_cast<int16_t>(m.Attacks[a]);
        // Slots past Count keep their default-constructed PartyValues contents.
        party.Members[i] = SlotOf(w, party.Type);
    }
    return party;
}

} // namespace tolvane
