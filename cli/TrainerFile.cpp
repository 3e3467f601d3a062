#include "cli/TrainerFile.h"

#include <algorithm>
#include <functional>
#include <istream>
#include <list>
#include <set>
#include <span>
#include <vector>

namespace tolvane::cli {

namespace {

constexpr size_t kTrainerKeys = 18, kMemberKeys = 8;
// The lists inside an entry: four items, attacks or names, or six members.
constexpr size_t kListItems = 6;

// Builds the values in the same pass that checks them: nesting deeper than
// kMaxJsonDepth stops the parse, and a key given twice in one object is
// noted (objects keep their first value). One pass of the lexer, and no
// parser callback or set of keys per object. Each entry of a list is handed
// on as soon as it is whole and then dropped.
struct CheckedBuilder {
    explicit CheckedBuilder(const EntryReader& entry) : Entry(entry) {}

    const EntryReader& Entry;
    Json Root;
    size_t Entries = 0;      // handed on so far
    std::vector<Json*> Open; // the containers being filled, innermost last
    std::string Key;         // the key of the next value, in an object
    std::set<std::string> Twice;
    std::list<Json> Dropped; // the second values of keys given twice
    bool TooDeep = false;
    std::string Error;
    // For a syntax error: the bytes the parser had read, and the last token
    // it read.
    bool Syntax = false;
    size_t Byte = 0;
    std::string Token;

