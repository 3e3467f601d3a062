// The window where another program writes the ROM between the commit's
// temporary file and its rename, where a file is no ROM (also once it was
// opened, with a dialog beside the window), and where the ROM has a second
// name.
#include "MainWindowFixture.h"

#include "ui/RepointPartyDialog.h"
#include "ui/ResizeTrainerTableDialog.h"

#include <QPointer>
#include <QStatusBar>

#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

class FaultsWindow : public MainWindowTest {};

// Runs twice with a different answer to the changed-on-disk question: Cancel must leave the other
// program's byte and nothing else on disk, and Overwrite must write the edit around it. Each pass
// writes a fresh file with its own name, so the second pass never starts from what the first one
// left.
TEST_F(FaultsWindow, WriteBeforeTheRenameIsAskedAbout) {
    for (const Choice answer : {Choice::Cancel, Choice::Overwrite}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // Discard answers any unsaved-edits question that opening the new file raises, so the
        // previous pass's edit is dropped before this pass begins.
        Answer = Choice::Discard;
        const QString path = WriteRom(answer == Choice::Cancel ? "cancel.gba" : "over.gba");
        Open(path);
        // Cleared after the open, so that the one question counted later can only have come from
        // the save.
        Questions.clear();
        // A level of trainer 001's party, as a user types it.
        if (!Get<QWidget>("fraPokemon")->isVisible()) Get<QPushButton>("cmdSwitch")->click();
        Type(Box("txtLevel"), "42");
        // Read after typing but before saving, so this is still the file as written; the typed
        // level exists only in the window.
        const auto before = uitest::ReadFileBytes(path);
        auto theirs = before;
        // This is byte 4 of trainer kSharedA's 40-byte record. Flipping its lowest bit always
        // gives a value different from the original byte, whatever that byte holds.
        const size_t at = static_cast<size_t>(Layout.TrainerOffset + 40 * st::kSharedA + 4);
        theirs[at] ^= 0x01;
        // Another process writes in place once, when the temporary file is complete.
        bool written = false;
        // The hook is called at each commit step. It acts on the first TempSynced step only and
        // always returns an empty Status, so the commit goes on to its rename after the file under
        // it has changed.
        Window->Document()->SetStepHook([&](CommitStep step) {
            // The written flag makes the outside write happen once, even if TempSynced comes again
            // within the same save.
            if (step != CommitStep::TempSynced || written) return Status{};
            written = true;
            // The byte is written by a forked process, so the change really comes from another
            // program. The child opens the ROM's own path, not the temporary file, and writes one
            // byte in place. It leaves through _exit, so none of the test process's exit handlers
            // run in the child.
            const pid_t child = ::fork();
            if (child == 0) {
                const int fd = ::open(path.toStdString().c_str(), O_WRONLY);
                ::_exit(fd >= 0 && ::pwrite(fd, &theirs[at], 1, static_cast<off_t>(at)) == 1 ? 0
                                                                                             : 1);
            }
            // Waiting for the child makes its write finish before the hook returns, and so before
            // the commit looks at the file again.
            int status = 0;
            ::waitpid(child, &status, 0);
            return Status{};
        });
        Answer = answer;
        Save();
        // Exactly one question is raised, and it starts with the file's name followed by
        // kChangedOnDiskText.
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_TRUE(Questions[0].startsWith(QFileInfo(path).fileName() +
                                            QString::fromLatin1(kChangedOnDiskText)))
            << Questions[0].toStdString();
        const auto now = uitest::ReadFileBytes(path);
        // After Cancel the file equals theirs: their flipped bit is there and the typed level is
        // not. The window still holds the edit as unsaved.
        if (answer == Choice::Cancel) {
            EXPECT_EQ(now, theirs) << uitest::Differences(theirs, now);
            EXPECT_TRUE(Window->isWindowModified());
        } else {
            // Overwritten: their byte stays, and the edit is in.
            EXPECT_EQ(now[at], theirs[at]);
            // Besides their byte, the file must now also differ from theirs, because the level
            // edit was written.
            EXPECT_NE(now, theirs);
            EXPECT_FALSE(Window->isWindowModified());
        }
        // The hook captures path, theirs and written by reference, and these go out of scope at
        // the end of the pass. Removing it keeps later saves from calling into them.
        Window->Document()->SetStepHook(nullptr);
    }
}

