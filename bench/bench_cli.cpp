// tolvane-cli as a script runs it: the whole process, from exec to exit, on a
// 16 MiB sample FireRed ROM (743 trainers). `dump` writes to /dev/null; the
// `apply` of that same dump changes nothing and must write nothing. The files
// are written once and then come from the page cache.
#include "samples/SampleRom.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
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

// The sample ROM and its dump, made once; the folder goes when the program ends.
struct Files {
    std::filesystem::path Dir;
    std::string Rom, Dump;
    std::vector<uint8_t> Bytes;
    bool Ok = false;

    Files() {
        Dir = std::filesystem::temp_directory_path() /
              ("tolvane_bench_cli_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        Rom = (Dir / "firered.gba").string();
        Dump = (Dir / "dump.json").string();
        samples::SampleOptions options; // BPRE, 16 MiB
        Ok = samples::WriteSampleRom(Rom, options).ok() && RunCli({"dump", Rom}, Dump) == 0;
        Bytes = ReadBytes(Rom);
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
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

void BM_CliApplyUnchangedDump(benchmark::State& state) {
    const Files& f = Prepared();
    if (!f.Ok) return state.SkipWithError("cannot prepare the sample ROM");
    for (auto _ : state)
        if (RunCli({"apply", f.Rom, f.Dump}, "/dev/null") != 0)
            return state.SkipWithError("apply failed");
    if (ReadBytes(f.Rom) != f.Bytes)
        state.SkipWithError("apply of an unchanged dump changed the ROM");
}
BENCHMARK(BM_CliApplyUnchangedDump)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
