// The keyboard focus can always be seen and is never lost: a focused
// scroll bar draws the style's focus frame, Esc on an open menu gives the
// focus back to the control that had it, and boxes that cannot be edited
// are not Tab stops (a click still selects their text to copy).
#include "MainWindowFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;

namespace {

class FocusTest : public MainWindowTest {};

TEST_F(FocusTest, EscOnAnOpenMenuGivesTheFocusBack) {
    Open(WriteRom("focus.gba"));
    for (const Qt::Key menu : {Qt::Key_F, Qt::Key_E, Qt::Key_H}) {
        SCOPED_TRACE(static_cast<int>(menu));
        QLineEdit* name = Box("txtTrainerName");
        name->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), name);
        QTest::keyClick(Window.get(), menu, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), name)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
        // Typing goes to the box at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        EXPECT_TRUE(name->text().endsWith('x')) << name->text().toStdString();
    }
}

TEST_F(FocusTest, AFocusedScrollBarShowsItsFocus) {
    Open(WriteRom("bar.gba"));
    if (!Get<QWidget>("fraPokemon")->isVisible()) Get<QPushButton>("cmdSwitch")->click();
    auto* bar = Get<QScrollBar>("vsbPoke");
    Box("txtAmount")->setFocus();
    const QImage unfocused = bar->grab().toImage();
    QTest::keyClick(Box("txtAmount"), Qt::Key_Tab);
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_NE(bar->grab().toImage(), unfocused);
}

TEST_F(FocusTest, BoxesThatCannotBeEditedAreNoTabStops) {
    Open(WriteRom("stops.gba"));
    for (const char* name : {"txtID", "txtPrizeMoney", "txtPokemonOffset"}) {
        SCOPED_TRACE(name);
        QLineEdit* box = Box(name);
        EXPECT_TRUE(box->isReadOnly() || !box->isEnabled());
        EXPECT_FALSE(box->focusPolicy() & Qt::TabFocus);
        EXPECT_TRUE(box->focusPolicy() & Qt::ClickFocus);
    }
}

} // namespace
