// Every command says in the status bar what it did, even one that changes
// only the boxes, and a search that finds nothing says so: the message of the
// command before never stays behind as if it were this one's.
#include "MainWindowFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

class StatusTest : public MainWindowTest {
  public:
    QString Status() const { return Window->statusBar()->currentMessage(); }
    // "001 Joe", as the list shows the trainer.
    QString Label(int trainer) const { return Line(trainer).replace(u'\t', u' '); }
};

TEST_F(StatusTest, EveryCommandSaysWhatItDid) {
    const QString path = WriteRom("status.gba");
    Open(path);
    const auto before = uitest::ReadFileBytes(path);
    struct Case {
        const char* Name;
        int Trainer;
        std::function<void(StatusTest&)> Run;
        std::function<QString(const StatusTest&)> Expected;
    };
    const Case cases[] = {
        {"Copy Party", st::kJoe, [](StatusTest& t) { t.Get<QAction>("mnuCopyParty")->trigger(); },
         [](const StatusTest& t) { return "Copied the party of " + t.Label(st::kJoe) + "."; }},
        {"Paste Party", st::kFullParty,
         [](StatusTest& t) { t.Get<QAction>("mnuPasteParty")->trigger(); },
         [](const StatusTest& t) {
             return "Pasted a party of 2 members into " + t.Label(st::kFullParty) +
                    "; Save writes it.";
         }},
        {"Randomize", st::kJoe, [](StatusTest& t) { t.Get<QAction>("mnuRandomize")->trigger(); },
         [](const StatusTest& t) {
             return "Randomized " + t.Label(st::kJoe) + "; Save writes it.";
         }},
        {"Erase", st::kJoe, [](StatusTest& t) { t.Get<QAction>("mnuErase")->trigger(); },
         [](const StatusTest& t) { return "Erased " + t.Label(st::kJoe) + "; Save writes it."; }},
        {"Reload", st::kJoe,
         [](StatusTest& t) { QTest::mouseClick(t.Get<QPushButton>("cmdReload"), Qt::LeftButton); },
         [](const StatusTest& t) { return "Reloaded " + t.Label(st::kJoe) + "."; }},
        {"search without a match", st::kJoe, [](StatusTest& t) { Type(t.Box("txtSearch"), "Qzx"); },
         [](const StatusTest&) { return QStringLiteral("No trainer name begins with \"Qzx\"."); }},
    };
    Get<QAction>("mnuCopyParty")->trigger(); // Joe's party, for the paste
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Unsaved edits would ask first: each command starts from the ROM.
        Answer = Choice::Discard;
        Select(c.Trainer);
        Window->statusBar()->showMessage(QStringLiteral("the last command's words"));
        c.Run(*this);
        EXPECT_EQ(Status(), c.Expected(*this));
        EXPECT_TRUE(Warnings.empty());
    }
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
}

} // namespace
