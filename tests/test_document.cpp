// The ROM document: commits, undo and redo, and what the file on disk holds
// when a commit fails, is killed, or meets another program's work.
#include "rom/RomDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tolvane;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Three pages and a part, so the last page of the file is not a whole one.
// Its first 192 bytes stand for a cartridge header, which no change writes:
// every edit lies after them.
constexpr int64_t kSize = 3 * 4096 + 100;

constexpr CommitStep kSteps[] = {CommitStep::Locked,     CommitStep::BackupWritten,
                                 CommitStep::TempCopied, CommitStep::TempPatched,
                                 CommitStep::TempSynced, CommitStep::Renamed};

Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return bytes;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

Bytes ReadAllOf(RomFile& file) {
    Bytes bytes(static_cast<size_t>(file.Length()));
    EXPECT_TRUE(file.Read(0, bytes).ok());
    return bytes;
}

::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    if (got.size() != expected.size())
        return ::testing::AssertionFailure()
               << got.size() << " bytes where " << expected.size() << " were expected";
    const auto at = std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
    return ::testing::AssertionFailure() << "the bytes differ first at offset " << at;
}

::testing::AssertionResult FileHolds(const std::string& path, const Bytes& expected) {
    return SameBytes(ReadFile(path), expected) << " (" << path << ")";
}

::testing::AssertionResult Ok(const Status& status) {
    if (status) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << status.error().Description;
}

// Bytes put at an offset.
struct Edit {
    int64_t Offset = 0;
    Bytes Data;
};

// New bytes for `length` bytes of `from`: each one differs from the old.
Edit Xor(const Bytes& from, int64_t offset, size_t length, uint8_t mask) {
    Bytes data(from.begin() + offset, from.begin() + offset + static_cast<std::ptrdiff_t>(length));
    for (uint8_t& b : data)
        b ^= mask;
    return {offset, data};
}

Bytes Apply(Bytes bytes, const std::vector<Edit>& edits) {
    for (const Edit& e : edits)
        std::copy(e.Data.begin(), e.Data.end(), bytes.begin() + e.Offset);
    return bytes;
}

RomChange Stage(RomDocument& doc, const std::vector<Edit>& edits, std::string label) {
    ChangeBuilder builder(doc.File());
    for (const Edit& e : edits)
        EXPECT_TRUE(Ok(builder.Write(e.Offset, e.Data)));
    return builder.Finish(std::move(label));
}

