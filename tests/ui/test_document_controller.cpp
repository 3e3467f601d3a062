// The window's document controller on its own, with no window: what a commit,
// an undo and a redo signal; a file another program changed refuses a commit
// with a typed result and asks nobody; the overwrite answer holds for the one
// run it is given for; backups follow the choice; nothing open refuses all.
#include "rom/LoadedRom.h"
#include "samples/SampleRom.h"
#include "ui/DocumentController.h"
#include "ui/Prompts.h"

#include "FileBytes.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane;

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the whole file as it is now; every check compares full contents rather than single
// bytes.
Bytes ReadBytes(const QString& path) {
    return tolvane::testing::ReadFileBytes(path.toStdString());
}

// Truncate drops any old tail when the new bytes are shorter. The ASSERTs sit in a void helper, so
// a failure returns from this helper only, and the calling test goes on.
void WriteBytes(const std::string& path, const Bytes& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
        static_cast<qint64>(bytes.size()));
}

// Builds the message printed after a failed comparison. Sizes are checked first, so a size
// mismatch never indexes past the shorter vector. For example, expected {1,2,3} and actual {1,9,3}
// give "first difference at 1: expected 2 got 9", taking the front of ChangedOffsets' list.
std::string FirstDifference(const Bytes& expected, const Bytes& actual) {
    if (expected.size() != actual.size())
        return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
    const auto changed = tolvane::testing::ChangedOffsets(expected, actual);
    if (changed.empty()) return "equal";
    const size_t i = changed.front();
    return "first difference at " + std::to_string(i) + ": expected " +
           std::to_string(expected[i]) + " got " + std::to_string(actual[i]);
}

class DocumentControllerTest : public ::testing::Test {
  public:
    // Order matters here. The hooks are installed first, then the sample ROM is built, written to
    // the temporary directory and dated back. The previous hooks are kept so TearDown can put them
    // back.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The controller never asks and never warns: any message box fails the test.
        m_oldQuestion = SetQuestionHook([this](QWidget*, const QString& text) {
            m_messages.push_back(text);
            return Choice::Cancel;
        });
        m_oldWarning = SetWarningHook(
            [this](QWidget*, const QString&, const QString& text) { m_messages.push_back(text); });
        samples::SampleOptions options;
        // The sample ROM is 4 * 1024 * 1024 = 4194304 bytes.
        options.RomSize = 4 * 1024 * 1024;
        auto bytes = samples::BuildSampleRom(options, &m_layout);
        ASSERT_TRUE(bytes.ok());
        // m_opened keeps the bytes exactly as written to disk; every test's expected contents
        // start from it.
        m_opened = std::move(*bytes);
        m_path = m_dir.filePath(QStringLiteral("game.gba"));
        WriteBytes(m_path.toStdString(), m_opened);
        // Writing the file just stamped it with the current time. Setting the time back after the
        // write means any later write, ours or another program's, moves it forward.
        SetLongAgo();
    }
    void TearDown() override {
        // gtest evaluates the streamed text only when the expectation fails, so front() is never
        // called on an empty vector.
        EXPECT_TRUE(m_messages.empty()) << m_messages.front().toStdString();
        SetQuestionHook(m_oldQuestion);
        SetWarningHook(m_oldWarning);
    }

    // The file last written long ago, so that any later write changes its
    // time however coarse the file system's clock is.
    void SetLongAgo() {
        // The first entry is the access time and the second the modification time; both get the
        // same value.
        const timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, m_path.toStdString().c_str(), longAgo, 0), 0);
    }

    // Our edit: `count` bytes of trainer 1's name inverted, staged on the
    // document as it reads now and committed through the controller.
    int64_t OursAt() const { return int64_t{m_layout.TrainerOffset} + 40 + 4; }
    // The number of bytes our edit changes; the committed signal's second argument is checked
    // against it.
    static constexpr int kOurs = 3;
    // Reads the bytes through the document's file as they stand now, inverts each and writes them
    // back. After a reload, it therefore inverts the reloaded bytes. Since ~b never equals b, the
    // change always alters all kOurs bytes. The first failing Status is returned unchanged.
    Status CommitOurs(DocumentController& controller, const std::string& label = "Rename") {
        ChangeBuilder change(controller.Document()->File());
        Bytes bytes(kOurs);
        // A refused read returns before Commit is reached, so a failure here never reaches the
        // controller.
        if (auto s = change.Read(OursAt(), bytes); !s) return s;
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(~b);
        if (auto s = change.Write(OursAt(), bytes); !s) return s;
        // The label becomes the committed signal's first argument and the undo label.
        return controller.Commit(change.Finish(label));
    }
    // Works out the expected file independently of the controller. The vector is taken by value,
    // so the caller's copy stays as it was. Applying it twice gives back the input, which is why
    // WithOurs(m_opened) is the saved state and m_opened the undone one.
    Bytes WithOurs(Bytes bytes) const {
        for (int i = 0; i < kOurs; ++i) {
            uint8_t& b = bytes[static_cast<size_t>(OursAt() + i)];
            b = static_cast<uint8_t>(~b);
        }
        return bytes;
    }

    // Another program inverts one byte of trainer 2's name, in place or as a
    // new file renamed over the ROM; returns the file as it leaves it.
    Bytes OtherProgramWrites(bool replace) {
        // Starts from the file on disk, not m_opened, so a commit already written stays in what
        // this returns.
        Bytes theirs = ReadBytes(m_path);
        // The byte at TrainerOffset + 84 lies outside our bytes at TrainerOffset + 44 to + 46, so
        // both edits can stand in one file.
        const size_t at = static_cast<size_t>(m_layout.TrainerOffset + 2 * 40 + 4);
        theirs[at] = static_cast<uint8_t>(~theirs[at]);
        const std::string path = m_path.toStdString();
        // Both ways of changing the file are exercised. A rename puts a different file at the
        // path, while pwrite changes one byte of the same file through a fresh descriptor.
        if (replace) {
            WriteBytes(path + ".new", theirs);
            std::filesystem::rename(path + ".new", path);
        } else {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function
            // that returns Bytes.
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::pwrite(fd, &theirs[at], 1, static_cast<off_t>(at)), 1);
            ::close(fd);
        }
        return theirs;
    }

    QTemporaryDir m_dir;
    QString m_path;
    samples::SampleLayout m_layout;
    Bytes m_opened;
    std::vector<QString> m_messages;

  private:
    QuestionHook m_oldQuestion;
    WarningHook m_oldWarning;
};

