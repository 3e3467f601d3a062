#pragma once
// A sample ROM built and opened once per harness process, and the checks
// every harness makes of a change: it stays inside the file as it is.
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "rom/RomDocument.h"
#include "samples/SampleRom.h"

#include <cstdlib>
#include <memory>

namespace tolvane::fuzzing {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

struct SampleImage {
    std::shared_ptr<MemoryRomFile> File;
    OpenedRom Opened;
    samples::SampleLayout Layout;
};

// Small enough to copy quickly, large enough for every table and free space.
// Its table of 64 trainers ends with an end record: every run reads where all
// parties lie and lists every trainer's name, and with the game's full count
// that would be most of each run's time.
inline const SampleImage& Sample() {
    static const SampleImage image = [] {
        samples::SampleOptions options;
        options.RomSize = 4 * 1024 * 1024;
        options.TrainerCount = 64;
        options.EndRecord = true;
        SampleImage made;
        auto bytes = samples::BuildSampleRom(options, &made.Layout);
        Check(bytes.ok());
        made.File = std::make_shared<MemoryRomFile>(std::move(*bytes), false);
        auto opened = LoadRom(*made.File);
        Check(opened.ok() && opened->Lists.Trainers.size() == 64);
        made.Opened = std::move(*opened);
        return made;
    }();
    return image;
}

// A staged change never reaches past the end of the file nor into the
// cartridge header, and replaces bytes the file really holds there.
inline void CheckChange(RomFile& base, const RomChange& change) {
    for (const RomWrite& w : change.Writes) {
        Check(w.Offset >= 0 && w.Before.size() == w.After.size());
        Check(!ReachesIntoHeader(w.Offset, std::ssize(w.After)));
        Check(w.Offset + std::ssize(w.After) <= base.Length());
        std::vector<uint8_t> now(w.Before.size());
        Check(base.Read(w.Offset, now).ok());
        Check(now == w.Before);
    }
}

} // namespace tolvane::fuzzing
