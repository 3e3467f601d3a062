// What an unlucky user or a hostile file meets: another program writing
// during a commit, leftovers of killed commits, output that cannot be
// written, pointers into the cartridge header, files that are no ROM, shared
// class data, hard links, long names and outputs on standard output. Each
// case checks the exit code, the message and every byte of the files.
#include "cli/RomSession.h"
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "rom/RomDocument.h"
#include "samples/SampleRom.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include "RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane;
namespace fs = std::filesystem;
namespace st = tolvane::samples::trainers;

namespace {

// The path of the command-line program under test, as set by the build.
constexpr const char* kCli = TOLVANE_CLI_PATH;
using Bytes = std::vector<uint8_t>;

using tolvane::testing::Outcome;

Bytes ReadBytes(const fs::path& path) {
    return tolvane::testing::ReadFileBytes(path);
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    // Replaces the whole file; write errors are not checked here.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// Each test gets its own folder, named by process id and a counter. Parallel test processes and
// repeated cases therefore never share files.
class FaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A single static counter serves every test of the process, so two tests never get the
        // same folder.
        static std::atomic<int> counter{0};
        m_dir = fs::temp_directory_path() /
                ("tolvane_faults_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // Owner permissions are restored first so that files a test made read-only can still be
        // removed. Errors are ignored so cleanup never fails a test.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
    }
    fs::path Path(const std::string& name) const { return m_dir / name; }

    // A 4 MiB sample ROM after `patch` changed its bytes.
    std::string Sample(const std::string& name = "rom.gba",
                       const std::function<void(Bytes&)>& patch = {},
                       samples::SampleOptions options = {}) {
        // The size is forced to 4 MiB whatever the options say. `m_layout` receives the table
        // offsets the builder chose, which the tests use to find records, and `patch` changes the
        // bytes before they reach the disk.
        options.RomSize = 4 * 1024 * 1024;
        auto bytes = samples::BuildSampleRom(options, &m_layout);
        EXPECT_TRUE(bytes.ok());
        if (patch) patch(*bytes);
        WriteBytes(Path(name), *bytes);
        return Path(name).string();
    }

    // Runs the tool with its standard output going to `out` (a file of the
    // test's folder unless given).
    Outcome Cli(std::vector<std::string> args, const std::string& out = {}) {
        // The program path goes first. Standard output goes to stdout.txt in the test folder
        // unless a path such as /dev/full is given, and the last argument says which of the two
        // was used.
        args.insert(args.begin(), kCli);
        return tolvane::testing::RunProgram(std::move(args),
                                            out.empty() ? Path("stdout.txt").string() : out,
                                            Path("stderr.txt").string(), out.empty());
    }

    // Every name in the folder, for "nothing else appeared".
    std::vector<std::string> Names() const {
        // The names are sorted so tests can compare them by position.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
    samples::SampleLayout m_layout;
};

// A change of `bytes` bytes at `offset`, staged against the document's file.
RomChange StageXor(RomDocument& doc, int64_t offset, int64_t bytes) {
    // Reads the current bytes and inverts each one, e.g. 0x12 becomes 0xED. Every staged byte is
    // therefore sure to differ from what the file holds.
    ChangeBuilder staged(doc.File());
    Bytes data(static_cast<size_t>(bytes));
    EXPECT_TRUE(staged.Read(offset, data).ok());
    for (uint8_t& b : data)
        b ^= 0xFF;
    EXPECT_TRUE(staged.Write(offset, data).ok());
    return staged.Finish("Edit");
}

// ---- another program's write between the temporary file and the rename

TEST_F(FaultTest, WriteBetweenTemporaryFileAndRenameIsRefused) {
    struct Case {
        const char* Name;
        // The cases cover three kinds of intrusion: a write in place outside the change, a write
        // inside the change's own bytes at 0x1000 to 0x100F, and a whole new file renamed over the
        // ROM. The last case shows that overwriting does not lift the refusal.
        bool Replace;   // a new file renamed over the ROM, or a write in place
        int64_t Offset; // where the other program writes
        bool Overwrite;
    };
    const Case cases[] = {
        {"in place, elsewhere", false, 0x2000, false},
        {"in place, the change's own bytes", false, 0x1000, false},
        {"a new file renamed over it", true, 0x2000, false},
        {"in place, even when overwriting", false, 0x2000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string rom = Sample();
        const Bytes before = ReadBytes(rom);
        auto doc = RomDocument::Open(rom);
        ASSERT_TRUE(doc.ok());
        const RomChange change = StageXor(**doc, 0x1000, 16);
        Bytes theirs = before;
        // `theirs` is the file exactly as the other program leaves it. The failed commit must
        // leave precisely this on disk.
        theirs[static_cast<size_t>(c.Offset)] ^= 0x5A;
        (*doc)->SetStepHook([&](CommitStep step) {
            // The hook runs at each commit step but acts only once the temporary file is synced.
            // At that point the new content is ready but not yet renamed into place.
            if (step != CommitStep::TempSynced) return Status{};
            // A second process writes while this one holds its lock.
            const pid_t child = ::fork();
            if (child == 0) {
                if (c.Replace) {
                    WriteBytes(rom + ".new", theirs);
                    ::_exit(::rename((rom + ".new").c_str(), rom.c_str()) == 0 ? 0 : 1);
                }
                const int fd = ::open(rom.c_str(), O_WRONLY);
                const uint8_t b = theirs[static_cast<size_t>(c.Offset)];
                ::_exit(fd >= 0 && ::pwrite(fd, &b, 1, c.Offset) == 1 ? 0 : 1);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            return Status{};
        });
        const Status committed = (*doc)->Commit(change, CommitOptions{c.Overwrite});
        ASSERT_FALSE(committed.ok());
        // The error code must be ChangedOnDisk, and the message must carry the shared text for
        // that case.
        EXPECT_EQ(committed.error().Code, Errc::ChangedOnDisk);
        EXPECT_TRUE(Contains(committed.error().Description, kChangedOnDiskText));
        // The other program's bytes must survive, no undo step may be recorded, and no temporary
        // file with ".tolvane-" in its name may remain.
        EXPECT_TRUE(ReadBytes(rom) == theirs);
        EXPECT_FALSE((*doc)->CanUndo());
        for (const auto& entry : fs::directory_iterator(m_dir))
            EXPECT_FALSE(Contains(entry.path().filename().string(), ".tolvane-")) << entry.path();
        // The folder is emptied so that each case starts from a fresh sample ROM.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
}

// ---- leftovers of killed commits, and commands that only read

TEST_F(FaultTest, AbandonedBackupTemporariesGoOnlyWithAChange) {
    const std::string rom = Sample("game.gba");
    const Bytes before = ReadBytes(rom);
    fs::create_directories(Path("tolvane-backups"));
    const std::string stamp = "20240101-000000-000";
    // Files shaped like backup and ROM temporaries left by commits that were killed. `other`
    // belongs to another ROM's name, and `romTemp` lies beside the ROM itself.
    const fs::path left = Path("tolvane-backups/.game.gba." + stamp + ".bak.tolvane-LEFT01");
    const fs::path held = Path("tolvane-backups/.game.gba." + stamp + ".bak.tolvane-HELD01");
    const fs::path other = Path("tolvane-backups/.other.gba." + stamp + ".bak.tolvane-LEFT01");
    const fs::path romTemp = Path(".game.gba.tolvane-LEFT02");
    for (const fs::path& p : {left, held, other, romTemp})
        std::ofstream(p) << "partial";
    // A running commit holds its temporary file locked: here a child process does.
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ::close(fd);

    // Every command that only reads, including a dry-run batch, must exit 0 and leave all four
    // leftovers in place.
    const std::vector<std::vector<std::string>> readers = {
        {"info", rom},
        {"list", rom},
        {"show", rom, "1"},
        {"dump", rom},
        {"party", rom, "1"},
        {"export", rom, "1", Path("out.tvd").string()},
        {"sprite", rom, "0", Path("out.png").string()},
        {"batch", rom, "--range", "1-1", "--ai-value", "7", "--dry-run"}};
    for (const auto& args : readers) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(Cli(args).Code, 0);
        for (const fs::path& p : {left, held, other, romTemp})
            EXPECT_TRUE(fs::exists(p)) << p;
    }
    // A real change removes only this ROM's unlocked leftovers. The locked backup temporary and
    // the other ROM's file stay.
    const Outcome changed = Cli({"batch", rom, "--range", "1-1", "--ai-value", "7"});
    EXPECT_EQ(changed.Code, 0) << changed.Err;
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(romTemp));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(other));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_NE(ReadBytes(rom), before);
}

// ---- output that cannot be written

TEST_F(FaultTest, OutputThatCannotBeWrittenIsAFailure) {
    const std::string rom = Sample();
    const Bytes before = ReadBytes(rom);
    std::ofstream(Path("party.txt")) << "#1\nLevel: 7\n";
    std::ofstream(Path("edit.json")) << R"([{"index": 1, "name": "BOB"}])";
    // Each command writes to standard output, including help, version, dry runs and "-" outputs.
    // Each one must report the failed write with exit code 2.
    const std::vector<std::vector<std::string>> commands = {
        {"dump", rom},
        {"info", rom},
        {"info", rom, "--json"},
        {"list", rom},
        {"show", rom, "1"},
        {"show", rom, "1", "--json"},
        {"party", rom, "1"},
        {"--help"},
        {"dump", "--help"},
        {"--version"},
        {"apply", rom, Path("edit.json").string(), "--dry-run"},
        {"batch", rom, "--range", "1-20", "--levels", "+1", "--dry-run"},
        {"party", rom, "1", Path("party.txt").string(), "--dry-run"},
        {"export", rom, "1", "-"},
        {"sprite", rom, "0", "-"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args.back());
        // /dev/full rejects every write with "no space left on device", so any output the program
        // tries to write fails.
        const Outcome run = Cli(args, "/dev/full");
        EXPECT_EQ(run.Code, 2);
        EXPECT_TRUE(Contains(run.Err, "Cannot write the output: No space left on device.\n"))
            << run.Err;
        EXPECT_TRUE(ReadBytes(rom) == before);
    }
}

// ---- the cartridge header

TEST_F(FaultTest, NothingIsWrittenIntoTheCartridgeHeader) {
    struct Case {
        const char* Name;
        // The two pointer fields patch the sample before each run: one is trainer 001's party
        // pointer, the other the pointer to the trainer table.
        uint32_t PartyPointer;         // of trainer 001, or 0 to leave it
        uint32_t TablePointer;         // the trainer table's, or 0 to leave it
        std::vector<std::string> Args; // ROM inserted second
        int Code;
        const char* Message;
    };
    std::ofstream(Path("party.txt")) << "#1\nLevel: 7\n";
    std::ofstream(Path("edit.json")) << R"([{"index": 1, "name": "BOB"}])";
    const std::string tvd = Path("joe.tvd").string();
    {
        // Joe's file is exported from an unpatched ROM, so the import cases read a valid file.
        const std::string clean = Sample("clean.gba");
        ASSERT_EQ(Cli({"export", clean, "1", tvd}).Code, 0);
    }
    const std::string party = Path("party.txt").string(), edit = Path("edit.json").string();
    // 0x080000A0 maps to offset 0xA0 and 0x08000000 to offset 0, both inside the 0xC0-byte header.
    // The batch case exits 0 but reports the invalid pointer, and it too leaves the ROM unchanged.
    const Case cases[] = {
        {"party text, party at the title",
         0x080000A0,
         0,
         {"party", "1", party},
         2,
         "would lie in the cartridge header"},
        {"party text, party at the entry branch",
         0x08000000,
         0,
         {"party", "1", party},
         2,
         "would lie in the cartridge header"},
        {"import, party at the entry branch",
         0x08000000,
         0,
         {"import", "1", tvd},
         2,
         "would lie in the cartridge header"},
        {"batch, party at the entry branch",
         0x08000000,
         0,
         {"batch", "--range", "1-1", "--levels", "+1"},
         0,
         "is an invalid pointer"},
        {"apply, trainer table at 0",
         0,
         0x08000000,
         {"apply", edit},
         2,
         "would lie in the cartridge header"},
        {"import, trainer table at 0",
         0,
         0x08000000,
         {"import", "1", tvd},
         2,
         "would lie in the cartridge header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string rom = Sample("rom.gba", [&](Bytes& bytes) {
            // Trainer records are 40 bytes each with the party pointer at byte 36. Joe's pointer
            // therefore lies at table + 40·kJoe + 36.
            const auto table = static_cast<size_t>(m_layout.TrainerOffset);
            if (c.PartyPointer) PutU32(&bytes[table + 40 * st::kJoe + 36], c.PartyPointer);
            if (c.TablePointer)
                PutU32(&bytes[static_cast<size_t>(m_layout.Profile.TrainerPointer)],
                       c.TablePointer);
        });
        const Bytes before = ReadBytes(rom);
        std::vector<std::string> args = c.Args;
        // The ROM path goes after the command name, as every command expects.
        args.insert(args.begin() + 1, rom);
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, c.Code) << run.Err;
        EXPECT_TRUE(Contains(run.Err + run.Out, c.Message)) << run.Err << run.Out;
        EXPECT_TRUE(ReadBytes(rom) == before);
    }

