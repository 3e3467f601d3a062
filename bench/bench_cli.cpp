// tolvane-cli as a script runs it: the whole process, from exec to exit, on a
// 16 MiB sample FireRed ROM (743 trainers), timed by the wall clock. `dump`
// writes to /dev/null; the `apply` of that same dump changes nothing and must
// write nothing; the `apply` of the dump with every level below 100 raised by
// one saves every trainer with a party and commits the ROM (without a backup,
// so that every run does the same work; the ROM is put back between runs,
// outside the timing). The files are written once, in a folder of the
// benchmark's own, and then come from the page cache.
#include "samples/SampleRom.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace tolvane;

// Runs the tool with stdout to `out` and stderr to /dev/null; returns its exit code.
int RunCli(std::vector<std::string> args, const std::string& out) {
    args.insert(args.begin(), TOLVANE_CLI_PATH);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// The sample ROM and its dumps, made once in a new folder of their own; the
// folder goes when the program ends.
struct Files {
    std::filesystem::path Dir;
    std::string Rom, Dump, Raised;
    std::vector<uint8_t> Bytes;
    bool Ok = false;

    Files() {
        std::string folder =
            (std::filesystem::temp_directory_path() / "tolvane_bench_cli_XXXXXX").string();
        if (!::mkdtemp(folder.data())) return;
        Dir = folder;
        Rom = (Dir / "firered.gba").string();
        Dump = (Dir / "dump.json").string();
        Raised = (Dir / "raised.json").string();
        samples::SampleOptions options; // BPRE, 16 MiB
        Ok = samples::WriteSampleRom(Rom, options).ok() && RunCli({"dump", Rom}, Dump) == 0 &&
             WriteRaisedLevels(Dump, Raised);
        Bytes = ReadBytes(Rom);
    }
    ~Files() {
        std::error_code ignored;
        if (!Dir.empty()) std::filesystem::remove_all(Dir, ignored);
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
};

const Files& Prepared() {
    static const Files files;
    return files;
}

void BM_CliDump(benchmark::State& state) {
    const Files& f = Prepared();
    if (!f.Ok) return state.SkipWithError("cannot prepare the sample ROM");
    for (auto _ : state)
        if (RunCli({"dump", f.Rom}, "/dev/null") != 0) return state.SkipWithError("dump failed");
}
BENCHMARK(BM_CliDump)->Unit(benchmark::kMillisecond)->UseRealTime();

// `apply FILE --no-backup` on the sample ROM, put back as it was before each run.
void ApplyRuns(benchmark::State& state, const std::string& file, bool changes) {
    const Files& f = Prepared();
    if (!f.Ok) return state.SkipWithError("cannot prepare the sample ROM");
    for (auto _ : state) {
        if (RunCli({"apply", f.Rom, file, "--no-backup"}, "/dev/null") != 0)
            return state.SkipWithError("apply failed");
        state.PauseTiming();
        const bool changed = ReadBytes(f.Rom) != f.Bytes;
        if (changed != changes) {
            state.ResumeTiming();
            return state.SkipWithError(changes ? "apply changed nothing"
                                               : "apply of an unchanged dump changed the ROM");
        }
        const bool restored = !changed || WriteBytes(f.Rom, f.Bytes);
        state.ResumeTiming();
        if (!restored) return state.SkipWithError("cannot put the ROM back");
    }
}

void BM_CliApplyUnchangedDump(benchmark::State& state) {
    ApplyRuns(state, Prepared().Dump, false);
}
BENCHMARK(BM_CliApplyUnchangedDump)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliApplyRaisedLevels(benchmark::State& state) {
    ApplyRuns(state, Prepared().Raised, true);
}
BENCHMARK(BM_CliApplyRaisedLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
