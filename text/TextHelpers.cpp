#include "text/Text.h"

namespace tolvane {
namespace {

// Lower case that keeps every character in its place (one unit in, one unit
// out), for the Latin scripts the game's glyphs come from; other characters
// compare as they are.
char16_t LowerChar(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : static_cast<char16_t>(c + 0x20); // À-Þ except ×
    if (c < 0x100) return c;
    // Latin Extended-A: pairs of upper and lower case, even-odd or odd-even.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return static_cast<char16_t>(c | 1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) != 0 ? static_cast<char16_t>(c + 1) : c;
    if (c == 0x178) return 0xFF; // Ÿ
    return c;
}

size_t FindFrom(std::u16string_view text, std::u16string_view find, size_t from, bool ignoreCase) {
    if (!ignoreCase) return text.find(find, from);
    if (find.size() > text.size()) return std::u16string_view::npos;
    const size_t last = text.size() - find.size();
    for (size_t k = from; k <= last; ++k) {
        size_t m = 0;
        while (m < find.size() && LowerChar(text[k + m]) == LowerChar(find[m]))
            ++m;
        if (m == find.size()) return k;
    }
    return std::u16string_view::npos;
}

} // namespace

bool ContainsIgnoringCase(std::u16string_view text, std::u16string_view find) {
    return FindFrom(text, find, 0, true) != std::u16string_view::npos;
}

void ReplaceText(std::u16string& text, std::u16string_view find, std::u16string_view replacement,
                 int32_t start, int32_t count, int32_t compare) {
    if (find.empty() || count <= 0) return;
    const int64_t from = start <= 1 ? 0 : int64_t{start} - 1;
    if (from > static_cast<int64_t>(text.size())) return;
    const bool ignoreCase = compare == kCompareText;
    size_t at = FindFrom(text, find, static_cast<size_t>(from), ignoreCase);
    if (at == std::u16string::npos) return;

    // One left-to-right pass: text before start and between occurrences is
    // copied as it is, and the search resumes behind each replaced occurrence,
    // so occurrences never overlap and inserted text is never searched.
    std::u16string result;
    result.reserve(text.size() + (replacement.size() > find.size() ? replacement.size() : 0));
    size_t copied = 0;
    int32_t made = 0;
    while (at != std::u16string::npos) {
        result.append(text, copied, at - copied);
        result.append(replacement);
        copied = at + find.size();
        if (++made >= count) break;
        at = FindFrom(text, find, copied, ignoreCase);
    }
    result.append(text, copied);
    text = std::move(result);
}

} // namespace tolvane
