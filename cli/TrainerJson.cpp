#include "cli/TrainerJson.h"

#include "app/Pointers.h"
#include "text/Text.h"

#include <algorithm>

namespace tolvane::cli {

namespace {

Json NameOrNull(const NameList& list, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= list.size()) return nullptr;
    return ToUtf8(list[static_cast<size_t>(index)]);
}

// The words of one member in the layout of `type` (0 to 3).
struct MemberWords {
    int16_t Species = 0, Level = 0, Ai = 0;
    const int16_t* HeldItem = nullptr;
    const int16_t* Attacks = nullptr;
};

MemberWords WordsOf(const PartySlot& slot, int type) {
    switch (type) {
    case 0:
        return {slot.Plain.Species, slot.Plain.Level, slot.Plain.AiValue, nullptr, nullptr};
    case 1:
        return {slot.Attack.Species, slot.Attack.Level, slot.Attack.AiValue, nullptr,
                slot.Attack.Attacks.data()};
    case 2:
        return {slot.Plain.Species, slot.Plain.Level, slot.Plain.AiValue, &slot.Plain.Fourth,
                nullptr};
    default:
        return {slot.Full.Species, slot.Full.Level, slot.Full.AiValue, &slot.Full.HeldItem,
                slot.Full.Attacks.data()};
    }
}

std::string Described(const Json& number, const Json& name) {
    std::string text = number.dump();
    text += " (";
    text += name.is_null() ? std::string("no name") : name.get<std::string>();
    text += ')';
    return text;
}

} // namespace

int32_t ShownMembers(int partyType, int32_t partyCount, int32_t partyPointer) {
    if (!IsKnownPartyType(partyType) || !IsRomPointer(partyPointer)) return 0;
    return PartyMembersToTransfer(partyCount);
}

Json TrainerJson(const TrainerEditor& editor, int32_t index) {
    const EditorView& v = editor.View();
    const RomLists& lists = editor.Lists();
    const TrainerRecord& record = editor.CurrentTrainer;
    Json j = Json::object();
    j["index"] = index;
    j["id"] = ToUtf8(v.Id);
    j["name"] = ToUtf8(v.TrainerName);
    const int classIndex = editor.EffectiveClass();
    j["class"] = classIndex;
    j["className"] = v.ClassIndex >= 0 ? Json(ToUtf8(v.ClassText)) : Json(nullptr);
    j["gender"] = v.Female ? "F" : "M";
    j["music"] = v.Music.Number().value_or(v.Music.Value());
    j["sprite"] = record.Sprite();
    Json items = Json::array();
    for (int i = 0; i < 4; ++i)
        items.push_back(record.Item(i));
    j["items"] = std::move(items);
    j["doubleBattle"] = v.DualChecked ? 1 : 0;
    j["unknown"] = static_cast<int32_t>(record.Unknown());
    j["moneyRate"] = v.MoneyRate.Number().value_or(v.MoneyRate.Value());
    j["prizeMoney"] = ParseDecimal(v.PrizeMoney).value_or(0);
    const int type = record.PartyType();
    j["partyType"] = type;
    j["partyCount"] = record.PartyCount();
    j["partyOffset"] = ToUtf8(v.PokemonOffset);

    Json party = Json::array();
    const int32_t members = ShownMembers(type, record.PartyCount(), record.PartyPointer());
    for (int32_t m = 0; m < members; ++m) {
        const MemberWords w = WordsOf(editor.CurrentParty[static_cast<size_t>(m)], type);
        Json member = Json::object();
        member["species"] = w.Species;
        member["speciesName"] = NameOrNull(lists.Species, w.Species);
        member["level"] = w.Level;
        member["ai"] = w.Ai;
        if (w.HeldItem) {
            member["heldItem"] = *w.HeldItem;
            member["heldItemName"] = NameOrNull(lists.Items, *w.HeldItem);
        }
        if (w.Attacks) {
            Json attacks = Json::array(), names = Json::array();
            for (int a = 0; a < 4; ++a) {
                attacks.push_back(w.Attacks[a]);
                names.push_back(NameOrNull(lists.Moves, w.Attacks[a]));
            }
            member["attacks"] = std::move(attacks);
            member["attackNames"] = std::move(names);
        }
        party.push_back(std::move(member));
    }
    j["party"] = std::move(party);
    return j;
}

