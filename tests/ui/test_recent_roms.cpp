// The window's ways to a ROM besides File > Open (the recent list and a file
// dropped on it) and the status bar that says what the last command did.
#include "MainWindowFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QUrl>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;

namespace {

class RecentRomsTest : public MainWindowTest {
  public:
    void SetUp() override {
        QSettings().remove(QStringLiteral("recent/roms"));
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        QSettings().remove(QStringLiteral("recent/roms"));
    }
    QMenu* Recent() const { return Get<QMenu>("mnuRecent"); }
    // The recent entries' texts, without the separator and "Clear List".
    QStringList RecentTexts() const {
        QStringList texts;
        for (QAction* action : Recent()->actions())
            if (action->objectName().startsWith(QStringLiteral("mnuRecent")))
                texts << action->text();
        return texts;
    }
    QString Status() const { return Window->statusBar()->currentMessage(); }
    // Sends the drag-enter and drop events a file manager's drag makes.
    bool Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = Window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &drop);
        QCoreApplication::processEvents();
        return true;
    }
};

TEST_F(RecentRomsTest, OpenedRomsAreListedNewestFirstAndReopenFromTheMenu) {
    EXPECT_FALSE(Recent()->isEnabled());
    const QString first = WriteRom("first.gba");
    const QString second = WriteRom("second & co.gba");
    Open(first);
    Open(second);
    Open(first);
    EXPECT_EQ(RecentTexts(), (QStringList{"&1 first.gba", "&2 second && co.gba"}));
    EXPECT_EQ(Window->RecentRoms(), (QStringList{first, second}));

    // A new window (the next start of the program) lists the same ROMs.
    Window = std::make_unique<MainWindow>();
    EXPECT_EQ(RecentTexts(), (QStringList{"&1 first.gba", "&2 second && co.gba"}));
    ASSERT_GE(Recent()->actions().size(), 2);
    Recent()->actions()[1]->trigger();
    EXPECT_EQ(Window->LoadedFile(), second);
    EXPECT_EQ(RowCount(), static_cast<int>(Layout.TrainerCount));
    ASSERT_FALSE(RecentTexts().isEmpty());
    EXPECT_EQ(RecentTexts().front(), "&1 second && co.gba");
}

TEST_F(RecentRomsTest, TheListKeepsEightAndForgetsAFileThatIsGone) {
    QStringList many;
    for (int i = 0; i < 10; ++i)
        many << Dir.filePath(QStringLiteral("rom%1.gba").arg(i));
    QSettings().setValue(QStringLiteral("recent/roms"), many);
    Window = std::make_unique<MainWindow>();
    EXPECT_EQ(RecentTexts().size(), MainWindow::kMaxRecentRoms);

    // rom0.gba was never written: choosing it says so and drops it.
    ASSERT_FALSE(Recent()->actions().isEmpty());
    Recent()->actions()[0]->trigger();
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0].Text, many[0] + " no longer exists.");
    ASSERT_FALSE(RecentTexts().isEmpty());
    EXPECT_EQ(RecentTexts().front(), "&1 rom1.gba");
    EXPECT_EQ(Window->Document(), nullptr);

    Get<QAction>("mnuClearRecent")->trigger();
    EXPECT_TRUE(RecentTexts().isEmpty());
    EXPECT_FALSE(Recent()->isEnabled());
}

TEST_F(RecentRomsTest, ADroppedFileOpensAndOnlyOneLocalFileIsTaken) {
    const QString path = WriteRom("dropped.gba");
    EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.com/rom.gba"))}));
    EXPECT_FALSE(Drop({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
    EXPECT_EQ(Window->Document(), nullptr);

    ASSERT_TRUE(Drop({QUrl::fromLocalFile(path)}));
    EXPECT_EQ(Window->LoadedFile(), path);
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(Status(), QStringLiteral("Opened dropped.gba: %1 trainers.").arg(RowCount()));

    // A file that is not a ROM is refused by the open as File > Open refuses it.
    const QString text = Dir.filePath("notes.txt");
    ASSERT_TRUE(uitest::WriteFileBytes(text, std::vector<uint8_t>(64, 'x')));
    ASSERT_TRUE(Drop({QUrl::fromLocalFile(text)}));
    EXPECT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Window->Document(), nullptr);
}

TEST_F(RecentRomsTest, TheStatusBarSaysWhatASaveAndItsUndoDid) {
    Open(WriteRom("status.gba"));
    Type(Box("txtMusic"), "9");
    QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton);
    EXPECT_EQ(Status().toStdString(), "Saved 001 Joe: 1 byte written.");
    Type(Box("txtTrainerName"), "Zed");
    QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton);
    EXPECT_EQ(Status().toStdString(), "Saved 001 Zed: 3 bytes written.");
    Get<QAction>("mnuUndo")->trigger();
    EXPECT_EQ(Status().toStdString(), "Undid Save 001 Zed.");
    Get<QAction>("mnuRedo")->trigger();
    EXPECT_EQ(Status().toStdString(), "Redid Save 001 Zed.");
}

} // namespace
