#include "cli/TrainerJson.h"

#include "rom/Pointers.h"
#include "text/Text.h"
#include "trainer/AiFlags.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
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

} // namespace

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

std::optional<int64_t> NumberFieldValue(const TrainerEditor& editor, NumberField field) {
    using Kind = NumberField::Kind;
    const EditorView& v = editor.View();
    const TrainerRecord& record = editor.CurrentTrainer;
    switch (field.Of) {
    case Kind::Music:
        return v.Music.Number().value_or(v.Music.Value());
    case Kind::Sprite:
        return record.Sprite();
    case Kind::Item:
        if (field.Slot < 0 || field.Slot >= 4) return std::nullopt;
        return record.Item(field.Slot);
    case Kind::Unknown:
        return static_cast<int32_t>(record.Unknown());
    case Kind::MoneyRate:
        return v.MoneyRate.Number().value_or(v.MoneyRate.Value());
    default:
        break;
    }
    const int type = record.PartyType();
    if (field.Member < 0 ||
        field.Member >= ShownMembers(type, record.PartyCount(), record.PartyPointer()))
        return std::nullopt;
    const MemberWords w = WordsOf(editor.CurrentParty[static_cast<size_t>(field.Member)], type);
    switch (field.Of) {
    case Kind::Species:
        return w.Species;
    case Kind::Level:
        return w.Level;
    case Kind::Ai:
        return w.Ai;
    case Kind::HeldItem:
        if (!w.HeldItem) return std::nullopt;
        return *w.HeldItem;
    case Kind::Attack:
        if (!w.Attacks || field.Slot < 0 || field.Slot >= 4) return std::nullopt;
        return w.Attacks[field.Slot];
    default:
        return std::nullopt;
    }
}

namespace {

constexpr std::string_view kNumberFieldKeys[] = {"music",     "sprite",  "items", "unknown",
                                                 "moneyRate", "species", "level", "ai",
                                                 "heldItem",  "attacks"};

bool HasSlot(NumberField field) {
    return field.Of == NumberField::Kind::Item || field.Of == NumberField::Kind::Attack;
}

} // namespace

void AppendNumberFieldLabel(std::string& out, NumberField field) {
    if (field.Member >= 0) {
        out += "party[";
        AppendDecimal(out, field.Member);
        out += "].";
    }
    out += kNumberFieldKeys[static_cast<size_t>(field.Of)];
    if (HasSlot(field)) {
        out += '[';
        AppendDecimal(out, field.Slot);
        out += ']';
    }
}

std::string NumberFieldLabel(NumberField field) {
    std::string label;
    AppendNumberFieldLabel(label, field);
    return label;
}

