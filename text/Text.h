#pragma once
// The game's one-byte character encoding: decoding tables (Western and
// Japanese), the Western encoder, and the small text helpers the codec shares
// with the rest of the program (numbers have text/Numbers.h). Display text is
// UTF-16, one code unit per character, as the game's glyphs all lie in the
// Basic Multilingual Plane.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvane {

// ---- character tables (built once, on first use, then only read)
const std::array<std::u16string, 256>& WesternDecodeTable();
const std::array<std::u16string, 256>& JapaneseDecodeTable();
// The byte for one character; 0x00 (the game's space) for characters without one.
uint8_t EncodeChar(char16_t c);

// ---- decoding
// Decodes a fixed-size name field up to its first 0xFF terminator (or its end),
// with escapes "\hXX" for bytes without a glyph and the placeholders "[player]"...
std::u16string DecodeText(std::span<const uint8_t> bytes, bool japanese);
// The same, appended to `out` (for filling name lists without one allocation per name).
void DecodeTextAppend(std::span<const uint8_t> bytes, bool japanese, std::u16string& out);

// ---- encoding (Western only)
// Writes the encoding of `text` into `field`, which the caller has zero-filled;
// positions the encoder produces no byte for keep the caller's zero. Callers
// append "\x" to get the 0xFF terminator. Never writes outside `field`: the walk
// stops at the field's end. Returns the number of positions the whole text
// needs, so a caller can tell that a text did not fit (result > field.size()).
size_t EncodeText(std::u16string_view text, std::span<uint8_t> field);
// The first character of `text` that the encoder has no byte for (it would
// store a space there), outside tags and escapes, as a person counts it: its
// position from 1 (a character beyond the Basic Multilingual Plane counts
// once) and the character itself. Nothing when every character can be stored.
struct UnstorableCharacter {
    size_t Position = 0;
    std::u16string Character;
};
std::optional<UnstorableCharacter> FirstUnstorableCharacter(std::u16string_view text);
// `text` with the male and female signs written as the game's text shows
// the glyphs they are stored as ("[m]", "[f]"): what a name holding them
// reads back as.
std::u16string WithSignTags(std::u16string_view text);

// ---- helpers
inline constexpr int32_t kCompareText = 1; // ReplaceText: compare without regard to case
inline constexpr int32_t kCompareBinary = 0;
// Replaces up to `count` non-overlapping occurrences of `find` in `text`,
// searching from the 1-based character position `start`.
void ReplaceText(std::u16string& text, std::u16string_view find, std::u16string_view replacement,
                 int32_t start, int32_t count, int32_t compare);
// True when `find` occurs in `text`, letters compared without regard to case
// as ReplaceText's kCompareText compares them; an empty `find` occurs in any text.
bool ContainsIgnoringCase(std::u16string_view text, std::u16string_view find);

// ---- conversions at the program's edges (command line, files of names)
std::string ToUtf8(std::u16string_view text);
void AppendUtf8(std::u16string_view text, std::string& out);
// Invalid UTF-8 sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);

} // namespace tolvane
