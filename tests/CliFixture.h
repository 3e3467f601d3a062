#pragma once
// The tests of tolvane-cli as users run it: a folder of their own for each
// test, sample ROMs written into it, the real binary run on them, and the
// helpers that read its files back.
#include "RunProgram.h"
#include "samples/SampleRom.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tolvane::testing {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kCli = TOLVANE_CLI_PATH;

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
    return tolvane::testing::ReadFileBytes(path);
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    tolvane::testing::WriteFileBytes(path, bytes);
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The files of the backups folder beside the ROM (none when there is no folder).
inline std::vector<fs::path> Backups(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder / "tolvane-backups", ignored))
        files.push_back(entry.path());
    return files;
}

// A folder of its own for each test, removed afterwards.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        m_dir = fs::temp_directory_path() /
                ("tolvane_cli_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(m_dir / "rom.gba", fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
    }

    fs::path Path(const std::string& name) const { return m_dir / name; }

    // A 4 MiB sample ROM (all the tables, and free space for moved parties).
    std::string Sample(samples::SampleOptions options = {}, const std::string& name = "rom.gba") {
        options.RomSize = 4 * 1024 * 1024;
        auto bytes = samples::BuildSampleRom(options, &m_layout);
        EXPECT_TRUE(bytes.ok());
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
        return Path(name).string();
    }
    std::string Sample(const char* code) {
        samples::SampleOptions options;
        options.Code = code;
        return Sample(options);
    }

    // Runs the tool; `prefix` goes before it (a program that runs it).
    Outcome Cli(std::vector<std::string> args, std::vector<std::string> prefix = {}) {
        std::vector<std::string> all = std::move(prefix);
        all.push_back(kCli);
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(std::move(all), Path("stdout.txt").string(), Path("stderr.txt").string());
    }

    Json DumpJson(const std::string& rom) {
        const Outcome run = Cli({"dump", rom});
        EXPECT_EQ(run.Code, 0) << run.Err;
        return Json::parse(run.Out);
    }

    // Applies `file` (as JSON) to the ROM; the ROM's bytes before are in `before`.
    Outcome Apply(const std::string& rom, const Json& file, std::vector<std::string> options = {}) {
        WriteText(Path("edit.json"), file.dump(2));
        std::vector<std::string> args{"apply", rom, Path("edit.json").string()};
        args.insert(args.end(), options.begin(), options.end());
        return Cli(args);
    }

    // Makes the ROM read-only for the tool. Root ignores file permissions, so
    // it then runs the tool without the capability that lets it.
    bool MakeReadOnly(const std::string& rom, std::vector<std::string>& prefix) {
        fs::permissions(rom,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (::geteuid() != 0) return true;
        if (!fs::exists("/usr/bin/setpriv")) return false;
        prefix = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"};
        return true;
    }

    int32_t RecordOffset(int index) const { return m_layout.TrainerOffset + index * 40; }

    fs::path m_dir;
    samples::SampleLayout m_layout;
};

} // namespace tolvane::testing
