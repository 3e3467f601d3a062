#pragma once
// One JSON value parsed into a flat list of nodes, for the fast reading of a
// trainer file's entries.
//
// It takes only what the checked parser (ParseTrainerFile) reads to the same
// values, and leaves the rest to it: a text it refuses is not wrong, only
// not its to read. It refuses syntax errors, containers nested deeper than
// it is told, a key given twice in one object, bytes that are no UTF-8,
// \u escapes, and numbers that are no 64-bit integer or finite double.
// Being that strict keeps it small and fast, and keeps every message about a
// faulty file the checked parser's own.
//
// Strings without escapes are views of the parsed text, which must outlive
// the values; strings with escapes are decoded into the tape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::cli {

class JsonTape {
    struct Node;

  public:
    enum class Type : uint8_t { Null, Boolean, Signed, Unsigned, Double, String, Array, Object };

    class Value;
    struct Field;

    // A view of one value of the tape, valid until the next Parse.
    class Value {
      public:
        Type Kind() const { return node().Kind; }
        bool IsNull() const { return Kind() == Type::Null; }
        // The value when it is a whole number that fits int64_t.
        bool Int64(int64_t& out) const;
        std::string_view Text() const; // a string's text; empty for the rest
        bool Boolean() const { return node().Boolean; }
        int64_t Signed() const { return node().Signed; }
        uint64_t Unsigned() const { return node().Unsigned; }
        double Double() const { return node().Double; }
        size_t Size() const { return node().Count; } // a container's values

        // The values of a list, in order; none for anything else.
        template <typename Item> class Range;
        Range<Value> Items() const;
        // The fields of an object, in order; none for anything else.
        Range<Field> Fields() const;

      private:
        friend class JsonTape;
        Value(const JsonTape* tape, uint32_t at) : m_tape(tape), m_at(at) {}
        const Node& node() const { return m_tape->m_nodes[m_at]; }
        const JsonTape* m_tape;
        uint32_t m_at;
    };

    // JSON's white space: space, tab, line feed and carriage return.
    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // Parses `text`: one value with white space around it, with containers
    // nested at most `maxDepth` deep. False when the text is no such value
    // or holds something left to the checked parser (see above).
    bool Parse(std::string_view text, int maxDepth);
    // The value parsed last; only after a Parse that returned true.
    Value Root() const { return Value(this, 0); }

  private:
    struct Node {
        Type Kind = Type::Null;
        uint32_t Next = 0;  // the node after this value and all it holds
        uint32_t Count = 0; // a container's values, a string's bytes
        union {
            bool Boolean;
            int64_t Signed;
            uint64_t Unsigned;
            double Double;
            const char* Chars;
        };
    };

    uint32_t Add(Type kind);
    void SkipSpace();
    bool ParseValue(int depth);
    bool ParseContainer(int depth, bool isObject);
    bool ParseString();
    bool ParseNumber();
    bool ParseWord(std::string_view word, Type kind, bool value);
    bool KeysDiffer(uint32_t object) const;

    std::vector<Node> m_nodes;
    std::string m_decoded; // escaped strings, decoded; never reallocated within a parse
    mutable std::vector<std::string_view> m_keys;
    const char* m_at = nullptr;
    const char* m_end = nullptr;
};

struct JsonTape::Field {
    std::string_view Key;
    JsonTape::Value Value;
};

template <typename Item> class JsonTape::Value::Range {
  public:
    class iterator {
      public:
        Item operator*() const;
        iterator& operator++();
        bool operator==(const iterator& other) const { return m_at == other.m_at; }

      private:
        friend class Range;
        iterator(const JsonTape* tape, uint32_t at) : m_tape(tape), m_at(at) {}
        const JsonTape* m_tape;
        uint32_t m_at;
    };
    iterator begin() const { return {m_tape, m_begin}; }
    iterator end() const { return {m_tape, m_end}; }

  private:
    friend class Value;
    Range(const JsonTape* tape, uint32_t begin, uint32_t end)
        : m_tape(tape), m_begin(begin), m_end(end) {}
    const JsonTape* m_tape;
    uint32_t m_begin, m_end;
};

template <>
inline JsonTape::Value JsonTape::Value::Range<JsonTape::Value>::iterator::operator*() const {
    return Value(m_tape, m_at);
}
template <>
inline JsonTape::Value::Range<JsonTape::Value>::iterator&
JsonTape::Value::Range<JsonTape::Value>::iterator::operator++() {
    m_at = m_tape->m_nodes[m_at].Next;
    return *this;
}
// An object's nodes are its keys, each followed by its value.
template <>
inline JsonTape::Field JsonTape::Value::Range<JsonTape::Field>::iterator::operator*() const {
    return {Value(m_tape, m_at).Text(), Value(m_tape, m_at + 1)};
}
template <>
inline JsonTape::Value::Range<JsonTape::Field>::iterator&
JsonTape::Value::Range<JsonTape::Field>::iterator::operator++() {
    m_at = m_tape->m_nodes[m_at + 1].Next;
    return *this;
}

inline JsonTape::Value::Range<JsonTape::Value> JsonTape::Value::Items() const {
    const bool isArray = Kind() == Type::Array;
    return {m_tape, isArray ? m_at + 1 : m_at, isArray ? node().Next : m_at};
}
inline JsonTape::Value::Range<JsonTape::Field> JsonTape::Value::Fields() const {
    const bool isObject = Kind() == Type::Object;
    return {m_tape, isObject ? m_at + 1 : m_at, isObject ? node().Next : m_at};
}

} // namespace tolvane::cli
