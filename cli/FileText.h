#pragma once
// A file's text, read whole and kept while the command works on it.
//
// A large text goes into memory that the system may back with 2 MiB pages,
// and that memory is mapped in one step before the text is read into it. On
// a machine where the first touch of each 4 KiB page costs microseconds, a
// dump of several megabytes touched page by page costs more than parsing it.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace tolvane::cli {

class FileText {
  public:
    FileText() = default;
    // Room for `size` bytes, to be filled by the caller; throws
    // std::bad_alloc when there is no memory for it.
    explicit FileText(size_t size);
    // A copy of `text`.
    explicit FileText(std::string_view text);

    char* data() { return m_bytes.get(); }
    const char* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }
    std::string_view View() const { return {m_bytes.get(), m_size}; }

  private:
    struct Release {
        void operator()(char* bytes) const noexcept { std::free(bytes); }
    };
    std::unique_ptr<char, Release> m_bytes;
    size_t m_size = 0;
};

} // namespace tolvane::cli
