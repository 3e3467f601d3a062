#pragma once
// All ROM access goes through RomFile: read or write at an absolute offset.
// Reads past the end of the file give zero bytes and are no error; a read or
// write at a negative offset is (it means a pointer led before the file).
#include "rom/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tolvane {

class RomFile {
  public:
    virtual ~RomFile() = default;
    virtual int64_t Length() const = 0;

    // Fills `out` with the bytes at `offset`; the part past the end is zeroed.
    // `got`, when given, receives how many bytes came from the file itself.
    Status Read(int64_t offset, std::span<uint8_t> out, size_t* got = nullptr);
    // Writes `data` at `offset`; writing past the end grows the file.
    Status Write(int64_t offset, std::span<const uint8_t> data);

    Result<uint8_t> Read8(int64_t offset);
    Result<uint16_t> Read16(int64_t offset);
    Result<uint32_t> Read32(int64_t offset);
    Status Write32(int64_t offset, uint32_t value);

    bool IsWritable() const { return m_writable; }

  protected:
    // Reads up to out.size() bytes at a non-negative offset; returns the count read.
    virtual Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) = 0;
    virtual Status WriteAt(int64_t offset, std::span<const uint8_t> data) = 0;
    bool m_writable = false;
};

enum class OpenMode { Read, ReadWrite };

// A ROM file on disk. The handle lives only as long as the object: callers open
// one for each operation and let it go at the end, so no handle stays open.
class DiskRomFile final : public RomFile {
  public:
    static Result<std::unique_ptr<DiskRomFile>> Open(const std::string& path, OpenMode mode);
    ~DiskRomFile() override;
    DiskRomFile(const DiskRomFile&) = delete;
    DiskRomFile& operator=(const DiskRomFile&) = delete;
    int64_t Length() const override;
    const std::string& Path() const { return m_path; }

  protected:
    Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) override;
    Status WriteAt(int64_t offset, std::span<const uint8_t> data) override;

  private:
    DiskRomFile(int fd, std::string path, bool writable);
    int m_fd = -1;
    std::string m_path;
    int64_t m_length = 0;
};

// A ROM image held in memory, for tests and for the sample-ROM builder.
class MemoryRomFile final : public RomFile {
  public:
    explicit MemoryRomFile(std::vector<uint8_t> bytes, bool writable = true);
    int64_t Length() const override { return static_cast<int64_t>(m_bytes.size()); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

  protected:
    Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) override;
    Status WriteAt(int64_t offset, std::span<const uint8_t> data) override;

  private:
    std::vector<uint8_t> m_bytes;
};

// Reads `source` a block at a time and keeps every block it has read: a
// command that reads the same tables and parties many times asks the system
// once for each block. For one command's run over a file it does not write
// (a change made elsewhere meanwhile is caught when a commit checks the bytes
// it replaces). Read-only.
class CachedRomFile final : public RomFile {
  public:
    explicit CachedRomFile(RomFile& source);
    int64_t Length() const override { return m_length; }

  protected:
    Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) override;
    Status WriteAt(int64_t offset, std::span<const uint8_t> data) override;

  private:
    // Small blocks: a block's pages are new memory, and on some systems a
    // page's first touch costs more than reading it.
    static constexpr int64_t kBlock = 0x4000;
    RomFile& m_source;
    int64_t m_length = 0;
    std::vector<std::unique_ptr<uint8_t[]>> m_blocks; // null: not read yet
};

// Little-endian field helpers for byte buffers; no struct casts anywhere.
inline uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// True when `path` names an existing regular file.
bool FileExists(const std::string& path);
// True when both paths name one file (the same device and inode), also
// through links.
bool IsSameFile(const std::string& a, const std::string& b);
// Writes a whole file the safe way: a temporary file beside it, flushed, then
// renamed over it, so the path holds the old content or the new, never a part.
// A path that names anything but a regular file (a FIFO, a device) is refused.
Status WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);
// The bytes a file name may have on the systems Tolvane runs on.
inline constexpr size_t kMaxFileNameBytes = 255;
// `name` when `room` more bytes still fit beside it in one file name;
// otherwise its start (whole UTF-8 characters) and a hash of all of it, so
// that two long names still give two names, and the same name the same one.
std::string FitFileName(const std::string& name, size_t room);
// The extension of `path` in lower case, or empty text; a '/' or '\' after the
// last dot means there is none.
std::string GetExtension(const std::string& path);

} // namespace tolvane
