/*
 * Keeps a ROM on disk as a document that changes only through recorded byte changes, with undo and
 * redo. ChangeBuilder overlays page copies on the base file to collect edits, and Finish turns the
 * bytes that differ into a RomChange of Before/After runs. Commit, Undo and Redo all go through
 * Write. Write locks the ROM, checks that its bytes still match Before, makes one backup, then
 * copies the whole file to a locked temporary file beside it, patches and flushes that copy,
 * checks again, renames it over the ROM and reopens the reader. Opening for editing removes
 * temporary files left by interrupted commits.
 */
#include "rom/RomDocument.h"

#include "rom/Pointers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace fs = std::filesystem;

namespace {

std::string Reason(int err) {
    return std::strerror(err);
}

Error SystemError(Errc code, const std::string& what, int err) {
    return MakeError(code, what + ": " + Reason(err) + ".");
}

// Closes a descriptor at the end of a scope.
struct Descriptor {
    // -1 means no descriptor, so the destructor closes nothing.
    int Fd = -1;
    explicit Descriptor(int fd = -1) : Fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (Fd >= 0) ::close(Fd);
    }
};

// Removes a temporary file at the end of a scope unless it was renamed.
struct TempFile {
    std::string Path;
    ~TempFile() {
        // An empty path means the file was renamed into place (or never made), so nothing is
        // removed.
        if (!Path.empty()) ::unlink(Path.c_str());
    }
};

// pwrite uses absolute offsets and leaves the descriptor's position alone. The loop continues
// after short writes and retries when interrupted by a signal.
Status WriteAll(int fd, int64_t offset, std::span<const uint8_t> data, const std::string& path) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done,
                                   static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return SystemError(Errc::WriteFailed, "Cannot write " + path, errno);
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

Status ReadAll(int fd, int64_t offset, std::span<uint8_t> out, const std::string& path) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return SystemError(Errc::ReadFailed, "Cannot read " + path, errno);
        }
        // A zero-byte read means the file ended first, so callers get either every requested byte
        // or an error.
        if (n == 0) return MakeError(Errc::ReadFailed, "Cannot read " + path + ": it is shorter.");
        done += static_cast<size_t>(n);
    }
    return {};
}

// Copies `length` bytes from the start of one file to another: in the kernel
// where it can, through a buffer where it cannot.
Status CopyContent(int from, int to, int64_t length, const std::string& fromPath,
                   const std::string& toPath) {
    int64_t done = 0;
    while (done < length) {
        // Both offsets are passed explicitly and kept equal, so byte k of the source lands at byte
        // k of the copy.
        loff_t in = done, out = done;
        const ssize_t n =
            ::copy_file_range(from, &in, to, &out, static_cast<size_t>(length - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
            return SystemError(Errc::WriteFailed, "Cannot write " + toPath, errno);
        // These error codes mean no kernel copy is available for this pair of files. A zero return
        // means the source ended, and the buffered loop then reports it through ReadAll as a
        // shorter file.
        break; // no kernel copy here (or the source ended): copy the rest by hand
    }
    std::vector<uint8_t> buffer(1 << 20);
    while (done < length) {
        const auto chunk = static_cast<size_t>(std::min<int64_t>(length - done, 1 << 20));
        if (auto s = ReadAll(from, done, std::span(buffer).first(chunk), fromPath); !s) return s;
        if (auto s = WriteAll(to, done, std::span(buffer).first(chunk), toPath); !s) return s;
        done += static_cast<int64_t>(chunk);
    }
    return {};
}

// Flushing the folder makes a rename done in it last across a crash.
Status SyncFolder(const fs::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Fd < 0) return SystemError(Errc::WriteFailed, "Cannot open " + folder.string(), errno);
    if (::fsync(dir.Fd) != 0)
        return SystemError(Errc::WriteFailed, "Cannot flush " + folder.string(), errno);
    return {};
}

// What the names of a file's temporary files start with (after the dot): its
// own name, shortened so that ".tolvane-XXXXXX" still fits.
std::string TempStem(const std::string& name) {
    // The stem keeps room for 1 + 15 = 16 characters: the leading dot and ".tolvane-XXXXXX".
    return FitFileName(name, std::strlen(".") + std::strlen(".tolvane-XXXXXX"));
}

// A new file beside `target` that only this process knows of.
Result<int> MakeTemp(const fs::path& target, std::string& tempPath) {
    std::string pattern =
        (target.parent_path() / ("." + TempStem(target.filename().string()) + ".tolvane-XXXXXX"))
            .string();
    // mkostemp replaces the six X characters and creates the file exclusively, so no existing file
    // is reused.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemError(Errc::WriteFailed,
                           "Cannot create a file in " + target.parent_path().string(), errno);
    // Locked for as long as this process writes it: an unlocked one was left
    // by a commit that never finished, and the next opening removes it.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    tempPath = pattern;
    return fd;
}

