// "Edit Trainer Amount" at its largest: the trainer table of a 32 MiB sample
// FireRed ROM on disk grown to 0xFFF records and moved into free space, with
// the old place filled, every copy of the table pointer in the first 2 MiB
// redirected, the new count stored and the trainer list re-read. Each
// iteration starts from the untouched file (restored outside the timing).
#include "form/SpaceActions.h"
#include "form/TrainerEditor.h"
#include "rom/LoadedRom.h"
#include "samples/SampleRom.h"
#include "space/Relocation.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace tolvane;

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void BM_ResizeTableTo0xFFFWithMove(benchmark::State& state) {
    samples::SampleOptions options;
    options.RomSize = 32 << 20;
    samples::SampleLayout layout;
    auto image = samples::BuildSampleRom(options, &layout);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tolvane_bench_resize_" + std::to_string(::getpid()) + ".gba"))
                                 .string();
    if (!image) {
        state.SkipWithError("cannot build the sample ROM");
        return;
    }
    ResizeRequest request;
    request.OldAmount = layout.TrainerCount;
    request.NewAmount = 0xFFF;
    request.OldOffset = layout.TrainerOffset;
    request.NewOffset = layout.FreeFFOffset;
    request.Move = true;
    request.TrainerPointer = layout.Profile.TrainerPointer;
    request.Fill = 0xFF;

    for (auto _ : state) {
        state.PauseTiming();
        TrainerEditor editor;
        if (!WriteBytes(path, *image)) {
            state.SkipWithError("cannot write the sample ROM");
            break;
        }
        auto opened = LoadRom(path);
        if (!opened) {
            state.SkipWithError("cannot open the sample ROM");
            break;
        }
        editor.Attach(std::move(*opened), DiskOpener(path));
        state.ResumeTiming();

        const Status resized = ResizeTrainerTable(editor, request);

        state.PauseTiming();
        if (!resized || editor.Lists().Trainers.size() != 0xFFF ||
            editor.Rom().TrainerOffset != layout.FreeFFOffset) {
            state.SkipWithError("the table was not resized");
            break;
        }
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ResizeTableTo0xFFFWithMove)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
