#pragma once
// Batch edits: a file of trainer objects in the shape of `show --json`,
// checked in full before anything changes, then carried into the ROM through
// the editor's own rules and its own save, so the bytes are exactly those the
// window would write.
#include "cli/RomSession.h"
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
        Applied, // every changed trainer was saved into the working copy
        Invalid, // the file was refused: Problems says why
        Refused, // a save was refused (a party outgrew its bytes): Problems says which
    };
    Outcome Result = Outcome::Applied;
    std::vector<std::string> Changes;  // one line per changed field, and one per moved party
    std::vector<std::string> Problems; // every reason the file was not applied
    int TrainersSaved = 0;
};

// Parses the text of a trainer file. A key given twice in one object is
// refused (which of the two would count is not obvious). Returns false with
// `error` set when the text is no such JSON.
bool ParseTrainerFile(const std::string& text, Json& out, std::string& error);

// Checks every entry of `file` against the ROM; when all are valid, edits and
// saves each trainer that has a changed field, in the session's working copy
// only. Afterwards every changed field is read back and compared with the
// file, so two entries that change the same bytes differently are refused too.
// Nothing is written to the file on disk: the caller commits the session.
ApplyResult ApplyTrainerFile(RomSession& session, const Json& file, const ApplyOptions& options);

} // namespace tolvane::cli
