#pragma once
// The ROM as one command of the tool sees it, with the trainer editor attached.
//
// A reading command (show, dump, export, sprite) keeps one read-only handle
// for the command's short life instead of opening the file for every trainer.
// An editing command (apply, import) works on a copy of the whole file held in
// memory: every edit and save of the editor lands in the copy, and only when
// all of them have worked are the bytes that differ written to the file. A
// failure anywhere before that leaves the file exactly as it was.
#include "app/LoadedRom.h"
#include "app/RomFile.h"
#include "trainer/TrainerEditor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::cli {

// A run of bytes where the working copy differs from the file as read.
struct ByteRange {
    int64_t Offset = 0;
    int64_t Length = 0;
    bool operator==(const ByteRange&) const = default;
};

// The bytes where `after` differs from `before` (a longer `after` differs in its tail).
std::vector<ByteRange> ChangedRanges(const std::vector<uint8_t>& before,
                                     const std::vector<uint8_t>& after);

// The working copy of an editing command: the file, opened for reading only,
// seen through the pages that writes have changed. Reads come from the file
// and then from those pages; writes only ever reach the pages. A page keeps
// the bytes the file had when it was first written, so the changes are found
// (and could be undone) without a copy of the whole image.
class WorkingCopy final : public RomFile {
  public:
    explicit WorkingCopy(std::unique_ptr<RomFile> file);
    int64_t Length() const override { return m_length; }
    int64_t OriginalLength() const { return m_originalLength; }
    // The ranges whose bytes now differ from the file as read.
    std::vector<ByteRange> Changes() const;
    // The bytes of a range now, and as the file had them (up to its original length).
    std::vector<uint8_t> Current(const ByteRange& range) const { return Collect(range, false); }
    std::vector<uint8_t> Original(const ByteRange& range) const { return Collect(range, true); }

  protected:
    Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) override;
    Status WriteAt(int64_t offset, std::span<const uint8_t> data) override;

  private:
    static constexpr int64_t kPage = 4096;
    struct Page {
        std::vector<uint8_t> Before, Now; // kPage bytes each; past the file's end, zeros
    };
    std::vector<uint8_t> Collect(const ByteRange& range, bool original) const;
    std::unique_ptr<RomFile> m_file;
    int64_t m_originalLength = 0, m_length = 0;
    std::map<int64_t, Page> m_pages; // by page number
};

// Why a ROM could not be used, in the words to print.
struct RomError {
    std::string Message;
};

class RomSession {
  public:
    enum class Mode { Read, Edit };
    // Opens the file, identifies it and reads its tables (the editor's open pass).
    static std::unique_ptr<RomSession> Open(const std::string& path, Mode mode, RomError& error);

    TrainerEditor& Editor() { return m_editor; }
    const std::string& Path() const { return m_path; }
    // The working copy (Edit mode only).
    WorkingCopy& Copy() { return *m_copy; }
    std::vector<ByteRange> Changes() const;

    // Writes the changed ranges into the file. The file is opened for writing
    // only when there is something to write; if a write fails, the ranges
    // already written are put back as they were.
    Status Commit();

  private:
    RomSession() = default;
    std::string m_path;
    std::shared_ptr<WorkingCopy> m_copy;
    std::shared_ptr<RomFile> m_reader;
    TrainerEditor m_editor;
};

// The words to print for a failed open pass, on one line or several.
std::string LoadErrorText(const Error& error);

} // namespace tolvane::cli
