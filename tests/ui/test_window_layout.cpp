// The main window's form: at its default size every control stands where the
// window has always drawn it (client-area pixels, a few pixels of play for the
// layouts' rounding), the default size is the smallest, and a grown window
// gives the trainer list the height and the panels the width.
#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionButton>

#include <cstdlib>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;

namespace {

struct Place {
    const char* Name;
    int X, Y, Width, Height;
};

// Where each control stood when the window was placed by hand, pixel by pixel.
const Place kPlaces[] = {
    {"imgBanner", 0, 0, 620, 108},
    {"fraTrainerSel", 8, 112, 181, 201},
    {"lstTrainers", 24, 136, 149, 139},
    {"txtIndex", 24, 279, 33, 19},
    {"txtSearch", 62, 279, 111, 19},
    {"picSearch", 155, 282, 15, 15},
    {"fraRomInfo", 8, 320, 181, 100},
    {"lblNameCaption", 24, 344, 33, 13},
    {"lblCodeCaption", 24, 360, 29, 13},
    {"lblLanguageCaption", 24, 376, 53, 13},
    {"lblVersionCaption", 24, 392, 40, 13},
    {"lblName", 88, 344, 18, 13},
    {"lblCode", 88, 360, 18, 13},
    {"lblLanguage", 88, 376, 18, 13},
    {"lblVersion", 88, 392, 18, 13},
    {"shpFlag", 154, 391, 20, 15},
    {"imgFlag", 156, 392, 16, 11},
    {"fraTrainer", 200, 112, 409, 308},
    {"lblID", 216, 134, 22, 13},
    {"txtID", 216, 150, 33, 19},
    {"lblTrainerName", 256, 134, 30, 13},
    {"txtTrainerName", 256, 150, 85, 19},
    {"lblSex", 352, 134, 19, 13},
    {"optSex0", 352, 150, 31, 17},
    {"optSex1", 384, 150, 31, 17},
    {"lblAction", 448, 128, 145, 13},
    {"cboAction", 448, 144, 105, 21},
    {"cmdOK", 560, 143, 33, 23},
    {"fraSprite", 216, 176, 87, 121},
    {"picTrainer", 226, 192, 64, 64},
    {"txtSprite", 234, 261, 49, 19},
    {"lblMusic", 316, 176, 29, 13},
    {"txtMusic", 316, 192, 49, 19},
    {"lblUnknown", 316, 216, 46, 13},
    {"txtUnknown", 316, 232, 49, 19},
    {"cmdAiFlags", 367, 232, 21, 19},
    {"lblPrizeMoney", 316, 256, 60, 13},
    {"txtPrizeMoney", 316, 272, 49, 19},
    {"fraTrainerClass", 416, 176, 176, 121},
    {"cboTrainerClass", 432, 198, 145, 21},
    {"txtClass", 432, 222, 145, 19},
    {"lblMoneyRate", 427, 246, 59, 13},
    {"txtMoneyRate", 432, 262, 49, 19},
    {"fraItems", 216, 309, 377, 93},
    {"lblItem0", 236, 334, 10, 13},
    {"cboItem0", 252, 331, 145, 21},
    {"lblItem1", 412, 334, 13, 13},
    {"cboItem1", 428, 331, 145, 21},
    {"lblItem2", 236, 366, 10, 13},
    {"cboItem2", 252, 363, 145, 21},
    {"lblItem3", 412, 366, 10, 13},
    {"cboItem3", 428, 363, 145, 21},
    {"fraPokemon", 200, 112, 409, 308},
    {"lblSpecies", 216, 134, 39, 13},
    {"cboSpecies", 216, 150, 145, 21},
    {"lblLevel", 376, 134, 27, 13},
    {"txtLevel", 376, 150, 49, 19},
    {"lblHeldItem", 216, 181, 49, 13},
    {"cboHeldItem", 216, 197, 145, 21},
    {"lblAIValue", 376, 181, 40, 13},
    {"txtAIValue", 376, 197, 49, 19},
    {"lblAttackType", 216, 230, 69, 13},
    {"cboAttackType", 216, 246, 193, 21},
    {"picAlert", 218, 270, 177, 25},
    {"imgAlert", 218, 274, 16, 16},
    {"lblAlert", 240, 270, 155, 25},
    {"lblShared", 218, 294, 214, 14},
    {"fraAttack", 216, 309, 377, 93},
    {"lblAttack0", 236, 334, 10, 13},
    {"cboAttack0", 252, 331, 145, 21},
    {"lblAttack1", 412, 334, 13, 13},
    {"cboAttack1", 428, 331, 145, 21},
    {"lblAttack2", 236, 366, 10, 13},
    {"cboAttack2", 252, 363, 145, 21},
    {"lblAttack3", 412, 366, 10, 13},
    {"cboAttack3", 428, 363, 145, 21},
    {"fraAmount", 440, 134, 153, 166},
    {"txtSelectedPoke", 456, 156, 25, 19},
    {"lblSlash", 486, 158, 5, 13},
    {"txtAmount", 496, 156, 41, 19},
    {"vsbPoke", 560, 156, 17, 127},
    {"chkDual", 456, 180, 92, 17},
    {"fraOffset", 456, 203, 93, 81},
    {"txtPokemonOffset", 470, 225, 65, 19},
    {"cmdRepoint", 470, 246, 65, 23},
    {"cmdSwitch", 314, 407, 120, 23},
    {"cmdReload", 440, 407, 74, 23},
    {"cmdSave", 520, 407, 74, 23},
    {"fraCopyright", 8, 434, 601, 33},
    {"lblCopyright", 8, 434, 601, 33},

};

constexpr int kPlay = 3;

class WindowLayoutTest : public MainWindowTest {
  public:
    QRect InClient(const QWidget* widget) const {
        return QRect(widget->mapTo(Get<QWidget>("client"), QPoint()), widget->size());
    }
    void ExpectPlaced(const Place& place) const {
        const QWidget* widget = Get<QWidget>(place.Name);
        if (!widget) return;
        const QRect at = InClient(widget);
        const bool label =
            qobject_cast<const QLabel*>(widget) && widget->objectName().startsWith("lbl");
        EXPECT_LE(std::abs(at.x() - place.X), kPlay) << place.Name << " x " << at.x();
        EXPECT_LE(std::abs(at.y() - place.Y), kPlay) << place.Name << " y " << at.y();
        // A caption's width and height are its text's; the boxes' are the form's.
        if (label) return;
        EXPECT_LE(std::abs(at.width() - place.Width), kPlay)
            << place.Name << " width " << at.width();
        EXPECT_LE(std::abs(at.height() - place.Height), kPlay)
            << place.Name << " height " << at.height();
    }
    // Puts the "Pokémon Data" panel in front, as the switch button does.
    void ShowPokemonPanel() {
        Get<QWidget>("fraTrainer")->hide();
        Get<QWidget>("fraPokemon")->show();
        Get<QWidget>("picAlert")->show();
        QCoreApplication::processEvents();
    }
};

TEST_F(WindowLayoutTest, AtTheDefaultSizeEveryControlStandsWhereItAlwaysHas) {
    // The client area has its default size; the window is as large as that
    // needs where the screen has the room (else the client area scrolls).
    const QWidget* client = Get<QWidget>("client");
    EXPECT_EQ(client->size(), QSize(MainWindow::kClientWidth, MainWindow::kClientHeight));
    EXPECT_EQ(Window->minimumSize(), Window->size());
    const QWidget* pokemon = Get<QWidget>("fraPokemon");
    for (const Place& place : kPlaces) {
        const QWidget* widget = Get<QWidget>(place.Name);
        if (widget && widget != pokemon && !pokemon->isAncestorOf(widget) &&
            QString::fromLatin1(place.Name) != "picAlert")
            ExpectPlaced(place);
    }
    ShowPokemonPanel();
    for (const Place& place : kPlaces) {
        const QWidget* widget = Get<QWidget>(place.Name);
        if (widget && (widget == pokemon || pokemon->isAncestorOf(widget))) ExpectPlaced(place);
    }
}

TEST_F(WindowLayoutTest, AGrownWindowGivesTheListTheHeightAndThePanelsTheWidth) {
    const QSize start = Window->size();
    const QSize client = Get<QWidget>("client")->size();
    const QRect list = InClient(Get<QWidget>("lstTrainers"));
    const QRect info = InClient(Get<QWidget>("fraRomInfo"));
    const QRect panel = InClient(Get<QWidget>("fraTrainer"));
    const QRect save = InClient(Get<QWidget>("cmdSave"));
    Window->resize(1280, 800);
    QCoreApplication::processEvents();
    const QSize grown = Get<QWidget>("client")->size();
    const int taller = grown.height() - client.height(), wider = grown.width() - client.width();
    ASSERT_GT(taller, 0);
    ASSERT_GT(wider, 0);

    EXPECT_EQ(InClient(Get<QWidget>("lstTrainers")).height(), list.height() + taller);
    EXPECT_EQ(InClient(Get<QWidget>("lstTrainers")).width(), list.width());
    EXPECT_EQ(InClient(Get<QWidget>("fraRomInfo")), info.translated(0, taller));
    EXPECT_EQ(InClient(Get<QWidget>("fraTrainer")).size(), panel.size() + QSize(wider, taller));
    EXPECT_EQ(InClient(Get<QWidget>("cmdSave")), save.translated(wider, taller));
    // The boxes that hold names get the width; the small number boxes keep theirs.
    EXPECT_GT(Combo("cboItem1")->width(), 145);
    EXPECT_EQ(Box("txtMusic")->width(), 49);
    ShowPokemonPanel();
    EXPECT_GT(Combo("cboAttack3")->width(), 145);
    const QRect amount = InClient(Get<QWidget>("fraAmount"));
    EXPECT_EQ(amount.right(), InClient(Get<QWidget>("fraPokemon")).right() - 16);

    // It cannot be made smaller than the default (or the screen's room).
    Window->resize(200, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->size(), start);
}

} // namespace