    // Whatever stages such a change, the commit itself refuses it.
    const std::string rom = Sample();
    const Bytes before = ReadBytes(rom);
    auto doc = RomDocument::Open(rom);
    ASSERT_TRUE(doc.ok());
    // The offsets are the header's first byte, 0xA0 and its last byte 0xBF. The commit refuses
    // each one directly, whatever staged it.
    for (const int64_t offset : {int64_t{0}, int64_t{0xA0}, int64_t{0xBF}}) {
        const Status s = (*doc)->Commit(StageXor(**doc, offset, 1));
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(Contains(s.error().Description, "cartridge header")) << s.error().Description;
    }
    EXPECT_TRUE(ReadBytes(rom) == before);
}

// ---- files that cannot be GBA ROMs

TEST_F(FaultTest, FilesThatCannotBeRomsAreRefusedAtOpen) {
    const std::string sample = Sample("sample.gba");
    const Bytes whole = ReadBytes(sample);
    // The first 0xC0 bytes of a valid sample: 192 bytes, a full header but nothing more.
    const Bytes header(whole.begin(), whole.begin() + 0xC0);
    WriteBytes(Path("header.gba"), header);
    // A sparse file of 1 GiB: no disk space needed.
    fs::copy_file(sample, Path("huge.gba"));
    // `resize_file` grows the copy to 1 GiB as a sparse file, so the test needs almost no disk
    // space.
    fs::resize_file(Path("huge.gba"), int64_t{1} << 30);
    std::ofstream(Path("edit.json")) << R"([{"index": 1, "name": "BOB"}])";
    const struct {
        const char* File;
        const char* Message;
    } files[] = {
        {"header.gba", "The file is too short for a FireRed/LeafGreen ROM: it has 192 bytes"},
        {"huge.gba", "The file is larger than 32 MiB: it is no GBA ROM image."},
    };
    for (const auto& f : files) {
        const std::string rom = Path(f.File).string();
        const auto size = fs::file_size(rom);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"info", rom},
                                                     {"list", rom},
                                                     {"show", rom, "1"},
                                                     {"apply", rom, Path("edit.json").string()}}) {
            SCOPED_TRACE(std::string(f.File) + " " + args[0]);
            const Outcome run = Cli(args);
            EXPECT_EQ(run.Code, 2);
            EXPECT_TRUE(Contains(run.Err, f.Message)) << run.Err;
            // The refusal happens at open, so no file changes size and no backup folder is ever
            // created.
            EXPECT_EQ(fs::file_size(rom), size);
        }
        EXPECT_FALSE(fs::exists(Path("tolvane-backups")));
    }
    EXPECT_TRUE(ReadBytes(Path("header.gba")) == header);
}

