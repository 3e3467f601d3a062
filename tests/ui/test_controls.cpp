// The reusable controls, the About box and the pictures, driven as a user
// would: real widgets on the offscreen platform, keys and mouse through QTest.
#include "ui/AboutDialog.h"
#include "ui/Pictures.h"
#include "ui/controls/FileDialogs.h"
#include "ui/controls/NameCompleter.h"
#include "ui/controls/SpinArrows.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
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
    QList<QUrl> urls;
  public slots:
    void Open(const QUrl& url) { urls << url; }
};

namespace {

// ---------------------------------------------------------------- SpinArrows

class SpinArrowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(200, 60);
        box = new QLineEdit(&window);
        box->setGeometry(10, 10, 49, 19);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void Attach(int min, int max) {
        ud.SetMin(min);
        ud.SetMax(max);
        ud.SetBuddy(box);
    }
    QWidget* Arrows() const { return box->findChild<QWidget*>(QStringLiteral("upDownArrows")); }

    QWidget window;
    QLineEdit* box = nullptr;
    SpinArrows ud;
};

struct TypingCase {
    const char* name;
    int min, max;
    const char* start; // text set before typing; nullptr leaves the box empty
    const char* keys;
    std::vector<const char*> shown; // the box's text after each key
    int value;
};

TEST_F(SpinArrowsTest, TypedTextIsCheckedAfterEveryKey) {
    const TypingCase cases[] = {
        {"out of range restores", 0, 127, nullptr, "200", {"2", "20", "20"}, 20},
        {"default range takes only 0", 0, 0, nullptr, "50", {"0", "00"}, 0},
        {"below Min shows Min", 1, 255, nullptr, "0", {"1"}, 1},
        {"letters are refused", 0, 255, "12", "a3", {"12", "123"}, 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpinArrows fresh; // a new instance: range first, then the empty buddy
        fresh.SetMin(c.min);
        fresh.SetMax(c.max);
        fresh.SetBuddy(box);
        fresh.SetEnabled(true); // as loading a trainer does; a disabled box takes no keys
        if (c.start) box->setText(QString::fromLatin1(c.start));
        box->end(false);
        for (size_t i = 0; c.keys[i]; ++i) {
            QTest::keyClick(box, c.keys[i]);
            EXPECT_EQ(box->text().toStdString(), c.shown.at(i)) << "after key " << i;
        }
        EXPECT_EQ(fresh.Value(), c.value);
    }
}

TEST_F(SpinArrowsTest, EmptyingKeepsValueAndPastedJunkRestores) {
    Attach(0, 127);
    box->setText(QStringLiteral("42"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(ud.Value(), 42);
    EXPECT_TRUE(ud.Enabled()); // emptying does not switch the control off

    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("42"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("42"));
}

TEST_F(SpinArrowsTest, RangeIsKeptWithin16Bits) {
    struct Case {
        int min, max, wantMin, wantMax;
    };
    const Case cases[] = {{0, 40000, 0, 32767},
                          {-40000, 0, -32767, 0},
                          {-32767, 32767, -32767, 32767},
                          {5, -99999, 5, -32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        SpinArrows fresh;
        fresh.SetMin(c.min);
        fresh.SetMax(c.max);
        EXPECT_EQ(fresh.Min(), c.wantMin);
        EXPECT_EQ(fresh.Max(), c.wantMax);
    }
}

TEST_F(SpinArrowsTest, RangeWorksBeforeAndAfterTheBuddy) {
    Attach(0, 127); // set before: the new control uses it
    EXPECT_EQ(box->text(), QString());
    EXPECT_FALSE(box->isEnabled());
    box->setText(QStringLiteral("200"));
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    ud.SetMax(300); // set after: takes effect at once
    box->setText(QStringLiteral("200"));
    EXPECT_EQ(box->text(), QStringLiteral("200"));
    EXPECT_EQ(ud.Value(), 200);
    // A narrower range leaves the shown text alone until it changes.
    ud.SetMax(100);
    EXPECT_EQ(box->text(), QStringLiteral("200"));
    EXPECT_EQ(ud.Value(), 200);
    box->setText(QStringLiteral("150"));
    EXPECT_EQ(box->text(), QStringLiteral("100"));
}

TEST_F(SpinArrowsTest, PartySizeMinSwitchesBetweenZeroAndOne) {
    Attach(1, 6);
    ud.SetMin(0); // a trainer without a party
    box->setText(QStringLiteral("0"));
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    ud.SetMin(1); // the next trainer has one
    box->setText(QStringLiteral("3"));
    EXPECT_EQ(ud.Value(), 3);
    box->setText(QStringLiteral("0"));
    EXPECT_EQ(box->text(), QStringLiteral("3"));
}

TEST_F(SpinArrowsTest, EnabledFollowsTheControlAndTextSwitchesItOn) {
    Attach(0, 255);
    EXPECT_FALSE(ud.Enabled());
    EXPECT_FALSE(box->isEnabled());

    box->setText(QStringLiteral("7")); // filling the box switches it on
    EXPECT_TRUE(ud.Enabled());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(Arrows()->isEnabled());

    ud.SetEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(Arrows()->isEnabled());
    box->clear(); // an empty box stays off
    EXPECT_FALSE(ud.Enabled());

    ud.SetEnabled(true);
    box->setEnabled(false); // reading puts the buddy back in step
    EXPECT_TRUE(ud.Enabled());
    EXPECT_TRUE(box->isEnabled());
}

TEST_F(SpinArrowsTest, ArrowsAndKeysStepWithinTheRange) {
    Attach(0, 127);
    box->setText(QStringLiteral("5"));
    QSignalSpy stepped(&ud, &SpinArrows::ValueStepped);
    QWidget* arrows = Arrows();
    ASSERT_NE(arrows, nullptr);
    const QPoint up(arrows->width() / 2, 2), down(arrows->width() / 2, arrows->height() - 3);

    struct Action {
        const char* name;
        std::function<void()> act;
        const char* shown;
    };
    const Action actions[] = {
        {"Up key", [&] { QTest::keyClick(box, Qt::Key_Up); }, "6"},
        {"Down key", [&] { QTest::keyClick(box, Qt::Key_Down); }, "5"},
        {"up arrow", [&] { QTest::mouseClick(arrows, Qt::LeftButton, {}, up); }, "6"},
        {"down arrow", [&] { QTest::mouseClick(arrows, Qt::LeftButton, {}, down); }, "5"},
        {"typed max", [&] { box->setText(QStringLiteral("127")); }, "127"},
        {"Up at max", [&] { QTest::keyClick(box, Qt::Key_Up); }, "127"},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        a.act();
        EXPECT_EQ(box->text().toStdString(), a.shown);
    }
    ASSERT_EQ(stepped.count(), 4); // the typed text and the step at the limit do not count
    EXPECT_EQ(stepped.at(3).at(0).toInt(), 5);

    ud.SetEnabled(false);
    QTest::mouseClick(arrows, Qt::LeftButton, {}, up);
    EXPECT_EQ(box->text(), QStringLiteral("127"));
}

TEST_F(SpinArrowsTest, HoldingAcceleratesTheStep) {
    const std::pair<qint64, int> cases[] = {{0, 1},    {1999, 1}, {2000, 3},
                                            {3999, 3}, {4000, 5}, {60000, 5}};
    for (const auto& [ms, step] : cases) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(SpinArrows::StepForHold(ms), step);
    }
}

TEST_F(SpinArrowsTest, HotTrackRebuildKeepsPlaceRangeAndText) {
    Attach(0, 127);
    box->setText(QStringLiteral("42"));
    const int margin = box->textMargins().right();
    QWidget* arrows = Arrows();
    EXPECT_TRUE(ud.HotTrack());
    EXPECT_TRUE(arrows->testAttribute(Qt::WA_Hover));

    ud.SetHotTrack(true); // unchanged: the control is not rebuilt
    EXPECT_EQ(Arrows(), arrows);

    ud.SetHotTrack(false);
    ud.SetHotTrack(false);
    ud.SetHotTrack(true);
    ud.SetHotTrack(false);
    ASSERT_NE(Arrows(), nullptr);
    EXPECT_FALSE(Arrows()->testAttribute(Qt::WA_Hover));
    EXPECT_EQ(box->findChildren<QWidget*>(QStringLiteral("upDownArrows")).size(), 1);
    EXPECT_EQ(box->textMargins().right(), margin); // the box is narrowed once, not per rebuild
    EXPECT_EQ(box->geometry(), QRect(10, 10, 49, 19));
    EXPECT_LE(Arrows()->geometry().right(), box->width() - 1);
    EXPECT_GE(Arrows()->geometry().right(), box->width() - 3);
    EXPECT_EQ(box->text(), QStringLiteral("42"));
    box->setText(QStringLiteral("128"));
    EXPECT_EQ(box->text(), QStringLiteral("42"));
}

TEST_F(SpinArrowsTest, AnotherBuddyReleasesTheFirst) {
    Attach(0, 127);
    auto* second = new QLineEdit(&window);
    ud.SetBuddy(second);
    EXPECT_EQ(box->textMargins(), QMargins());
    EXPECT_EQ(box->findChild<QWidget*>(QStringLiteral("upDownArrows")), nullptr);
    box->setText(QStringLiteral("999")); // no longer checked
    EXPECT_EQ(box->text(), QStringLiteral("999"));
    second->setText(QStringLiteral("999"));
    EXPECT_EQ(second->text(), QStringLiteral("0"));

    { // the end of an instance gives the box back too
        SpinArrows scoped;
        scoped.SetBuddy(box);
        EXPECT_GT(box->textMargins().right(), 0);
    }
    EXPECT_EQ(box->textMargins(), QMargins());
}

TEST_F(SpinArrowsTest, NumbersShowInTheLocaleAndBase) {
    struct Case {
        QLocale locale;
        int base, value;
        const char* shown;
    };
    const Case cases[] = {
        {QLocale::c(), 10, 999, "999"},
        {QLocale::c(), 10, 1234, "1,234"},
        {QLocale(QLocale::German), 10, 1234, "1.234"},
        {QLocale(QLocale::German), 10, -32767, "-32.767"},
        {QLocale::c(), 16, 255, "FF"},
        {QLocale::c(), 16, 4660, "1234"},
    };
    const QLocale saved;
    Attach(-32767, 32767);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        QLocale::setDefault(c.locale);
        ud.SetBase(c.base);
        ud.SetValue(c.value);
        EXPECT_EQ(box->text().toStdString(), c.shown);
        EXPECT_EQ(ud.ToString().toStdString(), c.shown);
        box->setText(QStringLiteral("x")); // the shown form reads back as the same number
        box->setText(QString::fromLatin1(c.shown));
        EXPECT_EQ(ud.Value(), c.value);
        ud.SetBase(10);
    }
    QLocale::setDefault(saved);

    ud.SetValue(26);
    ud.SetBase(16); // a shown number is redrawn, not re-read in the new base
    EXPECT_EQ(box->text(), QStringLiteral("1A"));
    ud.SetBase(8); // ignored
    EXPECT_EQ(ud.Base(), 16);
    ud.SetValue(0x12345); // keeps the low 16 bits, then the range
    EXPECT_EQ(ud.Value(), 0x2345);
}

// ----------------------------------------------------------- NameCompleter

const QStringList kMoves = {QStringLiteral("--------"), QStringLiteral("Rockfall"),
                            QStringLiteral("Rock"), QStringLiteral("Tackle"),
                            QStringLiteral("Rock Slide")};

class ComboTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        for (auto*& b : boxes) {
            b = new QComboBox(&window);
            b->setModel(&model); // one list for every box
            layout->addWidget(b);
            new NameCompleter(b);
        }
        other = new QLineEdit(&window);
        layout->addWidget(other);
        other->setFocus(); // the window opens with the focus outside the boxes
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        Enter(boxes[0]);
    }
    void Enter(QComboBox* b) {
        b->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    void Leave() {
        other->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    static std::string Selected(QComboBox* b) {
        return b->lineEdit()->selectedText().toStdString();
    }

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
    auto type = [](const char* s) { return [s](QComboBox* b) { QTest::keyClicks(b, s); }; };
    auto then = [](std::function<void(QComboBox*)> a, std::function<void(QComboBox*)> z) {
        return [a, z](QComboBox* b) {
            a(b);
            z(b);
        };
    };
    auto key = [](Qt::Key k) { return [k](QComboBox* b) { QTest::keyClick(b, k); }; };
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
    Leave();
    Enter(b);
    EXPECT_EQ(Selected(b), "Tackle");
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(b->currentIndex(), 3);
    EXPECT_EQ(Selected(b), "");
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
    const Case cases[] = {
        {"no match takes the first entry", "xyz", false, "--------", 0},
        {"a cut-back prefix takes its first entry", "ta", true, "Tackle", 3},
        {"a completed entry stays", "rock s", false, "Rock Slide", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox* b = boxes[0];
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
    QTest::keyClicks(b, "rock");
    QTest::keyClick(b, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(b->currentIndex(), 2);
    EXPECT_EQ(b->currentText(), QStringLiteral("Rock"));
    EXPECT_FALSE(b->hasFocus());
}

TEST_F(ComboTest, BoxesSharingAListKeepTheirOwnSelection) {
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

    QString startedIn;
    WhenDialogShows([&](QFileDialog* d) {
        startedIn = d->directory().absolutePath();
        d->reject();
    });
    EXPECT_EQ(dialog.ShowOpen(nullptr, {}, {}, filter, FileDialogs::OpenFlags), QString());
    EXPECT_EQ(startedIn, QDir(dir.path()).absolutePath());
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
    const QString name = QStringLiteral("LASS MIRA") + QChar(u'\0') + QStringLiteral("junk");
    const QString path = dialog.ShowSave(nullptr, QStringLiteral("Export"), name, dir.path(),
                                         QStringLiteral("Tolvane Data (*.tvd)|*.tvd|"),
                                         FileDialogs::OverwritePrompt);
    EXPECT_EQ(proposed, QStringLiteral("LASS MIRA"));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("LASS MIRA.tvd")));
    EXPECT_EQ(dialog.LastPath(), QString()); // only opening is remembered
}

// ---------------------------------------------------------------- About box

TEST(About, ShowsNameVersionAndNotice) {
    AboutDialog about;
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
    for (const auto& place : places) {
        const QWidget* part = about.findChild<QWidget*>(QString::fromLatin1(place.Part));
        ASSERT_NE(part, nullptr) << place.Part;
        EXPECT_LE((part->pos() - place.At).manhattanLength(), 2) << place.Part;
    }
    EXPECT_EQ(about.lblVersion->geometry().right(), about.width() - 5);
    EXPECT_LE(std::abs(about.lblVersion->y() - 32), 2);
}

TEST(About, EscOpensTheWebPageAndOkCloses) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    AboutDialog about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_TRUE(about.isVisible()); // Esc is the Web button here
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(QString::fromLatin1(kWebAddress)));
    QTest::mouseClick(about.cmdWeb, Qt::LeftButton);
    EXPECT_EQ(catcher.urls.size(), 2);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// ---------------------------------------------------------------- pictures

TEST(Pictures, EveryPictureIsCompiledInAtItsSize) {
    for (int i = -1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        const QPixmap flag = FlagPicture(i);
        EXPECT_EQ(flag.size(), QSize(16, 11));
        if (i < 0 || i > 6) {
            EXPECT_EQ(flag.toImage(), FlagPicture(0).toImage());
        }
    }
    EXPECT_NE(FlagPicture(1).toImage(), FlagPicture(6).toImage());
    EXPECT_EQ(BannerPicture().size(), QSize(620, 108));
    EXPECT_EQ(AlertIcon().size(), QSize(16, 16));
    EXPECT_EQ(SearchIcon().size(), QSize(15, 15));
    const QList<QSize> sizes = AppIcon().availableSizes();
    for (int s : {16, 32, 48})
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    EXPECT_FALSE(AppIcon().pixmap(32, 32).isNull());
}

} // namespace

#include "test_controls.moc"
