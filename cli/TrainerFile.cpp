#include "cli/TrainerFile.h"

#include <algorithm>
#include <charconv>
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

// The place of a syntax error as the parser's message gives it: the line
// and column (from 1, the column in bytes) of the byte it stopped at, and
// its words after the place. (After a number the parser reads a line feed
// and puts it back, and counts column 0 there; the place stays the one its
// words have always given.) False when the message names no place.
bool PlaceInMessage(const std::string& message, size_t& line, size_t& column, std::string& what) {
    constexpr std::string_view kLine = " at line ", kColumn = ", column ", kEnd = ": ";
    const size_t at = message.find(kLine);
    if (at == std::string::npos) return false;
    const char* p = message.data() + at + kLine.size();
    const char* end = message.data() + message.size();
    auto number = [&p, end](size_t& into) {
        const auto [next, fault] = std::from_chars(p, end, into);
        if (fault != std::errc() || next == p) return false;
        p = next;
        return true;
    };
    auto text = [&p, end](std::string_view expected) {
        if (static_cast<size_t>(end - p) < expected.size() ||
            std::string_view(p, expected.size()) != expected)
            return false;
        p += expected.size();
        return true;
    };
    if (!number(line) || !text(kColumn) || !number(column) || !text(kEnd)) return false;
    what.assign(p, end);
    return true;
}

template <typename Input>
bool ReadTrainerText(Input&& text, const EntryReader& entry, Json& other, TrainerFileError& error) {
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
        size_t line = 0, column = 0;
        std::string what;
        if (!PlaceInMessage(builder.Error, line, column, what)) return false;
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
    return ReadTrainerText(text, entry, other, error);
}

bool ReadTrainerFile(std::istream& text, const EntryReader& entry, Json& other,
                     TrainerFileError& error) {
    return ReadTrainerText(text, entry, other, error);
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
