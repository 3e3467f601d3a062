// The name completer, the file dialogs, the About box and the pictures,
// driven as a user would: real widgets on the offscreen platform, keys and
// mouse through QTest. The spin arrows are in test_controls_spin_arrows.cpp.
#include "ui/AboutDialog.h"
#include "ui/Pictures.h"
#include "ui/controls/FileDialogs.h"
#include "ui/controls/NameCompleter.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace tolvane;

// Receives the pages the About box opens instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // Each address handed to Open, in the order it came; the About test expects none after Esc and
    // exactly one after the web button.
    QList<QUrl> urls;
  public slots:
    // QDesktopServices::setUrlHandler calls this by its name "Open", so it must stay a slot with
    // this name and a QUrl parameter.
    void Open(const QUrl& url) { urls << url; }
};

namespace {

// ----------------------------------------------------------- NameCompleter

const QStringList kMoves = {QStringLiteral("--------"), QStringLiteral("Rockfall"),
                            QStringLiteral("Rock"), QStringLiteral("Tackle"),
                            QStringLiteral("Rock Slide")};

// Two combo boxes with a NameCompleter each share one list model, and a plain line edit beside
// them is where focus goes to leave a box.
class ComboTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        for (auto*& b : boxes) {
            b = new QComboBox(&window);
            // Both boxes use this one model, so the sharing test can check that each box keeps its
            // own current index and that nothing typed adds a row.
            b->setModel(&model); // one list for every box
            layout->addWidget(b);
            // Not kept in a member; the tests see the completer only through how the box answers
            // keys and focus.
            new NameCompleter(b);
        }
        other = new QLineEdit(&window);
        layout->addWidget(other);
        // Focus starts outside the boxes, so the Enter call below is a real focus-in and its
        // select-all runs.
        other->setFocus(); // the window opens with the focus outside the boxes
        window.show();
        QApplication::setActiveWindow(&window);
        // Keys and focus changes only reach a window that is active, so the tests would see
        // nothing happen if this wait failed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Tests that type straight away, such as the Tab test, rely on the first box already
        // having the focus here.
        Enter(boxes[0]);
    }
    void Enter(QComboBox* b) {
        b->setFocus(Qt::OtherFocusReason);
        // Lets the focus-in handling finish before the next key is sent; without it the select-all
        // on entering could come after the typing.
        QApplication::processEvents();
    }
    void Leave() {
        other->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    // The completer shows the completed tail as selected text, so this is the part the user did
    // not type.
    static std::string Selected(QComboBox* b) {
        return b->lineEdit()->selectedText().toStdString();
    }

    // Row 0, "--------", is what a box falls back to when the typed text matches no entry.
    QStringListModel model{kMoves};
    QWidget window;
    QComboBox* boxes[2] = {};
    QLineEdit* other = nullptr;
};

struct ComboCase {
    const char* name;
    std::function<void(QComboBox*)> keys;
    const char* text;
    const char* selected;
    int index;
};

