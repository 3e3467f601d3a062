// Trainer data files (.tvd) of any bytes, imported into a trainer of a sample
// ROM and saved through the editor's save. A file the check refuses changes
// nothing; an accepted one keeps the trainer's own party address, and the
// save stages no write outside the file.
#include "FuzzRom.h"
#include "exchange/TrainerData.h"
#include "form/TrainerEditor.h"

using namespace tolvane;
using namespace tolvane::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SampleImage& sample = Sample();
    static TrainerEditor editor;
    static std::shared_ptr<ChangeBuilder> staged;
    static bool attached = false;
    if (!attached) {
        editor.Attach(sample.Opened, [](OpenMode) -> Result<std::shared_ptr<RomFile>> {
            return std::shared_ptr<RomFile>(staged);
        });
        attached = true;
    }
    staged = std::make_shared<ChangeBuilder>(*sample.File);
    // The first byte chooses the trainer (the sample's special ones first).
    const int32_t trainer = size > 0 ? data[0] % 16 : 1;
    const std::span<const uint8_t> bytes =
        size > 0 ? std::span(data + 1, size - 1) : std::span<const uint8_t>();
    editor.LoadTrainer(trainer);
    Check(editor.LastLoadError().ok());
    const Trainer shown = editor.Edited();
    const bool valid = CheckTrainerData(editor.Opened(), bytes).ok();
    const auto imported = ImportTrainerData(editor.Opened(), shown, editor.Room(), bytes);
    Check(imported.ok() == valid);
    if (!imported) return 0;
    Check(imported->Record.PartyPointer() == shown.Record.PartyPointer());
    editor.ShowEdit(*imported);
    editor.MarkImported();
    const Status saved = editor.Save();
    // A refused save stages nothing.
    Check(saved.ok() || !staged->HasChanges());
    CheckChange(*sample.File, staged->Finish("Import"));
    return 0;
}