// Writes `length` bytes of `from` into a new file at `target`, the safe way:
// a temporary file, flushed, then renamed.
Status SafeCopy(int from, int64_t length, mode_t mode, const std::string& fromPath,
                const fs::path& target) {
    TempFile temp;
    auto fd = MakeTemp(target, temp.Path);
    if (!fd) return fd.error();
    Descriptor out(*fd);
    if (auto s = CopyContent(from, out.Fd, length, fromPath, temp.Path); !s) return s;
    (void)::fchmod(out.Fd, mode);
    if (::fsync(out.Fd) != 0)
        return SystemError(Errc::WriteFailed, "Cannot flush " + temp.Path, errno);
    if (::rename(temp.Path.c_str(), target.c_str()) != 0)
        return SystemError(Errc::WriteFailed, "Cannot write " + target.string(), errno);
    // Clearing the path keeps TempFile from unlinking the file now at `target`.
    temp.Path.clear();
    return SyncFolder(target.parent_path());
}

std::string TimeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[64];
    // The text is always 19 characters, with dashes at positions 8 and 15, the form IsBackupOf
    // accepts; its fixed width lets the names sort by time.
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// Removes the temporary files in `folder` that commits left when they were
// ended before their rename (the file they were made for was never touched
// by them): ".STEM.tolvane-XXXXXX" for every STEM that `ours` accepts. A
// temporary file that a running commit still holds locked stays.
template <class Ours> void RemoveAbandonedTemps(const fs::path& folder, Ours&& ours) {
    static constexpr std::string_view kSuffix = ".tolvane-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The shortest possible name is a dot, a one-character stem, ".tolvane-" and six
        // characters: 17 in all, and the test allows 16.
        if (name.size() < 1 + kSuffix.size() + 6 || name[0] != '.') continue;
        // For ".game.gba.tolvane-abc123" (24 characters) the suffix starts at 24 - 6 - 9 = 9, and
        // the stem is "game.gba".
        const size_t suffixAt = name.size() - 6 - kSuffix.size();
        if (name.compare(suffixAt, kSuffix.size(), kSuffix) != 0 ||
            !ours(std::string_view(name).substr(1, suffixAt - 1)))
            continue;
        // O_NOFOLLOW skips symbolic links, and O_NONBLOCK keeps a FIFO from blocking the open; the
        // regular-file test then skips anything else.
        Descriptor fd(::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (fd.Fd < 0 || ::fstat(fd.Fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The non-blocking lock succeeds only when no running commit holds the file, and only then
        // is it removed.
        if (::flock(fd.Fd, LOCK_EX | LOCK_NB) == 0) ::unlink(entry.path().c_str());
    }
}

// "NAME." + "YYYYMMDD-HHMMSS-mmm" + ".bak": a backup of the ROM called NAME.
bool IsBackupOf(std::string_view file, const std::string& name) {
    constexpr size_t kStampLength = 19;
    // For the name "game.gba" a backup name is 8 + 1 + 19 + 4 = 32 characters long.
    if (file.size() != name.size() + 1 + kStampLength + 4) return false;
    if (file.compare(0, name.size(), name) != 0 || file[name.size()] != '.') return false;
    if (file.compare(file.size() - 4, 4, ".bak") != 0) return false;
    const std::string_view stamp = file.substr(name.size() + 1, kStampLength);
    for (size_t i = 0; i < stamp.size(); ++i) {
        const bool dash = i == 8 || i == 15;
        if (dash ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return false;
    }
    return true;
}

} // namespace

// ---- changes

int64_t RomChange::ByteCount() const {
    int64_t n = 0;
    for (const auto& w : Writes)
        n += static_cast<int64_t>(w.After.size());
    return n;
}

// Before and After are swapped, so applying the inverse restores the old bytes; Write then
// requires the file to still hold the committed After.
RomChange RomChange::Inverse() const {
    RomChange inverse{Label, {}};
    inverse.Writes.reserve(Writes.size());
    for (const auto& w : Writes)
        inverse.Writes.push_back({w.Offset, w.After, w.Before});
    return inverse;
}

std::vector<ByteRange> ChangedRanges(std::span<const uint8_t> before,
                                     std::span<const uint8_t> after) {
    std::vector<ByteRange> ranges;
    ForEachChangedRange(before, after, [&ranges](ByteRange r) { ranges.push_back(r); });
    return ranges;
}

// The length is fixed here, so the builder can never grow the file.
ChangeBuilder::ChangeBuilder(RomFile& base) : m_base(base), m_length(base.Length()) {
    m_writable = true;
}

Result<size_t> ChangeBuilder::ReadAt(int64_t offset, std::span<uint8_t> out) {
    if (offset >= m_length) return size_t{0};
    // The base file is read only up to the fixed length; offsets at or past it give 0 bytes.
    const auto n = static_cast<size_t>(std::min<int64_t>(m_length - offset, std::ssize(out)));
    if (auto s = m_base.Read(offset, out.first(n)); !s) return s.error();
    const int64_t end = offset + static_cast<int64_t>(n);
    // lower_bound starts at the page that holds `offset`, and each edited page overlaps the base
    // bytes with its current content.
    for (auto page = m_pages.lower_bound(offset / kPage);
         page != m_pages.end() && page->first * kPage < end; ++page) {
        const int64_t from = std::max(offset, page->first * kPage);
        const int64_t to = std::min(end, (page->first + 1) * kPage);
        std::memcpy(out.data() + (from - offset),
                    page->second.Now.data() + (from - page->first * kPage),
                    static_cast<size_t>(to - from));
    }
    return n;
}

Status ChangeBuilder::WriteAt(int64_t offset, std::span<const uint8_t> data) {
    const int64_t end = offset + std::ssize(data);
    if (end > m_length)
        return MakeError(Errc::OutsideFile, "Cannot write " + std::to_string(data.size()) +
                                                " bytes at offset " + std::to_string(offset) +
                                                ": the file ends at " + std::to_string(m_length) +
                                                ".");
    for (int64_t number = offset / kPage; number * kPage < end; ++number) {
        auto page = m_pages.find(number);
        if (page == m_pages.end()) {
            // The first write to a page reads the whole page from the base as Before and copies it
            // to Now; later writes change only Now.
            Page fresh{std::vector<uint8_t>(kPage), {}};
            if (auto s = m_base.Read(number * kPage, fresh.Before); !s) return s;
            fresh.Now = fresh.Before;
            page = m_pages.emplace(number, std::move(fresh)).first;
        }
        const int64_t from = std::max(offset, number * kPage);
        const int64_t to = std::min(end, (number + 1) * kPage);
        std::memcpy(page->second.Now.data() + (from - number * kPage),
                    data.data() + (from - offset), static_cast<size_t>(to - from));
    }
    return {};
}

Status WriteOwnedBytes(RomFile& file, int64_t offset, std::span<const uint8_t> data,
                       std::span<const uint8_t> baseline) {
    // With a baseline of the same size, only runs where data differs from the baseline are
    // written, so bytes outside those runs keep what other edits put there; with any other size
    // everything is written.
    if (baseline.size() != data.size()) return file.Write(offset, data);
    Status written;
    ForEachChangedRange(baseline, data, [&](ByteRange r) {
        // After the first failed write the remaining runs are skipped, and that failure is
        // returned.
        if (written)
            written = file.Write(offset + r.Offset, data.subspan(static_cast<size_t>(r.Offset),
                                                                 static_cast<size_t>(r.Length)));
    });
    return written;
}

Status ChangeBuilder::WriteOwned(int64_t offset, std::span<const uint8_t> data,
                                 std::span<const uint8_t> baseline) {
    return WriteOwnedBytes(*this, offset, data, baseline);
}

std::vector<ByteRange> ChangeBuilder::Changes() const {
    std::vector<ByteRange> ranges;
    for (const auto& [number, page] : m_pages) {
        const int64_t base = number * kPage;
        // Only bytes inside the file are compared, so the part of the last page past the end never
        // counts as a change.
        const auto inFile = static_cast<size_t>(std::clamp<int64_t>(m_length - base, 0, kPage));
        ForEachChangedRange(std::span(page.Before).first(inFile), std::span(page.Now).first(inFile),
                            [&](ByteRange r) {
                                // The map is ordered by page number, so a run that ends at a page
                                // boundary and one that starts at the next page's first byte join
                                // into one range.
                                if (!ranges.empty() &&
                                    ranges.back().Offset + ranges.back().Length == base + r.Offset)
                                    ranges.back().Length += r.Length;
                                else
                                    ranges.push_back({base + r.Offset, r.Length});
                            });
    }
    return ranges;
}

RomChange ChangeBuilder::Finish(std::string label) const {
    RomChange change{std::move(label), {}};
    const std::vector<ByteRange> ranges = Changes();
    change.Writes.reserve(ranges.size());
    for (const ByteRange& r : ranges) {
        RomWrite w{r.Offset, std::vector<uint8_t>(static_cast<size_t>(r.Length)),
                   std::vector<uint8_t>(static_cast<size_t>(r.Length))};
        // Page by page: a moved table is hundreds of kilobytes.
        for (int64_t at = r.Offset, end = r.Offset + r.Length; at < end;) {
            // Each range from Changes lies in pages the map holds, so at() finds every page it
            // touches.
            const Page& page = m_pages.at(at / kPage);
            const auto i = static_cast<ptrdiff_t>(at % kPage);
            const int64_t n = std::min<int64_t>(end - at, kPage - i);
            const auto o = static_cast<ptrdiff_t>(at - r.Offset);
            std::copy_n(page.Before.begin() + i, n, w.Before.begin() + o);
            std::copy_n(page.Now.begin() + i, n, w.After.begin() + o);
            at += n;
        }
        change.Writes.push_back(std::move(w));
    }
    return change;
}

// ---- the document

Result<std::unique_ptr<RomDocument>> RomDocument::Open(const std::string& path, Purpose purpose) {
    std::error_code ec;
    // Resolving links makes the later rename replace the real file, not the link; if that fails
    // the absolute path is used, and failing that the path as given.
    fs::path real = fs::canonical(path, ec);
    if (ec) real = fs::absolute(path, ec);
    std::unique_ptr<RomDocument> doc(new RomDocument());
    doc->m_path = ec ? path : real.string();
    if (auto s = doc->Reopen(); !s) {
        // Say it with the name the user gave.
        Error e = s.error();
        if (doc->m_path != path) {
            const auto at = e.Description.find(doc->m_path);
            if (at != std::string::npos) e.Description.replace(at, doc->m_path.size(), path);
        }
        return e;
    }
    // Only an editing session removes leftovers, because it is the one that will commit.
    if (purpose == Purpose::Editing) doc->RemoveAbandonedFiles();
    return doc;
}

void RomDocument::RemoveAbandonedFiles() const {
    const fs::path rom(m_path);
    const std::string stem = TempStem(rom.filename().string());
    RemoveAbandonedTemps(rom.parent_path(), [&](std::string_view s) { return s == stem; });
    // A backup is written the same way, and a kill leaves its temporary file.
    const std::string base = BackupBaseName();
    RemoveAbandonedTemps(BackupFolder(), [&](std::string_view s) { return IsBackupOf(s, base); });
}

// Device, inode, size, modification time and change time together identify one version of one
// file.
RomDocument::Stamp RomDocument::StampOf(const struct ::stat& st) {
    return {static_cast<uint64_t>(st.st_dev),         static_cast<uint64_t>(st.st_ino),
            static_cast<int64_t>(st.st_size),         static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec), static_cast<int64_t>(st.st_ctim.tv_sec),
            static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

RomDocument::~RomDocument() = default;

// Reads go through the current reader and may return fewer bytes than asked near the end of the
// file.
Result<size_t> RomDocument::View::ReadAt(int64_t offset, std::span<uint8_t> out) {
    size_t got = 0;
    if (auto s = m_document.m_reader->Read(offset, out, &got); !s) return s.error();
    return got;
}

Status RomDocument::View::WriteAt(int64_t, std::span<const uint8_t>) {
    return MakeError(Errc::WriteFailed, "A ROM changes only by a committed change.");
}

// The reader, stamp and link count are replaced only once both the open and the stat succeed.
Status RomDocument::Reopen() {
    auto reader = DiskRomFile::Open(m_path, OpenMode::Read);
    if (!reader) return reader.error();
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0)
        return SystemError(Errc::OpenFailed, "Cannot open " + m_path, errno);
    m_reader = std::move(*reader);
    m_stamp = StampOf(st);
    m_links = static_cast<uint64_t>(st.st_nlink);
    return {};
}

Status RomDocument::Reload() {
    return Reopen();
}

bool RomDocument::ChangedOnDisk() const {
    struct stat st {};
    // A file that can no longer be found counts as changed.
    if (::stat(m_path.c_str(), &st) != 0) return true;
    // Renaming the file away and back, or changing its permissions, moves its
    // change time and nothing it holds: against what was read, the change
    // time does not count (within one commit, CheckStillAsCopied counts it).
    Stamp now = StampOf(st);
    now.ChangedSeconds = m_stamp.ChangedSeconds;
    now.ChangedNanoseconds = m_stamp.ChangedNanoseconds;
    return !(now == m_stamp);
}

std::string RomDocument::BackupFolder() const {
    return (fs::path(m_path).parent_path() / "tolvane-backups").string();
}

std::string RomDocument::BackupBaseName() const {
    // "." + "YYYYMMDD-HHMMSS-mmm" + ".bak", and what its temporary file adds.
    constexpr size_t kStamp = 1 + 19 + 4;
    return FitFileName(fs::path(m_path).filename().string(),
                       kStamp + std::strlen(".") + std::strlen(".tolvane-XXXXXX"));
}

const std::string& RomDocument::UndoLabel() const {
    // A static empty string keeps the returned reference valid when there is nothing to undo.
    static const std::string none;
    return CanUndo() ? m_history[m_done - 1].Label : none;
}

const std::string& RomDocument::RedoLabel() const {
    static const std::string none;
    return CanRedo() ? m_history[m_done].Label : none;
}

Status RomDocument::Commit(RomChange change, CommitOptions options) {
    // An empty change is not written and adds no history entry.
    if (change.Empty()) return {};
    if (auto s = Write(change, options); !s) return s;
    // History changes only after a successful write. Dropping the entries past m_done discards
    // redo, and the oldest entry goes once the limit is passed.
    m_history.resize(m_done);
    m_history.push_back(std::move(change));
    if (m_history.size() > kHistoryLimit) m_history.erase(m_history.begin());
    m_done = m_history.size();
    return {};
}

Status RomDocument::Undo(CommitOptions options) {
    if (!CanUndo()) return MakeError(Errc::InvalidArgument, "There is nothing to undo.");
    if (auto s = Write(m_history[m_done - 1].Inverse(), options); !s) return s;
    // m_done moves only after the write succeeds, so a failed undo can be tried again.
    --m_done;
    return {};
}

Status RomDocument::Redo(CommitOptions options) {
    if (!CanRedo()) return MakeError(Errc::InvalidArgument, "There is nothing to redo.");
    if (auto s = Write(m_history[m_done], options); !s) return s;
    ++m_done;
    return {};
}

Status RomDocument::MakeBackup(int fd) {
    struct stat st {};
    // Size and mode come from the locked descriptor, so the backup is the content this commit is
    // about to change.
    if (::fstat(fd, &st) != 0) return SystemError(Errc::ReadFailed, "Cannot read " + m_path, errno);
    const fs::path folder = BackupFolder();
    const std::string name = BackupBaseName();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return MakeError(Errc::WriteFailed,
                         "Cannot keep a backup in " + folder.string() + ": " + ec.message() + ".");
    const fs::path target = folder / (name + "." + TimeStamp() + ".bak");
    if (auto s = SafeCopy(fd, st.st_size, st.st_mode & 07777, m_path, target); !s)
        return MakeError(s.error().Code,
                         "Cannot keep a backup of the ROM. " + s.error().Description);
    m_backupPath = target.string();

    // The newest few stay; the names sort by time.
    std::vector<std::string> backups;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (IsBackupOf(entry.path().filename().string(), name))
            backups.push_back(entry.path().string());
    // The fixed-width time stamps make name order time order, so every backup before the last
    // kBackupsKept is removed.
    std::sort(backups.begin(), backups.end());
    for (size_t i = 0; i + kBackupsKept < backups.size(); ++i)
        fs::remove(backups[i], ec);
    return {};
}

Status RomDocument::CheckStillAsCopied(const struct ::stat& locked, int fd, const RomChange& change,
                                       CommitOptions options) const {
    const Error changed = MakeError(Errc::ChangedOnDisk, m_path + kChangedOnDiskText);
    struct stat now {};
    // This comparison includes the change time, so any write, permission change or replacement
    // since the lock was taken fails the commit.
    if (::stat(m_path.c_str(), &now) != 0 || !(StampOf(now) == StampOf(locked))) return changed;
    if (options.Overwrite) return {};
    for (const RomWrite& w : change.Writes) {
        std::vector<uint8_t> bytes(w.Before.size());
        if (auto s = ReadAll(fd, w.Offset, bytes, m_path); !s) return s;
        if (bytes != w.Before) return changed;
    }
    return {};
}

Status RomDocument::Write(const RomChange& change, CommitOptions options) {
    // Whoever may write it (root may write any file), a ROM whose owner may
    // not is one its owner keeps as it is.
    const auto readOnly = [this](const struct stat& st) {
        return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
    };
    const Error readOnlyError =
        MakeError(Errc::OpenFailed, "Cannot write " + m_path +
                                        ": Permission denied (the file is read-only: its "
                                        "owner has no write permission). Allow writing with: "
                                        "chmod u+w " +
                                        m_path);
    // root's open for writing succeeds even without the owner's write bit, so the mode is checked
    // before opening.
    if (struct stat st{}; ::stat(m_path.c_str(), &st) == 0 && readOnly(st)) return readOnlyError;
    // Opening for writing tells at once whether the user may change this file.
    Descriptor rom(::open(m_path.c_str(), O_RDWR | O_CLOEXEC));
    if (rom.Fd < 0) return SystemError(Errc::OpenFailed, "Cannot open " + m_path, errno);
    // The non-blocking lock fails at once instead of waiting when another commit holds it.
    if (::flock(rom.Fd, LOCK_EX | LOCK_NB) != 0)
        return MakeError(Errc::Busy, "Another program is saving " + m_path + " right now.");
    struct stat locked {};
    if (::fstat(rom.Fd, &locked) != 0 || !S_ISREG(locked.st_mode))
        return MakeError(Errc::OpenFailed, "Cannot open " + m_path + ": not a regular file.");
    // The mode is checked again on the file actually opened, in case the path was replaced between
    // the stat and the open.
    if (readOnly(locked)) return readOnlyError;
    // The lock holds the file that was opened; a commit that finished while
    // this one waited has put another file in its place.
    if (ChangedOnDisk() && !options.Overwrite)
        return MakeError(Errc::ChangedOnDisk, m_path + kChangedOnDiskText);
    struct stat named {};
    if (::stat(m_path.c_str(), &named) != 0 || named.st_ino != locked.st_ino ||
        named.st_dev != locked.st_dev)
        return MakeError(Errc::Busy, "Another program is saving " + m_path + " right now.");

    const int64_t length = locked.st_size;
    // Every write is checked before anything is copied, so a bad write fails the commit with the
    // ROM untouched.
    for (const RomWrite& w : change.Writes) {
        if (w.Offset < 0 || w.Before.size() != w.After.size() ||
            w.Offset + std::ssize(w.After) > length)
            return MakeError(Errc::OutsideFile, "Cannot write " + std::to_string(w.After.size()) +
                                                    " bytes at offset " + std::to_string(w.Offset) +
                                                    ": the file ends at " + std::to_string(length) +
                                                    ".");
        // The header ends at 0xC0: a 4-byte write at 0xBE is refused, and one at 0xC0 is accepted.
        if (ReachesIntoHeader(w.Offset, std::ssize(w.After)))
            return MakeError(Errc::OutsideFile,
                             "Cannot write " + std::to_string(w.After.size()) +
                                 " bytes at offset " + std::to_string(w.Offset) +
                                 ": that is the cartridge header (offsets 0 to 191), where no "
                                 "table or party lies.");
        if (options.Overwrite) continue;
        // The bytes this change replaces must be the ones it was made from.
        std::vector<uint8_t> now(w.Before.size());
        if (auto s = ReadAll(rom.Fd, w.Offset, now, m_path); !s) return s;
        if (now != w.Before) return MakeError(Errc::ChangedOnDisk, m_path + kChangedOnDiskText);
    }
    // Step runs after each stage of the commit; a failure from it ends the commit at that stage.
    if (auto s = Step(CommitStep::Locked); !s) return s;

    // Only the first successful commit of a document writes a backup.
    if (m_backups && !m_backedUp) {
        if (auto s = MakeBackup(rom.Fd); !s) return s;
        m_backedUp = true;
    }
    if (auto s = Step(CommitStep::BackupWritten); !s) return s;

    const fs::path target(m_path);
    TempFile temp;
    auto fd = MakeTemp(target, temp.Path);
    if (!fd) return fd.error();
    Descriptor out(*fd);
    // The copy comes from the locked descriptor, the same file the Before bytes were checked
    // against.
    if (auto s = CopyContent(rom.Fd, out.Fd, length, m_path, temp.Path); !s) return s;
    if (auto s = Step(CommitStep::TempCopied); !s) return s;
    for (const RomWrite& w : change.Writes)
        if (auto s = WriteAll(out.Fd, w.Offset, w.After, temp.Path); !s) return s;
    if (auto s = Step(CommitStep::TempPatched); !s) return s;
    // The ROM's permissions and, where this user may set them, its owner.
    if (::fchmod(out.Fd, locked.st_mode & 07777) != 0)
        return SystemError(Errc::WriteFailed, "Cannot set the permissions of " + temp.Path, errno);
    // EPERM is tolerated because a user who is not allowed to give a file away keeps the temporary
    // file under their own owner.
    if (::fchown(out.Fd, locked.st_uid, locked.st_gid) != 0 && errno != EPERM)
        return SystemError(Errc::WriteFailed, "Cannot set the owner of " + temp.Path, errno);
    if (::fsync(out.Fd) != 0)
        return SystemError(Errc::WriteFailed, "Cannot flush " + temp.Path, errno);
    if (auto s = Step(CommitStep::TempSynced); !s) return s;
    // The copy is only right if nobody wrote the ROM since it was locked: a
    // program that ignores the lock may have written in place or put a new
    // file in its place meanwhile, and the rename would undo its work.
    if (auto s = CheckStillAsCopied(locked, rom.Fd, change, options); !s) return s;
    // The rename replaces the ROM in one step, so a reader sees either the old content or the new,
    // never a mix.
    if (::rename(temp.Path.c_str(), m_path.c_str()) != 0)
        return SystemError(Errc::WriteFailed, "Cannot write " + m_path, errno);
    temp.Path.clear();
    // From here the new content is the ROM; a failure to flush the folder is
    // no reason to report the change as not made.
    (void)SyncFolder(target.parent_path());
    // Reopening points the reader and stamp at the new file; its result is returned only after the
    // final step passes.
    const Status reopened = Reopen();
    if (auto s = Step(CommitStep::Renamed); !s) return s;
    return reopened;
}

} // namespace tolvane