TEST_F(ComboTest, TypingCompletesAndKeysBehave) {
    // The helpers build key sequences; then runs one sequence after another, so a case can mix
    // typing with single keys.
    auto type = [](const char* s) { return [s](QComboBox* b) { QTest::keyClicks(b, s); }; };
    auto then = [](std::function<void(QComboBox*)> a, std::function<void(QComboBox*)> z) {
        return [a, z](QComboBox* b) {
            a(b);
            z(b);
        };
    };
    auto key = [](Qt::Key k) { return [k](QComboBox* b) { QTest::keyClick(b, k); }; };
    // Each case gives the text, the selected tail and the index afterwards. "roc" matches
    // "Rockfall" at row 1 before "Rock" at row 2, so the box shows "Rockfall" with "kfall"
    // selected, the five letters after the three typed. "xyz" matches nothing and leaves index 0
    // from the reset.
    const ComboCase cases[] = {
        {"completes in the entry's case", type("roc"), "Rockfall", "kfall", 1},
        {"typing on keeps completing", type("rock s"), "Rock Slide", "lide", 4},
        {"no entry leaves the text", type("xyz"), "xyz", "", 0},
        {"backspace does not complete", then(type("roc"), key(Qt::Key_Backspace)), "Roc", "", 1},
        {"delete does not complete", then(type("roc"), key(Qt::Key_Delete)), "Roc", "", 1},
        {"typing after backspace completes",
         then(then(type("roc"), key(Qt::Key_Backspace)), type("k")), "Rockfall", "fall", 1},
        {"enter picks the exactly typed entry", then(type("rock"), key(Qt::Key_Return)), "Rock", "",
         2},
        {"enter on a partial name keeps the completion", then(type("roc"), key(Qt::Key_Enter)),
         "Rockfall", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox* b = boxes[0];
        // Each case starts at row 0 with everything selected, so the typed keys replace the
        // previous case's text instead of adding to it.
        b->setCurrentIndex(0);
        Enter(b);
        b->lineEdit()->selectAll();
        c.keys(b);
        EXPECT_EQ(b->currentText().toStdString(), c.text);
        EXPECT_EQ(Selected(b), c.selected);
        EXPECT_EQ(b->currentIndex(), c.index);
    }
    EXPECT_EQ(model.rowCount(), kMoves.size()); // nothing typed was added to the list
}

TEST_F(ComboTest, EnteringSelectsAllAndEnterThenOnlyMovesTheCaret) {
    QComboBox* b = boxes[0];
    b->setCurrentIndex(3);
    // Leave first, so that entering again is a fresh focus-in that selects "Tackle" whole.
    Leave();
    Enter(b);
    EXPECT_EQ(Selected(b), "Tackle");
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(b->currentIndex(), 3);
    EXPECT_EQ(Selected(b), "");
    // 6 is the length of "Tackle": Return drops the selection and puts the caret at the end of the
    // text.
    EXPECT_EQ(b->lineEdit()->cursorPosition(), 6);
    EXPECT_TRUE(b->hasFocus()); // Enter ends in the box
}

TEST_F(ComboTest, LeavingAlwaysLeavesAnEntrySelected) {
    struct Case {
        const char* name;
        const char* typed;
        bool backspace;
        const char* text;
        int index;
    };
    // "ta" completes to "Tackle" with "ckle" selected; Backspace removes only that selection,
    // leaving "ta", and leaving the box then takes the first entry starting with it, row 3. "xyz"
    // matches nothing, so leaving takes row 0.
    const Case cases[] = {
        {"no match takes the first entry", "xyz", false, "--------", 0},
        {"a cut-back prefix takes its first entry", "ta", true, "Tackle", 3},
        {"a completed entry stays", "rock s", false, "Rock Slide", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox* b = boxes[0];
        // Starting at row 2 makes a fall back to row 0 visible as a change, not as a leftover from
        // the last case.
        b->setCurrentIndex(2);
        Enter(b);
        b->lineEdit()->selectAll();
        QTest::keyClicks(b, c.typed);
        if (c.backspace) QTest::keyClick(b, Qt::Key_Backspace);
        Leave();
        EXPECT_EQ(b->currentText().toStdString(), c.text);
        EXPECT_EQ(b->currentIndex(), c.index);
        EXPECT_EQ(Selected(b), "");
    }
}

TEST_F(ComboTest, TabAcceptsAndMovesOn) {
    QComboBox* b = boxes[0];
    // "Rockfall" comes before "Rock" in the list, but the typed "rock" matches "Rock" exactly, and
    // Tab keeps that entry, as Return does.
    QTest::keyClicks(b, "rock");
    QTest::keyClick(b, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(b->currentIndex(), 2);
    EXPECT_EQ(b->currentText(), QStringLiteral("Rock"));
    EXPECT_FALSE(b->hasFocus());
}

TEST_F(ComboTest, BoxesSharingAListKeepTheirOwnSelection) {
    // Watches the first box's activated signal; the test ends by expecting no emissions, though
    // both boxes took an entry by completion and Return.
    QSignalSpy activated(boxes[0], &QComboBox::activated);
    QTest::keyClicks(boxes[0], "tack");
    QTest::keyClick(boxes[0], Qt::Key_Return);
    Enter(boxes[1]);
    QTest::keyClicks(boxes[1], "rock");
    QTest::keyClick(boxes[1], Qt::Key_Return);
    Leave();
    EXPECT_EQ(boxes[0]->currentIndex(), 3);
    EXPECT_EQ(boxes[1]->currentIndex(), 2);
    EXPECT_EQ(boxes[0]->currentText(), QStringLiteral("Tackle"));
    EXPECT_EQ(model.rowCount(), kMoves.size());
    EXPECT_EQ(activated.count(), 0); // completion is not the user choosing from the list
}

// --------------------------------------------------------- FileDialogs

TEST(FileDialogs, FilterTextBecomesQtNameFilters) {
    struct Case {
        const char* filter;
        QStringList want;
    };
    // Each filter is description and patterns separated by "|". Semicolons between patterns become
    // spaces, "*.*" becomes "*", and a plain description such as "Data" gets its patterns in
    // parentheses. A description with no pattern after it, and an empty string, give no filters.
    const Case cases[] = {
        {"GameBoy Advance ROMs (*.gba, *.agb, *.bin)|*.gba;*.agb;*.bin|",
         {"GameBoy Advance ROMs (*.gba *.agb *.bin)"}},
        {"Tolvane Data (*.tvd)|*.tvd|", {"Tolvane Data (*.tvd)"}},
        {"Tolvane Data (*.tvd)|*.tvd", {"Tolvane Data (*.tvd)"}}, // no final "|"
        {"Data|*.tvd|All files|*.*|", {"Data (*.tvd)", "All files (*)"}},
        {"Only a description|", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(FileDialogs::NameFilters(QString::fromLatin1(c.filter)), c.want);
    }
}

TEST(FileDialogs, DefaultExtensionOnlyForNamesWithoutOne) {
    // An extension is added only when the file name itself has none. The dot in the folder "v1.2"
    // does not count, a trailing dot is not doubled, and the leading dot of ".hidden" does not
    // count. An empty path stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/trainer", "/tmp/trainer.tvd"},
        {"/tmp/trainer.tvd", "/tmp/trainer.tvd"},
        {"/tmp/trainer.bak", "/tmp/trainer.bak"},
        {"/tmp/trainer.", "/tmp/trainer.tvd"},
        {"/tmp/v1.2/trainer", "/tmp/v1.2/trainer.tvd"},
        {".hidden", ".hidden.tvd"},
        {"", ""},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(FileDialogs::AddDefaultExtension(QString::fromLatin1(in), QStringLiteral("tvd")),
                  QString::fromLatin1(want));
    }
}

// Runs `act` on the file dialog once it is showing.
void WhenDialogShows(std::function<void(QFileDialog*)> act) {
    // ShowOpen and ShowSave block in the dialog's own event loop, so the action is queued before
    // calling them and runs from inside that loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

TEST(FileDialogs, OpenRemembersItsFolderAndCancelGivesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rom = dir.filePath(QStringLiteral("game.gba"));
    QFile file(rom);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString filter =
        QStringLiteral("GameBoy Advance ROMs (*.gba, *.agb, *.bin)|*.gba;*.agb;*.bin|");

    FileDialogs dialog;
    WhenDialogShows([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Open ROM"));
        d->selectFile(rom);
        static_cast<QDialog*>(d)->accept(); // QFileDialog::accept, with its checks
    });
    EXPECT_EQ(dialog.ShowOpen(nullptr, QStringLiteral("Open ROM"), dir.path(), filter,
                              FileDialogs::OpenFlags),
              rom);

    // The second call passes no folder, so the folder it opens in can only come from the file
    // picked the first time.
    QString startedIn;
    WhenDialogShows([&](QFileDialog* d) {
        startedIn = d->directory().absolutePath();
        d->reject();
    });
    EXPECT_EQ(dialog.ShowOpen(nullptr, {}, {}, filter, FileDialogs::OpenFlags), QString());
    EXPECT_EQ(startedIn, QDir(dir.path()).absolutePath());
    // Cancelling returns an empty path but keeps the earlier pick as the remembered path.
    EXPECT_EQ(dialog.LastPath(), rom);
}

TEST(FileDialogs, SaveProposesTheNameAndAddsTheExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileDialogs dialog;
    QString proposed;
    WhenDialogShows([&](QFileDialog* d) {
        proposed = QFileInfo(d->selectedFiles().value(0)).completeBaseName();
        static_cast<QDialog*>(d)->accept(); // QFileDialog::accept, with its checks
    });
    // The name holds a NUL character followed by junk. The dialog proposes only the part before
    // the NUL, and the saved path then gains ".tvd" from the filter.
    const QString name = QStringLiteral("LASS MIRA") + QChar(u'\0') + QStringLiteral("junk");
    const QString path = dialog.ShowSave(nullptr, QStringLiteral("Export"), name, dir.path(),
                                         QStringLiteral("Tolvane Data (*.tvd)|*.tvd|"),
                                         FileDialogs::OverwritePrompt);
    EXPECT_EQ(proposed, QStringLiteral("LASS MIRA"));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("LASS MIRA.tvd")));
    // Saving leaves the remembered path empty, because only ShowOpen sets it.
    EXPECT_EQ(dialog.LastPath(), QString()); // only opening is remembered
}

// ---------------------------------------------------------------- About box

TEST(About, ShowsNameVersionAndNotice) {
    AboutDialog about;
    // The box keeps a fixed size of 412 by 145; the checks below measure each part against this
    // width.
    EXPECT_EQ(about.size(), QSize(412, 145));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.lblAppName->text(), QStringLiteral("Tolvane"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("v" TOLVANE_VERSION));
    EXPECT_EQ(about.lblDescription->text(),
              QStringLiteral("Edits trainers in a Pok\u00E9mon Advance ROM."));
    EXPECT_EQ(about.lblCopyright->text(), QStringLiteral("  %1  ").arg(LegalNotice()));
    EXPECT_TRUE(LegalNotice().startsWith(QStringLiteral("Copyright \u00A9 ")));
    EXPECT_TRUE(LegalNotice().contains(QStringLiteral("Tolvane")));
    // the notice stays inside the box
    about.show();
    EXPECT_LE(about.lblCopyright->geometry().right(), about.width());
    EXPECT_LE(about.lblVersion->geometry().right(), about.width());
    // The form's layout puts each part where the box always had it (a
    // caption by its corner; a pixel or two of play).
    const struct {
        const char* Part;
        QPoint At;
    } places[] = {{"imgIcon", {16, 8}},         {"lblAppName", {64, 16}},
                  {"lblDescription", {16, 64}}, {"lblCopyright", {14, 99}},
                  {"cmdWeb", {248, 116}},       {"cmdOK", {328, 116}}};
    // Each named part must be found and must sit within a Manhattan distance of 2 pixels from its
    // place. For example, "cmdOK" at (329, 117) would pass, and (330, 117) would not.
    for (const auto& place : places) {
        const QWidget* part = about.findChild<QWidget*>(QString::fromLatin1(place.Part));
        ASSERT_NE(part, nullptr) << place.Part;
        EXPECT_LE((part->pos() - place.At).manhattanLength(), 2) << place.Part;
    }
    // The version label is right-aligned 5 pixels in from the box's right edge, near y 32, and
    // ends by y 48.
    EXPECT_EQ(about.lblVersion->geometry().right(), about.width() - 5);
    EXPECT_LE(std::abs(about.lblVersion->y() - 32), 2);
    // The version reads as the window's text does, whole, above the band's line.
    EXPECT_GE(about.lblVersion->fontInfo().pixelSize(), 11);
    EXPECT_GE(about.lblVersion->height(), about.lblVersion->sizeHint().height());
    EXPECT_LE(about.lblVersion->geometry().bottom(), 48);
}

TEST(About, EscClosesOnlyWebOpensThePageOkCloses) {
    UrlCatcher catcher;
    // Sends https addresses to the catcher instead of a browser; it is unset again before the test
    // ends, so later opens do not reach this object.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    AboutDialog about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // Esc rejects the dialog, and no address is opened.
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Rejected);
    EXPECT_TRUE(catcher.urls.isEmpty());

    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // The web button opens its page and leaves the box open; only OK then closes it, as Accepted.
    QTest::mouseClick(about.cmdWeb, Qt::LeftButton);
    EXPECT_TRUE(about.isVisible());
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(QString::fromLatin1(kWebAddress)));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// ---------------------------------------------------------------- pictures

TEST(Pictures, EveryPictureIsCompiledInAtItsSize) {
    // The loop covers -1 through 7, one past each end of 0..6. Every flag is 16 by 11, and an
    // index outside 0..6 gives the same picture as index 0.
    for (int i = -1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        const QPixmap flag = FlagPicture(i);
        EXPECT_EQ(flag.size(), QSize(16, 11));
        if (i < 0 || i > 6) {
            EXPECT_EQ(flag.toImage(), FlagPicture(0).toImage());
        }
    }
    // Two indexes within the range give different pictures, so the fallback is not simply the same
    // picture for every index.
    EXPECT_NE(FlagPicture(1).toImage(), FlagPicture(6).toImage());
    EXPECT_EQ(BannerPicture().size(), QSize(620, 108));
    EXPECT_EQ(AlertIcon().size(), QSize(16, 16));
    EXPECT_EQ(SearchIcon().size(), QSize(15, 15));
    const QList<QSize> sizes = AppIcon().availableSizes();
    // The application icon must offer each of the 16, 32 and 48 pixel sizes.
    for (int s : {16, 32, 48})
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    EXPECT_FALSE(AppIcon().pixmap(32, 32).isNull());
}

} // namespace

#include "test_controls.moc"
