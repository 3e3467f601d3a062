/*
 * Reads and writes ROM bytes at absolute offsets. RomFile's public calls check the offset and mode
 * and then pass the work to ReadAt and WriteAt, which DiskRomFile serves from a POSIX descriptor
 * with pread and pwrite, and MemoryRomFile from a growable byte vector. Read fills with zeros
 * whatever the backend does not supply, so reading at or past the end gives zeros rather than an
 * error. A few path helpers test for regular files and take a lowercased extension.
 */
#include "app/RomFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

Error BeforeStartError(int64_t offset) {
    return MakeError(Errc::BeforeStart, "Access at offset " + std::to_string(offset) +
                                            ", before the start of the file.");
}

// Offsets past this cannot be pointers of any kind; refusing them keeps every
// offset + size computation far from overflow.
constexpr int64_t kMaxOffset = int64_t{1} << 40;

} // namespace

// got receives the count the backend supplied, and the rest of out is zeroed: a 4-byte read two
// bytes before the end gives got 2, two file bytes, then two zeros.
Status RomFile::Read(int64_t offset, std::span<uint8_t> out, size_t* got) {
    if (got) *got = 0;
    if (out.empty()) return {};
    if (offset < 0) return BeforeStartError(offset);
    // Offsets this far out read as all zeros and succeed without calling the backend.
    if (offset > kMaxOffset) {
        std::fill(out.begin(), out.end(), uint8_t{0});
        return {};
    }
    auto n = ReadAt(offset, out);
    if (!n.ok()) return n.error();
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(*n), out.end(), uint8_t{0});
    if (got) *got = *n;
    return {};
}

Status RomFile::Write(int64_t offset, std::span<const uint8_t> data) {
    if (data.empty()) return {};
    // A negative offset is reported before the writable check, and that check comes before the
    // size limit.
    if (offset < 0) return BeforeStartError(offset);
    if (!m_writable) return MakeError(Errc::WriteFailed, "The file was not opened for writing.");
    if (offset > kMaxOffset)
        return MakeError(Errc::InvalidArgument,
                         "Write offset " + std::to_string(offset) + " is too large.");
    return WriteAt(offset, data);
}

// The fixed-size readers inherit Read's zero fill, so past the end they return 0 rather than
// failing. Only a negative offset or a backend error fails.
Result<uint8_t> RomFile::Read8(int64_t offset) {
    uint8_t b[1];
    if (auto s = Read(offset, b); !s) return s.error();
    return b[0];
}

Result<uint16_t> RomFile::Read16(int64_t offset) {
    uint8_t b[2];
    if (auto s = Read(offset, b); !s) return s.error();
    return GetU16(b);
}

Result<uint32_t> RomFile::Read32(int64_t offset) {
    uint8_t b[4];
    if (auto s = Read(offset, b); !s) return s.error();
    return GetU32(b);
}

Status RomFile::Write32(int64_t offset, uint32_t value) {
    uint8_t b[4];
    PutU32(b, value);
    return Write(offset, b);
}

// ---- DiskRomFile

Result<std::unique_ptr<DiskRomFile>> DiskRomFile::Open(const std::string& path, OpenMode mode) {
    const bool writable = mode == OpenMode::ReadWrite;
    // O_CLOEXEC keeps the descriptor from being inherited by programs that this process execs.
    int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        return MakeError(Errc::OpenFailed, "Cannot open " + path + ": " + std::strerror(err) + ".");
    }
    struct stat st {};
    // Directories and devices are refused, and the descriptor is closed first so that nothing is
    // leaked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return MakeError(Errc::OpenFailed, "Cannot open " + path + ": not a regular file.");
    }
    auto file = std::unique_ptr<DiskRomFile>(new DiskRomFile(fd, path, writable));
    // The length is taken once, at open. After that only WriteAt changes it.
    file->m_length = st.st_size;
    return file;
}

DiskRomFile::DiskRomFile(int fd, std::string path, bool writable)
    : m_fd(fd), m_path(std::move(path)) {
    m_writable = writable;
}

DiskRomFile::~DiskRomFile() {
    if (m_fd >= 0) ::close(m_fd);
}

int64_t DiskRomFile::Length() const {
    return m_length;
}

Result<size_t> DiskRomFile::ReadAt(int64_t offset, std::span<uint8_t> out) {
    size_t done = 0;
    // pread may return fewer bytes than asked for, so the loop continues from done. EINTR is
    // retried, and 0 means end of file, which leaves a short count for Read to zero-fill.
    while (done < out.size()) {
        ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done,
                            static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            return MakeError(Errc::ReadFailed,
                             "Cannot read " + m_path + ": " + std::strerror(err) + ".");
        }
        if (n == 0) break; // end of file
        done += static_cast<size_t>(n);
    }
    return done;
}

Status DiskRomFile::WriteAt(int64_t offset, std::span<const uint8_t> data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(m_fd, data.data() + done, data.size() - done,
                             static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            return MakeError(Errc::WriteFailed,
                             "Cannot write " + m_path + ": " + std::strerror(err) + ".");
        }
        done += static_cast<size_t>(n);
    }
    // The length only grows, to the end of the furthest write: a length of 100 with 8 bytes
    // written at 96 becomes 104.
    m_length = std::max(m_length, offset + static_cast<int64_t>(data.size()));
    return {};
}

// ---- MemoryRomFile

MemoryRomFile::MemoryRomFile(std::vector<uint8_t> bytes, bool writable)
    : m_bytes(std::move(bytes)) {
    m_writable = writable;
}

Result<size_t> MemoryRomFile::ReadAt(int64_t offset, std::span<uint8_t> out) {
    const auto size = static_cast<int64_t>(m_bytes.size());
    // At or past the end nothing is copied, and Read zeroes all of out.
    if (offset >= size) return size_t{0};
    // With size 10, offset 8 and a 4-byte out, n is 2.
    const auto n =
        static_cast<size_t>(std::min<int64_t>(size - offset, static_cast<int64_t>(out.size())));
    std::memcpy(out.data(), m_bytes.data() + offset, n);
    return n;
}

Status MemoryRomFile::WriteAt(int64_t offset, std::span<const uint8_t> data) {
    // A write past the end grows the vector and zero-fills any gap: size 10 with 2 bytes at 20
    // becomes 22, and bytes 10 to 19 are 0.
    const auto end = static_cast<size_t>(offset) + data.size();
    if (end > m_bytes.size()) m_bytes.resize(end, 0);
    std::memcpy(m_bytes.data() + offset, data.data(), data.size());
    return {};
}

// ---- path helpers

bool FileExists(const std::string& path) {
    // Only regular files count; a directory path gives false.
    if (path.empty()) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string GetExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    // A separator after the last dot means the dot belongs to a folder name, so "dir.v2/rom" has
    // no extension. Only ASCII A to Z are lowercased.
    if (path.find_first_of("/\\", dot) != std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

} // namespace tolvane