TEST_F(DocumentControllerTest, CommitUndoAndRedoSignalTheirSteps) {
    DocumentController controller;
    // The spy is made before Open, so the open's own history signal is counted as the first.
    QSignalSpy history(&controller, &DocumentController::historyChanged);
    ASSERT_TRUE(controller.Open(m_path).ok());
    EXPECT_TRUE(controller.IsOpen());
    EXPECT_EQ(controller.Path(), m_path);
    EXPECT_EQ(history.count(), 1);
    EXPECT_FALSE(controller.CanUndo());

    // These spies start after the open and count only the commit, undo and redo.
    QSignalSpy committed(&controller, &DocumentController::committed);
    QSignalSpy undone(&controller, &DocumentController::undone);
    QSignalSpy redone(&controller, &DocumentController::redone);
    ASSERT_TRUE(CommitOurs(controller, "Save 001 Joe").ok());
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed[0][0].toString(), "Save 001 Joe");
    EXPECT_EQ(committed[0][1].toLongLong(), kOurs);
    EXPECT_EQ(history.count(), 2);
    const Bytes saved = WithOurs(m_opened);
    EXPECT_EQ(ReadBytes(m_path), saved) << FirstDifference(saved, ReadBytes(m_path));
    EXPECT_EQ(controller.UndoLabel(), "Save 001 Joe");
    EXPECT_TRUE(controller.RedoLabel().isEmpty());

    // Each step back and forth: its signal with the step's name, the history, the bytes.
    struct Step {
        bool Undo;
        const Bytes& Expected;
    };
    for (const Step& step : {Step{true, m_opened}, Step{false, saved}}) {
        SCOPED_TRACE(step.Undo ? "undo" : "redo");
        const int before = history.count();
        ASSERT_TRUE((step.Undo ? controller.Undo() : controller.Redo()).ok());
        QSignalSpy& mine = step.Undo ? undone : redone;
        ASSERT_EQ(mine.count(), 1);
        // takeFirst removes the emission, so the empty checks after the loop show that each step
        // emitted exactly once.
        EXPECT_EQ(mine.takeFirst()[0].toString(), "Save 001 Joe");
        EXPECT_EQ(history.count(), before + 1);
        EXPECT_EQ(ReadBytes(m_path), step.Expected)
            << FirstDifference(step.Expected, ReadBytes(m_path));
        // After undo there is nothing more to undo and one step to redo; after redo it is the
        // reverse.
        EXPECT_EQ(controller.CanUndo(), !step.Undo);
        EXPECT_EQ(controller.CanRedo(), step.Undo);
    }
    EXPECT_EQ(committed.count(), 1);
    EXPECT_TRUE(undone.isEmpty());
    EXPECT_TRUE(redone.isEmpty());

    // Nothing left to redo: refused, no signal.
    EXPECT_FALSE(controller.Redo().ok());
    EXPECT_TRUE(redone.isEmpty());

    controller.Close();
    EXPECT_FALSE(controller.IsOpen());
    EXPECT_TRUE(controller.Path().isEmpty());
    EXPECT_FALSE(controller.CanUndo());
    // Five history signals in total: open, commit, undo, redo and close.
    EXPECT_EQ(history.count(), 5);
}