// The names in `folder` that start with `prefix`, sorted; none when it does not exist.
std::vector<std::string> Entries(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Every test has a folder of its own holding game.gba.
class DocumentTest : public ::testing::Test {
  protected:
    DocumentTest()
        : m_dir(fs::temp_directory_path() /
                ("tolvane_document_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_rom((m_dir / "game.gba").string()), m_old(Pattern(kSize)) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        Reset();
    }
    ~DocumentTest() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // The folder as it was at the start: only the ROM, holding m_old, last
    // written long ago so that any later write changes its time however
    // coarse the file system's clock is.
    void Reset() {
        for (const auto& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
        WriteFile(m_rom, m_old);
        const timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, m_rom.c_str(), longAgo, 0), 0);
    }

    std::unique_ptr<RomDocument> OpenRom(const std::string& path) {
        auto doc = RomDocument::Open(path);
        if (!doc) throw std::runtime_error(doc.error().Description);
        return std::move(*doc);
    }
    std::unique_ptr<RomDocument> OpenRom() { return OpenRom(m_rom); }

    std::vector<std::string> TempFiles() const { return Entries(m_dir, ".game.gba.tolvane-"); }
    std::vector<std::string> Backups() const {
        return Entries(m_dir / "tolvane-backups", "game.gba.");
    }

    // Another program writes `edits` into the ROM, in place or as a new file
    // renamed over it.
    void OtherProgramWrites(const std::vector<Edit>& edits, bool replace) {
        if (replace) {
            const std::string fresh = m_rom + ".new";
            WriteFile(fresh, Apply(ReadFile(m_rom), edits));
            ASSERT_EQ(::rename(fresh.c_str(), m_rom.c_str()), 0);
            return;
        }
        const int fd = ::open(m_rom.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (const Edit& e : edits)
            ASSERT_EQ(::pwrite(fd, e.Data.data(), e.Data.size(), e.Offset), std::ssize(e.Data));
        ::close(fd);
    }

    const fs::path m_dir;
    const std::string m_rom;
    const Bytes m_old;
};

TEST_F(DocumentTest, UndoAndRedoGiveBackEveryState) {
    auto doc = OpenRom();
    EXPECT_TRUE(Ok(doc->Commit(RomChange{"Nothing", {}})));
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_TRUE(Backups().empty());
    EXPECT_EQ(doc->Undo().error().Code, Errc::InvalidArgument);
    EXPECT_EQ(doc->Redo().error().Code, Errc::InvalidArgument);

    const std::vector<Edit> first = {Xor(m_old, 4090, 12, 0xFF)}; // across a page border
    const Bytes a = Apply(m_old, first);
    const std::vector<Edit> second = {Xor(a, 1010, 3, 0xFF), Xor(a, kSize - 5, 5, 0xFF)};
    const Bytes b = Apply(a, second);
    ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, first, "First"))));
    ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, second, "Second"))));
    EXPECT_TRUE(FileHolds(m_rom, b));

    struct Step {
        bool Undo;
        const Bytes& Expected;
        const char* UndoLabel;
        const char* RedoLabel;
    };
    const Step steps[] = {
        {true, a, "First", "Second"}, {true, m_old, "", "First"},   {false, a, "First", "Second"},
        {false, b, "Second", ""},     {true, a, "First", "Second"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        ASSERT_TRUE(Ok(s.Undo ? doc->Undo() : doc->Redo()));
        EXPECT_TRUE(FileHolds(m_rom, s.Expected));
        EXPECT_TRUE(SameBytes(ReadAllOf(doc->File()), s.Expected));
        EXPECT_EQ(doc->UndoLabel(), s.UndoLabel);
        EXPECT_EQ(doc->RedoLabel(), s.RedoLabel);
    }

    // A new step after an undo drops the step that was undone.
    const std::vector<Edit> third = {Xor(a, 9000, 4, 0xFF)};
    ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, third, "Third"))));
    EXPECT_FALSE(doc->CanRedo());
    EXPECT_EQ(doc->HistorySize(), 2u);
    EXPECT_EQ(doc->UndoLabel(), "Third");
    EXPECT_TRUE(FileHolds(m_rom, Apply(a, third)));
    ASSERT_TRUE(Ok(doc->Undo()));
    ASSERT_TRUE(Ok(doc->Undo()));
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_TRUE(FileHolds(m_rom, m_old));
}

TEST_F(DocumentTest, HistoryKeepsTheNewestSteps) {
    auto doc = OpenRom();
    doc->SetBackupsEnabled(false);
    constexpr size_t kDropped = 3;
    Bytes now = m_old, afterDropped;
    for (size_t i = 0; i < RomDocument::kHistoryLimit + kDropped; ++i) {
        if (i == kDropped) afterDropped = now;
        const std::vector<Edit> edit = {Xor(now, 0x100 + static_cast<int64_t>(i), 1, 0xFF)};
        ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, edit, "Step " + std::to_string(i)))));
        now = Apply(now, edit);
    }
    EXPECT_EQ(doc->HistorySize(), RomDocument::kHistoryLimit);
    EXPECT_TRUE(FileHolds(m_rom, now));
    while (doc->CanUndo())
        ASSERT_TRUE(Ok(doc->Undo()));
    EXPECT_EQ(doc->RedoLabel(), "Step 3");
    EXPECT_TRUE(FileHolds(m_rom, afterDropped));
}

