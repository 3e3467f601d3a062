#include "cli/TrainerJson.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "trainer/AiFlags.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::cli {

namespace {

Json NameOrNull(const NameList& list, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= list.size()) return nullptr;
    return ToUtf8(list[static_cast<size_t>(index)]);
}

// A text into a value that may already hold one: a dump fills one object
// trainer after trainer, and a text it held keeps its room.
void SetText(Json& slot, std::u16string_view text) {
    if (!slot.is_string()) slot = std::string();
    std::string& out = slot.get_ref<std::string&>();
    out.clear();
    AppendUtf8(text, out);
}

// Fills an object key by key in a fixed order. An object filled before with
// the same keys keeps them and their values' room; where the keys part, the
// rest of the old object goes.
class ObjectFiller {
  public:
    explicit ObjectFiller(Json& object) {
        if (!object.is_object()) object = Json::object();
        m_items = &object.get_ref<Json::object_t&>();
    }
    ~ObjectFiller() { m_items->erase(At(m_next), m_items->end()); }
    ObjectFiller(const ObjectFiller&) = delete;
    ObjectFiller& operator=(const ObjectFiller&) = delete;

    Json& operator[](std::string_view key) {
        if (m_next >= m_items->size() || At(m_next)->first != key) {
            m_items->erase(At(m_next), m_items->end());
            m_items->emplace_back(std::string(key), nullptr);
        }
        return At(m_next++)->second;
    }

  private:
    Json::object_t::iterator At(size_t k) {
        return m_items->begin() + static_cast<std::ptrdiff_t>(k);
    }
    Json::object_t* m_items;
    size_t m_next = 0;
};

// The name of entry `index` of `list`, or null when the list has none.
void SetName(Json& slot, const NameList& list, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= list.size())
        slot = nullptr;
    else
        SetText(slot, list[static_cast<size_t>(index)]);
}

