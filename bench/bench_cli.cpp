// tolvane-cli as a script runs it: the whole process, from exec to exit, on
// 16 MiB sample FireRed ROMs with 743 and with 4095 trainers, timed by the
// wall clock beside `cat ROM > /dev/null` on the same file (the cost of
// reading it), which runs just before each run of a command as well as on
// its own. `info`, `list`, `show` and `dump` write to /dev/null; the
// `apply` of the dump changes nothing and must write nothing; `--dry-run` of
// the dump with every level below 100 raised by one checks and stages every
// trainer with a party and writes nothing; the same file applied saves them
// all and commits the ROM (without a backup, so that every run does the same
// work; the ROM is put back between runs, outside the timing). `batch --levels
// 110%` raises every trainer's levels with no file to read, with --dry-run and
// committed the same way; it is measured against `dump`, which reads every
// trainer and party as it does. Each figure also gives its cost per trainer.
// The files are written once, in a folder of the benchmark's own, and then
// come from the page cache.
#include "RunProcess.h"
#include "samples/SampleRom.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace tolvane;

int Run(std::vector<std::string> args, const std::string& out) {
    return bench::RunProcess(std::move(args), out);
}

int RunCli(std::vector<std::string> args, const std::string& out) {
    args.insert(args.begin(), TOLVANE_CLI_PATH);
    return Run(std::move(args), out);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::vector<uint8_t> bytes(error ? 0 : static_cast<size_t>(size));
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// The dump with every member's level raised by one; a level of 100 (the
// level box's maximum) or more stays as it is.
bool WriteRaisedLevels(const std::string& dump, const std::string& out) {
    std::ifstream in(dump, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto trainers = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (!trainers.is_array()) return false;
    for (auto& trainer : trainers)
        for (auto& member : trainer["party"]) {
            const int level = member["level"].get<int>();
            if (level >= 0 && level < 100) member["level"] = level + 1;
        }
    std::ofstream(out, std::ios::binary) << trainers.dump(2);
    return true;
}

// The sample ROM and its dumps, made once per trainer count in a new folder
// of their own; the folder goes when the program ends. 743 trainers is the
// FireRed table; 4095 a table grown to the largest the editor makes.
struct Files {
    std::filesystem::path Dir;
    std::string Rom, Dump, Raised;
    std::vector<uint8_t> Bytes;
    bool Ok = false;

    explicit Files(int trainers) {
        std::string folder =
            (std::filesystem::temp_directory_path() / "tolvane_bench_cli_XXXXXX").string();
        if (!::mkdtemp(folder.data())) return;
        Dir = folder;
        Rom = (Dir / "firered.gba").string();
        Dump = (Dir / "dump.json").string();
        Raised = (Dir / "raised.json").string();
        samples::SampleOptions options; // BPRE, 16 MiB
        options.TrainerCount = trainers;
        options.EndRecord = true;
        Ok = samples::WriteSampleRom(Rom, options).ok() && RunCli({"dump", Rom}, Dump) == 0 &&
             WriteRaisedLevels(Dump, Raised) && CountTrainers(Dump) == trainers;
        Bytes = ReadBytes(Rom);
    }
    ~Files() {
        std::error_code ignored;
        if (!Dir.empty()) std::filesystem::remove_all(Dir, ignored);
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    static int CountTrainers(const std::string& dump) {
        std::ifstream in(dump, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const auto trainers = nlohmann::ordered_json::parse(text.str(), nullptr, false);
        return trainers.is_array() ? static_cast<int>(trainers.size()) : -1;
    }
};

const Files& Prepared(int trainers) {
    static std::map<int, std::unique_ptr<Files>> made;
    auto& files = made[trainers];
    if (!files) files = std::make_unique<Files>(trainers);
    return *files;
}

// The figure's reference (by default the same-sized `cat`) and its cost per trainer.
void Describe(benchmark::State& state, int trainers, const std::string& reference = "BM_CatRom") {
    state.SetLabel("vs " + reference + "/" + std::to_string(trainers) + "/real_time");
    state.counters["per_trainer"] = benchmark::Counter(
        trainers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// `cat ROM > /dev/null` run just before each timed run, outside its timing:
// the command's ratio to `cat` then compares runs made moments apart, not
// benchmarks made minutes apart on a machine whose speed drifts. The mean
// time of those runs is the counter "cat_beside", which `make bench` takes
// as the reference of the figure's ratio.
class CatBeside {
  public:
    explicit CatBeside(const Files& files) : m_args{"/bin/cat", files.Rom} {}

    bool Run(benchmark::State& state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = bench::RunProcess(m_args, "/dev/null") == 0;
        m_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        return ok;
    }
    void Report(benchmark::State& state) const {
        state.counters["cat_beside"] =
            benchmark::Counter(m_seconds, benchmark::Counter::kAvgIterations);
    }

  private:
    std::vector<std::string> m_args;
    double m_seconds = 0;
};

// The reference: the whole file read by `cat` into /dev/null.
void BM_CatRom(benchmark::State& state) {
    const Files& f = Prepared(static_cast<int>(state.range(0)));
    if (!f.Ok) return state.SkipWithError("cannot prepare the sample ROM");
    std::vector<std::string> args{"/bin/cat", f.Rom};
    for (auto _ : state)
        if (Run(args, "/dev/null") != 0) return state.SkipWithError("cat failed");
}

// A reading command, whole process, stdout to /dev/null.
void ReadingRuns(benchmark::State& state, std::vector<std::string> args) {
    const int trainers = static_cast<int>(state.range(0));
    const Files& f = Prepared(trainers);
    if (!f.Ok) return state.SkipWithError("cannot prepare the sample ROM");
    args.insert(args.begin() + 1, f.Rom);
    CatBeside cat(f);
    for (auto _ : state) {
        if (!cat.Run(state)) return state.SkipWithError("cat failed");
        if (RunCli(args, "/dev/null") != 0) return state.SkipWithError("the command failed");
    }
    cat.Report(state);
    Describe(state, trainers);
}

void BM_CliInfo(benchmark::State& state) {
    ReadingRuns(state, {"info"});
}
void BM_CliList(benchmark::State& state) {
    ReadingRuns(state, {"list"});
}
void BM_CliShow(benchmark::State& state) {
    ReadingRuns(state, {"show", "1"});
}
void BM_CliDump(benchmark::State& state) {
    ReadingRuns(state, {"dump"});
}

// `apply FILE` on the sample ROM, put back as it was before each run.
void ApplyRuns(benchmark::State& state, bool raised, bool dryRun) {
    const int trainers = static_cast<int>(state.range(0));
    const Files& f = Prepared(trainers);
    if (!f.Ok) return state.SkipWithError("cannot prepare the sample ROM");
    const bool changes = raised && !dryRun;
    std::vector<std::string> args{"apply", f.Rom, raised ? f.Raised : f.Dump,
                                  dryRun ? "--dry-run" : "--no-backup"};
    CatBeside cat(f);
    for (auto _ : state) {
        if (!cat.Run(state)) return state.SkipWithError("cat failed");
        if (RunCli(args, "/dev/null") != 0) return state.SkipWithError("apply failed");
        state.PauseTiming();
        const bool changed = ReadBytes(f.Rom) != f.Bytes;
        if (changed != changes) {
            state.ResumeTiming();
            return state.SkipWithError(changes ? "apply changed nothing"
                                               : "apply changed the ROM where it must not");
        }
        const bool restored = !changed || WriteBytes(f.Rom, f.Bytes);
        state.ResumeTiming();
        if (!restored) return state.SkipWithError("cannot put the ROM back");
    }
    cat.Report(state);
    Describe(state, trainers);
}

void BM_CliApplyUnchangedDump(benchmark::State& state) {
    ApplyRuns(state, false, false);
}
void BM_CliApplyDryRunEveryLevel(benchmark::State& state) {
    ApplyRuns(state, true, true);
}
void BM_CliApplyEveryLevel(benchmark::State& state) {
    ApplyRuns(state, true, false);
}

// `batch --levels 110%` over every trainer: with --dry-run it plans and
// stages and writes nothing; without, it commits (no backup) and the ROM is
// put back after each run, outside the timing.
void BatchRuns(benchmark::State& state, bool dryRun) {
    const int trainers = static_cast<int>(state.range(0));
    const Files& f = Prepared(trainers);
    if (!f.Ok) return state.SkipWithError("cannot prepare the sample ROM");
    const std::vector<std::string> args{"batch", f.Rom, "--levels", "110%",
                                        dryRun ? "--dry-run" : "--no-backup"};
    for (auto _ : state) {
        if (RunCli(args, "/dev/null") != 0) return state.SkipWithError("batch failed");
        state.PauseTiming();
        const bool changed = ReadBytes(f.Rom) != f.Bytes;
        const bool restored = !changed || WriteBytes(f.Rom, f.Bytes);
        state.ResumeTiming();
        if (changed == dryRun)
            return state.SkipWithError(dryRun ? "batch --dry-run changed the ROM"
                                              : "batch changed nothing");
        if (!restored) return state.SkipWithError("cannot put the ROM back");
    }
    Describe(state, trainers, "BM_CliDump");
}

void BM_CliBatchDryRunEveryLevel(benchmark::State& state) {
    BatchRuns(state, true);
}
void BM_CliBatchEveryLevel(benchmark::State& state) {
    BatchRuns(state, false);
}

#define TOLVANE_CLI_BENCHMARK(name)                                                                \
    BENCHMARK(name)->Arg(743)->Arg(4095)->Unit(benchmark::kMillisecond)->UseRealTime()
TOLVANE_CLI_BENCHMARK(BM_CatRom);
TOLVANE_CLI_BENCHMARK(BM_CliInfo);
TOLVANE_CLI_BENCHMARK(BM_CliList);
TOLVANE_CLI_BENCHMARK(BM_CliShow);
TOLVANE_CLI_BENCHMARK(BM_CliDump);
TOLVANE_CLI_BENCHMARK(BM_CliApplyUnchangedDump);
TOLVANE_CLI_BENCHMARK(BM_CliApplyDryRunEveryLevel);
TOLVANE_CLI_BENCHMARK(BM_CliApplyEveryLevel);
TOLVANE_CLI_BENCHMARK(BM_CliBatchDryRunEveryLevel);
TOLVANE_CLI_BENCHMARK(BM_CliBatchEveryLevel);

} // namespace
