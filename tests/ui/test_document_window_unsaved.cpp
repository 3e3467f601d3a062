// The window's question about unsaved edits before they go, from each place
// that would drop them, and no question when there are none.
#include "DocumentWindowFixture.h"

#include <QAction>
#include <QPushButton>

#include <functional>

using namespace tolvane;
using tolvane::uitest::DocumentWindow;
using tolvane::uitest::Hex;
namespace st = tolvane::samples::trainers;

namespace {

// A place that lets the shown trainer's edits go.
struct Leave {
    const char* Name;
    std::function<void(DocumentWindow&)> Run;
    // Checks the window once it went on (the answer was Save or Discard).
    std::function<void(DocumentWindow&, Choice)> WentOn;
    bool Undoes = false; // the step before the edit is undone when the edit goes
};

TEST_F(DocumentWindow, UnsavedEditsAreAskedAbout) {
    // Joe's music is 5 in the file.
    auto music = [](Choice answer) { return answer == Choice::Save ? "9" : "5"; };
    const Leave triggers[] = {
        {"another trainer selected", [](DocumentWindow& t) { t.Select(st::kFemale); },
         [](DocumentWindow& t, Choice) {
             EXPECT_EQ(t.SelectedRow(), st::kFemale);
             EXPECT_EQ(t.Box("txtID")->text(), Hex(st::kFemale, 3));
         }},
        {"Reload button",
         [](DocumentWindow& t) {
             QTest::mouseClick(t.Get<QPushButton>("cmdReload"), Qt::LeftButton);
         },
         [music](DocumentWindow& t, Choice answer) {
             EXPECT_EQ(t.SelectedRow(), st::kJoe);
             EXPECT_EQ(t.Box("txtMusic")->text(), music(answer));
         }},
        {"File Open",
         [](DocumentWindow& t) {
             t.ChooserAnswer = t.Dir.filePath("ask.gba");
             t.Trigger("mnuOpen");
         },
         [music](DocumentWindow& t, Choice answer) {
             EXPECT_EQ(t.ChooserCalls, 1);
             EXPECT_EQ(t.SelectedRow(), st::kJoe);
             EXPECT_EQ(t.Box("txtMusic")->text(), music(answer));
         }},
        {"Undo", [](DocumentWindow& t) { t.Trigger("mnuUndo"); },
         [](DocumentWindow& t, Choice) {
             EXPECT_EQ(t.Box("txtMusic")->text(), "5");
             EXPECT_TRUE(t.Get<QAction>("mnuRedo")->isEnabled());
         },
         true},
        // close() is false when the window stays.
        {"window closed",
         [](DocumentWindow& t) { EXPECT_EQ(t.Window->close(), t.Answer != Choice::Cancel); },
         [](DocumentWindow& t, Choice) { EXPECT_FALSE(t.Window->isVisible()); }},
    };
    for (const Leave& trigger : triggers) {
        for (const Choice answer : {Choice::Cancel, Choice::Discard, Choice::Save}) {
            // Undo offers no Save: it would undo the save the answer just made.
            if (trigger.Undoes && answer == Choice::Save) continue;
            SCOPED_TRACE(std::string(trigger.Name) + ", answer " +
                         std::to_string(static_cast<int>(answer)));
            Window->show();
            Answer = Choice::Discard; // the last case's edit
            const QString path = WriteRom("ask.gba");
            Open(path);
            Questions.clear();
            ChooserCalls = 0;
            const auto opened = uitest::ReadFileBytes(path);
            // A saved step first (for Undo), then the edit.
            Type(Box("txtSprite"), "3");
            Save();
            const auto saved = uitest::ReadFileBytes(path);
            Type(Box("txtMusic"), "9");
            ASSERT_TRUE(Questions.empty());

            Answer = answer;
            trigger.Run(*this);
            EXPECT_EQ(Questions,
                      std::vector<QString>{trigger.Undoes ? "Undo discards the unsaved changes "
                                                            "to 001 Joe."
                                                          : "Save changes to 001 Joe?"});
            auto expected = saved;
            if (answer == Choice::Save) expected[Record(st::kJoe, 2)] = 9;
            if (answer == Choice::Discard && trigger.Undoes) expected = opened;
            const auto now = uitest::ReadFileBytes(path);
            EXPECT_EQ(now, expected) << uitest::Differences(expected, now);
            if (answer == Choice::Cancel) {
                EXPECT_TRUE(Window->isVisible());
                EXPECT_EQ(SelectedRow(), st::kJoe);
                EXPECT_EQ(Box("txtMusic")->text(), "9");
                EXPECT_EQ(Box("txtSprite")->text(), "3");
                EXPECT_TRUE(Window->isWindowModified());
                EXPECT_EQ(ChooserCalls, 0);
            } else {
                trigger.WentOn(*this, answer);
                EXPECT_TRUE(!Window->isVisible() || !Window->isWindowModified());
            }
        }
    }
    EXPECT_TRUE(Warnings.empty());
}

// A file named by a drop, the recent list or the command line is not opened
// when the user keeps the unsaved edits: the window still works on the ROM
// that is open, under its name.
TEST_F(DocumentWindow, OpenCancelledForUnsavedEditsKeepsTheOpenRom) {
    const QString path = WriteRom("kept.gba");
    Open(path);
    auto suggestion = [this] {
        QPointer<QWidget> dialog = OpenDialog<ResizeTrainerTableDialog>();
        if (!dialog) return QString();
        const QString text = In(dialog, "txtSuggested")->text();
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return text;
    };
    const QString suggested = suggestion();
    EXPECT_NE(suggested, "N/A");
    // Another file, without free space anywhere.
    const QString full = Dir.filePath("full.gba");
    ASSERT_TRUE(uitest::WriteFileBytes(full, std::vector<uint8_t>(4 * 1024 * 1024, 0x11)));

    Type(Box("txtMusic"), "9");
    Questions.clear();
    Answer = Choice::Cancel;
    Window->OpenRomFile(full);
    EXPECT_EQ(Questions, std::vector<QString>{"Save changes to 001 Joe?"});
    EXPECT_EQ(Window->LoadedFile(), path);
    EXPECT_EQ(suggestion(), suggested);
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(DocumentWindow, NoQuestionWithoutEdits) {
    struct State {
        const char* Name;
        std::function<void(DocumentWindow&)> Make;
    };
    const State states[] = {
        {"just opened", [](DocumentWindow&) {}},
        {"after a save",
         [](DocumentWindow& t) {
             Type(t.Box("txtMusic"), "9");
             t.Save();
         }},
        {"an edit typed back",
         [](DocumentWindow& t) {
             Type(t.Box("txtMusic"), "9");
             Type(t.Box("txtMusic"), "5");
         }},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.Name);
        Window->show();
        const QString path = WriteRom("calm.gba");
        Open(path);
        s.Make(*this);
        const auto before = uitest::ReadFileBytes(path);
        EXPECT_FALSE(Window->isWindowModified());
        QTest::mouseClick(Get<QPushButton>("cmdReload"), Qt::LeftButton);
        Select(st::kFemale);
        EXPECT_EQ(SelectedRow(), st::kFemale);
        ChooserAnswer = path;
        Trigger("mnuOpen");
        EXPECT_TRUE(Window->close());
        EXPECT_TRUE(Questions.empty());
        EXPECT_EQ(uitest::ReadFileBytes(path), before);
    }
}

} // namespace
