#pragma once
// The moves of space/ as the window's dialogs run them on the shown trainer:
// the offsets as the boxes hold them, the edited party's size from the
// form, and the change committed through the form's Transact.
#include "form/TrainerEditor.h"
#include "space/Occupancy.h"
#include "space/Relocation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Fills the party's old bytes (except those another trainer's party still
// uses), points the trainer at the offset `newOffsetText` means (as
// ReadRepointOffset reads it) and saves it, as one change.
// On any failure nothing is written and the editor is unchanged.
// The new place must lie inside the file and hold no table and no other
// trainer's party: such a target is refused with what lies there.
Status RepointParty(TrainerEditor& editor, std::u16string_view oldOffsetText,
                    std::u16string_view newOffsetText, uint8_t fill,
                    RepointReport* report = nullptr);
// Why the edited party cannot go to `offset`, or empty text when it can.
std::string RepointTargetRefusal(TrainerEditor& editor, int64_t offset);
// Where the free-space scan from `start` finds room for the edited party that
// RepointParty accepts (SuggestRepointTarget of space/ for the shown trainer).
std::optional<int32_t> SuggestRepointTarget(TrainerEditor& editor, int32_t start,
                                            const std::vector<ByteRange>& taken = {});

// ResizeTargetRefusal of space/ for the editor's ROM.
std::string ResizeTargetRefusal(TrainerEditor& editor, const ResizeRequest& request);
// The whole operation on the editor's ROM: checks the target, resizes as one
// change, stores the new MaxTrainer and re-reads the trainer list.
Status ResizeTrainerTable(TrainerEditor& editor, const ResizeRequest& request);

// The other trainers whose parties use bytes of the shown trainer's party as
// the ROM holds it.
std::vector<int32_t> PartySharedWith(TrainerEditor& editor);
// The other trainers whose parties a save of the shown trainer with `plan`
// (which the editor's PlanSave has just made) would change: their bytes are
// the ones the save writes.
std::vector<int32_t> PartiesChangedBy(TrainerEditor& editor, const SavePlan& plan);

} // namespace tolvane