TEST_F(DocumentTest, FailedCommitLeavesTheOldFile) {
    for (const CommitStep failAt : kSteps) {
        SCOPED_TRACE(static_cast<int>(failAt));
        Reset();
        auto doc = OpenRom();
        const std::vector<Edit> edit = {Xor(m_old, 1100, 8, 0xFF)};
        doc->SetStepHook([failAt](CommitStep step) -> Status {
            if (step == failAt) return MakeError(Errc::WriteFailed, "Made to fail.");
            return {};
        });
        EXPECT_EQ(doc->Commit(Stage(*doc, edit, "Fails")).error().Code, Errc::WriteFailed);
        // Only a failure after the rename finds the new file in place.
        EXPECT_TRUE(FileHolds(m_rom, failAt == CommitStep::Renamed ? Apply(m_old, edit) : m_old));
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_FALSE(doc->CanUndo());

        // The document goes on from whatever the file holds.
        doc->SetStepHook(nullptr);
        const Bytes now = ReadFile(m_rom);
        const std::vector<Edit> next = {Xor(now, 5000, 4, 0xFF)};
        ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, next, "Next"))));
        EXPECT_TRUE(FileHolds(m_rom, Apply(now, next)));
        // One backup, of the file as opened, whichever commit made it.
        const auto backups = Backups();
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_TRUE(FileHolds(backups[0], m_old));
    }
}

TEST_F(DocumentTest, KilledCommitLeavesTheOldFileOrTheNew) {
    const std::vector<Edit> edit = {Xor(m_old, 4000, 200, 0xFF)};
    for (const CommitStep killAt : kSteps) {
        SCOPED_TRACE(static_cast<int>(killAt));
        Reset();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child is killed at `killAt`: no destructor and no cleanup runs.
            auto doc = RomDocument::Open(m_rom);
            if (!doc) ::_exit(2);
            (*doc)->SetStepHook([killAt](CommitStep step) {
                if (step == killAt) ::kill(::getpid(), SIGKILL);
                return Status{};
            });
            (void)(*doc)->Commit(Stage(**doc, edit, "Killed"));
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_TRUE(FileHolds(m_rom, killAt == CommitStep::Renamed ? Apply(m_old, edit) : m_old));

        // The lock ended with the process: another document commits, and
        // opening took away the temporary file the killed commit left.
        auto doc = OpenRom();
        EXPECT_TRUE(TempFiles().empty());
        const Bytes now = ReadFile(m_rom);
        const std::vector<Edit> next = {Xor(now, 1020, 4, 0xFF)};
        ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, next, "Next"))));
        EXPECT_TRUE(FileHolds(m_rom, Apply(now, next)));
    }
}

// A temporary file that a running commit holds locked is not taken away by
// another opening; an abandoned one is, and nothing else of the folder.
TEST_F(DocumentTest, OpeningRemovesOnlyAbandonedTemporaryFiles) {
    Reset();
    const std::string held = (fs::path(m_dir) / ".game.gba.tolvane-HELD01").string();
    const std::string left = (fs::path(m_dir) / ".game.gba.tolvane-LEFT01").string();
    const std::string other = (fs::path(m_dir) / ".other.gba.tolvane-LEFT01").string();
    for (const std::string& path : {held, left, other})
        std::ofstream(path) << "partial";
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The lock is another process's: a forked child holds it while the test opens.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ::close(fd);
    auto doc = OpenRom();
    EXPECT_TRUE(fs::exists(held));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(other));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(FileHolds(m_rom, m_old));
}