namespace {
// A wider window continues the banner with one colour: its right-most
// column, drawn out, made stripes of the arcs that cross it.
TEST_F(WindowLayoutTest, AWiderWindowContinuesTheBannerWithoutStripes) {
    const QImage banner = Get<QLabel>("imgBanner")->pixmap().toImage();
    ASSERT_GT(banner.width(), 1600);
    for (int x : {1000, 1600, banner.width() - 1}) {
        SCOPED_TRACE(x);
        for (int y = 1; y < banner.height(); ++y)
            ASSERT_EQ(banner.pixel(x, y), banner.pixel(x, 0)) << "row " << y;
    }
}

// Every caption and button shows all of its text at the default size: a
// caption is as large as its text asks, and a button's text fits the part of
// it that the style draws text in. The test runs again at 200% (ctest
// ui_window_layout_at_200_percent), where the text grows with everything else.
TEST_F(WindowLayoutTest, AtTheDefaultSizeNoTextIsCutOff) {
    // The widest title a ROM has: twelve capitals (its last letter cut
    // off read as another one).
    samples::SampleOptions emerald;
    emerald.Code = "BPEE";
    emerald.Title = "POKEMON EMER";
    Open(WriteRom("clip.gba", emerald));
    ASSERT_EQ(Get<QLabel>("lblName")->text(), "POKEMON EMER");
    Select(1);
    for (bool pokemon : {false, true}) {
        if (pokemon) ShowPokemonPanel();
        for (const QWidget* widget : Window->centralWidget()->findChildren<QWidget*>()) {
            if (!widget->isVisible()) continue;
            const std::string name = widget->objectName().toStdString();
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                if (label->text().isEmpty()) continue;
                EXPECT_GE(label->width(), label->sizeHint().width()) << name;
                EXPECT_GE(label->height(), label->sizeHint().height()) << name;
                // ... and its frame does not cut it off either.
                EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()))
                    << name << " at " << label->geometry().right() << " of "
                    << label->parentWidget()->width();
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                const QStyle::SubElement part =
                    qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                    : qobject_cast<const QCheckBox*>(button)  ? QStyle::SE_CheckBoxContents
                                                              : QStyle::SE_PushButtonContents;
                const QRect room = button->style()->subElementRect(part, &option, button);
                const QFontMetrics metrics = button->fontMetrics();
                EXPECT_GE(room.width(), metrics.horizontalAdvance(button->text())) << name;
                EXPECT_GE(room.height(), metrics.height()) << name;
            }
        }
    }
}
} // namespace
