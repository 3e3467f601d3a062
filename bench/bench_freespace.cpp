// The free-space search the editor's way: on a 32 MiB ROM file on disk (from
// the page cache), opened for each scan. Each file is measured beside a
// memchr pass over the same bytes in the same run, the speed of a plain pass
// over memory; the search reports "vs <that pass>" as its label. Reading the
// file alone is measured too: no search on the file can be faster.
//
// - Broken runs: runs of 0x1FF bytes of 0xFF, each broken by two other
//   bytes. No run of 0x200 exists; a search that reads runs byte by byte, or
//   back from their end, reads every byte to know it.
// - Worst case: runs of 0x100 bytes of 0xFF, each broken by one other byte.
//   The search reads every byte once here: each candidate's last byte is
//   0xFF, and the other byte before it lies past the candidate's first bytes.
// - Sample ROM: the 32 MiB sample FireRed ROM (filler, tables, parties); the
//   first 0x200 bytes of 0xFF lie in its free space, three quarters in. Its
//   figures count the bytes up to the end of the window holding the hit.
#include "TempFolder.h"
#include "samples/SampleRom.h"
#include "space/FreeSpace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

using namespace tolvane;

constexpr int32_t kFileSize = 32 << 20;
constexpr int32_t kPartyNeeded = 0x200, kPartyChunk = 0x10000;   // the party repoint
constexpr int32_t kTableNeeded = 0x28028, kTableChunk = 0x50000; // the table resize

struct ScanFile {
    std::string Path; // empty when the file could not be written
    std::vector<uint8_t> Bytes;
};

ScanFile Write(const std::string& name, std::vector<uint8_t> bytes) {
    ScanFile f;
    const std::string path = bench::TempFolder::File(name);
    if (path.empty()) return f;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || GetFileLength(path) != static_cast<int32_t>(bytes.size())) return f;
    f.Path = path;
    f.Bytes = std::move(bytes);
    return f;
}

const ScanFile& BrokenRuns() {
    static const ScanFile file = [] {
        std::vector<uint8_t> bytes(kFileSize);
        for (size_t k = 0; k < bytes.size(); ++k) {
            const size_t phase = k % 0x201;
            bytes[k] = phase < 0x1FF ? 0xFF : phase == 0x1FF ? 0x12 : 0x34;
        }
        return Write("broken.gba", std::move(bytes));
    }();
    return file;
}

