#pragma once
// A list of display texts held in one buffer: filling a list of several
// hundred names costs a few allocations, not one per name.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class NameList {
  public:
    void Clear() {
        m_text.clear();
        m_ends.clear();
    }
    void Reserve(size_t count, size_t charsPerName) {
        m_ends.reserve(count);
        m_text.reserve(count * charsPerName);
    }
    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::u16string_view operator[](size_t i) const {
        const size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::u16string_view(m_text).substr(begin, m_ends[i] - begin);
    }
    void Add(std::u16string_view name) {
        m_text.append(name);
        m_ends.push_back(m_text.size());
    }
    // Decodes a game-text field straight into the buffer.
    void AddDecoded(std::span<const uint8_t> field, bool japanese);
    // Replaces entry i (a renamed class, a saved trainer name).
    void Set(size_t i, std::u16string_view name);

  private:
    std::u16string m_text;
    std::vector<size_t> m_ends;
};

} // namespace tolvane
