#include "rom/NameList.h"

#include "text/Text.h"

namespace tolvane {

void NameList::AddDecoded(std::span<const uint8_t> field, bool japanese) {
    DecodeTextAppend(field, japanese, m_text);
    m_ends.push_back(m_text.size());
}

void NameList::Set(size_t i, std::u16string_view name) {
    const size_t begin = i == 0 ? 0 : m_ends[i - 1];
    const size_t oldLength = m_ends[i] - begin;
    m_text.replace(begin, oldLength, name);
    const auto delta =
        static_cast<std::ptrdiff_t>(name.size()) - static_cast<std::ptrdiff_t>(oldLength);
    // A name saved at its old length (most saves) moves no other name.
    if (delta == 0) return;
    for (size_t k = i; k < m_ends.size(); ++k)
        m_ends[k] = static_cast<size_t>(static_cast<std::ptrdiff_t>(m_ends[k]) + delta);
}

} // namespace tolvane
