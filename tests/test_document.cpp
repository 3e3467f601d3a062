// The ROM document: commits, undo and redo, backups, what the file on disk
// holds when another program's work meets a commit, and writes outside the
// file refused. Failed and killed commits are in test_document_failures.cpp.
#include "DocumentFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tolvane;
using namespace tolvane::testing;
namespace fs = std::filesystem;

namespace {

// An empty change commits without error but adds no step and makes no backup, so with nothing to
// undo or redo both calls fail with InvalidArgument.
TEST_F(DocumentTest, UndoAndRedoGiveBackEveryState) {
    auto doc = OpenRom();
    EXPECT_TRUE(Ok(doc->Commit(RomChange{"Nothing", {}})));
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_TRUE(Backups().empty());
    EXPECT_EQ(doc->Undo().error().Code, Errc::InvalidArgument);
    EXPECT_EQ(doc->Redo().error().Code, Errc::InvalidArgument);

    const std::vector<Edit> first = {Xor(m_old, 4090, 12, 0xFF)}; // across a page border
    const Bytes a = Apply(m_old, first);
    // The second step also flips the last 5 bytes, so a write that ends exactly at the file's end
    // is undone and redone too.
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
    // Each row undoes or redoes once, then gives the expected bytes and labels. Traced from b:
    // undo gives a with First/Second, undo gives m_old with ""/First, two redos climb back to b,
    // and the last undo leaves Second redoable for the commit below.
    const Step steps[] = {
        {true, a, "First", "Second"}, {true, m_old, "", "First"},   {false, a, "First", "Second"},
        {false, b, "Second", ""},     {true, a, "First", "Second"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        ASSERT_TRUE(Ok(s.Undo ? doc->Undo() : doc->Redo()));
        EXPECT_TRUE(FileHolds(m_rom, s.Expected));
        // The document's own view of the file must match the disk after each step, not just the
        // file itself.
        EXPECT_TRUE(SameBytes(ReadAllOf(doc->File()), s.Expected));
        EXPECT_EQ(doc->UndoLabel(), s.UndoLabel);
        EXPECT_EQ(doc->RedoLabel(), s.RedoLabel);
    }

    // A new step after an undo drops the step that was undone.
    const std::vector<Edit> third = {Xor(a, 9000, 4, 0xFF)};
    ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, third, "Third"))));
    EXPECT_FALSE(doc->CanRedo());
    // Only First and Third remain, because Second was dropped from the redo side.
    EXPECT_EQ(doc->HistorySize(), 2u);
    EXPECT_EQ(doc->UndoLabel(), "Third");
    EXPECT_TRUE(FileHolds(m_rom, Apply(a, third)));
    ASSERT_TRUE(Ok(doc->Undo()));
    ASSERT_TRUE(Ok(doc->Undo()));
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_TRUE(FileHolds(m_rom, m_old));
}

// Commits kHistoryLimit + 3 steps, each flipping its own byte at 0x100 + i, so steps 0 to 2 fall
// out of the history. afterDropped is taken when i is 3, before step 3 applies, so it holds the
// file after steps 0 to 2, which is as far back as undo can reach.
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
    // With every kept step undone, the oldest step left, Step 3, is next to redo.
    EXPECT_EQ(doc->RedoLabel(), "Step 3");
    EXPECT_TRUE(FileHolds(m_rom, afterDropped));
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
        // Their second edit covers bytes 310 and 311, which lie inside our 300 to 315.
        if (c.OverOurBytes) theirs.push_back(Xor(m_old, 310, 2, 0x55));
        OtherProgramWrites(theirs, c.Replace);
        const Bytes theirFile = Apply(m_old, theirs);

        EXPECT_TRUE(doc->ChangedOnDisk());
        // Every case is refused with ChangedOnDisk, leaving their file as it is and no temporary
        // file behind.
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
    // Reload makes their replaced file the document's new base, so ChangedOnDisk turns false.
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
    // Our step wrote 9010 to 9013 and they changed 9012, so undo is refused rather than writing
    // over their byte. The file keeps their change and the step stays undoable.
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
        // The second document stages its change against the file as both documents opened it.
        const RomChange theirs = Stage(*second, {Xor(m_old, 7000, 8, 0xFF)}, "B");
        Errc refused = Errc::Ok;
        if (during)
            first->SetStepHook([&](CommitStep step) {
                if (step == CommitStep::TempSynced) refused = second->Commit(theirs).error().Code;
                return Status{};
            });
        ASSERT_TRUE(Ok(first->Commit(Stage(*first, a, "A"))));
        if (!during) refused = second->Commit(theirs).error().Code;
        // Tried during the first commit, the second gets Busy. Tried after it, the second finds
        // the file the first wrote and gets ChangedOnDisk. Either way the file holds only A.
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
    // The lock is taken through a separate descriptor, which flock treats as a separate holder
    // even within this process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The commit returns Busy while the lock is held, without waiting, and leaves no temporary
    // file, backup or step.
    EXPECT_EQ(doc->Commit(change).error().Code, Errc::Busy);
    ::close(fd);
    EXPECT_TRUE(FileHolds(m_rom, m_old));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Backups().empty());
    EXPECT_FALSE(doc->CanUndo());

    ASSERT_TRUE(Ok(doc->Commit(change)));
    EXPECT_TRUE(FileHolds(m_rom, Apply(m_old, edit)));
}

// Two commits and an undo make at most one backup, the first commit's copy of the file as opened.
// With backups off there is none, and BackupPath is empty.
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
        // The name is the ROM's file name, a stamp of 8, 6 and 3 digits, and .bak.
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

    // Each of seven documents makes a first commit and so one backup. opened is read before the
    // commit because it already holds every earlier document's step.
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
        // Backups come oldest first and only the newest kBackupsKept remain. For example, with 7
        // made and 5 kept, backups[0] pairs with made[2].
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
        // Opened through the link, the commit must write the file the link points to and leave the
        // link itself a symlink.
        auto doc = OpenRom(throughLink ? link : m_rom);
        const std::vector<Edit> edit = {Xor(m_old, 1100, 8, 0xFF)};
        ASSERT_TRUE(Ok(doc->Commit(Stage(*doc, edit, "Edit"))));

        EXPECT_TRUE(FileHolds(m_rom, Apply(m_old, edit)));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), "game.gba");
        struct stat st {};
        ASSERT_EQ(::stat(m_rom.c_str(), &st), 0);
        // Both the ROM and its backup keep mode 0640 after the commit.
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
    // kSize - 4 with 4 bytes ends exactly at the file's end and is staged. kSize - 2 with 4 runs 2
    // bytes past it, kSize with 1 starts at the end, and -1 lies before the start, which has its
    // own code.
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
    // Each bad write is appended to a change whose first write fits. Even the case with unequal
    // lengths is reported as OutsideFile.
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
        // A refused change touches nothing: the file, temporary files, backups and history are all
        // as before.
        EXPECT_TRUE(FileHolds(m_rom, m_old));
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_TRUE(Backups().empty());
        EXPECT_FALSE(doc->CanUndo());
    }
}

} // namespace
