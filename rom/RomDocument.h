#pragma once
// One opened ROM and the only way its file changes.
//
// Every change to a ROM is a RomChange: the writes it makes, each with the
// bytes it replaces. A change is staged in full on a ChangeBuilder (reads see
// the staged bytes, the file sees nothing), then committed as one step:
//
//   - the file is locked against other programs committing at the same time;
//   - it must still be the file that was read (same file, size and time, and
//     the bytes the change replaces unchanged), unless the caller chose to
//     overwrite another program's work;
//   - before the first commit after opening, a copy of the file as it was is
//     kept in the backups folder beside it;
//   - the new content is written to a temporary file in the same folder,
//     flushed to disk and renamed over the ROM (permissions kept), so the
//     ROM on disk holds the old content or the new, never a mix, whatever
//     fails or however the process ends;
//   - right before the rename the file is checked again: a write another
//     program made while the temporary file was written would otherwise be
//     lost without a word.
//
// Committed changes form the undo history; undo and redo commit the inverse
// or the change again in the same way.
#include "rom/Error.h"
#include "rom/RomFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct stat;

namespace tolvane {

struct ByteRange {
    int64_t Offset = 0;
    int64_t Length = 0;
    bool operator==(const ByteRange&) const = default;
};

struct RomWrite {
    int64_t Offset = 0;
    std::vector<uint8_t> Before; // what the file held
    std::vector<uint8_t> After;  // what the change puts there (same length)
};

struct RomChange {
    std::string Label;            // names the step: "Save 19E BROCK", "Move Party"
    std::vector<RomWrite> Writes; // in offset order, not overlapping
    bool Empty() const { return Writes.empty(); }
    int64_t ByteCount() const;
    // The change that puts every byte back.
    RomChange Inverse() const;
};

// Calls `each(range)` for every run of bytes where `after` differs from
// `before`, in order, over the bytes both have. Made for every save's every
// write, so it keeps no list of its own.
template <class Each>
void ForEachChangedRange(std::span<const uint8_t> before, std::span<const uint8_t> after,
                         Each&& each) {
    // Eight bytes at a time: the XOR of two words is zero where all eight
    // are equal, and has no zero byte where all eight differ.
    constexpr uint64_t kLow = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    auto word = [](const uint8_t* p) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    auto allDiffer = [&](uint64_t x) { return ((x - kLow) & ~x & kHigh) == 0; };
    const size_t n = std::min(before.size(), after.size());
    const uint8_t* const a = before.data();
    const uint8_t* const b = after.data();
    size_t i = 0;
    // Runs of equal bytes, the most of what is compared, a block at a time.
    constexpr size_t kBlock = 64;
    while (i < n) {
        if (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0) {
            i += kBlock;
            continue;
        }
        if (i + 8 <= n && word(a + i) == word(b + i)) {
            i += 8;
            continue;
        }
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i + 8 <= n && allDiffer(word(a + i) ^ word(b + i)))
            i += 8;
        while (i < n && a[i] != b[i])
            ++i;
        each(ByteRange{static_cast<int64_t>(start), static_cast<int64_t>(i - start)});
    }
}

// The bytes where `after` differs from `before`, as ranges (equal lengths).
std::vector<ByteRange> ChangedRanges(std::span<const uint8_t> before,
                                     std::span<const uint8_t> after);

// Writes the bytes of `data` that differ from `baseline` (the bytes as the
// caller read them earlier); all of them when there is no baseline of the
// same size.
Status WriteOwnedBytes(RomFile& file, int64_t offset, std::span<const uint8_t> data,
                       std::span<const uint8_t> baseline);

// A change being built: the base file seen through the pages that writes have
// touched. Writes never reach the base, and never go past its end: a ROM does
// not grow by an edit.
class ChangeBuilder final : public RomFile {
  public:
    explicit ChangeBuilder(RomFile& base);
    int64_t Length() const override { return m_length; }
    // Writes the bytes of `data` that differ from `baseline` (the bytes as the
    // caller read them earlier): bytes the caller did not change are left as
    // the file has them now, even when another program changed them since.
    Status WriteOwned(int64_t offset, std::span<const uint8_t> data,
                      std::span<const uint8_t> baseline);
    // The ranges whose bytes now differ from the base.
    std::vector<ByteRange> Changes() const;
    RomChange Finish(std::string label) const;
    bool HasChanges() const { return !Changes().empty(); }

  protected:
    Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) override;
    Status WriteAt(int64_t offset, std::span<const uint8_t> data) override;

  private:
    // A trainer's save changes a few dozen bytes in a few places, and each
    // page it touches is copied and compared whole; a moved table takes a
    // page per kilobyte.
    static constexpr int64_t kPage = 1024;
    struct Page {
        std::vector<uint8_t> Before, Now;
    };
    RomFile& m_base;
    int64_t m_length = 0;
    std::map<int64_t, Page> m_pages; // by page number
};

