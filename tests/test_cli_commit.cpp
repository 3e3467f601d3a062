// What tolvane-cli leaves on disk when it writes: the backup of the ROM,
// another program's lock refusing the commit, outputs that never replace the
// ROM and are written whole, and FIFOs refused without waiting.
#include "CliFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tolvane;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;
namespace st = tolvane::samples::trainers;
using tolvane::testing::Backups;
using tolvane::testing::CliTest;
using tolvane::testing::Outcome;
using tolvane::testing::ReadBytes;
using tolvane::testing::WriteBytes;
using tolvane::testing::WriteText;

namespace {

// ---- backups, another program's lock

TEST_F(CliTest, EditingCommandsBackUpTheRomOnceUnlessToldNot) {
    const std::string rom = Sample();
    // The untouched ROM is kept so that each case can start from it and each backup can be
    // compared with it.
    const auto original = ReadBytes(rom);
    const std::string joe = Path("joe.tvd").string();
    // Trainer 1 is exported as a file and its party as text. The import and party cases below copy
    // these into trainer 7, while copying the text back onto trainer 1 changes nothing.
    ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
    const std::string joeText = Path("joe.txt").string();
    WriteText(joeText, Cli({"party", rom, "1"}).Out);
    // same.json is the unchanged dump, so applying it writes nothing. edit.json differs only in
    // the level of Joe's first member.
    Json dump = DumpJson(rom);
    WriteText(Path("same.json"), dump.dump());
    dump[st::kJoe]["party"][0]["level"] = 50;
    WriteText(Path("edit.json"), dump.dump());
    const std::string edit = Path("edit.json").string(), same = Path("same.json").string();
    // Writes means the ROM's bytes must differ afterwards. Backup means exactly one backup must
    // appear; otherwise none may.
    struct Case {
        std::vector<std::string> Args;
        bool Writes, Backup;
    };
    // Only commands that change bytes make a backup. A --dry-run, an unchanged dump and Joe's own
    // party text all leave the ROM and the backups folder as they were.
    const Case cases[] = {
        {{"apply", rom, edit}, true, true},
        {{"apply", rom, edit, "--no-backup"}, true, false},
        {{"apply", rom, edit, "--dry-run"}, false, false},
        {{"apply", rom, edit, "--dry-run", "--repoint"}, false, false},
        {{"apply", rom, same}, false, false},
        {{"batch", rom, "--levels", "+1"}, true, true},
        {{"batch", rom, "--levels", "+1", "--no-backup"}, true, false},
        {{"batch", rom, "--levels", "+1", "--dry-run"}, false, false},
        {{"import", rom, "7", joe}, true, true},
        {{"import", rom, "7", joe, "--no-backup"}, true, false},
        {{"party", rom, "7", joeText}, true, true},
        {{"party", rom, "7", joeText, "--no-backup"}, true, false},
        {{"party", rom, "7", joeText, "--dry-run"}, false, false},
        {{"party", rom, "1", joeText}, false, false},
    };
    // The first written result is kept for each command name. Later cases of that command must
    // give the same bytes, so --no-backup changes only whether a backup appears.
    std::map<std::string, std::vector<uint8_t>> written; // by command: with or without a backup
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.Args)
            line += a + " ";
        SCOPED_TRACE(line);
        // Each case starts from the original ROM and no backups folder, so any backup found
        // afterwards belongs to this case alone.
        WriteBytes(rom, original);
        fs::remove_all(Path("tolvane-backups"));
        const Outcome run = Cli(c.Args);
        ASSERT_EQ(run.Code, 0) << run.Err;
        const auto after = ReadBytes(rom);
        EXPECT_EQ(after != original, c.Writes);
        if (c.Writes) {
            // emplace leaves the map alone when the command is already there. In that case known
            // holds the bytes that an earlier case wrote.
            const auto [known, fresh] = written.emplace(c.Args[0], after);
            EXPECT_TRUE(fresh || known->second == after);
        }
        const auto backups = Backups(m_dir);
        ASSERT_EQ(backups.size(), c.Backup ? 1u : 0u);
        if (c.Backup) {
            // rfind with position 0 is a starts-with test: the backup's name must begin with the
            // ROM's name and a dot.
            EXPECT_EQ(backups[0].filename().string().rfind("rom.gba.", 0), 0u) << backups[0];
            EXPECT_EQ(backups[0].extension(), ".bak");
            EXPECT_EQ(ReadBytes(backups[0]), original);
        }
    }
}