TEST_F(DocumentTest, OtherProgramsWriteRefusesCommitUnlessOverwriting) {
    struct Case {
        const char* Name;
        bool Replace;      // a new file renamed over the ROM, else written in place
        bool OverOurBytes; // they also wrote some of the bytes our change replaces
    };
    const Case cases[] = {
        {"in place", false, false},
        {"in place, over our bytes", false, true},
        {"replaced", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        auto doc = OpenRom();
        const std::vector<Edit> ours = {Xor(m_old, 300, 16, 0xFF)};
        const RomChange change = Stage(*doc, ours, "Ours");
        std::vector<Edit> theirs = {Xor(m_old, 9000, 32, 0x55)};
        if (c.OverOurBytes) theirs.push_back(Xor(m_old, 310, 2, 0x55));
        OtherProgramWrites(theirs, c.Replace);
        const Bytes theirFile = Apply(m_old, theirs);

        EXPECT_TRUE(doc->ChangedOnDisk());
        EXPECT_EQ(doc->Commit(change).error().Code, Errc::ChangedOnDisk);
        EXPECT_TRUE(FileHolds(m_rom, theirFile));
        EXPECT_TRUE(TempFiles().empty());
        // Overwriting puts our bytes in and leaves theirs elsewhere.
        ASSERT_TRUE(Ok(doc->Commit(change, {.Overwrite = true})));
        EXPECT_TRUE(FileHolds(m_rom, Apply(theirFile, ours)));
    }
}

TEST_F(DocumentTest, ReloadTakesTheirFileAndUndoChecksItsOwnBytes) {
    auto doc = OpenRom();
    const std::vector<Edit> theirs = {Xor(m_old, 9000, 32, 0x55)};
    OtherProgramWrites(theirs, true);
    const Bytes theirFile = Apply(m_old, theirs);
    ASSERT_TRUE(Ok(doc->Reload()));
    EXPECT_FALSE(doc->ChangedOnDisk());

    const std::vector<Edit> ours = {Xor(theirFile, 9010, 4, 0xFF)};
    ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, ours, "Ours"))));
    const Bytes both = Apply(theirFile, ours);
    EXPECT_TRUE(FileHolds(m_rom, both));

    // They change a byte of our step; reloaded, the file is theirs again, but
    // the step's own bytes are not what it wrote.
    const std::vector<Edit> later = {Xor(both, 9012, 1, 0x55)};
    OtherProgramWrites(later, false);
    ASSERT_TRUE(Ok(doc->Reload()));
    EXPECT_EQ(doc->Undo().error().Code, Errc::ChangedOnDisk);
    EXPECT_TRUE(FileHolds(m_rom, Apply(both, later)));
    EXPECT_TRUE(doc->CanUndo());
}

TEST_F(DocumentTest, FirstCommitOfTwoDocumentsWins) {
    // The second commits after the first, or while the first holds the lock.
    for (const bool during : {false, true}) {
        SCOPED_TRACE(during ? "during" : "after");
        Reset();
        auto first = OpenRom(), second = OpenRom();
        const std::vector<Edit> a = {Xor(m_old, 1100, 8, 0xFF)};
        const RomChange theirs = Stage(*second, {Xor(m_old, 7000, 8, 0xFF)}, "B");
        Errc refused = Errc::Ok;
        if (during)
            first->SetStepHook([&](CommitStep step) {
                if (step == CommitStep::TempSynced) refused = second->Commit(theirs).error().Code;
                return Status{};
            });
        ASSERT_TRUE(Ok(first->Commit(Stage(*first, a, "A"))));
        if (!during) refused = second->Commit(theirs).error().Code;
        EXPECT_EQ(refused, during ? Errc::Busy : Errc::ChangedOnDisk);
        EXPECT_TRUE(FileHolds(m_rom, Apply(m_old, a)));
        EXPECT_FALSE(second->CanUndo());
    }
}

TEST_F(DocumentTest, LockedFileIsBusyAndNothingIsWritten) {
    auto doc = OpenRom();
    const std::vector<Edit> edit = {Xor(m_old, 1100, 8, 0xFF)};
    const RomChange change = Stage(*doc, edit, "Edit");
    const int fd = ::open(m_rom.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(doc->Commit(change).error().Code, Errc::Busy);
    ::close(fd);
    EXPECT_TRUE(FileHolds(m_rom, m_old));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Backups().empty());
    EXPECT_FALSE(doc->CanUndo());

    ASSERT_TRUE(Ok(doc->Commit(change)));
    EXPECT_TRUE(FileHolds(m_rom, Apply(m_old, edit)));
}

TEST_F(DocumentTest, FirstCommitBacksUpTheFileAsOpened) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        Reset();
        auto doc = OpenRom();
        doc->SetBackupsEnabled(enabled);
        ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, {Xor(m_old, 1100, 8, 0xFF)}, "A"))));
        ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, {Xor(m_old, 200, 8, 0xFF)}, "B"))));
        ASSERT_TRUE(Ok(doc->Undo()));

        const auto backups = Backups();
        ASSERT_EQ(backups.size(), enabled ? 1u : 0u);
        EXPECT_EQ(doc->BackupPath(), enabled ? backups[0] : "");
        if (!enabled) continue;
        EXPECT_EQ(fs::path(backups[0]).parent_path(), fs::path(doc->BackupFolder()));
        EXPECT_TRUE(std::regex_match(fs::path(backups[0]).filename().string(),
                                     std::regex(R"(game\.gba\.\d{8}-\d{6}-\d{3}\.bak)")));
        EXPECT_TRUE(FileHolds(backups[0], m_old));
    }
}

