// The free-space scan over a 32 MiB ROM file on disk that holds no run of
// fill bytes long enough: the worst case, every window read and searched.
// The file is written once and then comes from the page cache.
#include "space/FreeSpace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

using namespace tolvane;

constexpr int32_t kFileSize = 32 << 20;

const std::string& RomPath() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() /
                       ("tolvane_bench_freespace_" + std::to_string(::getpid()) + ".gba");
        std::vector<uint8_t> bytes(kFileSize);
        std::mt19937_64 rng(2024);
        for (size_t k = 0; k < bytes.size(); k += 8) {
            const uint64_t v = rng();
            for (size_t b = 0; b < 8; ++b)
                bytes[k + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        // Break any long stretch of 0xFF (random data has none, but be sure).
        for (size_t k = 0, run = 0; k < bytes.size(); ++k) {
            run = bytes[k] == 0xFF ? run + 1 : 0;
            if (run == 64) {
                bytes[k] = 0x00;
                run = 0;
            }
        }
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::filesystem::remove(RomPath()); });
        return p.string();
    }();
    return path;
}

void Scan(benchmark::State& state, int32_t needed, int32_t chunk) {
    const std::string& path = RomPath();
    for (auto _ : state) {
        const int32_t hit = FindFreeSpace(path, 0, needed, 0xFF, chunk);
        if (hit != 0) state.SkipWithError("unexpected free space");
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void BM_FindFreeSpace_Party(benchmark::State& state) {
    Scan(state, 0x200, 0x10000);
}
void BM_FindFreeSpace_TableResize(benchmark::State& state) {
    Scan(state, 0x28028, 0x50000);
}
BENCHMARK(BM_FindFreeSpace_Party)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFreeSpace_TableResize)->Unit(benchmark::kMillisecond);

} // namespace