std::string Described(const Json& number, const Json& name) {
    std::string text = number.dump();
    text += " (";
    text += name.is_null() ? std::string("no name") : name.get<std::string>();
    text += ')';
    return text;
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

Json TrainerJson(const Trainer& t, const OpenedRom& rom) {
    Json j = Json::object();
    FillTrainerJson(j, t, rom);
    return j;
}

void FillTrainerJson(Json& object, const Trainer& t, const OpenedRom& rom) {
    const RomLists& lists = rom.Lists;
    const TrainerRecord& record = t.Record;
    ObjectFiller j(object);
    j["index"] = t.Index;
    SetText(j["id"], ToHexLowDigitsU(t.Index, 3));
    SetText(j["name"], DecodeText(record.Name(), rom.Rom.IsJapanese()));
    const int classIndex = record.TrainerClass();
    j["class"] = classIndex;
    SetName(j["className"], lists.Classes, classIndex);
    SetText(j["gender"], t.Female() ? u"F" : u"M");
    j["music"] = t.Music();
    j["sprite"] = record.Sprite();
    Json& items = j["items"];
    if (!items.is_array() || items.size() != 4) items = Json::array({0, 0, 0, 0});
    for (size_t i = 0; i < 4; ++i)
        items[i] = record.Item(static_cast<int>(i));
    const bool doubleBattle = t.DoubleBattle();
    j["doubleBattle"] = doubleBattle ? 1 : 0;
    j["unknown"] = static_cast<int32_t>(record.Unknown());
    j["moneyRate"] = static_cast<int>(t.MoneyRate);
    j["prizeMoney"] = PrizeMoney(t, t.MoneyRate, doubleBattle);
    const int type = record.PartyType();
    j["partyType"] = type;
    j["partyCount"] = record.PartyCount();
    const auto offset = t.PartyOffset();
    SetText(j["partyOffset"], offset ? ToHexU(*offset) : u"0");

    Json& party = j["party"];
    if (!party.is_array()) party = Json::array();
    const auto members = static_cast<size_t>(t.ShownMembers());
    auto& list = party.get_ref<Json::array_t&>();
    list.resize(members);
    for (size_t m = 0; m < members; ++m) {
        const ConstMemberWords w = WordsOf(t.Members[m], type);
        ObjectFiller member(list[m]);
        member["species"] = *w.Species;
        SetName(member["speciesName"], lists.Species, *w.Species);
        member["level"] = *w.Level;
        member["ai"] = *w.AiValue;
        if (w.HeldItem) {
            member["heldItem"] = *w.HeldItem;
            SetName(member["heldItemName"], lists.Items, *w.HeldItem);
        }
        if (w.Attacks) {
            Json& attacks = member["attacks"];
            Json& names = member["attackNames"];
            if (!attacks.is_array() || attacks.size() != 4) attacks = Json::array({0, 0, 0, 0});
            if (!names.is_array() || names.size() != 4)
                names = Json::array({nullptr, nullptr, nullptr, nullptr});
            for (size_t a = 0; a < 4; ++a) {
                attacks[a] = w.Attacks[a];
                SetName(names[a], lists.Moves, w.Attacks[a]);
            }
        }
    }
}

Status ReadTrainerForShow(RomFile& file, const OpenedRom& rom, int32_t index, StoredTrainer& read) {
    if (auto s = ReadStoredTrainer(file, rom, index, read); !s)
        return MakeError(s.error().Code, "Trainer " + ToHexLowDigits(index, 3) +
                                             " cannot be read. " + s.error().Description);
    return {};
}

Json ShowTrainer(RomFile& file, const OpenedRom& rom, int32_t index) {
    StoredTrainer read;
    (void)ReadTrainerForShow(file, rom, index, read); // a failed read shows the empty trainer
    return TrainerJson(read.Value, rom);
}

Result<Json> ReadTrainerJson(RomFile& file, const OpenedRom& rom, int32_t index,
                             StoredTrainer& read) {
    if (auto s = ReadTrainerForShow(file, rom, index, read); !s) return s.error();
    return TrainerJson(read.Value, rom);
}

Status ReadTrainerJson(RomFile& file, const OpenedRom& rom, int32_t index, StoredTrainer& read,
                       Json& object) {
    if (auto s = ReadTrainerForShow(file, rom, index, read); !s) return s;
    FillTrainerJson(object, read.Value, rom);
    return {};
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
    if (value.is_number_integer()) {
        char digits[24];
        const auto end = value.is_number_unsigned()
                             ? std::to_chars(digits, std::end(digits), value.get<uint64_t>()).ptr
                             : std::to_chars(digits, std::end(digits), value.get<int64_t>()).ptr;
        out.append(digits, end);
        return;
    }
    if (value.is_null()) {
        out += "null";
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
    if (value.is_array()) {
        const auto& items = value.get_ref<const Json::array_t&>();
        if (std::none_of(items.begin(), items.end(), IsContainer)) {
            out += '[';
            for (size_t i = 0; i < items.size(); ++i) {
                if (i) out.append(", ", 2);
                AppendJson(out, items[i], indent);
            }
            out += ']';
            return;
        }
        out.append("[\n", 2);
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out.append(",\n", 2);
            out.append(static_cast<size_t>(indent + 2), ' ');
            AppendJson(out, items[i], indent + 2);
        }
    } else {
        out.append("{\n", 2);
        bool first = true;
        for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
            if (!first) out.append(",\n", 2);
            first = false;
            out.append(static_cast<size_t>(indent + 2), ' ');
            AppendString(out, key);
            out.append(": ", 2);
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

Status WriteDump(RomFile& file, const OpenedRom& rom,
                 const std::function<void(std::string_view)>& write) {
    // Written trainer by trainer, in pieces of about 64 KiB: the same text as
    // one array formatted whole, without holding it all.
    constexpr size_t kPiece = 0x10000;
    std::string out = "[";
    out.reserve(kPiece + 0x4000);
    const auto count = static_cast<int32_t>(rom.Lists.Trainers.size());
    StoredTrainer read;
    Json trainer;
    for (int32_t i = 0; i < count; ++i) {
        if (auto s = ReadTrainerJson(file, rom, i, read, trainer); !s) {
            write(out);
            return s;
        }
        out += i ? ",\n  " : "\n  ";
        AppendJson(out, trainer, 2);
        if (out.size() >= kPiece) {
            write(out);
            out.clear();
        }
    }
    out += count ? "\n]\n" : "]\n";
    write(out);
    return {};
}

Result<std::string> DumpText(RomFile& file, const OpenedRom& rom) {
    std::string text;
    if (auto s = WriteDump(file, rom, [&text](std::string_view piece) { text += piece; }); !s)
        return s.error();
    return text;
}

const char* PartyTypeText(int type) {
    static const char* const kTexts[] = {"No Item / Default Attacks", "No Item / Custom Attacks",
                                         "Custom Item / Default Attacks",
                                         "Custom Item / Custom Attacks"};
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
