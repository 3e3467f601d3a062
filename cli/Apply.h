#pragma once
// Batch edits: a file of trainer objects in the shape of `show --json`,
// checked in full before anything changes, then carried into each typed
// trainer and saved with the save plan the window's Save uses too, so the
// bytes are exactly those the window would write.
#include "cli/ApplyResult.h"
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

// Moves the party of `edited`, read as `read`, which outgrew its bytes, as
// the window's Repoint dialog does (to the free space it suggests, old bytes
// filled with its first fill byte except where another party lies), staged
// onto `file` with the save that points the trainer at its new place.
// `moved` holds the parties moved earlier in the same run (no two go to one
// place) and gains this one. Errc::RepointPending when no free space was found.
struct PartyMove {
    std::string Report; // the line that reports the move
    SavePlan Plan;      // the save that points the trainer at its new place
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
ApplyResult ApplyTrainerFile(RomSession& session, FileTextBuffer& text,
                             const ApplyOptions& options);

} // namespace tolvane::cli
