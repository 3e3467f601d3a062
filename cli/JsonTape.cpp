#include "cli/JsonTape.h"

#include "cli/WordScan.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace tolvane::cli {

bool JsonTape::Value::Int64(int64_t& out) const {
    const Node& n = node();
    if (n.Kind == Type::Signed) {
        out = n.Signed;
        return true;
    }
    if (n.Kind == Type::Unsigned && n.Unsigned <= uint64_t{std::numeric_limits<int64_t>::max()}) {
        out = static_cast<int64_t>(n.Unsigned);
        return true;
    }
    return false;
}

std::string_view JsonTape::Value::Text() const {
    const Node& n = node();
    return n.Kind == Type::String ? std::string_view(n.Chars, n.Count) : std::string_view();
}

bool JsonTape::Parse(std::string_view text, int maxDepth) {
    m_nodes.clear();
    m_decoded.clear();
    // Node places and string lengths are 32-bit.
    if (text.size() >= std::numeric_limits<uint32_t>::max()) return false;
    m_at = text.data();
    m_end = text.data() + text.size();
    SkipSpace();
    if (!ParseValue(maxDepth)) return false;
    SkipSpace();
    return m_at == m_end;
}

uint32_t JsonTape::Add(Type kind) {
    const auto at = static_cast<uint32_t>(m_nodes.size());
    Node& node = m_nodes.emplace_back();
    node.Kind = kind;
    node.Next = at + 1;
    node.Unsigned = 0;
    return at;
}

using namespace wordscan;

void JsonTape::SkipSpace() {
    // A file laid out by a person or a formatter is indented with spaces:
    // they are passed over a word at a time.
    for (;;) {
        if (m_end - m_at >= 8) {
            const uint64_t others = Word(m_at) ^ Each(' ');
            if (others == 0) {
                m_at += 8;
                continue;
            }
            m_at += BytesBefore(others);
        }
        if (m_at == m_end || !IsSpace(*m_at)) return;
        ++m_at;
    }
}

bool JsonTape::ParseValue(int depth) {
    if (m_at == m_end) return false;
    switch (*m_at) {
    case '{':
        return ParseContainer(depth, true);
    case '[':
        return ParseContainer(depth, false);
    case '"':
        return ParseString();
    case 't':
        return ParseWord("true", Type::Boolean, true);
    case 'f':
        return ParseWord("false", Type::Boolean, false);
    case 'n':
        return ParseWord("null", Type::Null, false);
    default:
        return ParseNumber();
    }
}

bool JsonTape::ParseWord(std::string_view word, Type kind, bool value) {
    if (static_cast<size_t>(m_end - m_at) < word.size() ||
        std::memcmp(m_at, word.data(), word.size()) != 0)
        return false;
    m_at += word.size();
    m_nodes[Add(kind)].Boolean = value;
    return true;
}

bool JsonTape::ParseContainer(int depth, bool isObject) {
    if (depth <= 0) return false;
    const uint32_t self = Add(isObject ? Type::Object : Type::Array);
    const char close = isObject ? '}' : ']';
    uint32_t count = 0;
    ++m_at;
    SkipSpace();
    if (m_at != m_end && *m_at == close) {
        ++m_at;
    } else {
        for (;;) {
            if (isObject) {
                if (m_at == m_end || *m_at != '"' || !ParseString()) return false;
                SkipSpace();
                if (m_at == m_end || *m_at != ':') return false;
                ++m_at;
                SkipSpace();
            }
            if (!ParseValue(depth - 1)) return false;
            ++count;
            SkipSpace();
            if (m_at == m_end) return false;
            if (*m_at == close) {
                ++m_at;
                break;
            }
            if (*m_at != ',') return false;
            ++m_at;
            SkipSpace();
        }
    }
    Node& node = m_nodes[self];
    node.Next = static_cast<uint32_t>(m_nodes.size());
    node.Count = count;
    return !isObject || KeysDiffer(self);
}

bool JsonTape::KeysDiffer(uint32_t object) const {
    // Objects of a trainer file have a score of keys at most: each key is
    // compared with the ones before it on its length and first byte, then
    // on its text. Longer objects are sorted.
    constexpr size_t kFew = 32;
    const Value value(this, object);
    if (value.Size() <= kFew) {
        std::string_view keys[kFew];
        uint32_t marks[kFew];
        size_t count = 0;
        for (const Field field : value.Fields()) {
            const std::string_view key = field.Key;
            const uint32_t mark = static_cast<uint32_t>(key.size()) << 8 |
                                  (key.empty() ? 0u : static_cast<unsigned char>(key[0]));
            for (size_t j = 0; j < count; ++j)
                if (marks[j] == mark && keys[j] == key) return false;
            keys[count] = key;
            marks[count] = mark;
            ++count;
        }
        return true;
    }
    m_keys.clear();
    for (const Field field : value.Fields())
        m_keys.push_back(field.Key);
    std::sort(m_keys.begin(), m_keys.end());
    return std::adjacent_find(m_keys.begin(), m_keys.end()) == m_keys.end();
}

