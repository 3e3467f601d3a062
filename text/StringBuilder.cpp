#include "text/Text.h"

namespace tolvane {
namespace {

// The capacity, in whole chunks, that holds `bytes`; -1 when that would leave
// the 32-bit byte count.
int64_t ChunkedCapacity(int64_t current, int64_t bytes) {
    int64_t capacity = current;
    if (capacity < bytes) {
        const int64_t chunks =
            (bytes - capacity + cStringBuilder::kChunkBytes - 1) / cStringBuilder::kChunkBytes;
        capacity += chunks * cStringBuilder::kChunkBytes;
    }
    return capacity > INT32_MAX ? -1 : capacity;
}

} // namespace

// The buffer grows by whole chunks, padded with spaces, so that many short
// appends copy into place without a reallocation each.
void cStringBuilder::Append(std::u16string_view sThis) {
    const int64_t bytes = int64_t{m_used} + 2 * static_cast<int64_t>(sThis.size());
    const int64_t capacity = ChunkedCapacity(m_capacity, bytes);
    if (capacity < 0) return; // beyond the 32-bit byte count: the content stays as it was
    if (capacity != m_capacity) {
        m_buffer.resize(static_cast<size_t>(capacity / 2), u' ');
        m_capacity = static_cast<int32_t>(capacity);
    }
    sThis.copy(m_buffer.data() + m_used / 2, sThis.size());
    m_used = static_cast<int32_t>(bytes);
}

std::u16string cStringBuilder::ToString() const {
    return m_buffer.substr(0, static_cast<size_t>(m_used / 2));
}

void cStringBuilder::TheString(std::u16string_view sThis) {
    if (sThis.empty()) {
        // Release the storage, not just the content.
        std::u16string().swap(m_buffer);
        m_used = 0;
        m_capacity = 0;
        return;
    }
    const int64_t bytes = 2 * static_cast<int64_t>(sThis.size());
    const int64_t capacity = ChunkedCapacity(m_capacity, bytes);
    if (capacity < 0) return;
    if (capacity != m_capacity) {
        m_buffer.resize(static_cast<size_t>(capacity / 2), u' ');
        m_capacity = static_cast<int32_t>(capacity);
    }
    sThis.copy(m_buffer.data(), sThis.size());
    m_used = static_cast<int32_t>(bytes);
}

} // namespace tolvane
