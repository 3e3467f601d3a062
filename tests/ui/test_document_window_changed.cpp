// The window's question when another program changed the ROM file, for every
// command that commits, and undo after such a change. Every write is checked
// against the whole file.
#include "DocumentWindowFixture.h"

#include "ui/BatchEditDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <functional>

using namespace tolvane;
using tolvane::uitest::DocumentWindow;
using tolvane::uitest::Hex;
using tolvane::uitest::kThreeMembers;
namespace st = tolvane::samples::trainers;

namespace {

TEST_F(DocumentWindow, FileChangedByAnotherProgram) {
    for (const Choice answer : {Choice::Cancel, Choice::Overwrite, Choice::Reload}) {
        SCOPED_TRACE(static_cast<int>(answer));
        Answer = Choice::Discard; // the last case's edit
        const QString path = WriteRom("shared.gba");
        Open(path);
        Questions.clear();
        ShowPokemonPanel();
        Type(Box("txtLevel"), "42");

        // The other program renames another trainer: one byte, in a file of its own.
        auto other = uitest::ReadFileBytes(path);
        const size_t nameAt = Record(st::kSharedA, 4);
        QString name = QString::fromStdString(samples::SampleTrainerName(st::kSharedA));
        const bool startsWithZ = name.startsWith(u'Z');
        other[nameAt] = static_cast<uint8_t>(0xBB + (startsWithZ ? 'Y' : 'Z') - 'A');
        name[0] = startsWithZ ? u'Y' : u'Z';
        ASSERT_TRUE(uitest::WriteFileBytes(path + ".new", other));
        std::filesystem::rename(path.toStdString() + ".new", path.toStdString());
        auto edited = other;
        PutU16(&edited[Member(st::kJoe, 0, 2)], 42);
        ASSERT_NE(edited, other);

        Answer = answer;
        Save();
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_TRUE(Questions[0].startsWith(
            "shared.gba was changed by another program since Tolvane read it."))
            << Questions[0].toStdString();
        const auto& expected = answer == Choice::Overwrite ? edited : other;
        auto now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
        EXPECT_TRUE(Warnings.empty());
        EXPECT_EQ(Box("txtLevel")->text(), "42");
        EXPECT_EQ(Window->isWindowModified(), answer != Choice::Overwrite);

        if (answer == Choice::Reload) {
            // The list reads the other program's name; the edit waits for a save.
            EXPECT_EQ(Line(st::kSharedA), "002\t" + name);
            EXPECT_EQ(SelectedRow(), st::kJoe);
            Save();
            EXPECT_EQ(Questions.size(), 1u);
            now = uitest::ReadFileBytes(path);
            EXPECT_EQ(now, edited) << uitest::Differences(edited, now);
            EXPECT_FALSE(Window->isWindowModified());
        }
    }
}

// Every command that commits meets a file another program replaced with the
// same question, after the command has returned; Overwrite makes it again over
// the other program's file, Reload reads that file so that the next try goes
// through without a question, Cancel leaves it.
struct CommittingCommand {
    const char* Name;
    std::function<void(DocumentWindow&)> Prepare; // all but the click that commits
    std::function<void(DocumentWindow&)> Commit;
    bool KeepsRequest;   // a refused request waits in the boxes or its dialog
    const char* Refusal; // what its dialog says after Cancel or Reload, if anything
};

TEST_F(DocumentWindow, EveryCommittingCommandAsksWhenTheFileChanged) {
    static QPointer<QWidget> dialog;
    auto openBatch = [](DocumentWindow& t) {
        t.Trigger("mnuBatchEdit");
        dialog = t.Window->findChild<BatchEditDialog*>();
        ASSERT_TRUE(dialog);
        dialog->findChild<QRadioButton*>(QStringLiteral("optRange"))->setChecked(true);
        Type(In(dialog, "txtRange"), QStringLiteral("000-00C"));
        Type(In(dialog, "txtSetFlags"), QStringLiteral("80"));
    };
    const CommittingCommand commands[] = {
        {"Save",
         [](DocumentWindow& t) {
             t.ShowPokemonPanel();
             Type(t.Box("txtLevel"), "42");
         },
         [](DocumentWindow& t) { t.Save(); }, true, nullptr},
        {"Repoint",
         [](DocumentWindow& t) {
             t.Select(kThreeMembers);
             dialog = t.OpenDialog<RepointPartyDialog>();
             ASSERT_TRUE(dialog);
             Type(In(dialog, "txtNewOffset"), Hex(t.Layout.FreeFFOffset));
         },
         [](DocumentWindow&) { ClickOk(dialog); }, true, "Error 9 while repointing the party."},
        {"Edit Trainer Amount",
         [](DocumentWindow& t) {
             dialog = t.OpenDialog<ResizeTrainerTableDialog>();
             ASSERT_TRUE(dialog);
             Type(In(dialog, "txtNewAmount"), QString::number(t.Layout.TrainerCount + 5, 16));
             Type(In(dialog, "txtNewOffset"), Hex(t.Layout.TrainerOffset));
         },
         [](DocumentWindow&) { ClickOk(dialog); }, true,
         "Error 9 while resizing the trainer table."},
        {"Batch Edit", openBatch,
         [](DocumentWindow&) {
             auto* ok = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                            ->button(QDialogButtonBox::Ok);
             ASSERT_TRUE(ok->isEnabled());
             QTest::mouseClick(ok, Qt::LeftButton);
         },
         false, nullptr},
    };
    auto closeDialog = [] {
        if (dialog) dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const CommittingCommand& command : commands) {
        SCOPED_TRACE(command.Name);
        // What the command writes when nobody else touches the file.
        Answer = Choice::Discard;
        const QString path = WriteRom("changed.gba");
        const auto opened = uitest::ReadFileBytes(path);
        Open(path);
        command.Prepare(*this);
        command.Commit(*this);
        closeDialog();
        const auto alone = uitest::ReadFileBytes(path);
        ASSERT_NE(alone, opened);
        // The same over another program's file: its bytes where the command
        // writes none.
        std::vector<uint8_t> both;
        auto over = [&](const std::vector<uint8_t>& theirs) {
            both = theirs;
            for (size_t i : tolvane::testing::ChangedOffsets(opened, alone))
                both[i] = alone[i];
        };

        for (const Choice answer : {Choice::Cancel, Choice::Overwrite, Choice::Reload}) {
            SCOPED_TRACE(static_cast<int>(answer));
            Answer = Choice::Discard;
            ASSERT_TRUE(uitest::WriteFileBytes(path, opened));
            Open(path);
            command.Prepare(*this);
            Questions.clear();
            Warnings.clear();

            // The other program renames another trainer, in a file of its own.
            auto theirs = opened;
            theirs[Record(st::kSharedA, 4)] ^= 1;
            ASSERT_TRUE(uitest::WriteFileBytes(path + ".new", theirs));
            std::filesystem::rename(path.toStdString() + ".new", path.toStdString());
            over(theirs);

            Answer = answer;
            command.Commit(*this);
            ASSERT_EQ(Questions.size(), 1u);
            EXPECT_EQ(Questions[0],
                      "changed.gba was changed by another program since Tolvane read it.\n\n"
                      "Reload reads it again: nothing is written, and your unsaved edits stay in "
                      "the boxes.\nOverwrite writes the bytes you changed over it; the rest of "
                      "the other program's work stays.");
            const auto& expected = answer == Choice::Overwrite ? both : theirs;
            auto now = uitest::ReadFileBytes(path);
            EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
            EXPECT_EQ(Get<QAction>("mnuUndo")->isEnabled(), answer == Choice::Overwrite);
            if (answer == Choice::Overwrite || !command.Refusal) {
                EXPECT_TRUE(Warnings.empty());
            } else {
                ASSERT_EQ(Warnings.size(), 1u);
                EXPECT_EQ(Warnings[0].Text.section("\r\n", 0, 0), command.Refusal);
            }

            if (answer == Choice::Reload) {
                // Read again: the next try writes over their file and asks nothing.
                if (!command.KeepsRequest) command.Prepare(*this);
                command.Commit(*this);
                EXPECT_EQ(Questions.size(), 1u);
                now = uitest::ReadFileBytes(path);
                EXPECT_EQ(now, both) << uitest::Differences(both, now);
            }
            closeDialog();
        }
    }
}

TEST_F(DocumentWindow, UndoAfterAnotherProgramChangedTheFile) {
    for (const Choice answer : {Choice::Cancel, Choice::Reload}) {
        SCOPED_TRACE(static_cast<int>(answer));
        Questions.clear();
        const QString path = WriteRom("undo.gba");
        Open(path);
        const auto opened = uitest::ReadFileBytes(path);
        ShowPokemonPanel();
        Type(Box("txtLevel"), "42");
        Save();
        const QString level = QString::number(opened[Member(st::kJoe, 0, 2)]);

        // Another program renames another trainer, in a file of its own.
        auto other = uitest::ReadFileBytes(path);
        other[Record(st::kSharedA, 4)] ^= 1;
        ASSERT_TRUE(uitest::WriteFileBytes(path + ".new", other));
        std::filesystem::rename(path.toStdString() + ".new", path.toStdString());

        Answer = answer;
        Keys(Qt::Key_Z);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_TRUE(Questions[0].startsWith("undo.gba" + QString(kChangedOnDiskText)));
        auto expected = other;
        if (answer == Choice::Reload)
            std::copy_n(opened.begin() + static_cast<ptrdiff_t>(Member(st::kJoe, 0, 2)), 2,
                        expected.begin() + static_cast<ptrdiff_t>(Member(st::kJoe, 0, 2)));
        auto now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
        EXPECT_EQ(Box("txtLevel")->text(), answer == Choice::Reload ? level : "42");
        EXPECT_EQ(ActionText(answer == Choice::Reload ? "mnuRedo" : "mnuUndo"),
                  answer == Choice::Reload ? "Redo Save 001 Joe" : "Undo Save 001 Joe");
        EXPECT_TRUE(Warnings.empty());
        if (answer != Choice::Reload) continue;

        // The window saves on the file as it now is.
        Type(Box("txtLevel"), "43");
        Save();
        PutU16(&expected[Member(st::kJoe, 0, 2)], 43);
        now = uitest::ReadFileBytes(path);
        EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
        EXPECT_EQ(Questions.size(), 1u);
        EXPECT_FALSE(Get<QAction>("mnuRedo")->isEnabled());
    }
}

} // namespace
