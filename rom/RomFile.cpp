/*
 * Implements the RomFile byte layer: the base class's checked Read and Write wrap the virtual
 * ReadAt and WriteAt of a disk file, an in-memory file and a read-only block cache over another
 * RomFile, followed by path helpers. Read turns any bytes ReadAt does not deliver into zeros, so
 * reads past the end succeed with zeros, and `got` tells how many came from the file. Write
 * refuses negative offsets, unwritable files and offsets past kMaxOffset before a subclass sees
 * them. WriteFileAtomically replaces a file through a temporary file and a rename, naming it with
 * FitFileName.
 */
#include "rom/RomFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

// Example: on a 10-byte file, reading 4 bytes at offset 8 gets 2 from ReadAt, zeroes out[2] and
// out[3], sets *got to 2 and succeeds.
Status RomFile::Read(int64_t offset, std::span<uint8_t> out, size_t* got) {
    if (got) *got = 0;
    if (out.empty()) return {};
    if (offset < 0) return BeforeStartError(offset);
    // Far offsets read as zeros without calling ReadAt, and *got stays 0.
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

// An empty write succeeds even on a file not opened for writing, because that check comes after
// the empty check.
Status RomFile::Write(int64_t offset, std::span<const uint8_t> data) {
    if (data.empty()) return {};
    if (offset < 0) return BeforeStartError(offset);
    if (!m_writable) return MakeError(Errc::WriteFailed, "The file was not opened for writing.");
    if (offset > kMaxOffset)
        return MakeError(Errc::InvalidArgument,
                         "Write offset " + std::to_string(offset) + " is too large.");
    return WriteAt(offset, data);
}

// Past the end this yields 0, not an error, because Read zero-fills.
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
    // Opened without blocking: a FIFO or a device would otherwise wait in
    // open() for a writer that never comes. Only a regular file is kept, and
    // its reads block as usual afterwards.
    int fd =
        ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        return MakeError(Errc::OpenFailed, "Cannot open " + path + ": " + std::strerror(err) + ".");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return MakeError(Errc::OpenFailed, "Cannot open " + path + ": not a regular file.");
    }
    if (const int flags = ::fcntl(fd, F_GETFL);
        flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        return MakeError(Errc::OpenFailed, "Cannot open " + path + ": " + std::strerror(err) + ".");
    }
    auto file = std::unique_ptr<DiskRomFile>(new DiskRomFile(fd, path, writable));
    // The length is taken once here; later only WriteAt raises it, so growth by another program is
    // not seen.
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

// Loops until `out` is full or pread reports end of file, retrying interrupted calls; a shorter
// count is normal and Read zero-fills the rest.
Result<size_t> DiskRomFile::ReadAt(int64_t offset, std::span<uint8_t> out) {
    size_t done = 0;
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

// pwrite may write less than asked, so the loop continues from where it stopped; m_length grows to
// the end of the write and never shrinks.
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
    m_length = std::max(m_length, offset + static_cast<int64_t>(data.size()));
    return {};
}

// ---- MemoryRomFile

MemoryRomFile::MemoryRomFile(std::vector<uint8_t> bytes, bool writable)
    : m_bytes(std::move(bytes)) {
    m_writable = writable;
}

// Returns 0 at or past the end and otherwise copies only what the vector holds.
Result<size_t> MemoryRomFile::ReadAt(int64_t offset, std::span<uint8_t> out) {
    const auto size = static_cast<int64_t>(m_bytes.size());
    if (offset >= size) return size_t{0};
    const auto n =
        static_cast<size_t>(std::min<int64_t>(size - offset, static_cast<int64_t>(out.size())));
    std::memcpy(out.data(), m_bytes.data() + offset, n);
    return n;
}

// Writing past the end grows the vector with zeros: 4 bytes, 2 written at offset 6, gives 8 bytes
// with bytes 4 and 5 zero.
Status MemoryRomFile::WriteAt(int64_t offset, std::span<const uint8_t> data) {
    const auto end = static_cast<size_t>(offset) + data.size();
    if (end > m_bytes.size()) m_bytes.resize(end, 0);
    std::memcpy(m_bytes.data() + offset, data.data(), data.size());
    return {};
}

// ---- path helpers