// ---- an empty range

TEST_F(FaultTest, EmptyRangeIsABadRange) {
    const std::string rom = Sample();
    const Bytes before = ReadBytes(rom);
    for (const char* range : {"", "-", "1-"}) {
        SCOPED_TRACE(range);
        const Outcome run = Cli({"batch", rom, "--range", range, "--levels", "+1"});
        // An empty or half-open range is a usage error with code 1, not the code 2 of a failed
        // run.
        EXPECT_EQ(run.Code, 1);
        EXPECT_TRUE(Contains(run.Err, "--range: ")) << run.Err;
        EXPECT_TRUE(ReadBytes(rom) == before);
    }
}

// ---- a class's shared name and money rate

TEST_F(FaultTest, ImportChangesSharedClassDataOnlyWhenAsked) {
    const std::string rom = Sample();
    const std::string tvd = Path("joe.tvd").string();
    ASSERT_EQ(Cli({"export", rom, "1", tvd}).Code, 0);
    // The file of another game: its class has another name and money rate.
    Bytes file = ReadBytes(tvd);
    // The file's class money rate is raised by 7, and the first letter of its class name is
    // swapped between 0xBB and 0xBC. Both therefore surely differ from the ROM's.
    file[40] = static_cast<uint8_t>(file[40] + 7);
    file[41] = static_cast<uint8_t>(file[41] == 0xBB ? 0xBC : 0xBB); // another first letter
    WriteBytes(tvd, file);
    const Bytes before = ReadBytes(rom);
    const int cls = file[1];
    // The trainers that share the class with 001.
    std::string sharers;
    // Collects, in three hex digits, the other trainers whose class byte (byte 1 of each 40-byte
    // record) matches. Only the first of them is checked in the message.
    for (int32_t i = 0; i < m_layout.TrainerCount; ++i)
        if (i != st::kJoe &&
            before[static_cast<size_t>(m_layout.TrainerOffset + 40 * i + 1)] == cls)
            sharers += (sharers.empty() ? "" : ", ") + ToHexLowDigits(i, 3);
    ASSERT_FALSE(sharers.empty());
    // Class names are 13 bytes each, and the money table has MaxMoney + 1 entries of 4 bytes.
    const auto className = [&](const Bytes& b) {
        return Bytes(b.begin() + m_layout.ClassNamesOffset + 13 * cls,
                     b.begin() + m_layout.ClassNamesOffset + 13 * cls + 13);
    };
    const auto moneyTable = [&](const Bytes& b) {
        return Bytes(b.begin() + m_layout.MoneyTableOffset,
                     b.begin() + m_layout.MoneyTableOffset + 4 * (m_layout.Profile.MaxMoney + 1));
    };

    // Both runs start from the same ROM bytes. The warning about shared class data appears either
    // way. Only `--class-data` makes the class name and money table change, and without it the
    // message says how to take the file's values.
    for (const bool classData : {false, true}) {
        SCOPED_TRACE(classData);
        WriteBytes(rom, before);
        std::vector<std::string> args{"import", rom, "1", tvd, "--no-backup"};
        if (classData) args.push_back("--class-data");
        const Outcome run = Cli(args);
        ASSERT_EQ(run.Code, 0) << run.Err;
        EXPECT_TRUE(Contains(run.Err, "class name and money rate")) << run.Err;
        EXPECT_TRUE(Contains(run.Err, "class " + std::to_string(cls))) << run.Err;
        EXPECT_TRUE(Contains(run.Err, "shared with " + sharers.substr(0, 3))) << run.Err;
        EXPECT_EQ(Contains(run.Err, "--class-data takes the file's"), !classData) << run.Err;
        const Bytes after = ReadBytes(rom);
        EXPECT_EQ(className(after) == className(before), !classData);
        EXPECT_EQ(moneyTable(after) == moneyTable(before), !classData);
        if (classData) {
            EXPECT_EQ(className(after)[0], file[41]);
        }
    }
}

