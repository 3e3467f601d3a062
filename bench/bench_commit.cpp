// What one trainer save costs as a committed change on a 16 MiB sample FireRed
// ROM (a temporary copy of the file, flushed and renamed over it), against the
// same bytes written in place, with and without a flush; and one undo step.
// Each waits on the disk, so times, iteration counts and rates follow the
// clock on the wall, not the processor.
#include "rom/RomDocument.h"
#include "samples/SampleRom.h"
#include "trainer/Records.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace tolvane;

constexpr int64_t kPartyBytes = 48;

// A folder of this run's own holding the sample ROM, built once and removed
// when the program ends.
struct Sample {
    fs::path Folder;
    std::string Rom;
    int64_t Record = 0, Party = 0; // what a save of one trainer writes
    bool Ok = false;

    Sample() {
        std::string pattern = (fs::temp_directory_path() / "tolvane_bench_commit_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        Folder = pattern;
        Rom = (Folder / "BPRE.gba").string();
        samples::SampleLayout layout;
        if (!samples::BuildSampleRom({}, &layout) || !samples::WriteSampleRom(Rom, {})) return;
        Record = layout.TrainerOffset + samples::trainers::kFullParty * kTrainerSize;
        Party = layout.PartyOffsets[static_cast<size_t>(samples::trainers::kFullParty)];
        Ok = true;
    }
    ~Sample() {
        std::error_code ec;
        if (!Folder.empty()) fs::remove_all(Folder, ec);
    }
};

const Sample& Shared() {
    static const Sample sample;
    return sample;
}

// The change of one trainer save: its record and its party, with one byte of
// each toggled so that every save changes something.
RomChange TrainerSave(RomFile& file, const Sample& sample) {
    RomChange change{"Save", {}};
    for (const auto& [offset, length] :
         {std::pair{sample.Record, int64_t{kTrainerSize}}, std::pair{sample.Party, kPartyBytes}}) {
        RomWrite w{offset, std::vector<uint8_t>(static_cast<size_t>(length)), {}};
        (void)file.Read(offset, w.Before);
        w.After = w.Before;
        w.After[0] ^= 1;
        change.Writes.push_back(std::move(w));
    }
    return change;
}

std::unique_ptr<RomDocument> OpenSample(benchmark::State& state) {
    const Sample& sample = Shared();
    if (!sample.Ok) {
        state.SkipWithError("cannot build the sample ROM");
        return nullptr;
    }
    auto doc = RomDocument::Open(sample.Rom);
    if (!doc) {
        state.SkipWithError("cannot open the sample ROM");
        return nullptr;
    }
    (*doc)->SetBackupsEnabled(false);
    return std::move(*doc);
}

void BM_CommitTrainerSave(benchmark::State& state) {
    auto doc = OpenSample(state);
    if (!doc) return;
    for (auto _ : state)
        if (!doc->Commit(TrainerSave(doc->File(), Shared()))) {
            state.SkipWithError("commit failed");
            break;
        }
}
BENCHMARK(BM_CommitTrainerSave)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The reference: the same 88 bytes written over the open file; /1 flushes
// them to disk as a commit does.
void BM_InPlaceWrite(benchmark::State& state) {
    const Sample& sample = Shared();
    const int fd = sample.Ok ? ::open(sample.Rom.c_str(), O_RDWR | O_CLOEXEC) : -1;
    if (fd < 0) {
        state.SkipWithError("cannot open the sample ROM");
        return;
    }
    const bool flush = state.range(0) != 0;
    std::vector<uint8_t> record(kTrainerSize), party(kPartyBytes);
    bool ok = ::pread(fd, record.data(), record.size(), sample.Record) == std::ssize(record) &&
              ::pread(fd, party.data(), party.size(), sample.Party) == std::ssize(party);
    for (auto _ : state) {
        if (!ok) break;
        record[0] ^= 1;
        party[0] ^= 1;
        ok = ::pwrite(fd, record.data(), record.size(), sample.Record) == std::ssize(record) &&
             ::pwrite(fd, party.data(), party.size(), sample.Party) == std::ssize(party) &&
             (!flush || ::fdatasync(fd) == 0);
    }
    if (!ok) state.SkipWithError("write failed");
    ::close(fd);
}
BENCHMARK(BM_InPlaceWrite)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// One undo and one redo of a trainer save: two steps, each a full commit.
void BM_UndoStep(benchmark::State& state) {
    auto doc = OpenSample(state);
    if (!doc) return;
    if (!doc->Commit(TrainerSave(doc->File(), Shared()))) {
        state.SkipWithError("commit failed");
        return;
    }
    for (auto _ : state)
        if (!doc->Undo() || !doc->Redo()) {
            state.SkipWithError("undo or redo failed");
            break;
        }
    // Seconds per step, in real time (the time shown is per undo and redo).
    state.counters["s_per_step"] = benchmark::Counter(
        2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UndoStep)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
