#include "cli/TrainerFile.h"

#include "cli/Apply.h"
#include "cli/JsonTape.h"
#include "cli/TrainerJson.h"
#include "cli/WordScan.h"
#include "rom/Pointers.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace tolvane::cli {

using Type = JsonTape::Type;
constexpr auto IsSpace = JsonTape::IsSpace;

namespace {

// A value as the checked parser builds it.
Json ToJson(JsonTape::Value value) {
    switch (value.Kind()) {
    case Type::Array: {
        Json out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(value.Size());
        for (const JsonTape::Value item : value.Items())
            items.push_back(ToJson(item));
        return out;
    }
    case Type::Object: {
        Json out = Json::object();
        auto& fields = out.get_ref<Json::object_t&>();
        fields.reserve(value.Size());
        for (const JsonTape::Field field : value.Fields())
            fields.emplace(std::string(field.Key), ToJson(field.Value));
        return out;
    }
    case Type::Signed:
        return Json(value.Signed());
    case Type::Unsigned:
        return Json(value.Unsigned());
    case Type::Double:
        return Json(value.Double());
    case Type::String:
        return Json(std::string(value.Text()));
    case Type::Boolean:
        return Json(value.Boolean());
    case Type::Null:
        break;
    }
    return Json(nullptr);
}

size_t SkipSpace(std::string_view text, size_t at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// Where the string that opens at `at` ends (just past its closing quote), or
// npos when the text ends first. A quote after an odd run of backslashes is
// part of the string.
size_t StringEnd(std::string_view text, size_t at) {
    for (size_t from = at + 1; from < text.size();) {
        const void* found = std::memchr(text.data() + from, '"', text.size() - from);
        if (!found) break;
        const auto quote = static_cast<size_t>(static_cast<const char*>(found) - text.data());
        size_t slashes = 0;
        while (quote - slashes > at + 1 && text[quote - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 0) return quote + 1;
        from = quote + 1;
    }
    return std::string_view::npos;
}

// The bytes that end a run of bytes ValueEnd passes over inside a list or
// an object: quotes and brackets.
constexpr std::array<bool, 256> kStructural = [] {
    std::array<bool, 256> marks{};
    for (const char c : std::string_view("\"{}[]"))
        marks[static_cast<unsigned char>(c)] = true;
    return marks;
}();

// Where the value that starts at `at` ends, found by its brackets and
// quotes alone: the parser checks the value itself. npos when the text ends
// first or no value starts there.
size_t ValueEnd(std::string_view text, size_t at) {
    const char first = text[at];
    if (first == '"') return StringEnd(text, at);
    if (first == '{' || first == '[') {
        size_t depth = 0;
        for (size_t k = at; k < text.size(); ++k) {
            while (k < text.size() && !kStructural[static_cast<unsigned char>(text[k])])
                ++k;
            if (k == text.size()) break;
            const char c = text[k];
            if (c == '"') {
                k = StringEnd(text, k);
                if (k == std::string_view::npos) return k;
                --k;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (--depth == 0) {
                return k + 1;
            }
        }
        return std::string_view::npos;
    }
    size_t k = at;
    while (k < text.size() && !IsSpace(text[k]) && text[k] != ',' && text[k] != ']' &&
           text[k] != '}' && text[k] != '[' && text[k] != '{' && text[k] != '"')
        ++k;
    return k == at ? std::string_view::npos : k;
}

struct LeadingNumber {
    int64_t Value = 0;
    size_t Size = 0;
};

// The whole number that `text` starts with, when it is written as plain
// digits that every reader reads alike: an optional minus and up to 18
// digits, no leading zero, no "-0", no fraction or exponent after them.
std::optional<LeadingNumber> LeadingWholeNumber(std::string_view text) {
    constexpr size_t kMaxDigits = 18; // below 10^18: no overflow
    const bool minus = !text.empty() && text[0] == '-';
    const size_t first = minus ? 1 : 0;
    size_t k = first;
    int64_t value = 0;
    auto digit = [&text](size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    for (; digit(k) && k - first < kMaxDigits; ++k)
        value = value * 10 + (text[k] - '0');
    if (k == first || (text[first] == '0' && k - first > 1) || (minus && value == 0))
        return std::nullopt;
    if (digit(k) || (k < text.size() && (text[k] == '.' || text[k] == 'e' || text[k] == 'E')))
        return std::nullopt;
    return LeadingNumber{minus ? -value : value, k};
}

struct Span {
    size_t At = 0, Size = 0;
};

} // namespace

// The file's text and where each entry lies in it, found entry by entry as
// they are asked for: an entry that is the text dump writes for its trainer
// ends where that text ends, and the file is not searched for its end. One
// entry at a time is parsed, when it is first needed, by a parser whose
// buffers serve every entry: the memory a large file needs beyond its text
// stays that of its largest entry.
struct TrainerFile::Document {
    FileText Text;
    // The entries found so far. Only the last may have no end yet (Size 0:
    // no value is empty).
    mutable std::vector<Span> Spans;
    // Where the next entry starts, while the list goes on.
    mutable size_t Next = 0;
    enum class Outline { Open, Complete, Broken };
    mutable Outline State = Outline::Open;
    mutable std::optional<Json> Values;

    mutable JsonTape Tape;
    mutable size_t Parsed = std::string_view::npos; // the entry the tape holds

    // The names of the lists in UTF-8, made when first compared.
    struct Names {
        const NameList* List = nullptr;
        std::vector<std::string> Utf8;
        std::vector<bool> Made;
    };
    mutable Names Species, Items, Moves;
    mutable std::string Scratch;

    bool ReadFast();
    // Whether entry `n` exists: the entries before it end, each followed by
    // a comma. Its own end may be unknown.
    bool Has(size_t n) const;
    // Entry `n` (which exists) ends at `end`: what follows is read.
    void EndAt(size_t n, size_t end) const;
    // Entry `n` with its end found; false when the list breaks there.
    bool Found(size_t n) const;
    // The text of entry `n` up to its end when that is known, else up to the
    // file's end: a value read from its start ends within it either way.
    std::string_view KnownText(size_t n) const {
        const Span span = Spans[n];
        return Text.View().substr(span.At, span.Size ? span.Size : std::string_view::npos);
    }
    // Entry `n` parsed, when the fast reader takes it: it parses within the
    // depth the checked parser allows, with no key given twice.
    bool At(size_t n) const;
    // IsEditedDumpObject's walk.
    bool WalkDumpObject(size_t n, const TrainerEditor& editor, int32_t index,
                        std::vector<NumberChange>& changes) const;
};

bool TrainerFile::Document::Has(size_t n) const {
    while (Spans.size() <= n) {
        if (!Spans.empty() && Spans.back().Size == 0 && !Found(Spans.size() - 1)) return false;
        if (State != Outline::Open) return false;
        Spans.push_back({Next, 0});
    }
    return true;
}

void TrainerFile::Document::EndAt(size_t n, size_t end) const {
    const std::string_view text = Text.View();
    Spans[n].Size = end - Spans[n].At;
    size_t at = SkipSpace(text, end);
    if (at < text.size() && text[at] == ',') {
        Next = SkipSpace(text, at + 1);
        return;
    }
    const bool closed =
        at < text.size() && text[at] == ']' && SkipSpace(text, at + 1) == text.size();
    State = closed ? Outline::Complete : Outline::Broken;
}

bool TrainerFile::Document::Found(size_t n) const {
    if (Spans[n].Size != 0) return true;
    const std::string_view text = Text.View();
    const size_t at = Spans[n].At;
    const size_t end = at < text.size() ? ValueEnd(text, at) : std::string_view::npos;
    if (end == std::string_view::npos) {
        State = Outline::Broken;
        return false;
    }
    EndAt(n, end);
    return true;
}

bool TrainerFile::Document::At(size_t n) const {
    if (Parsed == n) return true;
    Parsed = std::string_view::npos;
    if (!Found(n)) return false;
    const Span span = Spans[n];
    // An entry sits inside the list: one level less is left for its values.
    if (!Tape.Parse(std::string_view(Text.data() + span.At, span.Size), kMaxJsonDepth - 1))
        return false;
    Parsed = n;
    return true;
}

bool TrainerFile::Document::ReadFast() {
    // The checked parser's words for escapes that make no character (a lone
    // surrogate) are its own; a file with escapes is left to it.
    if (Text.View().find("\\u") != std::string_view::npos) return false;
    // The entries are found and parsed when they are used: one whose text is
    // what dump writes for its trainer needs neither.
    const std::string_view text = Text.View();
    const size_t open = SkipSpace(text, 0);
    if (open == text.size() || text[open] != '[') return false;
    Next = SkipSpace(text, open + 1);
    if (Next < text.size() && text[Next] == ']')
        State = SkipSpace(text, Next + 1) == text.size() ? Outline::Complete : Outline::Broken;
    return true;
}

TrainerFile::TrainerFile() = default;
TrainerFile::~TrainerFile() = default;
TrainerFile::TrainerFile(TrainerFile&&) noexcept = default;
TrainerFile& TrainerFile::operator=(TrainerFile&&) noexcept = default;

bool TrainerFile::Parse(FileText text, std::string& error) {
    m_doc = std::make_unique<Document>();
    m_doc->Text = std::move(text);
    if (m_doc->ReadFast()) return true;
    m_doc->Spans.clear();
    return ReadValues(error) != nullptr;
}

const Json* TrainerFile::Values() const {
    return m_doc && m_doc->Values ? &*m_doc->Values : nullptr;
}

bool TrainerFile::Readable(size_t n) const {
    return m_doc->At(n);
}

const Json* TrainerFile::ReadValues(std::string& error) const {
    if (!m_doc) return nullptr;
    if (!m_doc->Values) {
        Json values;
        if (!ParseTrainerFile(m_doc->Text.View(), values, error)) return nullptr;
        m_doc->Values = std::move(values);
    }
    return &*m_doc->Values;
}

bool TrainerFile::Has(size_t n) const {
    return m_doc && m_doc->Has(n);
}

bool TrainerFile::Broken() const {
    return m_doc && m_doc->State == Document::Outline::Broken;
}

std::optional<int32_t> TrainerFile::DumpIndex(size_t n) const {
    // Read from the text: `{`, `"index"`, `:` and a whole number, with white
    // space between them. The bytes before the entry's end hold no bracket.
    const std::string_view text = m_doc->KnownText(n);
    size_t at = SkipSpace(text, 0);
    if (at == text.size() || text[at] != '{') return std::nullopt;
    at = SkipSpace(text, at + 1);
    if (text.substr(at, 7) != "\"index\"") return std::nullopt;
    at = SkipSpace(text, at + 7);
    if (at == text.size() || text[at] != ':') return std::nullopt;
    at = SkipSpace(text, at + 1);
    const auto index = LeadingWholeNumber(text.substr(at));
    if (!index || index->Value < 0 || index->Value > INT32_MAX) return std::nullopt;
    at += index->Size;
    if (at == text.size() || !(IsSpace(text[at]) || text[at] == ',' || text[at] == '}'))
        return std::nullopt;
    return static_cast<int32_t>(index->Value);
}

bool TrainerFile::HasText(size_t n, std::string_view text) const {
    const Span span = m_doc->Spans[n];
    if (span.Size != 0) return m_doc->Text.View().substr(span.At, span.Size) == text;
    // A whole value's text ends with the value: where it matches, the entry
    // ends where it ends.
    if (text.empty() || m_doc->Text.View().substr(span.At, text.size()) != text) return false;
    m_doc->EndAt(n, span.At + text.size());
    return true;
}

namespace {

// How many bytes `a` and `b` have alike from their starts, up to `size`.
size_t SameBytes(const char* a, const char* b, size_t size) {
    // A word first: texts laid out otherwise differ again within a few
    // bytes, and a block compare would cost more than it passes over.
    size_t k = 0;
    if (size >= 8) {
        if (const uint64_t differ = wordscan::Word(a) ^ wordscan::Word(b))
            return wordscan::BytesBefore(differ);
        k = 8;
    }
    constexpr size_t kBlock = 64;
    while (k + kBlock <= size && std::memcmp(a + k, b + k, kBlock) == 0)
        k += kBlock;
    for (; k + 8 <= size; k += 8)
        if (const uint64_t differ = wordscan::Word(a + k) ^ wordscan::Word(b + k))
            return k + wordscan::BytesBefore(differ);
    while (k < size && a[k] == b[k])
        ++k;
    return k;
}

} // namespace

bool TrainerFile::IsEditedDumpText(size_t n, std::string_view text, const DumpLayout& layout,
                                   std::vector<NumberChange>& changes) const {
    changes.clear();
    if (text.empty() || !layout.Complete()) return false;
    const Span span = m_doc->Spans[n];
    const std::string_view entry = m_doc->KnownText(n);
    size_t i = 0, j = 0; // in the text, in the entry
    const auto numbers = layout.Numbers();
    const auto spaces = layout.Spaces();
    auto number = numbers.begin();
    auto space = spaces.begin();
    for (;;) {
        const size_t same = SameBytes(text.data() + i, entry.data() + j,
                                      std::min(text.size() - i, entry.size() - j));
        i += same;
        j += same;
        if (i == text.size()) break;
        // The bytes differ. Where the text has white space between two
        // tokens, or may have, the entry may have other white space: the
        // bytes alike so far are white space in both, and the rest of each
        // run is passed over.
        while (space != spaces.end() && space->End < i)
            ++space;
        if (space != spaces.end() && space->At <= i) {
            i = space->End;
            while (j < entry.size() && IsSpace(entry[j]))
                ++j;
            ++space;
            continue;
        }
        // Inside one of the text's numbers or just past its digits ("5,"
        // against "55,"): the entry has another number there, which starts
        // where the text's does.
        while (number != numbers.end() && number->End < i)
            ++number;
        if (number == numbers.end() || number->At > i) return false;
        const size_t start = j - (i - number->At);
        const auto other = LeadingWholeNumber(entry.substr(start));
        if (!other) return false;
        if (other->Value != number->Value)
            changes.push_back({number->Field, number->Value, other->Value});
        i = number->End;
        j = start + other->Size;
        ++number;
    }
    if (span.Size != 0) return j == entry.size();
    // The text is one whole value, and so is what matched it: the entry ends
    // where it ends.
    m_doc->EndAt(n, span.At + j);
    return true;
}

namespace {

// Walks an object's fields in order against the fields expected of it.
class FieldWalk {
  public:
    explicit FieldWalk(JsonTape::Value object)
        : m_at(object.Fields().begin()), m_end(object.Fields().end()) {}

    // The value of the next field when it has this key.
    bool Next(std::string_view key, std::optional<JsonTape::Value>& value) {
        if (m_at == m_end) return false;
        const JsonTape::Field field = *m_at;
        if (field.Key != key) return false;
        value = field.Value;
        ++m_at;
        return true;
    }
    bool Done() const { return m_at == m_end; }

  private:
    JsonTape::Value::Range<JsonTape::Field>::iterator m_at, m_end;
};

// Numbers past INT64_MAX are never a value of a trainer.
bool IsNumber(JsonTape::Value value, int64_t expected) {
    int64_t n = 0;
    return value.Int64(n) && n == expected;
}

bool IsText(JsonTape::Value value, std::string_view expected) {
    return value.Kind() == Type::String && value.Text() == expected;
}

} // namespace

bool TrainerFile::Document::WalkDumpObject(size_t n, const TrainerEditor& editor, int32_t index,
                                           std::vector<NumberChange>& changes) const {
    using Kind = NumberField::Kind;
    changes.clear();
    if (!At(n)) return false;
    const JsonTape::Value entry = Tape.Root();
    if (entry.Kind() != Type::Object) return false;
    const EditorView& v = editor.View();
    const RomLists& lists = editor.Lists();
    const TrainerRecord& record = editor.CurrentTrainer;
    std::string& utf8 = Scratch;
    auto isText = [&utf8](JsonTape::Value value, std::u16string_view expected) {
        utf8.clear();
        AppendUtf8(expected, utf8);
        return IsText(value, utf8);
    };
    // A number's name in `list`, or null when the list has no such entry.
    auto isName = [](Names& names, const NameList& list, JsonTape::Value value, int64_t number) {
        if (number < 0 || static_cast<uint64_t>(number) >= list.size()) return value.IsNull();
        if (names.List != &list) {
            names.List = &list;
            names.Utf8.assign(list.size(), std::string());
            names.Made.assign(list.size(), false);
        }
        const auto at = static_cast<size_t>(number);
        if (!names.Made[at]) {
            names.Utf8[at] = ToUtf8(list[at]);
            names.Made[at] = true;
        }
        return IsText(value, names.Utf8[at]);
    };
    // The number the object holds at `field`, or any other whole number,
    // noted as a change.
    auto isNumber = [&](JsonTape::Value value, NumberField field) {
        const auto expected = NumberFieldValue(editor, field);
        if (!expected) return false;
        int64_t n = 0;
        if (!value.Int64(n)) return false;
        if (n != *expected) changes.push_back({field, *expected, n});
        return true;
    };
    auto isNumbers = [&](JsonTape::Value value, NumberField field) {
        if (value.Kind() != Type::Array) return false;
        field.Slot = 0;
        for (const JsonTape::Value item : value.Items()) {
            if (field.Slot >= 4 || !isNumber(item, field)) return false;
            ++field.Slot;
        }
        return field.Slot == 4;
    };

    FieldWalk walk(entry);
    std::optional<JsonTape::Value> x;
    if (!walk.Next("index", x) || !IsNumber(*x, index)) return false;
    if (!walk.Next("id", x) || !isText(*x, v.Id)) return false;
    if (!walk.Next("name", x) || !isText(*x, v.TrainerName)) return false;
    if (!walk.Next("class", x) || !IsNumber(*x, editor.EffectiveClass())) return false;
    if (!walk.Next("className", x)) return false;
    if (v.ClassIndex >= 0 ? !isText(*x, v.ClassText) : !x->IsNull()) return false;
    if (!walk.Next("gender", x) || !IsText(*x, v.Female ? "F" : "M")) return false;
    if (!walk.Next("music", x) || !isNumber(*x, {Kind::Music})) return false;
    if (!walk.Next("sprite", x) || !isNumber(*x, {Kind::Sprite})) return false;
    if (!walk.Next("items", x) || !isNumbers(*x, {Kind::Item})) return false;
    if (!walk.Next("doubleBattle", x) || !IsNumber(*x, v.DualChecked ? 1 : 0)) return false;
    if (!walk.Next("unknown", x) || !isNumber(*x, {Kind::Unknown})) return false;
    if (!walk.Next("moneyRate", x) || !isNumber(*x, {Kind::MoneyRate})) return false;
    if (!walk.Next("prizeMoney", x) || !IsNumber(*x, ParseDecimal(v.PrizeMoney).value_or(0)))
        return false;
    const int type = record.PartyType();
    if (!walk.Next("partyType", x) || !IsNumber(*x, type)) return false;
    if (!walk.Next("partyCount", x) || !IsNumber(*x, record.PartyCount())) return false;
    if (!walk.Next("partyOffset", x) || !isText(*x, v.PartyAddress)) return false;
    if (!walk.Next("party", x) || x->Kind() != Type::Array) return false;

    const int32_t members = ShownMembers(type, record.PartyCount(), record.PartyPointer());
    int32_t m = 0;
    for (const JsonTape::Value member : x->Items()) {
        if (m >= members || member.Kind() != Type::Object) return false;
        const MemberWords w = WordsOf(editor.CurrentParty[static_cast<size_t>(m)], type);
        const int at = m++;
        FieldWalk fields(member);
        std::optional<JsonTape::Value> y;
        // The names are the ROM's for the numbers it holds: apply reads no
        // name of a member, so a name left as it was beside an edited number
        // is still the dump's.
        if (!fields.Next("species", y) || !isNumber(*y, {Kind::Species, at})) return false;
        if (!fields.Next("speciesName", y) || !isName(Species, lists.Species, *y, w.Species))
            return false;
        if (!fields.Next("level", y) || !isNumber(*y, {Kind::Level, at})) return false;
        if (!fields.Next("ai", y) || !isNumber(*y, {Kind::Ai, at})) return false;
        if (w.HeldItem) {
            if (!fields.Next("heldItem", y) || !isNumber(*y, {Kind::HeldItem, at})) return false;
            if (!fields.Next("heldItemName", y) || !isName(Items, lists.Items, *y, *w.HeldItem))
                return false;
        }
        if (w.Attacks) {
            if (!fields.Next("attacks", y) || !isNumbers(*y, {Kind::Attack, at})) return false;
            if (!fields.Next("attackNames", y) || y->Kind() != Type::Array) return false;
            int a = 0;
            for (const JsonTape::Value name : y->Items())
                if (a >= 4 || !isName(Moves, lists.Moves, name, w.Attacks[a++])) return false;
            if (a != 4) return false;
        }
        if (!fields.Done()) return false;
    }
    return m == members && walk.Done();
}

bool TrainerFile::IsEditedDumpObject(size_t n, const TrainerEditor& editor, int32_t index,
                                     std::vector<NumberChange>& changes) const {
    return m_doc->WalkDumpObject(n, editor, index, changes);
}

Json TrainerFile::Entry(size_t n) const {
    if (!m_doc->At(n)) return Json(Json::value_t::discarded);
    return ToJson(m_doc->Tape.Root());
}

} // namespace tolvane::cli
