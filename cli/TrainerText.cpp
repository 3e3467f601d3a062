/*
 * Turns a trainer's JSON object into the plain-text form of `show`, one "Label: value" line per
 * field, read by key in panel order. Described writes a number with its name, taken from the
 * object's own name fields, or from the item list for items, since the object carries no item
 * names. The "AI Flags" line appears only when the object has "aiFlags". Each party member gets
 * one line, and its held item and attacks appear only when the member object has those keys.
 */
#include "cli/TrainerText.h"

#include "text/Text.h"

#include <string>

namespace tolvane::cli {

namespace {

// A negative index, or one at or past the list's end, gives null, which Described prints as "no
// name".
Json NameOrNull(const NameList& list, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= list.size()) return nullptr;
    return ToUtf8(list[static_cast<size_t>(index)]);
}

// A number and its name, "12 (Potion)", or "12 (no name)".
std::string Described(const Json& number, const Json& name) {
    // The number keeps its JSON text, so 12 prints as 12 and the name follows in parentheses.
    std::string text = number.dump();
    text += " (";
    text += name.is_null() ? std::string("no name") : name.get<std::string>();
    text += ')';
    return text;
}

} // namespace

const char* PartyTypeText(int type) {
    static const char* const kTexts[] = {"No Item / Default Attacks", "No Item / Custom Attacks",
                                         "Custom Item / Default Attacks",
                                         "Custom Item / Custom Attacks"};
    // Any type that IsKnownPartyType rejects, such as 4 or -1, gets the fixed text instead of an
    // index into the four entries.
    return IsKnownPartyType(type) ? kTexts[type] : "not shown by the editor";
}

std::string TrainerText(const RomLists& lists, const Json& t) {
    std::string out;
    auto line = [&out](const char* label, const std::string& value) {
        out += label;
        out += ": ";
        out += value;
        out += '\n';
    };
    auto text = [](const Json& value) {
        // Strings print bare (Potion, not "Potion"), and numbers, null and arrays print as their
        // JSON text.
        return value.is_string() ? value.get<std::string>() : value.dump();
    };
    line("ID", text(t["id"]));
    line("Name", text(t["name"]));
    line("Class", Described(t["class"], t["className"]));
    line("Gender", text(t["gender"]));
    line("Music", text(t["music"]));
    line("Sprite", text(t["sprite"]));
    std::string items;
    for (const Json& item : t["items"]) {
        if (!items.empty()) items += ", ";
        items += Described(item, NameOrNull(lists.Items, item.get<int64_t>()));
    }
    line("Items", items);
    // Only the value 1 reads as yes; 0 and any other value read as no.
    line("Dual Battle", t["doubleBattle"] == 1 ? "yes" : "no");
    line("Unknown", text(t["unknown"]));
    if (t.contains("aiFlags")) {
        std::string flags;
        for (const Json& name : t["aiFlags"])
            flags += (flags.empty() ? "" : ", ") + text(name);
        line("AI Flags", flags.empty() ? "none" : flags);
    }
    line("Money Rate", text(t["moneyRate"]));
    line("Prize Money", text(t["prizeMoney"]));
    // Shows the type's number with its list text, e.g. 3 (Custom Item / Custom Attacks).
    line("Party Type", Described(t["partyType"], PartyTypeText(t["partyType"].get<int>())));
    line("Party Size", text(t["partyCount"]));
    line("Party Offset", text(t["partyOffset"]));
    // Members are numbered from 1 in party order, whatever their count.
    int number = 1;
    for (const Json& m : t["party"]) {
        std::string member = "species " + Described(m["species"], m["speciesName"]) + ", level " +
                             text(m["level"]) + ", AI " + text(m["ai"]);
        if (m.contains("heldItem"))
            member += ", held item " + Described(m["heldItem"], m["heldItemName"]);
        if (m.contains("attacks")) {
            member += ", attacks ";
            // Exactly four attacks and four names are read, matching the attacks[4] and
            // attackNames[4] of types 1 and 3.
            for (size_t a = 0; a < 4; ++a)
                member += (a ? ", " : "") + Described(m["attacks"][a], m["attackNames"][a]);
        }
        const std::string label = "Member " + std::to_string(number++);
        line(label.c_str(), member);
    }
    return out;
}

} // namespace tolvane::cli