    // Puts a value where the parse stands; returns where it went.
    Json* Place(Json&& value) {
        if (Open.empty()) {
            Root = std::move(value);
            return &Root;
        }
        Json& parent = *Open.back();
        if (parent.is_array()) {
            parent.get_ref<Json::array_t&>().push_back(std::move(value));
            return &parent.get_ref<Json::array_t&>().back();
        }
        auto [at, fresh] = parent.get_ref<Json::object_t&>().emplace(Key, std::move(value));
        if (fresh) return &at->second;
        Twice.insert(Shortened(Key, kQuoteLength));
        // The second value is read into a place of its own and dropped: it
        // may be a list or an object whose values follow, and the first
        // value may be of another kind.
        Dropped.push_back(std::move(value));
        return &Dropped.back();
    }
    bool Enter(Json&& container) {
        if (std::ssize(Open) >= kMaxJsonDepth) {
            TooDeep = true;
            return false;
        }
        Open.push_back(Place(std::move(container)));
        return true;
    }
    bool start_object(std::size_t) {
        // Room for the keys of a trainer object (in the list) or of a member
        // at once: an object grown key by key copies its keys at each step.
        Json object = Json::object();
        object.get_ref<Json::object_t&>().reserve(Open.size() == 1 ? kTrainerKeys : kMemberKeys);
        return Enter(std::move(object));
    }
    bool start_array(std::size_t) {
        // A list inside an entry gets room for its values at once (the list
        // of entries is emptied entry by entry and needs none).
        Json array = Json::array();
        if (!Open.empty()) array.get_ref<Json::array_t&>().reserve(kListItems);
        return Enter(std::move(array));
    }
    bool end_object() {
        Open.pop_back();
        return EntryDone();
    }
    bool end_array() {
        Open.pop_back();
        return EntryDone();
    }
    // Hands on the entry just made whole when it is one of the list's.
    bool EntryDone() {
        if (Open.size() != 1 || !Root.is_array()) return true;
        auto& entries = Root.get_ref<Json::array_t&>();
        Entry(Entries++, entries.back());
        entries.clear();
        return true;
    }
    bool key(std::string& name) {
        Key = std::move(name);
        return true;
    }
    bool Value(Json&& value) {
        Place(std::move(value));
        return EntryDone();
    }
    bool null() { return Value(nullptr); }
    bool boolean(bool value) { return Value(value); }
    bool number_integer(Json::number_integer_t value) { return Value(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Value(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return Value(value); }
    bool string(std::string& value) { return Value(std::move(value)); }
    bool binary(Json::binary_t& value) { return Value(Json::binary(std::move(value))); }
    bool parse_error(std::size_t byte, const std::string& token,
                     const nlohmann::detail::exception& e) {
        // The parser's words quote the token it stopped at, which may be long.
        Error = Shortened(e.what(), 200);
        // A number too large for a double is no syntax error and has no place.
        Syntax = dynamic_cast<const Json::parse_error*>(&e) != nullptr;
        Byte = byte;
        Token = token;
        return false;
    }
};

// Whether `token`, the last token the parser read, is a whole number: the
// lexer reads the byte after a number to see that it ends there and puts it
// back. (A token that failed ends with the byte that made it fail, never a
// digit; other tokens hold other bytes.)
bool IsNumberToken(std::string_view token) {
    return !token.empty() && token.back() >= '0' && token.back() <= '9' &&
           token.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
}

// The place of a syntax error after the parser read `byte` bytes of `text`
// (reads past the end count too), as its own messages give places: lines
// end after each line feed, columns count bytes from 1, and the byte the
// parser stopped at is the last it read. A line feed read after a number and
// put back leaves the column at 0 where the parser counts it: the place
// stays the one its words have always given. `text` needs to hold no more
// than the first `byte` + 1 bytes.
std::pair<size_t, size_t> PlaceOf(std::string_view text, size_t byte, std::string_view token) {
    const std::string_view read = text.substr(0, std::min(byte, text.size()));
    const auto line = static_cast<size_t>(std::count(read.begin(), read.end(), '\n')) + 1;
    const size_t feed = read.rfind('\n');
    size_t column = feed == std::string_view::npos ? byte : byte - feed - 1;
    if (byte < text.size() && text[byte] == '\n' && IsNumberToken(token)) column = 0;
    return {line, column};
}

// The first `length` bytes of the text (fewer at its end).
using TextStart = std::function<std::string(size_t length)>;

template <typename Input>
bool ReadTrainerText(Input&& text, const TextStart& start, const EntryReader& entry, Json& other,
                     TrainerFileError& error) {
    CheckedBuilder builder(entry);
    if (!Json::sax_parse(std::forward<Input>(text), &builder)) {
        error = {};
        if (builder.TooDeep) {
            error.Message = "values are nested more than " + std::to_string(kMaxJsonDepth) +
                            " levels deep; a trainer file needs five";
            return false;
        }
        error.Message = builder.Error;
        if (!builder.Syntax) return false;
        // The place, from the byte the parser stopped at, counted in the text.
        const auto [line, column] = PlaceOf(start(builder.Byte + 1), builder.Byte, builder.Token);
        const std::string place =
            " at line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
        // The parser's words after the place its message names.
        const size_t at = builder.Error.find(place);
        if (at == std::string::npos) return false;
        std::string what = builder.Error.substr(at + place.size());
        constexpr std::string_view kSyntax = "syntax error while parsing ";
        if (what.starts_with(kSyntax)) what.erase(0, kSyntax.size());
        error = {std::move(what), line, column};
        return false;
    }
    if (!builder.Twice.empty()) {
        error = {"a key is given twice in one object:"};
        size_t listed = 0;
        for (const auto& key : builder.Twice)
            if (++listed <= kListedProblems) error.Message += " \"" + key + "\"";
        if (builder.Twice.size() > kListedProblems)
            error.Message +=
                " and " + std::to_string(builder.Twice.size() - kListedProblems) + " more";
        return false;
    }
    other = builder.Root.is_array() ? Json(Json::value_t::discarded) : std::move(builder.Root);
    return true;
}

} // namespace

bool ReadTrainerFile(std::string_view text, const EntryReader& entry, Json& other,
                     TrainerFileError& error) {
    const TextStart start = [text](size_t length) { return std::string(text.substr(0, length)); };
    return ReadTrainerText(text, start, entry, other, error);
}

bool ReadTrainerFile(FileTextBuffer& text, const EntryReader& entry, Json& other,
                     TrainerFileError& error) {
    // Only a syntax error reads the file's start again, to count its lines.
    const TextStart start = [&text](size_t length) {
        RomFile& file = text.File();
        const int64_t have = std::min(file.Length(), static_cast<int64_t>(length));
        std::string bytes(static_cast<size_t>(std::max<int64_t>(have, 0)), '\0');
        if (!file.Read(0, std::span(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())))
            bytes.clear();
        return bytes;
    };
    std::istream stream(&text);
    return ReadTrainerText(stream, start, entry, other, error);
}

FileTextBuffer::FileTextBuffer(RomFile& file) : m_file(file) {}

FileTextBuffer::int_type FileTextBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const int64_t left = m_file.Length() - m_offset;
    if (left <= 0 || !m_status) return traits_type::eof();
    // Pieces of 64 KiB: few reads, and little memory.
    constexpr int64_t kPiece = 0x10000;
    m_piece.resize(static_cast<size_t>(std::min(left, kPiece)));
    m_status = m_file.Read(m_offset,
                           std::span(reinterpret_cast<uint8_t*>(m_piece.data()), m_piece.size()));
    if (!m_status) return traits_type::eof();
    m_offset += static_cast<int64_t>(m_piece.size());
    setg(m_piece.data(), m_piece.data(), m_piece.data() + m_piece.size());
    return traits_type::to_int_type(*gptr());
}

std::string TrainerFileErrorText(const std::string& file, const TrainerFileError& error) {
    if (error.Line == 0) return error.Message;
    return file + ":" + std::to_string(error.Line) + ":" + std::to_string(error.Column) + ": " +
           error.Message;
}

} // namespace tolvane::cli