// The points of a commit where a test can make it fail or end the process.
enum class CommitStep {
    Locked,        // the ROM is locked and checked
    BackupWritten, // the backup (when one is made) is in place
    TempCopied,    // the temporary file holds the old content
    TempPatched,   // ... and the change
    TempSynced,    // ... flushed to disk
    Renamed,       // the ROM is the new file
};

struct CommitOptions {
    // Commit although another program changed the file since it was read:
    // the change's bytes replace whatever is there, the rest of the file
    // stays as the other program left it.
    bool Overwrite = false;
};

class RomDocument {
  public:
    static constexpr size_t kHistoryLimit = 200;
    static constexpr int kBackupsKept = 5;

    // What the document is opened for. Opening for editing takes away the
    // temporary files (the ROM's and its backups') that killed commits left
    // and no running commit holds; a command that only reads changes nothing
    // in the folder.
    enum class Purpose { Editing, Reading };
    // Opens a ROM file for reading. Links are followed: commits replace the
    // file a link names, not the link.
    static Result<std::unique_ptr<RomDocument>> Open(const std::string& path,
                                                     Purpose purpose = Purpose::Editing);
    RomDocument(const RomDocument&) = delete;
    RomDocument& operator=(const RomDocument&) = delete;
    ~RomDocument();

    const std::string& Path() const { return m_path; }
    // The bytes of the ROM as last read or committed. The object stays the
    // same across commits and reloads; what it reads follows them.
    RomFile& File() { return m_view; }
    int64_t Length() const { return m_reader->Length(); }

    // Commits a staged change and makes it the newest undo step. An empty
    // change commits nothing and is no step.
    Status Commit(RomChange change, CommitOptions options = {});

    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_history.size(); }
    const std::string& UndoLabel() const;
    const std::string& RedoLabel() const;
    Status Undo(CommitOptions options = {});
    Status Redo(CommitOptions options = {});
    size_t HistorySize() const { return m_history.size(); }

    // True when the file on disk is no longer the one that was read.
    bool ChangedOnDisk() const;
    // Takes away the temporary files (the ROM's and its backups') that killed
    // commits left and no running commit holds, as opening for editing does.
    void RemoveAbandonedFiles() const;
    // How many names (hard links) the file had when it was read. A commit
    // puts a new file under this name only: the other names keep the old
    // content.
    uint64_t LinkCount() const { return m_links; }
    // Reads the file as it is now; the undo history stays (each step checks
    // its own bytes before it is undone or redone).
    Status Reload();

    // Backups: on by default. The folder is BackupFolder(); each file is
    // "NAME.YYYYMMDD-HHMMSS-mmm.bak", and the newest five of a ROM are kept.
    // A NAME too long to leave room for the rest is shortened in the
    // backup's name (never the ROM's own), see FitFileName.
    void SetBackupsEnabled(bool enabled) { m_backups = enabled; }
    bool BackupsEnabled() const { return m_backups; }
    std::string BackupFolder() const;
    // The backup this document made, or empty text.
    const std::string& BackupPath() const { return m_backupPath; }

    // Tests only: called at each step of a commit; a failure returned there
    // fails the commit at that point.
    using StepHook = std::function<Status(CommitStep)>;
    void SetStepHook(StepHook hook) { m_hook = std::move(hook); }

  private:
    struct Stamp {
        uint64_t Device = 0, Inode = 0;
        int64_t Size = 0;
        int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
        // Any write changes this one, also one that sets the modification time back.
        int64_t ChangedSeconds = 0, ChangedNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const struct ::stat& st);
    // Reads whatever file the document holds now.
    class View final : public RomFile {
      public:
        explicit View(RomDocument& document) : m_document(document) {}
        int64_t Length() const override { return m_document.Length(); }

      protected:
        Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) override;
        Status WriteAt(int64_t, std::span<const uint8_t>) override;

      private:
        RomDocument& m_document;
    };
    RomDocument() : m_view(*this) {}
    Status Reopen();
    Status Write(const RomChange& change, CommitOptions options);
    Status MakeBackup(int fd);
    // The ROM's name as the backups' names start with it.
    std::string BackupBaseName() const;
    // After the temporary file is complete: the file is still the one that
    // was locked and copied, and (unless overwriting) the change's bytes
    // still hold what it replaces.
    Status CheckStillAsCopied(const struct ::stat& locked, int fd, const RomChange& change,
                              CommitOptions options) const;
    Status Step(CommitStep step) { return m_hook ? m_hook(step) : Status{}; }

    std::string m_path;
    std::unique_ptr<DiskRomFile> m_reader;
    View m_view;
    Stamp m_stamp;
    uint64_t m_links = 1;
    std::vector<RomChange> m_history;
    size_t m_done = 0; // steps of m_history that are in the file
    bool m_backups = true;
    bool m_backedUp = false;
    std::string m_backupPath;
    StepHook m_hook;
};

// The words for a refused commit, for the window and the command line.
inline constexpr char kChangedOnDiskText[] =
    " was changed by another program since Tolvane read it.";

} // namespace tolvane
