#pragma once
// The text form of `show`: the trainer's object as the window's two panels
// label it.
#include "cli/TrainerJson.h"

#include <string>

namespace tolvane::cli {

// One "Label: value" line per control of the two panels.
std::string TrainerText(const RomLists& lists, const Json& trainer);

// The list texts of the four party types, as the type list shows them.
const char* PartyTypeText(int type);

} // namespace tolvane::cli