// The first file is only the first 0xC0 bytes of a sample ROM. The second is a sample grown to 1
// GiB (1 << 30 bytes), which is past the 32 MiB the message names. Each open must give one warning
// starting with its message and leave no document.
TEST_F(FaultsWindow, FilesThatCannotBeRomsAreNotOpened) {
    const QString sample = WriteRom("sample.gba");
    auto header = uitest::ReadFileBytes(sample);
    header.resize(0xC0);
    const QString shortFile = Dir.filePath("header.gba");
    ASSERT_TRUE(uitest::WriteFileBytes(shortFile, header));
    const QString huge = Dir.filePath("huge.gba");
    std::filesystem::copy_file(sample.toStdString(), huge.toStdString());
    std::filesystem::resize_file(huge.toStdString(), std::uintmax_t{1} << 30);
    const struct {
        QString Path;
        QString Message;
    } cases[] = {
        {shortFile, "The file is too short for a FireRed/LeafGreen ROM"},
        {huge, "The file is larger than 32 MiB: it is no GBA ROM image."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        Warnings.clear();
        Open(c.Path);
        ASSERT_EQ(Warnings.size(), 1u);
        EXPECT_TRUE(Warnings[0].Text.startsWith(c.Message)) << Warnings[0].Text.toStdString();
        EXPECT_EQ(Window->Document(), nullptr);
    }
    // The refused short file is left byte for byte as it was written.
    EXPECT_EQ(uitest::ReadFileBytes(shortFile), header);
}

// Runs once with the Repoint dialog (amount false) and once with the Edit Trainer Amount dialog
// (amount true). The ROM is swapped for a non-ROM while the dialog is open, then OK is pressed.
TEST_F(FaultsWindow, DialogLeftOpenWhenTheRomWentAwayWritesNothing) {
    for (const bool amount : {false, true}) {
        SCOPED_TRACE(amount ? "Edit Trainer Amount" : "Repoint");
        Warnings.clear();
        Questions.clear();
        Answer = Choice::Discard;
        const QString path = WriteRom("gone.gba");
        Open(path);
        if (amount) {
            Get<QAction>("mnuEditAmount")->trigger();
        } else {
            if (!Get<QWidget>("fraPokemon")->isVisible()) Get<QPushButton>("cmdSwitch")->click();
            QTest::mouseClick(Get<QPushButton>("cmdRepoint"), Qt::LeftButton);
        }
        // The newest RelocationDialog child is the one just opened. QPointer becomes null if the
        // dialog is deleted, which the later checks rely on.
        QPointer<RelocationDialog> dialog = Window->findChildren<RelocationDialog*>().last();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Waits at most 400 × 5 ms = 2 s for the dialog's pending search to finish before typing
        // into it.
        for (int i = 0; i < 400 && dialog->SearchPending(); ++i)
            QTest::qWait(5);
        auto* ok = dialog->findChild<QPushButton*>("cmdOK");
        // The values are typed in hex. The amount dialog gets one more trainer than the table
        // holds and the table's own offset. The repoint dialog gets FreeFFOffset.
        if (amount)
            Type(dialog->findChild<QLineEdit*>("txtNewAmount"),
                 QString::number(Layout.TrainerCount + 1, 16));
        Type(dialog->findChild<QLineEdit*>("txtNewOffset"),
             QString::number(amount ? Layout.TrainerOffset : Layout.FreeFFOffset, 16));
        // OK must be enabled at this point, so its being off later can only come from the ROM
        // going away.
        ASSERT_TRUE(ok->isEnabled());

        // Another program puts a file that is no ROM in its place; read
        // again, it cannot be opened, and the window lets go of it.
        const std::vector<uint8_t> noRom(4 * 1024 * 1024, 0x11);
        // The ROM is replaced whole, by writing a second file and renaming it over the path,
        // rather than written in place. It becomes 4 MiB of 0x11 bytes, which cannot be opened as
        // a ROM.
        ASSERT_TRUE(uitest::WriteFileBytes(path + ".new", noRom));
        std::filesystem::rename(path.toStdString() + ".new", path.toStdString());
        // Reload answers the single question about the changed file. Reading the file again fails,
        // so the document goes away and a second warning names error 9 and the step that was
        // attempted.
        Answer = Choice::Reload;
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Window->Document(), nullptr);
        ASSERT_EQ(Warnings.size(), 2u);
        EXPECT_EQ(Warnings[1].Text.section("\r\n", 0, 0),
                  amount ? "Error 9 while resizing the trainer table."
                         : "Error 9 while repointing the party.");

        // The dialog stays, with nothing left to write to: its OK is off and
        // the file stays theirs.
        ASSERT_TRUE(dialog);
        // With no document, OK is disabled, and a click on it anyway adds no warning or question
        // and writes nothing.
        EXPECT_FALSE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(Warnings.size(), 2u);
        EXPECT_EQ(Questions.size(), 1u);
        EXPECT_EQ(uitest::ReadFileBytes(path), noRom);
        // Closing the dialog and running the deferred deletes removes it before the next pass
        // opens another dialog.
        if (dialog) dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A second hard link is made before opening, so the file has two names, and the status bar must
// say so.
TEST_F(FaultsWindow, SecondNameIsToldAtOpen) {
    const QString path = WriteRom("linked.gba");
    std::filesystem::create_hard_link(path.toStdString(), Dir.filePath("other.gba").toStdString());
    Open(path);
    EXPECT_TRUE(Window->statusBar()->currentMessage().contains("2 names (hard links)"))
        << Window->statusBar()->currentMessage().toStdString();
}

} // namespace
