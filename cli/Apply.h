#pragma once
// Batch edits: a file of trainer objects in the shape of `show --json`,
// checked in full before anything changes, then carried into each typed
// trainer and saved with the save plan the window's Save uses too, so the
// bytes are exactly those the window would write.
#include "cli/RomSession.h"
#include "cli/TrainerFile.h"
#include "cli/TrainerJson.h"

#include <string>
#include <vector>

namespace tolvane::cli {

struct ApplyOptions {
    // Move a party that outgrew its bytes to the free space the scan
    // suggests, leaving its old bytes alone (another trainer may share them).
    bool Repoint = false;
};

struct ApplyResult {
    enum class Outcome {
        Applied,    // every changed trainer was saved into the working copy
        Invalid,    // the file was refused: Problems says why
        Refused,    // a save was refused (a party outgrew its bytes): Problems says which
        Unreadable, // the text is no trainer file: ReadError says why
    };
    Outcome Result = Outcome::Applied;
    std::vector<std::string> Changes; // one line per changed field, and one per moved party
    // The reasons the file was not applied: the first kListedProblems, and
    // how many more there were.
    std::vector<std::string> Problems;
    size_t MoreProblems = 0;
    // What was applied but deserves a look: members without a Pokemon.
    std::vector<std::string> Warnings;
    int TrainersSaved = 0;
    TrainerFileError ReadError;
};

// Moves the party of the session editor's trainer, which outgrew its bytes, as the
// window's Repoint dialog does (to the free space it suggests, old bytes
// filled with its first fill byte except where another party lies) and saves
// the trainer, all in the session's working copy. `moved` holds the parties
// moved earlier in the same run (no two go to one place) and gains this one.
// Returns the line that reports the move; Errc::RepointPending when no free
// space was found.
Result<std::string> RepointGrownParty(RomSession& session, std::vector<ByteRange>& moved);

// The same move of `edited`'s party, read as `read`, staged onto `file`.
struct PartyMove {
    std::string Report;           // the line that reports the move
    SavePlan Plan;                // the save that points the trainer at its new place
    std::u16string NewOffsetText; // the new offset as the offset box shows it
};
Result<PartyMove> MoveGrownParty(RomFile& file, const OpenedRom& rom, const StoredTrainer& read,
                                 const Trainer& edited, std::vector<ByteRange>& moved);

// Reads `text` as a trainer file and checks every entry against the ROM as
// it is read; when the file is one and all entries are valid, edits and
// saves each trainer that has a changed field, in the session's working copy
// only. Afterwards every changed field is read back and compared with the
// file, so two entries that change the same bytes differently are refused
// too. Nothing is written to the file on disk: the caller commits the session.
ApplyResult ApplyTrainerFile(RomSession& session, std::string_view text,
                             const ApplyOptions& options);
// The same with the text read from `text` as it is parsed.
ApplyResult ApplyTrainerFile(RomSession& session, std::istream& text, const ApplyOptions& options);

} // namespace tolvane::cli
