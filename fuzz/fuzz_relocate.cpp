// Repoint and resize requests with arbitrary offsets, counts and fill bytes on
// a sample ROM: the party repoint and the trainer table resize or move, as
// the two dialogs ask for them. Every change stays inside the file.
#include "FuzzRom.h"
#include "form/SpaceActions.h"
#include "form/TrainerEditor.h"
#include "space/Relocation.h"
#include "text/Numbers.h"

#include <algorithm>
#include <string>

using namespace tolvane;
using namespace tolvane::fuzzing;

namespace {

uint32_t Take32(const uint8_t*& p, const uint8_t* end) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<uint32_t>(p < end ? *p++ : 0) << (8 * k);
    return v;
}

// An offset as a dialog's box holds it: hexadecimal, at least six digits.
std::u16string OffsetText(uint32_t offset) {
    std::u16string text = ToHexU(static_cast<int32_t>(offset & 0x7FFFFFFF));
    if (text.size() < 6) text.insert(0, 6 - text.size(), u'0');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SampleImage& sample = Sample();
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    const uint8_t choice = p < end ? *p++ : 0;
    TrainerEditor editor;
    auto staged = std::make_shared<ChangeBuilder>(*sample.File);
    editor.Attach(sample.Opened, [staged](OpenMode) -> Result<std::shared_ptr<RomFile>> {
        return std::shared_ptr<RomFile>(staged);
    });
    const LoadedRom& rom = editor.Rom();
    // Offsets near the tables and the file's end are the interesting ones.
    auto offset = [&](uint32_t v) {
        const uint32_t length = static_cast<uint32_t>(sample.File->Length());
        switch (v >> 30) {
        case 0:
            return v % (length + 0x1000);
        case 1:
            return static_cast<uint32_t>(rom.TrainerOffset) + (v & 0xFFFF);
        case 2:
            return length - (v & 0xFFF);
        default:
            return v;
        }
    };
    if (choice & 1) {
        const int32_t trainer = static_cast<int32_t>(Take32(p, end) % 16);
        editor.LoadTrainer(trainer);
        Check(editor.LastLoadError().ok());
        const uint32_t count = Take32(p, end);
        editor.SetPartySize(static_cast<int>(count % 8));
        editor.SelectPartyType(static_cast<int>((count >> 8) % 4));
        const std::u16string oldText = editor.View().PartyAddress;
        const std::u16string newText = OffsetText(offset(Take32(p, end)));
        const uint8_t fill = p < end ? *p++ : 0;
        (void)RepointOffsetAcceptable(newText, oldText);
        (void)RepointParty(editor, oldText, newText, fill);
    } else {
        ResizeRequest request;
        request.OldAmount = rom.MaxTrainer() + 1;
        // A few trainers more or fewer, as users resize, or one time in 256 a
        // count past the largest a table may hold (0xFFF records), which
        // must be refused. Tables of thousands of records take a hundred
        // times as long per run; the tests grow one to the largest.
        const uint32_t amount = Take32(p, end);
        request.NewAmount =
            (amount & 0xFF) == 0
                ? static_cast<int32_t>(0x1000 + (amount >> 8) % 0x100)
                : std::max(0, request.OldAmount - 32 + static_cast<int32_t>((amount >> 8) % 64));
        request.OldOffset = rom.TrainerOffset;
        request.NewOffset = static_cast<int32_t>(offset(Take32(p, end)) & 0x7FFFFFFF);
        request.Move = request.NewOffset != request.OldOffset;
        request.TrainerSize = rom.TrainerSize();
        request.TrainerPointer = rom.Profile.TrainerPointer;
        request.Fill = p < end ? *p++ : 0;
        (void)AmountDialogState(ToDecimalU(request.NewAmount), ToDecimalU(request.OldAmount),
                                OffsetText(static_cast<uint32_t>(request.NewOffset)),
                                OffsetText(static_cast<uint32_t>(request.OldOffset)),
                                request.TrainerSize);
        (void)ResizeTrainerTable(editor, request);
    }
    // Every change stays inside the file. (The bytes it replaces are the
    // sample's by construction: nothing else writes to the sample.)
    Check(staged->Length() == sample.File->Length());
    for (const ByteRange& r : staged->Changes())
        Check(r.Offset >= 0 && r.Offset + r.Length <= sample.File->Length());
    return 0;
}
