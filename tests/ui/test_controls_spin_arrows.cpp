// The spin arrows beside a number box, driven as a user would: typing checked
// after every key, the range, the arrows and keys, holding, and the numbers
// in the locale and base. Real widgets on the offscreen platform.
#include "ui/controls/SpinArrows.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace tolvane;

namespace {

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

} // namespace
