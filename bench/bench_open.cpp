// The open pass on a 16 MiB sample FireRed ROM read from the page cache:
// identify, all name tables, the trainer list with its scan, the money table.
// The ROMs are built afresh for each run in a folder of its own.
#include "TempFolder.h"
#include "rom/LoadedRom.h"
#include "rom/RomDocument.h"
#include "samples/SampleRom.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// The sample ROM at `name` in the run's folder, written on first use; empty
// text when it cannot be written.
std::string SampleOnDisk(const char* name, const tolvane::samples::SampleOptions& options) {
    const std::string path = tolvane::bench::TempFolder::File(name);
    if (path.empty()) return path;
    if (!std::filesystem::exists(path) && !tolvane::samples::WriteSampleRom(path, options))
        return std::string();
    return path;
}

void BM_OpenPass(benchmark::State& state) {
    const std::string path = SampleOnDisk("tolvane_bench_BPRE.gba", {});
    for (auto _ : state) {
        auto opened = tolvane::LoadRom(path);
        if (!opened) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_OpenPass)->Unit(benchmark::kMicrosecond);

// What the window does: the ROM document, then the open pass on its file.
void BM_OpenDocument(benchmark::State& state) {
    const std::string path = SampleOnDisk("tolvane_bench_BPRE.gba", {});
    for (auto _ : state) {
        auto document = tolvane::RomDocument::Open(path);
        if (!document) {
            state.SkipWithError("open failed");
            break;
        }
        auto opened = tolvane::LoadRom((*document)->File());
        if (!opened) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMicrosecond);

// The scan past the table at its longest: it stops at the last trainer the
// list can hold (FFF), so 4096 trainers are listed.
void BM_OpenPassLongestScan4096(benchmark::State& state) {
    constexpr int32_t kListed = tolvane::kMaxTrainerLimit + 1;
    tolvane::samples::SampleOptions options;
    options.TrainerCount = kListed;
    const std::string path = SampleOnDisk("tolvane_bench_BPRE_4096.gba", options);
    for (auto _ : state) {
        auto opened = tolvane::LoadRom(path);
        if (!opened || static_cast<int32_t>(opened->Lists.Trainers.size()) != kListed) {
            state.SkipWithError("the open pass did not list 4096 trainers");
            break;
        }
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_OpenPassLongestScan4096)->Unit(benchmark::kMicrosecond);

} // namespace