bool FileExists(const std::string& path) {
    // stat follows links, so a link to a regular file counts and a folder or device does not.
    if (path.empty()) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Equal device and inode numbers mean one file under two names; false when either name cannot be
// read.
bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

Status WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    namespace fs = std::filesystem;
    auto failed = [&](const std::string& what, int err) {
        return MakeError(Errc::WriteFailed,
                         "Cannot write " + what + ": " + std::strerror(err) + ".");
    };
    // Through a link the file it names is replaced, not the link; what
    // exists there must be a regular file (a FIFO or a device is no output).
    fs::path target(path);
    struct stat st {};
    // Follows at most 40 links; a relative link target is taken from the link's own folder, and an
    // unreadable link ends the walk at that name.
    for (int hops = 0; hops < 40 && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
         ++hops) {
        std::error_code ec;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    // A missing target is allowed and becomes a new file; only an existing non-regular file is
    // refused.
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return MakeError(Errc::OpenFailed, "Cannot write " + path + ": not a regular file.");
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // A new name beside the target, created exclusively with the usual
    // permissions (the umask applies).
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int fd = -1;
    // The name is "." plus the target's name, shortened to leave room, plus ".tolvane-PID-serial";
    // a name already taken tries the next serial, up to 100 times, while any other open error ends
    // the call.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const std::string suffix =
            ".tolvane-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        temp =
            (folder / ("." + FitFileName(target.filename().string(), 1 + suffix.size()) + suffix))
                .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return MakeError(Errc::OpenFailed,
                             "Cannot write " + path + ": " + std::strerror(errno) + ".");
    }
    if (fd < 0) return failed(path, EEXIST);
    size_t done = 0;
    Status status;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would never progress, so it counts as an I/O error.
        if (n <= 0) {
            status = failed(path, n < 0 ? errno : EIO);
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the target never names a file whose content is not
    // yet on disk; each step runs only if every earlier one succeeded.
    if (status && ::fsync(fd) != 0) status = failed(path, errno);
    if (::close(fd) != 0 && status) status = failed(path, errno);
    if (status && ::rename(temp.c_str(), target.c_str()) != 0) status = failed(path, errno);
    // On any failure the temporary file is removed and the target is untouched; on success the
    // name no longer exists.
    if (!status) ::unlink(temp.c_str());
    return status;
}

// Returns `name` unchanged when it fits in kMaxFileNameBytes minus `room`, otherwise a prefix plus
// "~" and eight hex digits of the whole name's hash, exactly `limit` bytes long unless a UTF-8
// character had to be dropped whole; empty when `room` leaves nothing.
std::string FitFileName(const std::string& name, size_t room) {
    if (room >= kMaxFileNameBytes) return {};
    const size_t limit = kMaxFileNameBytes - room;
    if (name.size() <= limit) return name;
    // FNV-1a of the whole name, as "~" and eight hexadecimal digits.
    uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char tail[16];
    std::snprintf(tail, sizeof tail, "~%08x", hash);
    const size_t tailSize = std::strlen(tail);
    // When even the 9-byte tail does not fit, only its first `limit` bytes are returned.
    if (limit < tailSize) return std::string(tail).substr(0, limit);
    // Example: limit 20 keeps 11 bytes of the name, then the 9-byte tail.
    size_t keep = limit - tailSize;
    // Never half a character: back up over UTF-8 continuation bytes.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep) + tail;
}

// Example: "dir/Game.GBA" gives "gba", "a.b/c" gives empty text since the dot is in a folder name,
// and "name." gives empty text; only ASCII letters are lowered.
std::string GetExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    if (path.find_first_of("/\\", dot) != std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// ---- CachedRomFile

CachedRomFile::CachedRomFile(RomFile& source) : m_source(source), m_length(source.Length()) {
    // One empty slot per block, rounding up so a short last block has one; the length is fixed at
    // construction.
    m_blocks.resize(static_cast<size_t>((m_length + kBlock - 1) / kBlock));
}

// Each block is loaded from the source on first touch and kept; the last block may be shorter than
// kBlock, and reading stops at the length fixed at construction.
Result<size_t> CachedRomFile::ReadAt(int64_t offset, std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size() && offset < m_length) {
        const auto number = static_cast<size_t>(offset / kBlock);
        const int64_t start = static_cast<int64_t>(number) * kBlock;
        const auto size = static_cast<size_t>(std::min(kBlock, m_length - start));
        std::unique_ptr<uint8_t[]>& block = m_blocks[number];
        if (!block) {
            // Not zeroed first: the read fills every byte of it.
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
            // A failed source read leaves the slot empty, so a later read tries again; a short
            // source read arrives zero-filled.
            if (auto s = m_source.Read(start, std::span(bytes.get(), size)); !s) return s.error();
            block = std::move(bytes);
        }
        const auto at = static_cast<size_t>(offset - start);
        const size_t n = std::min(size - at, out.size() - done);
        std::memcpy(out.data() + done, block.get() + at, n);
        done += n;
        offset += static_cast<int64_t>(n);
    }
    return done;
}

// The cache only reads: any write is refused.
Status CachedRomFile::WriteAt(int64_t, std::span<const uint8_t>) {
    return MakeError(Errc::WriteFailed, "A cached view of a ROM cannot be written.");
}

} // namespace tolvane
