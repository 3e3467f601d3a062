// Arbitrary bytes through the game-text codec: decoding with both tables,
// encoding into small fields inside guard bytes, the replacement and number
// helpers and the UTF-8 edges. Each property that fails aborts.
#include "text/Numbers.h"
#include "text/Text.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace tolvane;

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                 \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

constexpr size_t kGuard = 16;
constexpr uint8_t kGuardByte = 0xA5;

void CheckDecode(std::span<const uint8_t> bytes) {
    for (bool japanese : {false, true}) {
        const std::u16string text = DecodeText(bytes, japanese);
        std::u16string appended = u"\\v\\h01";
        DecodeTextAppend(bytes, japanese, appended);
        CHECK(appended == u"\\v\\h01" + text);
    }
}

// Encodes `text` into fields of 0 to 16 bytes inside guard bytes: nothing may
// land outside the field, and what lands inside is the start of the whole
// encoding.
void CheckEncode(std::u16string_view text) {
    const size_t needed = EncodeText(text, {});
    std::vector<uint8_t> whole(needed, 0x00);
    CHECK(EncodeText(text, whole) == needed);
    for (size_t size = 0; size <= 16; ++size) {
        std::vector<uint8_t> buffer(kGuard + size + kGuard, kGuardByte);
        std::span<uint8_t> field(buffer.data() + kGuard, size);
        std::fill(field.begin(), field.end(), uint8_t{0});
        CHECK(EncodeText(text, field) == needed);
        for (size_t k = 0; k < kGuard; ++k) {
            CHECK(buffer[k] == kGuardByte);
            CHECK(buffer[kGuard + size + k] == kGuardByte);
        }
        for (size_t k = 0; k < size; ++k)
            CHECK(field[k] == (k < needed ? whole[k] : 0x00));
    }
}

// Decoded Western text, encoded with its terminator and decoded again, reads
// the same (the bytes may differ where two bytes share a glyph). A control
// byte cut off from its parameter at the field's end is the one exception: its
// re-encoding is followed by the terminator, which then becomes its parameter.
void CheckRoundTrip(std::span<const uint8_t> bytes) {
    const std::u16string text = DecodeText(bytes, false);
    if (text.ends_with(u"\\v") || text.ends_with(u"\\c")) return;
    const std::u16string input = text + u"\\x";
    std::vector<uint8_t> field(EncodeText(input, {}), 0x00);
    EncodeText(input, field);
    CHECK(!field.empty() && field.back() == 0xFF);
    CHECK(DecodeText(field, false) == text);
}

std::u16string ReferenceReplace(std::u16string text, std::u16string_view find,
                                std::u16string_view replacement, int32_t start, int32_t count) {
    if (find.empty() || count <= 0) return text;
    size_t at = start <= 1 ? 0 : static_cast<size_t>(int64_t{start} - 1);
    for (int32_t made = 0; made < count && at <= text.size(); ++made) {
        at = text.find(find, at);
        if (at == std::u16string::npos) break;
        text.replace(at, find.size(), replacement);
        at += replacement.size();
    }
    return text;
}

void CheckReplace(const uint8_t* data, size_t size, std::u16string_view units) {
    if (size < 4) return;
    const size_t findLength = data[0] % 5;
    const size_t replacementLength = data[1] % 5;
    const int32_t start = static_cast<int8_t>(data[2]);
    const int32_t count = (data[3] & 0x80) != 0 ? INT32_MAX : static_cast<int8_t>(data[3] << 1) / 2;
    const int32_t compare = data[3] & 0x01;
    if (units.size() < findLength + replacementLength) return;
    const std::u16string_view find = units.substr(0, findLength);
    const std::u16string_view replacement = units.substr(findLength, replacementLength);
    std::u16string text(units.substr(findLength + replacementLength));
    const std::u16string before = text;
    ReplaceText(text, find, replacement, start, count, compare);
    if (compare == kCompareBinary)
        CHECK(text == ReferenceReplace(before, find, replacement, start, count));
}

bool ReferenceIsHex(std::u16string_view text) {
    if (text.empty()) return false;
    size_t significant = 0;
    for (char16_t c : text) {
        const bool digit =
            (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        if (!digit) return false;
        if (significant > 0 || c != u'0') ++significant;
    }
    return significant <= 8;
}

void CheckNumbers(const uint8_t* data, size_t size, std::u16string_view units) {
    const std::string_view narrow(reinterpret_cast<const char*>(data), size);
    const std::u16string widened(narrow.begin(), narrow.end());
    CHECK(IsHexNumber(narrow) == ReferenceIsHex(widened));
    CHECK(IsHexNumber(units) == ReferenceIsHex(units));
    if (size >= 5) {
        const int32_t value =
            static_cast<int32_t>(uint32_t{data[0]} | uint32_t{data[1]} << 8 |
                                 uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24);
        const int32_t width = static_cast<int8_t>(data[4]);
        const std::string padded = ToHexLowDigits(value, width);
        const std::string full = ToHexLowDigits(value, 64);
        CHECK(full.size() >= 8 && full.size() <= 15);
        CHECK(padded.size() == (width <= 0 ? 0 : std::min<size_t>(width, full.size())));
        CHECK(full.ends_with(padded));
        CHECK(IsHexNumber(padded) == !padded.empty());
    }
    // A text reads the same in either width, and a number written out reads
    // back as itself: the boxes show what they will take.
    CHECK(ParseDecimal(narrow) == ParseDecimal(widened));
    CHECK(ParseDigits(narrow) == ParseDigits(widened));
    CHECK(ParseHex(narrow) == ParseHex(widened));
    if (size >= 8) {
        int64_t value = 0;
        for (int k = 0; k < 8; ++k)
            value |= int64_t{data[k]} << (8 * k);
        const int64_t small = value % (int64_t{1} << 40);
        CHECK(ParseDecimal(ToDecimalU(small)) == small);
        CHECK(ParseDecimal(ToGroupedDecimal(small)) == small);
        const int64_t word = value & 0xFFFFFFFF;
        CHECK(ParseHex(ToHex(word)) == word);
        CHECK(ParseHex(ToHexU(word, data[0] % 9)) == word);
        if (word <= INT32_MAX) CHECK(ParseHexIndex(ToPrefixedHex(word)) == word);
    }
}

void CheckUtf8(const uint8_t* data, size_t size) {
    const std::u16string text =
        FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    CHECK(FromUtf8(ToUtf8(text)) == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::u16string units;
    units.reserve(size / 2);
    for (size_t k = 0; k + 1 < size; k += 2)
        units.push_back(static_cast<char16_t>(data[k] | data[k + 1] << 8));

    CheckDecode(bytes);
    CheckRoundTrip(bytes);
    CheckEncode(units);
    CheckReplace(data, size, units);
    CheckNumbers(data, size, units);
    CheckUtf8(data, size);
    return 0;
}