TEST_F(DocumentTest, NewestBackupsAreKept) {
    // Another ROM's backup in the same folder is none of these.
    const std::string foreign =
        (m_dir / "tolvane-backups" / "other.gba.20000101-000000-000.bak").string();
    fs::create_directories(m_dir / "tolvane-backups");
    WriteFile(foreign, {1, 2, 3});

    std::vector<std::pair<std::string, Bytes>> made; // backup, file as that document opened it
    for (int i = 0; i < 7; ++i) {
        auto doc = OpenRom();
        const Bytes opened = ReadFile(m_rom);
        ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, {Xor(opened, 0x100 + i, 1, 0xFF)}, "Step"))));
        made.emplace_back(doc->BackupPath(), opened);
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // names stamped to the ms
    }
    const auto backups = Backups();
    ASSERT_EQ(backups.size(), static_cast<size_t>(RomDocument::kBackupsKept));
    for (size_t i = 0; i < backups.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [path, opened] = made[made.size() - backups.size() + i];
        EXPECT_EQ(backups[i], path);
        EXPECT_TRUE(FileHolds(backups[i], opened));
    }
    EXPECT_TRUE(FileHolds(foreign, {1, 2, 3}));
}

TEST_F(DocumentTest, CommitKeepsPermissionsAndLinks) {
    const std::string link = (m_dir / "link.gba").string();
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink);
        Reset();
        ASSERT_EQ(::chmod(m_rom.c_str(), 0640), 0);
        fs::create_symlink("game.gba", link);
        auto doc = OpenRom(throughLink ? link : m_rom);
        const std::vector<Edit> edit = {Xor(m_old, 1100, 8, 0xFF)};
        ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, edit, "Edit"))));

        EXPECT_TRUE(FileHolds(m_rom, Apply(m_old, edit)));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), "game.gba");
        struct stat st {};
        ASSERT_EQ(::stat(m_rom.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        const auto backups = Backups();
        ASSERT_EQ(backups.size(), 1u);
        ASSERT_EQ(::stat(backups[0].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

TEST_F(DocumentTest, WritesOutsideTheFileAreRefused) {
    auto doc = OpenRom();
    ChangeBuilder builder(doc->File());
    struct Staged {
        int64_t Offset;
        size_t Length;
        Errc Code;
    };
    const Staged staged[] = {
        {kSize - 4, 4, Errc::Ok},
        {kSize - 2, 4, Errc::OutsideFile},
        {kSize, 1, Errc::OutsideFile},
        {-1, 1, Errc::BeforeStart},
    };
    for (const Staged& s : staged) {
        SCOPED_TRACE(s.Offset);
        EXPECT_EQ(builder.Write(s.Offset, Bytes(s.Length, 0xAB)).error().Code, s.Code);
    }
    // Only the write that fits is staged.
    EXPECT_TRUE(SameBytes(ReadAllOf(builder), Apply(m_old, {{kSize - 4, Bytes(4, 0xAB)}})));

    // A change made by hand with a write that does not fit commits none of
    // its writes, not even those that do.
    struct Bad {
        const char* Name;
        RomWrite Write;
    };
    const Bad bad[] = {
        {"past the end", {kSize - 2, Bytes(4), Bytes(4, 1)}},
        {"at the end", {kSize, {0}, {1}}},
        {"before the start", {-4, Bytes(4), Bytes(4, 1)}},
        {"lengths differ", {0, Bytes(2), Bytes(3)}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.Name);
        RomChange change = Stage(*doc, {Xor(m_old, 1010, 4, 0xFF)}, "Mixed");
        change.Writes.push_back(b.Write);
        EXPECT_EQ(doc->Commit(change).error().Code, Errc::OutsideFile);
        EXPECT_TRUE(FileHolds(m_rom, m_old));
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_TRUE(Backups().empty());
        EXPECT_FALSE(doc->CanUndo());
    }
}

TEST(ChangeBuilder, ReadsSeeStagedBytesAcrossPages) {
    MemoryRomFile base(Pattern(kSize));
    const Bytes original = base.Bytes();
    ChangeBuilder builder(base);
    const std::vector<Edit> edits = {Xor(original, 4090, 12, 0xFF), Xor(original, 8190, 4, 0xFF),
                                     Xor(original, kSize - 3, 3, 0xFF)};
    for (const Edit& e : edits)
        ASSERT_TRUE(Ok(builder.Write(e.Offset, e.Data)));
    const Bytes staged = Apply(original, edits);

    struct Window {
        int64_t Offset, Length;
    };
    const Window windows[] = {{0, kSize}, {4093, 10}, {4096, 3}, {8189, 6}, {kSize - 4, 4}};
    for (const Window& w : windows) {
        SCOPED_TRACE(w.Offset);
        Bytes seen(static_cast<size_t>(w.Length));
        ASSERT_TRUE(Ok(builder.Read(w.Offset, seen)));
        EXPECT_TRUE(SameBytes(
            seen, Bytes(staged.begin() + w.Offset, staged.begin() + w.Offset + w.Length)));
    }
    EXPECT_EQ(builder.Changes(), (std::vector<ByteRange>{{4090, 12}, {8190, 4}, {kSize - 3, 3}}));
    EXPECT_TRUE(SameBytes(base.Bytes(), original));
}

TEST(ChangeBuilder, WriteOwnedKeepsBytesTheCallerDidNotChange) {
    MemoryRomFile base(Pattern(kSize));
    Bytes baseline(16);
    ASSERT_TRUE(Ok(base.Read(200, baseline)));
    base.Bytes()[205] ^= 0x55; // another program's byte, after the caller read
    Bytes data = baseline;
    for (const size_t i : {2, 10, 11})
        data[i] ^= 0xFF;

    ChangeBuilder builder(base);
    ASSERT_TRUE(Ok(builder.WriteOwned(200, data, baseline)));
    EXPECT_EQ(builder.Changes(), (std::vector<ByteRange>{{202, 1}, {210, 2}}));
    Bytes expected = base.Bytes();
    for (const size_t i : {2, 10, 11})
        expected[200 + i] = data[i];
    EXPECT_TRUE(SameBytes(ReadAllOf(builder), expected));
}

TEST(ChangeBuilder, FinishHoldsOnlyTheChangedBytes) {
    MemoryRomFile base(Pattern(kSize));
    const Bytes original = base.Bytes();
    ChangeBuilder builder(base);
    // Eight bytes across a page border of which four differ: 4094-4096 and 4099.
    Bytes run(original.begin() + 4094, original.begin() + 4102);
    for (const size_t i : {0, 1, 2, 5})
        run[i] ^= 0x0F;
    ASSERT_TRUE(Ok(builder.Write(4094, run)));
    // Bytes written back as they were, and a byte changed then restored.
    ASSERT_TRUE(Ok(builder.Write(50, Bytes(original.begin() + 50, original.begin() + 54))));
    ASSERT_TRUE(Ok(builder.Write(60, Bytes{static_cast<uint8_t>(original[60] ^ 1)})));
    ASSERT_TRUE(Ok(builder.Write(60, Bytes{original[60]})));

    const RomChange change = builder.Finish("Save");
    EXPECT_EQ(change.Label, "Save");
    struct Expected {
        int64_t Offset;
        size_t From, Length; // in `run`
    };
    const Expected expected[] = {{4094, 0, 3}, {4099, 5, 1}};
    ASSERT_EQ(change.Writes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& [offset, from, length] = expected[i];
        const RomWrite& w = change.Writes[i];
        EXPECT_EQ(w.Offset, offset);
        EXPECT_EQ(w.Before, Bytes(original.begin() + offset,
                                  original.begin() + offset + static_cast<int64_t>(length)));
        EXPECT_EQ(w.After, Bytes(run.begin() + static_cast<int64_t>(from),
                                 run.begin() + static_cast<int64_t>(from + length)));
        EXPECT_EQ(change.Inverse().Writes[i].After, w.Before);
    }
    EXPECT_EQ(change.ByteCount(), 4);
}

} // namespace