const ScanFile& WorstCase() {
    static const ScanFile file = [] {
        std::vector<uint8_t> bytes(kFileSize);
        for (size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = k % 0x101 < 0x100 ? 0xFF : 0x12;
        return Write("worst.gba", std::move(bytes));
    }();
    return file;
}

const ScanFile& SampleRom() {
    static const ScanFile file = [] {
        samples::SampleOptions options;
        options.RomSize = kFileSize;
        auto image = samples::BuildSampleRom(options);
        return image ? Write("sample.gba", std::move(*image)) : ScanFile{};
    }();
    return file;
}

// Where the search ends on `file`: the end of the window holding the hit, or
// the end of the file. Found on the bytes in memory, apart from the file on disk.
struct Expectation {
    int32_t Hit;
    int64_t Scanned;
};
Expectation Expect(const ScanFile& file, int32_t needed, int32_t chunk) {
    MemoryRomFile memory(file.Bytes, false);
    const int32_t hit = FindFreeSpace(memory, 0, needed, 0xFF, chunk);
    const auto length = static_cast<int64_t>(file.Bytes.size());
    return {hit, hit == 0 ? length : std::min<int64_t>(length, (hit / chunk + 1) * int64_t{chunk})};
}

void Search(benchmark::State& state, const ScanFile& file, int32_t needed, int32_t chunk,
            const char* reference) {
    if (file.Path.empty()) {
        state.SkipWithError("cannot write the ROM file");
        return;
    }
    const Expectation expected = Expect(file, needed, chunk);
    for (auto _ : state) {
        const int32_t hit = FindFreeSpace(file.Path, 0, needed, 0xFF, chunk);
        if (hit != expected.Hit) {
            state.SkipWithError("the search on disk found other free space than in memory");
            break;
        }
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * expected.Scanned);
    state.SetLabel(std::string("vs ") + reference);
}

// memchr over a copy of the bytes the search covers, with every 0x00 made 0x01
// so that it looks for a byte it never finds and passes over all of them.
void Memchr(benchmark::State& state, const ScanFile& file, int32_t needed, int32_t chunk) {
    if (file.Path.empty()) {
        state.SkipWithError("cannot write the ROM file");
        return;
    }
    const Expectation expected = Expect(file, needed, chunk);
    std::vector<uint8_t> bytes(file.Bytes.begin(), file.Bytes.begin() + expected.Scanned);
    for (uint8_t& b : bytes)
        b = b == 0 ? 1 : b;
    for (auto _ : state) {
        const void* data = bytes.data();
        benchmark::DoNotOptimize(data);
        const void* found = std::memchr(data, 0, bytes.size());
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * expected.Scanned);
}

// Only reading the file as the search does (opened, then 1 MiB at a time):
// what any search on the file costs at the least.
void BM_ReadOnly_WorstCase(benchmark::State& state) {
    const ScanFile& file = WorstCase();
    if (file.Path.empty()) {
        state.SkipWithError("cannot write the ROM file");
        return;
    }
    std::vector<uint8_t> block(1 << 20);
    for (auto _ : state) {
        auto opened = DiskRomFile::Open(file.Path, OpenMode::Read);
        if (!opened) {
            state.SkipWithError("cannot open the ROM file");
            break;
        }
        for (int64_t at = 0; at < kFileSize; at += static_cast<int64_t>(block.size()))
            if (!(*opened)->Read(at, block)) state.SkipWithError("cannot read the ROM file");
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
    state.SetLabel("vs BM_Memchr_WorstCase");
}

void BM_Memchr_BrokenRuns(benchmark::State& state) {
    Memchr(state, BrokenRuns(), kPartyNeeded, kPartyChunk);
}
void BM_FreeSpace_BrokenRuns_Party(benchmark::State& state) {
    Search(state, BrokenRuns(), kPartyNeeded, kPartyChunk, "BM_Memchr_BrokenRuns");
}
void BM_FreeSpace_BrokenRuns_Table(benchmark::State& state) {
    Search(state, BrokenRuns(), kTableNeeded, kTableChunk, "BM_Memchr_BrokenRuns");
}
void BM_Memchr_WorstCase(benchmark::State& state) {
    Memchr(state, WorstCase(), kPartyNeeded, kPartyChunk);
}
void BM_FreeSpace_WorstCase_Party(benchmark::State& state) {
    Search(state, WorstCase(), kPartyNeeded, kPartyChunk, "BM_Memchr_WorstCase");
}
void BM_Memchr_SampleRom_Party(benchmark::State& state) {
    Memchr(state, SampleRom(), kPartyNeeded, kPartyChunk);
}
void BM_FreeSpace_SampleRom_Party(benchmark::State& state) {
    Search(state, SampleRom(), kPartyNeeded, kPartyChunk, "BM_Memchr_SampleRom_Party");
}
void BM_Memchr_SampleRom_Table(benchmark::State& state) {
    Memchr(state, SampleRom(), kTableNeeded, kTableChunk);
}
void BM_FreeSpace_SampleRom_Table(benchmark::State& state) {
    Search(state, SampleRom(), kTableNeeded, kTableChunk, "BM_Memchr_SampleRom_Table");
}
BENCHMARK(BM_Memchr_WorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOnly_WorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeSpace_WorstCase_Party)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memchr_BrokenRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeSpace_BrokenRuns_Party)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeSpace_BrokenRuns_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memchr_SampleRom_Party)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeSpace_SampleRom_Party)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memchr_SampleRom_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeSpace_SampleRom_Table)->Unit(benchmark::kMillisecond);

} // namespace
