/*
 * Runs the space operations on the trainer the editor shows. Each wrapper opens the ROM for
 * reading through the editor and hands the editor's opened tables, current index and party sizes
 * to the function of the same name that takes a file. RepointParty and ResizeTrainerTable check
 * the target first and stage their writes inside editor.Transact, so the change is committed as
 * one step. They update the editor's boxes and state only after that commit succeeds. A ROM that
 * cannot be opened gives its error text, no suggestion or an empty list, depending on the
 * function.
 */
#include "form/SpaceActions.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"

namespace tolvane {

// An unopenable ROM yields its error description, so callers treat it like any other non-empty
// refusal.
std::string RepointTargetRefusal(TrainerEditor& editor, int64_t offset) {
    auto file = editor.OpenRom(OpenMode::Read);
    if (!file) return file.error().Description;
    return RepointTargetRefusal(**file, editor.Opened(), editor.CurrentIndex(),
                                editor.PartyNewSpace(), offset);
}

std::optional<int32_t> SuggestRepointTarget(TrainerEditor& editor, int32_t start,
                                            const std::vector<ByteRange>& taken) {
    auto file = editor.OpenRom(OpenMode::Read);
    // A ROM that cannot be opened gives no suggestion rather than an error.
    if (!file) return std::nullopt;
    return SuggestRepointTarget(**file, editor.Opened(), editor.CurrentIndex(),
                                editor.PartyNewSpace(), start, taken);
}

Status RepointParty(TrainerEditor& editor, std::u16string_view oldOffsetText,
                    std::u16string_view newOffsetText, uint8_t fill, RepointReport* report) {
    // The new offset's text is read together with the old one's, and a text that cannot be read
    // fails before any check or write.
    const auto read = ReadRepointOffset(newOffsetText, oldOffsetText);
    if (!read) return read.error();
    // The old offset must also be plain hexadecimal, because it decides below whether there are
    // old bytes to fill.
    const auto oldOffset = ParseHex(oldOffsetText);
    if (!oldOffset)
        return MakeError(Errc::InvalidArgument, "The old offset is not a hexadecimal number.");
    const int64_t newOffset = *read;

    // Every byte is worked out first; the fill and the save are one change,
    // and a failure anywhere leaves the ROM and the editor as they were.
    // Offset 0 stands for a party that is not in the ROM (no pointer, or one
    // that leads nowhere): it has no old bytes, and "clearing" them would
    // overwrite the cartridge header.
    const int32_t oldSpace = *oldOffset == 0 ? 0 : editor.PartyOldSpace();
    // The target check opens the ROM on its own, and a refusal returns before Transact, so nothing
    // is staged.
    if (const std::string refusal = RepointTargetRefusal(editor, newOffset); !refusal.empty())
        return MakeError(Errc::InvalidArgument, refusal);
    // Passing true lets the pending repoint alert through, since this move is what clears it; the
    // other reasons for refusing a save still stop it.
    if (auto refused = editor.SaveRefusal(/*repointing=*/true); !refused) return refused;
    // The stage fills this in; it starts as an error so it never holds a plan the stage did not
    // make.
    Result<SavePlan> plan = MakeError(Errc::InvalidArgument, "No change.");
    if (auto moved = editor.Transact("Move Party",
                                     [&](RomFile& file) -> Status {
                                         plan = StagePartyMove(file, editor.Opened(), editor.Read(),
                                                               editor.Edited(), *oldOffset,
                                                               oldSpace, newOffset, fill, report);
                                         // A failed staging is handed back to Transact, which then
                                         // commits nothing.
                                         return plan ? Status{} : Status(plan.error());
                                     });
        !moved)
        return moved;
    // The offset box shows the offset as a load would, whether it was typed
    // with "0x" or as a pointer.
    editor.SetPartyAddress(ToHexU(newOffset));
    editor.HideRepointAlert();
    // The committed plan becomes what the editor takes as read.
    editor.CompleteSave(*plan);
    return {};
}

std::string ResizeTargetRefusal(TrainerEditor& editor, const ResizeRequest& request) {
    auto file = editor.OpenRom(OpenMode::Read);
    if (!file) return file.error().Description;
    return ResizeTargetRefusal(**file, editor.Opened(), request);
}

Status ResizeTrainerTable(TrainerEditor& editor, const ResizeRequest& request) {
    if (const std::string refusal = ResizeTargetRefusal(editor, request); !refusal.empty())
        return MakeError(Errc::InvalidArgument, refusal);
    // NewAmount - 1 is the new last index: 32768 gives 32767 and passes, while 32769 gives 32768
    // and is refused. The check comes before Transact, so the ROM is never resized to a size the
    // editor cannot store.
    if (request.NewAmount - 1 > INT16_MAX)
        return MakeError(Errc::Overflow, "Overflow: " + std::to_string(request.NewAmount - 1) +
                                             " is not a 16-bit number.");
    const char* label = request.Move ? "Move Trainer Table" : "Resize Trainer Table";
    if (auto s = editor.Transact(label,
                                 [&](RomFile& file) { return ResizeTrainerTable(file, request); });
        !s)
        return s;
    // The new last index is stored, and the list is re-read only after the resize was committed.
    if (auto s = editor.SetMaxTrainer(request.NewAmount - 1); !s) return s;
    return editor.ReloadTrainers();
}

std::vector<int32_t> PartySharedWith(TrainerEditor& editor) {
    if (!editor.HasRom() || editor.CurrentIndex() < 0) return {};
    const int32_t pointer = editor.CurrentRecord().PartyPointer();
    // A zero pointer, or one that is not a ROM pointer, means the party has no bytes in the ROM to
    // share.
    if (pointer == 0 || !IsRomPointer(pointer)) return {};
    auto file = editor.OpenRom(OpenMode::Read);
    if (!file) return {};
    const auto occupants = RomOccupants(**file, editor.Rom(), editor.Lists());
    // The overlap is measured from the pointer's file offset over the bytes the stored party
    // takes, with the shown trainer's own index passed along.
    return PartiesOverlapping(occupants, *PointerToOffset(pointer), editor.PartyOldSpace(),
                              editor.CurrentIndex());
}

std::vector<int32_t> PartiesChangedBy(TrainerEditor& editor, const SavePlan& plan) {
    auto file = editor.OpenRom(OpenMode::Read);
    if (!file) return {};
    return PartiesChangedBy(**file, editor.Rom(), editor.Lists(), editor.CurrentIndex(), plan);
}

} // namespace tolvane