TEST_F(DocumentControllerTest, ChangedFileRefusesUntilTheRetryOverwrites) {
    // Each pass rewrites and redates the file and uses a fresh controller, because the previous
    // pass leaves both edits on disk.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "a new file renamed over it" : "written in place");
        WriteBytes(m_path.toStdString(), m_opened);
        SetLongAgo();
        DocumentController controller;
        ASSERT_TRUE(controller.Open(m_path).ok());
        QSignalSpy committed(&controller, &DocumentController::committed);
        QSignalSpy history(&controller, &DocumentController::historyChanged);

        const Bytes theirs = OtherProgramWrites(replace);
        // The change is noticed before any commit is tried, both for an in-place write and for a
        // replaced file.
        EXPECT_TRUE(controller.ChangedOnDisk());
        const Status refused = CommitOurs(controller);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().Code, Errc::ChangedOnDisk);
        // The refused commit wrote nothing; the file is exactly as the other program left it.
        EXPECT_EQ(ReadBytes(m_path), theirs) << FirstDifference(theirs, ReadBytes(m_path));
        EXPECT_TRUE(committed.isEmpty());
        EXPECT_TRUE(history.isEmpty());
        EXPECT_FALSE(controller.CanUndo());

        // The operation runs again with the user's answer: it is written,
        // and the other program's byte stays.
        const Status overwritten =
            controller.RunWith(CommitOptions{true}, [&] { return CommitOurs(controller); });
        // The Description is evaluated only if the assertion fails.
        ASSERT_TRUE(overwritten.ok()) << overwritten.error().Description;
        // Their inverted byte at +84 and our three inverted bytes at +44 together.
        const Bytes both = WithOurs(theirs);
        EXPECT_EQ(ReadBytes(m_path), both) << FirstDifference(both, ReadBytes(m_path));
        ASSERT_EQ(committed.count(), 1);
        EXPECT_EQ(committed[0][0].toString(), "Rename");
        EXPECT_EQ(committed[0][1].toLongLong(), kOurs);
        EXPECT_EQ(controller.UndoLabel(), "Rename");

        // The answer was for that run only: the next change by the other
        // program refuses the next commit again.
        const Bytes later = OtherProgramWrites(true);
        const Status again = CommitOurs(controller);
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error().Code, Errc::ChangedOnDisk);
        EXPECT_EQ(ReadBytes(m_path), later);
        EXPECT_EQ(committed.count(), 1);
    }
}

