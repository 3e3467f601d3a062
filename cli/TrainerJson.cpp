#include "cli/TrainerJson.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "trainer/AiFlags.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tolvane::cli {

namespace {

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
void SetName(Json& slot, const NameTexts& names, int64_t index) {
    const std::string* name = names.At(index);
    if (!name)
        slot = nullptr;
    else if (slot.is_string())
        slot.get_ref<std::string&>() = *name;
    else
        slot = *name;
}

// A whole number as the library writes it.
template <typename Number> void AppendNumber(std::string& out, Number value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, std::end(digits), value).ptr);
}
void AppendInteger(std::string& out, int64_t value) {
    AppendNumber(out, value);
}
void AppendInteger(std::string& out, const Json& value) {
    if (value.is_number_unsigned())
        AppendNumber(out, value.get<uint64_t>());
    else
        AppendNumber(out, value.get<int64_t>());
}

// The start of a value's JSON text, a little past `limit` characters at most.
void AppendPrefix(std::string& out, const Json& value, size_t limit) {
    if (out.size() > limit) return;
    if (value.is_number_integer()) {
        // Most quoted values are numbers: no serializer for those.
        AppendInteger(out, value);
        return;
    }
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

namespace {

// The fields of a trainer's object in their order, given to `fields`, which
// makes the object (ObjectFields) or its text (TextFields) from them: one
// list of fields for both. Number(key, n); Text(key, text); Name(key, list,
// n), the entry's text or null; Numbers(key, four numbers) and Names(key,
// list, four numbers) for lists of four; the members of "party" between
// Party(key, count) and EndParty(), each between Member(m) and EndMember().
template <typename Fields>
void VisitTrainer(Fields& fields, const Trainer& t, const OpenedRom& rom,
                  const MemberNames& names) {
    const RomLists& lists = rom.Lists;
    const TrainerRecord& record = t.Record;
    fields.Number("index", t.Index);
    fields.Text("id", ToHexLowDigitsU(t.Index, 3));
    fields.Text("name", DecodeText(record.Name(), rom.Rom.IsJapanese()));
    const int classIndex = record.TrainerClass();
    fields.Number("class", classIndex);
    fields.Name("className", lists.Classes, classIndex);
    fields.Text("gender", t.Female() ? u"F" : u"M");
    fields.Number("music", t.Music());
    fields.Number("sprite", record.Sprite());
    std::array<int64_t, 4> items{};
    for (size_t i = 0; i < 4; ++i)
        items[i] = record.Item(static_cast<int>(i));
    fields.Numbers("items", items);
    const bool doubleBattle = t.DoubleBattle();
    fields.Number("doubleBattle", doubleBattle ? 1 : 0);
    fields.Number("unknown", static_cast<int32_t>(record.Unknown()));
    fields.Number("moneyRate", static_cast<int>(t.MoneyRate));
    fields.Number("prizeMoney", PrizeMoney(t, t.MoneyRate, doubleBattle));
    const int type = record.PartyType();
    fields.Number("partyType", type);
    fields.Number("partyCount", record.PartyCount());
    const auto offset = t.PartyOffset();
    fields.Text("partyOffset", offset ? ToHexU(*offset) : u"0");

    const auto members = static_cast<size_t>(t.ShownMembers());
    fields.Party("party", members);
    for (size_t m = 0; m < members; ++m) {
        const ConstMemberWords w = WordsOf(t.Members[m], type);
        fields.Member(m);
        fields.Number("species", *w.Species);
        fields.Name("speciesName", names.Species, *w.Species);
        fields.Number("level", *w.Level);
        fields.Number("ai", *w.AiValue);
        if (w.HeldItem) {
            fields.Number("heldItem", *w.HeldItem);
            fields.Name("heldItemName", names.Items, *w.HeldItem);
        }
        if (w.Attacks) {
            std::array<int64_t, 4> attacks{};
            for (size_t a = 0; a < 4; ++a)
                attacks[a] = w.Attacks[a];
            fields.Numbers("attacks", attacks);
            fields.Names("attackNames", names.Moves, attacks);
        }
        fields.EndMember();
    }
    fields.EndParty();
}

// The fields into an object, which may hold the object of another trainer:
// its keys and texts are reused.
class ObjectFields {
  public:
    explicit ObjectFields(Json& object) : m_trainer(object) {}

    void Number(std::string_view key, int64_t value) { Slot(key) = value; }
    void Text(std::string_view key, std::u16string_view text) { SetText(Slot(key), text); }
    template <typename Names> void Name(std::string_view key, const Names& names, int64_t index) {
        SetName(Slot(key), names, index);
    }
    void Numbers(std::string_view key, const std::array<int64_t, 4>& values) {
        Json& list = Slot(key);
        if (!list.is_array() || list.size() != 4) list = Json::array({0, 0, 0, 0});
        for (size_t i = 0; i < 4; ++i)
            list[i] = values[i];
    }
    void Names(std::string_view key, const NameTexts& names, const std::array<int64_t, 4>& values) {
        Json& list = Slot(key);
        if (!list.is_array() || list.size() != 4)
            list = Json::array({nullptr, nullptr, nullptr, nullptr});
        for (size_t i = 0; i < 4; ++i)
            SetName(list[i], names, values[i]);
    }
    void Party(std::string_view key, size_t members) {
        Json& party = m_trainer[key];
        if (!party.is_array()) party = Json::array();
        m_party = &party.get_ref<Json::array_t&>();
        m_party->resize(members);
    }
    void Member(size_t m) { m_member.emplace((*m_party)[m]); }
    void EndMember() { m_member.reset(); }
    void EndParty() {}

  private:
    Json& Slot(std::string_view key) { return m_member ? (*m_member)[key] : m_trainer[key]; }

    ObjectFiller m_trainer;
    Json::array_t* m_party = nullptr;
    std::optional<ObjectFiller> m_member;
};

void AppendString(std::string& out, const std::string& text);

// The fields as the text FormatJson makes of their object at `indent`.
class TextFields {
  public:
    TextFields(std::string& out, int indent) : m_out(out), m_indent(indent) {}

    void Number(std::string_view key, int64_t value) {
        Key(key);
        AppendInteger(m_out, value);
    }
    void Text(std::string_view key, std::u16string_view text) {
        Key(key);
        String(text);
    }
    template <typename Names> void Name(std::string_view key, const Names& names, int64_t index) {
        Key(key);
        Name(names, index);
    }
    void Numbers(std::string_view key, const std::array<int64_t, 4>& values) {
        Key(key);
        m_out += '[';
        for (size_t i = 0; i < 4; ++i) {
            if (i) m_out.append(", ", 2);
            AppendInteger(m_out, values[i]);
        }
        m_out += ']';
    }
    void Names(std::string_view key, const NameTexts& names, const std::array<int64_t, 4>& values) {
        Key(key);
        m_out += '[';
        for (size_t i = 0; i < 4; ++i) {
            if (i) m_out.append(", ", 2);
            Name(names, values[i]);
        }
        m_out += ']';
    }
    void Party(std::string_view key, size_t members) {
        Key(key);
        m_members = members;
        if (members == 0)
            m_out.append("[]", 2);
        else
            m_out += '[';
        m_indent += 2; // the members' level
    }
    void Member(size_t m) {
        m_out.append(m ? ",\n" : "\n", m ? 2 : 1);
        m_out.append(static_cast<size_t>(m_indent + 2), ' ');
        m_indent += 2;
        m_first = true;
    }
    void EndMember() { Close('}'); }
    void EndParty() {
        if (m_members != 0)
            Close(']');
        else
            m_indent -= 2;
    }
    // Closes the object.
    void End() { Close('}'); }

  private:
    // The line break, the indent and the quoted key (plain ASCII), made in
    // place: a dump writes tens of thousands of them.
    void Key(std::string_view key) {
        const auto indent = static_cast<size_t>(m_indent + 2);
        const size_t at = m_out.size();
        m_out.resize(at + 2 + indent + 1 + key.size() + 3);
        char* p = std::copy_n(m_first ? "{\n" : ",\n", 2, m_out.data() + at);
        p = std::fill_n(p, indent, ' ');
        *p++ = '"';
        p = std::copy(key.begin(), key.end(), p);
        std::copy_n("\": ", 3, p);
        m_first = false;
    }
    void String(std::u16string_view text) {
        m_text.clear();
        AppendUtf8(text, m_text);
        AppendString(m_out, m_text);
    }
    void Name(const NameList& list, int64_t index) {
        if (index < 0 || static_cast<uint64_t>(index) >= list.size())
            m_out.append("null", 4);
        else
            String(list[static_cast<size_t>(index)]);
    }
    void Name(const NameTexts& names, int64_t index) {
        if (const std::string* name = names.At(index))
            AppendString(m_out, *name);
        else
            m_out.append("null", 4);
    }
    void Close(char bracket) {
        m_out += '\n';
        m_out.append(static_cast<size_t>(m_indent), ' ');
        m_out += bracket;
        m_indent -= 2;
    }

    std::string& m_out;
    int m_indent;
    bool m_first = true;
    size_t m_members = 0;
    std::string m_text;
};

} // namespace

NameTexts::NameTexts(const NameList& list)
    : m_list(list), m_texts(list.size()), m_made(list.size()) {}

const std::string* NameTexts::At(int64_t index) const {
    if (index < 0 || static_cast<uint64_t>(index) >= m_texts.size()) return nullptr;
    const auto i = static_cast<size_t>(index);
    if (!m_made[i]) {
        AppendUtf8(m_list[i], m_texts[i]);
        m_made[i] = true;
    }
    return &m_texts[i];
}

Json TrainerJson(const Trainer& t, const OpenedRom& rom) {
    Json j = Json::object();
    FillTrainerJson(j, t, rom, MemberNames(rom.Lists));
    return j;
}

void FillTrainerJson(Json& object, const Trainer& t, const OpenedRom& rom,
                     const MemberNames& names) {
    ObjectFields fields(object);
    VisitTrainer(fields, t, rom, names);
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
                       const MemberNames& names, Json& object) {
    if (auto s = ReadTrainerForShow(file, rom, index, read); !s) return s;
    FillTrainerJson(object, read.Value, rom, names);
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
        AppendInteger(out, value);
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
    // Written trainer by trainer, in pieces of about 16 KiB: the same text as
    // one array formatted whole, without holding it all.
    constexpr size_t kPiece = 0x4000;
    std::string out = "[";
    out.reserve(kPiece + 0x4000);
    const auto count = static_cast<int32_t>(rom.Lists.Trainers.size());
    const MemberNames names(rom.Lists);
    StoredTrainer read;
    for (int32_t i = 0; i < count; ++i) {
        if (auto s = ReadTrainerForShow(file, rom, i, read); !s) {
            write(out);
            return s;
        }
        out += i ? ",\n  " : "\n  ";
        // The object's text made from the trainer, without the object.
        TextFields fields(out, 2);
        VisitTrainer(fields, read.Value, rom, names);
        fields.End();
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

} // namespace tolvane::cli
