// The ROM document's commits that fail or are killed at every step: the
// file on disk holds the old bytes or the new, never a mix, and temporary
// files left behind are removed by the next opening unless a commit holds them.
#include "DocumentFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane;
using namespace tolvane::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommitStep kSteps[] = {CommitStep::Locked,     CommitStep::BackupWritten,
                                 CommitStep::TempCopied, CommitStep::TempPatched,
                                 CommitStep::TempSynced, CommitStep::Renamed};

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

} // namespace
