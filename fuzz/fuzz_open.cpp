// The open pass and the trainer editor on arbitrary ROM bytes: identify,
// follow pointers anywhere, list names and trainers, load and save trainers.
// Nothing may crash, hang, or touch memory outside its buffers.
#include "FuzzRom.h"
#include "form/TrainerEditor.h"
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tolvane;
using tolvane::fuzzing::CheckChange;

const char* const kCodes[] = {"BPRE", "BPGE", "BPRJ", "BPEE", "BPEJ",
                              "AXVE", "AXPJ", "AXVD", "BPRS", "BPED"};
constexpr size_t kDataStart = 0x100000;
constexpr size_t kPadding = 0x10000;

// The bytes below kDataStart that the last run changed: only they are put
// back before the next run, instead of a megabyte.
std::vector<ByteRange> g_dirty;

void Exercise(const std::shared_ptr<MemoryRomFile>& file) {
    auto opened = LoadRom(*file);
    if (!opened) {
        (void)LoadFailureMessage(opened.error());
        return;
    }
    const int32_t trainers = opened->Rom.Profile.MaxTrainer + 1;
    if (trainers <= 0 || static_cast<size_t>(trainers) != opened->Lists.Trainers.size())
        std::abort();
    TrainerEditor editor;
    editor.Attach(std::move(*opened), [file](OpenMode) -> Result<std::shared_ptr<RomFile>> {
        return std::shared_ptr<RomFile>(file);
    });
    // The document's commit on an in-memory file: the change must lie inside
    // the file and replace the bytes it was made from; then it is written.
    const int64_t length = file->Length();
    editor.SetCommitter([file](RomChange change) -> Status {
        CheckChange(*file, change);
        for (const RomWrite& w : change.Writes) {
            g_dirty.push_back({w.Offset, std::ssize(w.After)});
            if (auto s = file->Write(w.Offset, w.After); !s) return s;
        }
        return {};
    });
    for (int32_t i = 0; i < std::min(trainers, 3); ++i) {
        editor.LoadTrainer(i);
        if (!editor.LastLoadError()) std::abort(); // reads from memory never fail
        for (int s = 0; s < 6; ++s)
            editor.MoveSlot(s);
        editor.SelectPartyType((i + 1) % 4);
        editor.SetPartySize(u"1");
        editor.SetLevel(u"50");
        (void)editor.Save();
        if (file->Length() != length) std::abort(); // nothing grows the file
    }
    (void)editor.ReloadTrainers();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // One file for every run: a megabyte allocated and freed per run would
    // cost more than the run itself.
    static const auto file = [] {
        auto made = std::make_shared<MemoryRomFile>(std::vector<uint8_t>());
        made->Bytes().reserve(2 * kDataStart + kPadding);
        return made;
    }();
    std::vector<uint8_t>& rom = file->Bytes();
    // The buffer below kDataStart holds the filling of the last structured run.
    static bool filled = false;
    if (data[0] & 0x80) {
        // The input is the whole file: short files, headers of every kind.
        filled = false;
        rom.assign(data + 1, data + size);
        Exercise(file);
        return 0;
    }
    // A supported header, the seven table pointers from the input (any value
    // at all), and the rest of the input as data from 1 MiB on.
    const std::string_view code = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    auto profile = SelectGameProfile(code.substr(0, 3), code[3], 0);
    if (!profile) return 0;
    size_t at = 1;
    auto take32 = [&]() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<uint32_t>(at < size ? data[at++] : 0) << (8 * k);
        return v;
    };
    // Filled with 0xFF, the text terminator: tables that point into the
    // filling read as empty names at once, and the run's time goes to the
    // bytes that the input chose.
    // The cartridge header area is zeros.
    auto fill = [&rom](int64_t from, int64_t to) {
        from = std::clamp<int64_t>(from, 0, kDataStart);
        to = std::clamp<int64_t>(to, 0, kDataStart);
        const int64_t split = std::clamp<int64_t>(0xC0, from, to);
        std::memset(rom.data() + from, 0, static_cast<size_t>(split - from));
        std::memset(rom.data() + split, 0xFF, static_cast<size_t>(to - split));
    };
    if (!filled) {
        rom.assign(kDataStart, 0xFF);
        fill(0, kDataStart);
        filled = true;
    } else {
        rom.resize(kDataStart);
        for (const ByteRange& r : g_dirty)
            fill(r.Offset, r.Offset + r.Length);
    }
    g_dirty.clear();
    std::memcpy(&rom[0xAC], code.data(), 4);
    g_dirty.push_back({0xAC, 4});
    const int32_t locations[] = {profile->MoveNamesPointer, profile->SpeciesNamesPointer,
                                 profile->ItemsPointer,     profile->ClassNamesPointer,
                                 profile->TrainerPointer,   profile->SpritePointer,
                                 profile->MoneyPointer};
    for (int32_t location : locations) {
        uint32_t v = take32();
        // Small values point into the data area, so the fuzzer reaches the tables' contents.
        if (v < 0x10000) v = 0x08000000u + static_cast<uint32_t>(kDataStart) + v;
        PutU32(&rom[static_cast<size_t>(location)], v);
        g_dirty.push_back({location, 4});
    }
    if (at < size) rom.insert(rom.end(), data + at, data + size);
    // Past the end a file reads as zeros, which are spaces: a table there
    // would decode thousands of names of blanks in every run.
    rom.resize(rom.size() + kPadding, 0xFF);
    Exercise(file);
    return 0;
}