TEST_F(DocumentControllerTest, ReloadReadsTheOtherProgramsFile) {
    DocumentController controller;
    ASSERT_TRUE(controller.Open(m_path).ok());
    // Read before the other program writes, to compare with the reloaded read.
    auto before = controller.ReadRom();
    ASSERT_TRUE(before.ok());
    const Bytes theirs = OtherProgramWrites(true);
    ASSERT_TRUE(controller.Reload().ok());
    // A reload takes the new file as the known state, so it no longer counts as changed.
    EXPECT_FALSE(controller.ChangedOnDisk());

    // The open pass sees their name, and our commit goes onto their file.
    auto opened = controller.ReadRom();
    ASSERT_TRUE(opened.ok()) << opened.error().Description;
    EXPECT_EQ(opened->Rom.LoadedFile, m_path.toStdString());
    // An independent load of the file is the reference for what the reloaded read should show.
    auto fresh = LoadRom(m_path.toStdString());
    ASSERT_TRUE(fresh.ok());
    ASSERT_GT(opened->Lists.Trainers.size(), 2u);
    EXPECT_EQ(opened->Lists.Trainers[2], fresh->Lists.Trainers[2]);
    EXPECT_NE(opened->Lists.Trainers[2], before->Lists.Trainers[2]);
    // After the reload, the commit goes through without a refusal and lands on their file.
    ASSERT_TRUE(CommitOurs(controller).ok());
    const Bytes both = WithOurs(theirs);
    EXPECT_EQ(ReadBytes(m_path), both) << FirstDifference(both, ReadBytes(m_path));
}

TEST_F(DocumentControllerTest, BackupsFollowTheChoice) {
    struct Case {
        const char* Name;
        bool BeforeOpen, AfterOpen; // the choice before the ROM opens, and once it is open
    };
    const Case cases[] = {{"on", true, true},
                          {"off", false, false},
                          {"switched off", true, false},
                          {"switched on", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removing the folder ensures any backup found was made by this case's commit.
        std::filesystem::remove_all(m_dir.filePath("tolvane-backups").toStdString());
        WriteBytes(m_path.toStdString(), m_opened);
        DocumentController controller;
        controller.SetBackupsEnabled(c.BeforeOpen);
        ASSERT_TRUE(controller.Open(m_path).ok());
        // The document takes the controller's choice as it stood when the ROM was opened.
        EXPECT_EQ(controller.Document()->BackupsEnabled(), c.BeforeOpen);
        controller.SetBackupsEnabled(c.AfterOpen);
        EXPECT_EQ(controller.BackupsEnabled(), c.AfterOpen);
        ASSERT_TRUE(CommitOurs(controller).ok());
        const std::string backup = controller.Document()->BackupPath();
        // A backup path exists exactly when backups are on at commit time, whatever the choice was
        // at open.
        EXPECT_EQ(!backup.empty(), c.AfterOpen);
        if (c.AfterOpen) {
            // The backup holds the file as opened, before our commit changed it.
            EXPECT_EQ(ReadBytes(QString::fromStdString(backup)), m_opened);
        }
    }
}

TEST_F(DocumentControllerTest, NothingOpenRefusesEveryChange) {
    DocumentController controller;
    QSignalSpy history(&controller, &DocumentController::historyChanged);
    QSignalSpy committed(&controller, &DocumentController::committed);
    const Status missing = controller.Open(m_dir.filePath("missing.gba"));
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(controller.IsOpen());
    EXPECT_TRUE(controller.Path().isEmpty());
    // A failed open leaves no document, so every call below has nothing to act on.
    EXPECT_EQ(controller.Document(), nullptr);

    RomChange change;
    change.Label = "Rename";
    // A change is built by hand because there is no document to give ChangeBuilder. It carries one
    // write, so a refusal can only come from nothing being open.
    change.Writes.push_back({OursAt(), {0}, {1}});
    for (const Status& refused :
         {controller.Commit(change), controller.Undo(), controller.Redo(), controller.Reload()}) {
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().Code, Errc::InvalidArgument);
    }
    EXPECT_FALSE(controller.ReadRom().ok());
    EXPECT_FALSE(controller.ChangedOnDisk());
    EXPECT_TRUE(history.isEmpty());
    EXPECT_TRUE(committed.isEmpty());
    // The file on disk is untouched by any of the refused calls.
    EXPECT_EQ(ReadBytes(m_path), m_opened);
}

} // namespace
