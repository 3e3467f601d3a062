#include "cli/TrainerJson.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "trainer/AiFlags.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::cli {

namespace {

Json NameOrNull(const NameList& list, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= list.size()) return nullptr;
    return ToUtf8(list[static_cast<size_t>(index)]);
}

std::string Described(const Json& number, const Json& name) {
    std::string text = number.dump();
    text += " (";
    text += name.is_null() ? std::string("no name") : name.get<std::string>();
    text += ')';
    return text;
}

// The words of one member in the layout of party type `type` (0 to 3): a
// held item and attacks only where the layout has them.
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

// The members the object lists: none for a party type above 3 or a party
// pointer that is not a ROM pointer, else the count (at most six).
int32_t ShownMembers(int partyType, int32_t partyCount, int32_t partyPointer) {
    if (!IsKnownPartyType(partyType) || !IsRomPointer(partyPointer)) return 0;
    return PartyMembersToTransfer(partyCount);
}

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

} // namespace

std::string Shortened(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text + "...";
}

std::string QuoteJson(const Json& value) {
    std::string out;
    AppendPrefix(out, value, kQuoteLength);
    return Shortened(std::move(out), kQuoteLength);
}

Json WithAiFlags(const Json& trainer, GameFamily family) {
    Json out = Json::object();
    for (const auto& [key, value] : trainer.items()) {
        out[key] = value;
        if (key == "unknown" && value.is_number_integer())
            out["aiFlags"] = AiFlagNames(family, static_cast<uint32_t>(value.get<int64_t>()));
    }
    return out;
}

Json TrainerJson(const TrainerEditor& editor, int32_t index) {
    const EditorView& v = editor.View();
    const RomLists& lists = editor.Lists();
    const TrainerRecord& record = editor.CurrentTrainer;
    Json j = Json::object();
    j.get_ref<Json::object_t&>().reserve(17); // the keys below, made without regrowing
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
    j["partyOffset"] = ToUtf8(v.PartyAddress);

    Json party = Json::array();
    const int32_t members = ShownMembers(type, record.PartyCount(), record.PartyPointer());
    for (int32_t m = 0; m < members; ++m) {
        const MemberWords w = WordsOf(editor.CurrentParty[static_cast<size_t>(m)], type);
        Json member = Json::object();
        member.get_ref<Json::object_t&>().reserve(8);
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
    (void)LoadTrainerForShow(editor, index); // a failed read shows the empty trainer
    return TrainerJson(editor, index);
}

Status LoadTrainerForShow(TrainerEditor& editor, int32_t index) {
    // The party slots start empty, as in a window that has just opened the
    // ROM: a trainer whose party is not read (a pointer that is not a ROM
    // pointer) would otherwise show values left by the trainer shown before.
    editor.CurrentParty = Party{};
    editor.LoadTrainer(index);
    if (const Status& read = editor.LastLoadError(); !read)
        return MakeError(read.error().Code, "Trainer " + ToHexLowDigits(index, 3) +
                                                " cannot be read. " + read.error().Description);
    return {};
}

Result<Json> LoadTrainerJson(TrainerEditor& editor, int32_t index) {
    if (auto read = LoadTrainerForShow(editor, index); !read) return read.error();
    return TrainerJson(editor, index);
}

namespace {

bool IsContainer(const Json& value) {
    return value.is_object() || value.is_array();
}

// A text as JSON, as the library writes it (escapes, and invalid UTF-8
// replaced). A plain ASCII text, with no quote or backslash, the library
// writes as it is: such a text, every key and most names, is copied without
// making a value of it first.
void AppendString(std::string& out, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (!plain) {
        out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

void AppendJson(std::string& out, const Json& value, int indent) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        out += std::to_string(value.get<int64_t>());
        return;
    }
    if (value.is_string()) {
        AppendString(out, value.get_ref<const std::string&>());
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
            AppendString(out, key);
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

Status WriteDump(TrainerEditor& editor, const std::function<void(std::string_view)>& write) {
    // Written trainer by trainer, in pieces of about 64 KiB: the same text as
    // one array formatted whole, without holding it all.
    constexpr size_t kPiece = 0x10000;
    std::string out = "[";
    out.reserve(kPiece + 0x4000);
    const auto count = static_cast<int32_t>(editor.Lists().Trainers.size());
    for (int32_t i = 0; i < count; ++i) {
        const auto trainer = LoadTrainerJson(editor, i);
        if (!trainer) {
            write(out);
            return trainer.error();
        }
        out += i ? ",\n  " : "\n  ";
        AppendJson(out, *trainer, 2);
        if (out.size() >= kPiece) {
            write(out);
            out.clear();
        }
    }
    out += count ? "\n]\n" : "]\n";
    write(out);
    return {};
}

Result<std::string> DumpText(TrainerEditor& editor) {
    std::string text;
    if (auto s = WriteDump(editor, [&text](std::string_view piece) { text += piece; }); !s)
        return s.error();
    return text;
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
    if (t.contains("aiFlags")) {
        std::string flags;
        for (const Json& name : t["aiFlags"])
            flags += (flags.empty() ? "" : ", ") + text(name);
        line("AI Flags", flags.empty() ? "none" : flags);
    }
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