TEST_F(CliTest, AnotherProgramsLockRefusesTheCommit) {
    const std::string rom = Sample();
    const std::string joe = Path("joe.tvd").string();
    ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
    Json dump = DumpJson(rom);
    dump[st::kJoe]["party"][0]["level"] = 50;
    WriteText(Path("edit.json"), dump.dump());
    const auto before = ReadBytes(rom);
    // Another program committing to the ROM holds this lock.
    const int fd = ::open(rom.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Both commits meet the same held lock, which is released only after both have been refused.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"apply", rom, Path("edit.json").string()},
             {"import", rom, "7", joe},
         }) {
        SCOPED_TRACE(args[0]);
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find("Another program is saving " + rom), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("Nothing was written."), std::string::npos) << run.Err;
        EXPECT_TRUE(run.Out.empty()) << run.Out; // no list of changes that were not made
        EXPECT_EQ(ReadBytes(rom), before);
        // The refused commit leaves no backup behind either.
        EXPECT_TRUE(Backups(m_dir).empty());
    }
    ::close(fd);
}

// ---- outputs and inputs that are no plain files

TEST_F(CliTest, OutputsNeverReplaceTheRomAndAreWrittenWhole) {
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    // The ROM is given two more names, a symbolic link and a hard link, and a FIFO is made with a
    // picture's name.
    fs::create_symlink(rom, Path("link.gba"));
    fs::create_hard_link(rom, Path("hard.gba"));
    ASSERT_EQ(::mkfifo(Path("fifo.png").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> Args;
        const char* Message;
    };
    // Each output names the ROM by its own path, by the symlink or by the hard link, or names the
    // ROM plainly while the input came through the link. Every one of these must be seen as the
    // same file.
    const Case cases[] = {
        {{"sprite", rom, "1", rom}, "it is the ROM"},
        {{"sprite", rom, "1", Path("link.gba").string()}, "it is the ROM"},
        {{"export", rom, "1", Path("hard.gba").string()}, "it is the ROM"},
        {{"export", Path("link.gba").string(), "1", rom}, "it is the ROM"},
        {{"sprite", rom, "1", Path("fifo.png").string()}, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[3]);
        // timeout kills a command that is still running after 30 seconds and then exits 124. A
        // command that waits on the FIFO therefore fails the code check instead of hanging the
        // tests.
        const Outcome run = Cli(c.Args, {"/usr/bin/timeout", "30"});
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
        // An output put in place by replacing the path would have turned the link into a plain
        // file.
        EXPECT_TRUE(fs::is_symlink(Path("link.gba")));
    }
    // An output written over an existing file leaves no temporary file behind.
    WriteText(Path("old.png"), "old");
    ASSERT_EQ(Cli({"sprite", rom, "1", Path("old.png").string()}).Code, 0);
    ASSERT_EQ(Cli({"sample-rom", Path("sample.gba").string()}).Code, 0);
    // Byte 1 of a PNG is 'P', so old.png now holds the written picture and no longer holds "old".
    EXPECT_EQ(ReadBytes(Path("old.png"))[1], 'P');
    // Both writes, the one over old.png and the new sample.gba, must leave no name containing
    // ".tolvane-" in the folder.
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().filename().string().find(".tolvane-"), std::string::npos)
            << entry.path();
}

TEST_F(CliTest, FifosAreRefusedWithoutWaiting) {
    const std::string rom = Sample();
    const std::string fifo = Path("fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each command reads the FIFO as its ROM or as an input file. Opening a FIFO for reading
    // blocks until a writer comes, so each command must be refused without waiting for one.
    const std::vector<std::string> commands[] = {
        {"info", fifo},
        {"show", fifo, "1"},
        {"dump", fifo},
        {"apply", rom, fifo},
        {"import", rom, "1", fifo},
        {"patch", rom, fifo, fifo + ".bps"},
        {"party", rom, "1", fifo},
    };
    const auto before = ReadBytes(rom);
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const Outcome run = Cli(args, {"/usr/bin/timeout", "30"});
        EXPECT_EQ(run.Code, 2); // 124 if it waited
        // The message names the FIFO by the path that was given.
        EXPECT_NE(run.Err.find("Cannot open " + fifo + ": not a regular file."), std::string::npos)
            << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

} // namespace