namespace {

bool Between(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

// The length of the UTF-8 sequence at `at` when it is a well-formed one (no
// overlong form, no surrogate, nothing past U+10FFFF), else 0.
size_t Utf8Length(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = at[0];
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (Between(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (Between(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (Between(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (end - at < static_cast<ptrdiff_t>(length) || !Between(at[1], low, high)) return 0;
    for (size_t k = 2; k < length; ++k)
        if (!Between(at[k], 0x80, 0xBF)) return 0;
    return length;
}

char Unescaped(char c) {
    switch (c) {
    case '"':
    case '\\':
    case '/':
        return c;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0; // \u, which is left to the checked parser, or no escape
    }
}

} // namespace

bool JsonTape::ParseString() {
    ++m_at; // the opening quote
    const char* start = m_at;
    const auto* end = reinterpret_cast<const unsigned char*>(m_end);
    // The text as it stands, while it has no escape; then decoded.
    bool decoded = false;
    size_t decodedFrom = 0;
    for (;;) {
        // Plain text a word at a time, up to the first byte that is a quote,
        // a backslash, a control character or part of a longer character.
        if (m_end - m_at >= 8) {
            const uint64_t w = Word(m_at);
            const uint64_t marks =
                Equal(w, '"') | Equal(w, '\\') | Below(w, 0x20) | (w & Each(0x80));
            if (marks == 0) {
                m_at += 8;
                continue;
            }
            m_at += BytesBefore(marks);
        } else if (m_at == m_end) {
            return false;
        }
        const auto c = static_cast<unsigned char>(*m_at);
        if (c == '"') {
            const uint32_t at = Add(Type::String);
            if (decoded) {
                m_decoded.append(start, m_at);
                m_nodes[at].Chars = m_decoded.data() + decodedFrom;
                m_nodes[at].Count = static_cast<uint32_t>(m_decoded.size() - decodedFrom);
            } else {
                m_nodes[at].Chars = start;
                m_nodes[at].Count = static_cast<uint32_t>(m_at - start);
            }
            ++m_at;
            return true;
        }
        if (c < 0x20) return false;
        if (c < 0x80 && c != '\\') {
            ++m_at;
            continue;
        }
        if (c >= 0x80) {
            const size_t length = Utf8Length(reinterpret_cast<const unsigned char*>(m_at), end);
            if (length == 0) return false;
            m_at += length;
            continue;
        }
        // An escape. Decoded strings never take more room than the text
        // they come from, so the room made here is never outgrown and the
        // strings already decoded stay where they are.
        if (!decoded) {
            const auto left = static_cast<size_t>(m_end - start);
            if (m_decoded.capacity() - m_decoded.size() < left)
                m_decoded.reserve(m_decoded.size() + left);
            decodedFrom = m_decoded.size();
            decoded = true;
        }
        if (m_end - m_at < 2) return false;
        const char unescaped = Unescaped(m_at[1]);
        if (unescaped == 0) return false;
        m_decoded.append(start, m_at);
        m_decoded.push_back(unescaped);
        m_at += 2;
        start = m_at;
    }
}

bool JsonTape::ParseNumber() {
    const char* start = m_at;
    const bool negative = *m_at == '-';
    if (negative) ++m_at;
    auto digits = [this] {
        const char* from = m_at;
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        return m_at != from;
    };
    const char* whole = m_at;
    if (m_at != m_end && *m_at == '0') {
        ++m_at;
    } else if (!digits()) {
        return false;
    }
    const char* wholeEnd = m_at;
    bool integral = true;
    if (m_at != m_end && *m_at == '.') {
        integral = false;
        ++m_at;
        if (!digits()) return false;
    }
    if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
        integral = false;
        ++m_at;
        if (m_at != m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
        if (!digits()) return false;
    }
    if (!integral) {
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_at, value);
        if (error != std::errc() || end != m_at) return false;
        m_nodes[Add(Type::Double)].Double = value;
        return true;
    }
    // Up to 19 digits fit; more may not.
    uint64_t magnitude = 0;
    if (wholeEnd - whole <= 19) {
        for (const char* d = whole; d != wholeEnd; ++d)
            magnitude = magnitude * 10 + static_cast<uint64_t>(*d - '0');
    } else if (const auto [end, error] = std::from_chars(whole, wholeEnd, magnitude);
               error != std::errc() || end != wholeEnd) {
        return false;
    }
    // The checked parser gives a number with a minus sign as signed and one
    // without as unsigned; past 64 bits it makes a double of it.
    if (!negative) {
        m_nodes[Add(Type::Unsigned)].Unsigned = magnitude;
        return true;
    }
    constexpr uint64_t kLowest = uint64_t{1} << 63;
    if (magnitude > kLowest) return false;
    m_nodes[Add(Type::Signed)].Signed = magnitude == kLowest ? std::numeric_limits<int64_t>::min()
                                                             : -static_cast<int64_t>(magnitude);
    return true;
}

} // namespace tolvane::cli
