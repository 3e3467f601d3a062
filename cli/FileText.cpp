#include "cli/FileText.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace tolvane::cli {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// Below this a text takes a few dozen pages, and ordinary memory serves.
constexpr size_t kLargeText = size_t{256} << 10;

char* Allocate(size_t size) {
    if (size >= kLargeText) {
        const size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
        if (void* bytes = std::aligned_alloc(kLargePage, rounded)) {
            // Both are advice: a system without large pages, or a kernel that
            // cannot map ahead, leaves the memory as it is.
            (void)::madvise(bytes, rounded, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
            (void)::madvise(bytes, rounded, MADV_POPULATE_WRITE);
#endif
            return static_cast<char*>(bytes);
        }
    }
    if (void* bytes = std::malloc(size == 0 ? 1 : size)) return static_cast<char*>(bytes);
    throw std::bad_alloc();
}

} // namespace

FileText::FileText(size_t size) : m_bytes(Allocate(size)), m_size(size) {}

FileText::FileText(std::string_view text) : FileText(text.size()) {
    if (!text.empty()) std::memcpy(m_bytes.get(), text.data(), text.size());
}

} // namespace tolvane::cli