// ---- smaller ones

TEST_F(FaultTest, HardLinksAreNamed) {
    const std::string rom = Sample();
    fs::create_hard_link(rom, Path("link.gba"));
    const Bytes before = ReadBytes(rom);
    // The commit replaces the path it was given, so the second name keeps the old bytes. The run
    // warns that the file has two names.
    const Outcome run = Cli({"batch", rom, "--range", "1-1", "--ai-value", "9", "--no-backup"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "has 2 names (hard links)")) << run.Err;
    EXPECT_TRUE(ReadBytes(Path("link.gba")) == before);
    // A command that only reads says nothing of it.
    EXPECT_EQ(Cli({"show", rom, "1"}).Err, "");
}

TEST_F(FaultTest, LongRomNamesSaveWithABackup) {
    // The lengths lie near the 255-byte filename limit, where adding a backup suffix would
    // overflow. Each commit must still make exactly one backup, named at most 255 bytes and ending
    // in ".bak".
    for (const size_t length : {size_t{215}, size_t{216}, size_t{240}, size_t{241}, size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'r') + ".gba";
        const std::string rom = Sample(name);
        const Outcome run = Cli({"batch", rom, "--range", "1-1", "--ai-value", "9"});
        EXPECT_EQ(run.Code, 0) << run.Err;
        // The ROM keeps its name; one backup, of at most 255 bytes; no leftovers.
        const std::vector<std::string> names = Names();
        // Exactly four entries: the ROM, the two captured streams and the backup folder, so no
        // temporary is left behind.
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names[0], name);
        EXPECT_EQ(names[1], "stderr.txt");
        EXPECT_EQ(names[2], "stdout.txt");
        EXPECT_EQ(names[3], "tolvane-backups");
        size_t backups = 0;
        for (const auto& entry : fs::directory_iterator(Path("tolvane-backups"))) {
            EXPECT_LE(entry.path().filename().string().size(), 255u);
            EXPECT_TRUE(entry.path().filename().string().ends_with(".bak"));
            ++backups;
        }
        EXPECT_EQ(backups, 1u);
        // A second commit keeps the backup set of the same ROM.
        EXPECT_EQ(Cli({"batch", rom, "--range", "2-2", "--ai-value", "9"}).Code, 0);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
}