Json ShowTrainer(TrainerEditor& editor, int32_t index) {
    // The party slots start empty, as in a window that has just opened the
    // ROM: a trainer whose party is not read (a pointer that is not a ROM
    // pointer) would otherwise show values left by the trainer shown before.
    editor.CurrentParty = Party{};
    editor.LoadTrainer(index);
    return TrainerJson(editor, index);
}

Result<Json> LoadTrainerJson(TrainerEditor& editor, int32_t index) {
    Json trainer = ShowTrainer(editor, index);
    if (const Status& read = editor.LastLoadError(); !read)
        return MakeError(read.error().Code, "Trainer " + HexPad(index, 3) + " cannot be read. " +
                                                read.error().Description);
    return trainer;
}

Result<std::string> DumpText(TrainerEditor& editor) {
    // Written trainer by trainer: the same text as one array formatted whole.
    std::string out = "[";
    const auto count = static_cast<int32_t>(editor.Lists().Trainers.size());
    for (int32_t i = 0; i < count; ++i) {
        auto trainer = LoadTrainerJson(editor, i);
        if (!trainer) return trainer.error();
        out += i ? ",\n  " : "\n  ";
        out += FormatJson(*trainer, 2);
    }
    out += count ? "\n]\n" : "]\n";
    return out;
}

std::optional<int32_t> ParseTrainerIndex(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (!IsHexNumber(text)) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + digit;
    }
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

namespace {

bool IsContainer(const Json& value) {
    return value.is_object() || value.is_array();
}

void AppendJson(std::string& out, const Json& value, int indent) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        out += std::to_string(value.get<int64_t>());
        return;
    }
    if (!IsContainer(value)) {
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    if (value.empty()) {
        out += value.is_object() ? "{}" : "[]";
        return;
    }
    const bool flat = value.is_array() && std::none_of(value.begin(), value.end(), IsContainer);
    if (flat) {
        out += '[';
        for (size_t i = 0; i < value.size(); ++i) {
            if (i) out += ", ";
            AppendJson(out, value[i], indent);
        }
        out += ']';
        return;
    }
    const std::string inner(static_cast<size_t>(indent + 2), ' ');
    out += value.is_object() ? "{\n" : "[\n";
    bool first = true;
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            out += first ? "" : ",\n";
            first = false;
            out += inner;
            out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ": ";
            AppendJson(out, item, indent + 2);
        }
    } else {
        for (const Json& item : value) {
            out += first ? "" : ",\n";
            first = false;
            out += inner;
            AppendJson(out, item, indent + 2);
        }
    }
    out += '\n';
    out.append(static_cast<size_t>(indent), ' ');
    out += value.is_object() ? '}' : ']';
}

} // namespace

std::string FormatJson(const Json& value, int indent) {
    std::string out;
    AppendJson(out, value, indent);
    return out;
}

const char* PartyTypeText(int type) {
    static const char* const kTexts[] = {"No Item / Default Attacks", "No Item / Custom Attacks",
                                         "Custom Item / Default Attacks",
                                         "Custom Item / Custom Attacks"};
    return IsKnownPartyType(type) ? kTexts[type] : "not shown by the editor";
}

std::string TrainerText(const TrainerEditor& editor, const Json& t) {
    std::string out;
    auto line = [&out](const char* label, const std::string& value) {
        out += label;
        out += ": ";
        out += value;
        out += '\n';
    };
    auto text = [](const Json& value) {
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
        items += Described(item, NameOrNull(editor.Lists().Items, item.get<int64_t>()));
    }
    line("Items", items);
    line("Dual Battle", t["doubleBattle"] == 1 ? "yes" : "no");
    line("Unknown", text(t["unknown"]));
    line("Money Rate", text(t["moneyRate"]));
    line("Prize Money", text(t["prizeMoney"]));
    line("Party Type", Described(t["partyType"], PartyTypeText(t["partyType"].get<int>())));
    line("Party Size", text(t["partyCount"]));
    line("Party Offset", text(t["partyOffset"]));
    int number = 1;
    for (const Json& m : t["party"]) {
        std::string member = "species " + Described(m["species"], m["speciesName"]) + ", level " +
                             text(m["level"]) + ", AI " + text(m["ai"]);
        if (m.contains("heldItem"))
            member += ", held item " + Described(m["heldItem"], m["heldItemName"]);
        if (m.contains("attacks")) {
            member += ", attacks ";
            for (size_t a = 0; a < 4; ++a)
                member += (a ? ", " : "") + Described(m["attacks"][a], m["attackNames"][a]);
        }
        const std::string label = "Member " + std::to_string(number++);
        line(label.c_str(), member);
    }
    return out;
}

} // namespace tolvane::cli
