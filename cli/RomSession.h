#pragma once
// The ROM as one command of the tool sees it: its tables and the file to read.
//
// A reading command (show, dump, export, sprite) reads the document's file.
// An editing command (apply, import, party) stages every save on a change
// builder over the document: the file sees nothing until the
// whole command has worked, and then the change is committed in one step
// (locked, checked against the file as read, backed up, written whole).
#include "rom/LoadedRom.h"
#include "rom/RomDocument.h"

#include <memory>
#include <string>

namespace tolvane::cli {

// Why a ROM could not be used, in the words to print.
struct RomError {
    std::string Message;
};

class RomSession {
  public:
    enum class Mode { Read, Edit };
    // A command that reads many trainers (dump, apply) reads the file through
    // a cache of its blocks; one that reads a few asks the system for just
    // the bytes it needs.
    enum class Reads { Few, Many };
    // Opens the file, identifies it and reads its tables (the editor's open pass).
    static std::unique_ptr<RomSession> Open(const std::string& path, Mode mode, RomError& error,
                                            Reads reads = Reads::Few);
    // An editing session over a file held elsewhere (an image in memory, for
    // tests and fuzzing) whose open pass is done: it stages as an opened one
    // does, and has no document to commit to.
    static std::unique_ptr<RomSession> Stage(std::shared_ptr<RomFile> base, OpenedRom opened);

    // The ROM's tables and lists as the open pass read them; an editing
    // command keeps them up to date with what it stages.
    OpenedRom& Opened() { return m_opened; }
    // The file a command reads: the staged change in Edit mode, else the
    // document's file (through the block cache for Reads::Many).
    RomFile& File() { return *m_file; }
    const std::string& Path() const { return m_path; }
    RomDocument& Document() { return *m_document; } // Open's sessions only
    // The staged change (Edit mode only).
    ChangeBuilder& Staged() { return *m_staged; }
    bool HasChanges() const { return m_staged && m_staged->HasChanges(); }

    // Commits what was staged as one step; nothing to commit is no error.
    Status Commit(const std::string& label, bool backup = true);

  private:
    RomSession() = default;
    std::string m_path;
    std::unique_ptr<RomDocument> m_document;
    std::unique_ptr<CachedRomFile> m_cache; // over the document's file, for Reads::Many
    std::shared_ptr<RomFile> m_base;        // a session made by Stage
    std::shared_ptr<ChangeBuilder> m_staged;
    RomFile* m_file = nullptr;
    OpenedRom m_opened;
};

// The words to print for a failed open pass, on one line or several.
std::string LoadErrorText(const Error& error);

} // namespace tolvane::cli