int32_t ShownMembers(int partyType, int32_t partyCount, int32_t partyPointer) {
    if (!IsKnownPartyType(partyType) || !IsRomPointer(partyPointer)) return 0;
    return PartyMembersToTransfer(partyCount);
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
    j["music"] = *NumberFieldValue(editor, {NumberField::Kind::Music});
    j["sprite"] = record.Sprite();
    Json items = Json::array();
    for (int i = 0; i < 4; ++i)
        items.push_back(record.Item(i));
    j["items"] = std::move(items);
    j["doubleBattle"] = v.DualChecked ? 1 : 0;
    j["unknown"] = *NumberFieldValue(editor, {NumberField::Kind::Unknown});
    j["moneyRate"] = *NumberFieldValue(editor, {NumberField::Kind::MoneyRate});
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

namespace {

// Text written through a pointer: each piece first asks for the most room it
// can take, then writes its bytes with no check of its own. `dump` writes
// hundreds of trainers; appending piece by piece to a string cost more than
// reading them.
class TextBuffer {
  public:
    // Room for `reserve` bytes from the start: a buffer grown in steps would
    // fault in fresh pages at each step.
    explicit TextBuffer(size_t reserve = 256) { Grow(std::max<size_t>(reserve, 1)); }
    // At least `n` writable bytes after the text.
    char* Room(size_t n) {
        if (static_cast<size_t>(m_limit - m_end) < n) Grow(n);
        return m_end;
    }
    // The text now ends at `end`, inside the room last asked for.
    void EndAt(char* end) { m_end = end; }
    void Append(std::string_view text) {
        char* at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        EndAt(at + text.size());
    }
    // A literal: a copy of a size known when compiling.
    template <size_t N> void Append(const char (&text)[N]) {
        char* at = Room(N - 1);
        std::memcpy(at, text, N - 1);
        EndAt(at + N - 1);
    }
    std::string_view Text() const { return {m_bytes.get(), Size()}; }
    size_t Size() const { return static_cast<size_t>(m_end - m_bytes.get()); }
    void Clear() { m_end = m_bytes.get(); }

  private:
    // Not zeroed: only the bytes written are ever read.
    void Grow(size_t n) {
        const size_t size = Size();
        const size_t capacity =
            std::max(2 * static_cast<size_t>(m_limit - m_bytes.get()), size + n);
        std::unique_ptr<char[]> bytes(new char[capacity]);
        if (size != 0) std::memcpy(bytes.get(), m_bytes.get(), size);
        m_bytes = std::move(bytes);
        m_end = m_bytes.get() + size;
        m_limit = m_bytes.get() + capacity;
    }

    std::unique_ptr<char[]> m_bytes;
    char* m_end = nullptr;
    char* m_limit = nullptr;
};

bool NeedsNoEscape(char c) {
    return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\';
}

// `text` as a JSON string, quotes included.
void PutString(TextBuffer& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    char* at = out.Room(6 * text.size() + 2); // "\u00XX" is the longest form of a byte
    *at++ = '"';
    for (const char c : text) {
        if (NeedsNoEscape(c)) {
            *at++ = c;
            continue;
        }
        *at++ = '\\';
        switch (c) {
        case '"':
        case '\\':
            *at++ = c;
            break;
        case '\b':
            *at++ = 'b';
            break;
        case '\f':
            *at++ = 'f';
            break;
        case '\n':
            *at++ = 'n';
            break;
        case '\r':
            *at++ = 'r';
            break;
        case '\t':
            *at++ = 't';
            break;
        default: {
            const auto u = static_cast<unsigned char>(c);
            at = std::copy_n("u00", 3, at);
            *at++ = kHex[u >> 4];
            *at++ = kHex[u & 15];
        }
        }
    }
    *at++ = '"';
    out.EndAt(at);
}

// Game text as a JSON string. Text of ASCII characters needing no escape (most
// names) goes straight in; any other through its UTF-8 bytes.
void PutString(TextBuffer& out, std::u16string_view text, std::string& scratch) {
    char* at = out.Room(text.size() + 2);
    char* const begin = at;
    *at++ = '"';
    for (const char16_t u : text) {
        if (u >= 0x80 || !NeedsNoEscape(static_cast<char>(u))) {
            scratch.clear();
            AppendUtf8(text, scratch);
            out.EndAt(begin);
            PutString(out, std::string_view(scratch));
            return;
        }
        *at++ = static_cast<char>(u);
    }
    *at++ = '"';
    out.EndAt(at);
}

// The JSON text of each name of a list, or null past its end, made the first
// time the name is written: a dump names the same species and moves many times.
// The texts share one buffer.
class NameTexts {
  public:
    explicit NameTexts(const NameList& list) : m_list(list), m_spans(list.size()) {}
    std::string_view Get(int64_t index, std::string& scratch) {
        if (index < 0 || static_cast<uint64_t>(index) >= m_spans.size()) return "null";
        Span& span = m_spans[static_cast<size_t>(index)];
        if (span.Length == 0) {
            const size_t start = m_texts.Size();
            PutString(m_texts, m_list[static_cast<size_t>(index)], scratch);
            span = {static_cast<uint32_t>(start), static_cast<uint32_t>(m_texts.Size() - start)};
        }
        return m_texts.Text().substr(span.Start, span.Length);
    }

  private:
    struct Span {
        uint32_t Start = 0, Length = 0; // no length until made: a made text has its quotes
    };
    const NameList& m_list;
    TextBuffer m_texts;
    std::vector<Span> m_spans;
};

// The texts of the names a trainer object shows, made as they are first written.
struct ListTexts {
    explicit ListTexts(const RomLists& lists)
        : Species(lists.Species), Items(lists.Items), Moves(lists.Moves) {}
    NameTexts Species, Items, Moves;
};

// The trainer object written straight as text, in the layout FormatJson gives
// it: no value objects and no string per key. A writer for apply (kLayout)
// also notes the text's layout; dump's pays nothing for that.
template <bool kLayout> class TrainerWriter {
  public:
    TrainerWriter(TextBuffer& out, ListTexts& names) : m_out(out), m_names(names) {}

    void Write(const TrainerEditor& editor, int32_t index, int indent, DumpLayout* layout);

  private:
    void Open(char bracket) {
        char* at = m_out.Room(1);
        *at = bracket;
        m_out.EndAt(at + 1);
        m_first = true;
        m_indent += 2;
    }
    void Close(char bracket) {
        m_indent -= 2;
        const auto indent = static_cast<size_t>(std::max(m_indent, 0));
        if constexpr (kLayout) m_layout->AddSpace(m_out.Size(), m_out.Size() + 1 + indent);
        char* at = m_out.Room(indent + 2);
        *at++ = '\n';
        at = std::fill_n(at, indent, ' ');
        *at++ = bracket;
        m_out.EndAt(at);
        m_first = false;
    }
    // `,\n` (or `\n` for the first line) and the indent. Copied as one block
    // of a fixed size, which the compiler turns into a few moves, and then
    // cut to its length.
    char* LineStart(size_t more) {
        static constexpr char kLine[] =
            ",\n                                                              ";
        constexpr size_t kBlock = 48;
        static_assert(sizeof kLine > kBlock + 1);
        const auto indent = static_cast<size_t>(std::max(m_indent, 0));
        char* at = m_out.Room(std::max(indent + 2, kBlock) + more);
        const size_t skip = m_first ? 1 : 0;
        m_first = false;
        if constexpr (kLayout)
            m_layout->AddSpace(m_out.Size() + 1 - skip, m_out.Size() + 2 - skip + indent);
        if (indent + 2 - skip > kBlock) {
            if (!skip) *at++ = ',';
            *at++ = '\n';
            return std::fill_n(at, indent, ' ');
        }
        std::memcpy(at, kLine + skip, kBlock);
        return at + 2 - skip + indent;
    }
    // The start of a key's line: `,\n`, the indent, `"key": `.
    template <size_t N> void Key(const char (&key)[N]) {
        constexpr size_t size = N - 1;
        char* at = LineStart(size + 4);
        *at++ = '"';
        std::memcpy(at, key, size);
        at += size;
        *at++ = '"';
        *at++ = ':';
        *at++ = ' ';
        m_out.EndAt(at);
        if constexpr (kLayout) m_layout->AddSpace(m_out.Size() - 1, m_out.Size());
    }
    // The start of an array element's line.
    void Element() { m_out.EndAt(LineStart(0)); }
    void Number(int64_t value) {
        char* at = m_out.Room(24);
        // Most of a trainer's numbers have one or two digits.
        if (value >= 0 && value < 100) {
            if (value >= 10) *at++ = static_cast<char>('0' + value / 10);
            *at++ = static_cast<char>('0' + value % 10);
            m_out.EndAt(at);
            return;
        }
        m_out.EndAt(std::to_chars(at, at + 24, value).ptr);
    }
    // A number at `field`, noted in the layout when it is asked for.
    void Number(int64_t value, [[maybe_unused]] NumberField field) {
        [[maybe_unused]] const size_t at = m_out.Size();
        Number(value);
        if constexpr (kLayout) m_layout->AddNumber(at, m_out.Size(), field, value);
    }
    // A place between two tokens where white space may be.
    void Space() {
        if constexpr (kLayout) m_layout->AddSpace(m_out.Size(), m_out.Size());
    }
    void String(std::u16string_view text) { PutString(m_out, text, m_scratch); }
    void Name(NameTexts& names, int64_t index) { m_out.Append(names.Get(index, m_scratch)); }
    // A list of plain values on one line.
    template <class Each> void FlatList(int count, Each each) {
        m_out.Append("[");
        Space();
        for (int i = 0; i < count; ++i) {
            if (i) {
                m_out.Append(", ");
                if constexpr (kLayout) m_layout->AddSpace(m_out.Size() - 1, m_out.Size());
            }
            each(i);
        }
        Space();
        m_out.Append("]");
    }

    TextBuffer& m_out;
    ListTexts& m_names;
    std::string m_scratch;
    DumpLayout* m_layout = nullptr;
    int m_indent = 0;
    bool m_first = true;
};

template <bool kLayout>
void TrainerWriter<kLayout>::Write(const TrainerEditor& editor, int32_t index, int indent,
                                   DumpLayout* layout) {
    using Kind = NumberField::Kind;
    const EditorView& v = editor.View();
    const TrainerRecord& record = editor.CurrentTrainer;
    m_indent = indent;
    if constexpr (kLayout) {
        m_layout = layout;
        m_layout->Clear();
    }
    Open('{');
    Key("index");
    Number(index);
    Key("id");
    String(v.Id);
    Key("name");
    String(v.TrainerName);
    Key("class");
    Number(editor.EffectiveClass());
    Key("className");
    if (v.ClassIndex >= 0)
        String(v.ClassText);
    else
        m_out.Append("null");
    Key("gender");
    if (v.Female)
        m_out.Append("\"F\"");
    else
        m_out.Append("\"M\"");
    Key("music");
    Number(*NumberFieldValue(editor, {Kind::Music}), {Kind::Music});
    Key("sprite");
    Number(record.Sprite(), {Kind::Sprite});
    Key("items");
    FlatList(4, [&](int i) { Number(record.Item(i), {Kind::Item, -1, i}); });
    Key("doubleBattle");
    Number(v.DualChecked ? 1 : 0);
    Key("unknown");
    Number(*NumberFieldValue(editor, {Kind::Unknown}), {Kind::Unknown});
    Key("moneyRate");
    Number(*NumberFieldValue(editor, {Kind::MoneyRate}), {Kind::MoneyRate});
    Key("prizeMoney");
    Number(ParseDecimal(v.PrizeMoney).value_or(0));
    const int type = record.PartyType();
    Key("partyType");
    Number(type);
    Key("partyCount");
    Number(record.PartyCount());
    Key("partyOffset");
    String(v.PartyAddress);
    Key("party");
    const int32_t members = ShownMembers(type, record.PartyCount(), record.PartyPointer());
    if (members == 0) {
        m_out.Append("[");
        Space();
        m_out.Append("]");
    } else {
        Open('[');
        for (int32_t m = 0; m < members; ++m) {
            const MemberWords words = WordsOf(editor.CurrentParty[static_cast<size_t>(m)], type);
            Element();
            Open('{');
            Key("species");
            Number(words.Species, {Kind::Species, m});
            Key("speciesName");
            Name(m_names.Species, words.Species);
            Key("level");
            Number(words.Level, {Kind::Level, m});
            Key("ai");
            Number(words.Ai, {Kind::Ai, m});
            if (words.HeldItem) {
                Key("heldItem");
                Number(*words.HeldItem, {Kind::HeldItem, m});
                Key("heldItemName");
                Name(m_names.Items, *words.HeldItem);
            }
            if (words.Attacks) {
                Key("attacks");
                FlatList(4, [&](int a) { Number(words.Attacks[a], {Kind::Attack, m, a}); });
                Key("attackNames");
                FlatList(4, [&](int a) { Name(m_names.Moves, words.Attacks[a]); });
            }
            Close('}');
        }
        Close(']');
    }
    Close('}');
}

} // namespace

struct TrainerTextWriter::State {
    explicit State(const RomLists& lists) : Names(lists), Plain(Text, Names), Laid(Text, Names) {}
    TextBuffer Text;
    ListTexts Names;
    TrainerWriter<false> Plain;
    TrainerWriter<true> Laid;
};

TrainerTextWriter::TrainerTextWriter(const RomLists& lists)
    : m_state(std::make_unique<State>(lists)) {}

TrainerTextWriter::~TrainerTextWriter() = default;

std::string_view TrainerTextWriter::Write(const TrainerEditor& editor, int32_t index, int indent,
                                          DumpLayout* layout) {
    m_state->Text.Clear();
    if (layout)
        m_state->Laid.Write(editor, index, indent, layout);
    else
        m_state->Plain.Write(editor, index, indent, nullptr);
    return m_state->Text.Text();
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
        return MakeError(read.error().Code, "Trainer " + HexPad(index, 3) + " cannot be read. " +
                                                read.error().Description);
    return {};
}

Result<Json> LoadTrainerJson(TrainerEditor& editor, int32_t index) {
    if (auto read = LoadTrainerForShow(editor, index); !read) return read.error();
    return TrainerJson(editor, index);
}

Status WriteDump(TrainerEditor& editor, const std::function<void(std::string_view)>& write) {
    // Written trainer by trainer, in pieces of about 64 KiB: the same text as
    // one array formatted whole, without holding it all.
    constexpr size_t kPiece = 0x10000;
    TextBuffer out(kPiece + 0x4000);
    ListTexts names(editor.Lists());
    TrainerWriter<false> writer(out, names);
    out.Append("[");
    const auto count = static_cast<int32_t>(editor.Lists().Trainers.size());
    for (int32_t i = 0; i < count; ++i) {
        if (auto read = LoadTrainerForShow(editor, i); !read) {
            write(out.Text());
            return read;
        }
        out.Append(i ? ",\n  " : "\n  ");
        writer.Write(editor, i, 2, nullptr);
        if (out.Size() >= kPiece) {
            write(out.Text());
            out.Clear();
        }
    }
    out.Append(count ? "\n]\n" : "]\n");
    write(out.Text());
    return {};
}

Result<std::string> DumpText(TrainerEditor& editor) {
    std::string text;
    if (auto s = WriteDump(editor, [&text](std::string_view piece) { text += piece; }); !s)
        return s.error();
    return text;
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
