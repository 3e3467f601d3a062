// The open pass on a 16 MiB sample FireRed ROM read from the page cache:
// identify, all name tables, the trainer list with its scan, the money table.
#include "app/LoadedRom.h"
#include "app/RomDocument.h"
#include "samples/SampleRom.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

std::string SampleOnDisk(const char* name, const tolvane::samples::SampleOptions& options) {
    const auto path = std::filesystem::temp_directory_path() / name;
    if (!std::filesystem::exists(path))
        (void)tolvane::samples::WriteSampleRom(path.string(), options);
    return path.string();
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

// The scan past the table at its longest: 4096 trainers listed.
void BM_OpenPassLongestScan(benchmark::State& state) {
    tolvane::samples::SampleOptions options;
    options.TrainerCount = 4000;
    const std::string path = SampleOnDisk("tolvane_bench_BPRE_4000.gba", options);
    for (auto _ : state) {
        auto opened = tolvane::LoadRom(path);
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_OpenPassLongestScan)->Unit(benchmark::kMicrosecond);

} // namespace