TEST_F(FaultTest, DashWritesStandardOutput) {
    const std::string rom = Sample();
    const std::string clean = Sample("clean.gba");
    // The ROM is changed first so that the patch cases have a difference to encode.
    ASSERT_EQ(Cli({"batch", rom, "--range", "1-1", "--ai-value", "9", "--no-backup"}).Code, 0);
    const struct {
        std::vector<std::string> ToFile, ToStdout;
    } cases[] = {
        {{"export", rom, "1", Path("a.tvd").string()}, {"export", rom, "1", "-"}},
        {{"sprite", rom, "1", Path("a.png").string()}, {"sprite", rom, "1", "-"}},
        {{"patch", clean, rom, Path("a.bps").string()},
         {"patch", clean, rom, "-", "--format", "bps"}},
        {{"patch", clean, rom, Path("a.ips").string()},
         {"patch", clean, rom, "-", "--format", "ips"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ToStdout[0]);
        ASSERT_EQ(Cli(c.ToFile).Code, 0);
        const Outcome run = Cli(c.ToStdout);
        EXPECT_EQ(run.Code, 0) << run.Err;
        // Standard output must match byte for byte the file the same command writes, and no file
        // named "-" may appear.
        const Bytes file = ReadBytes(c.ToFile[3]);
        EXPECT_EQ(Bytes(run.Out.begin(), run.Out.end()), file);
        EXPECT_FALSE(fs::exists(Path("-")));
        EXPECT_FALSE(fs::exists("-"));
    }
    // Writing a patch to standard output has no file extension to tell the format, so the program
    // needs `--format`. Without it, the run is a usage error with code 1.
    const Outcome noFormat = Cli({"patch", clean, rom, "-"});
    EXPECT_EQ(noFormat.Code, 1);
    EXPECT_TRUE(Contains(noFormat.Err, "--format")) << noFormat.Err;
}

TEST_F(FaultTest, SampleRomReplacesOnlyWithForce) {
    const fs::path out = Path("mine.gba");
    std::ofstream(out) << "months of work";
    // The existing 14-byte file must survive the refusal. With `--force` it is replaced by a 16
    // MiB sample.
    const Outcome refused = Cli({"sample-rom", out.string()});
    EXPECT_EQ(refused.Code, 2);
    EXPECT_TRUE(Contains(refused.Err, "exists already (--force replaces it)")) << refused.Err;
    EXPECT_EQ(fs::file_size(out), 14u);
    EXPECT_EQ(Cli({"sample-rom", out.string(), "--force"}).Code, 0);
    EXPECT_EQ(fs::file_size(out), 16u * 1024 * 1024);
}

TEST_F(FaultTest, ReadOnlyRomIsNotRewritten) {
    const std::string rom = Sample();
    const Bytes before = ReadBytes(rom);
    // Only read permission is left for everyone. TearDown restores owner permissions so the folder
    // can be removed.
    fs::permissions(rom, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Outcome run = Cli({"batch", rom, "--range", "1-1", "--ai-value", "9"});
    // The refusal exits with code 2 and names the fix. The ROM stays unchanged, and no backup
    // folder is created.
    EXPECT_EQ(run.Code, 2);
    EXPECT_TRUE(Contains(run.Err, "read-only")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "chmod u+w")) << run.Err;
    EXPECT_TRUE(ReadBytes(rom) == before);
    EXPECT_FALSE(fs::exists(Path("tolvane-backups")));
}

} // namespace
