#pragma once
// What applying a trainer file came to: the checks of its entries add their
// problems here, and the saves their changes and warnings.
#include "cli/TrainerFile.h"

#include <string>
#include <vector>

namespace tolvane::cli {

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

} // namespace tolvane::cli
