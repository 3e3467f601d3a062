// Editing a trainer through the widgets and saving it: each case drives the
// widgets with keys and clicks, saves, and compares the whole ROM file with
// the image it expects (only the bytes of the edit may change). Also the
// repoint alert and its refusal, reloading, renaming a class, and a save that
// cannot open the file.
#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

using namespace tolvane;
using tolvane::uitest::MainWindowTest;
namespace st = tolvane::samples::trainers;

namespace {

class SaveTest : public MainWindowTest {
  public:
    void ShowPokemonPanel() {
        if (!Get<QWidget>("fraPokemon")->isVisible()) Get<QPushButton>("cmdSwitch")->click();
    }
    // The list text of entry `index`, checked to name no other entry.
    QString UniqueName(const char* box, int index) {
        const QComboBox* combo = Combo(box);
        const QString name = combo->itemText(index);
        for (int i = 0; i < combo->count(); ++i)
            if (i != index && combo->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
                ADD_FAILURE() << "entry " << index << " of " << box << " is not unique";
        return name;
    }
};

size_t RecordAt(const samples::SampleLayout& layout, int trainer, int field = 0) {
    return static_cast<size_t>(layout.TrainerOffset + trainer * 40 + field);
}
size_t MemberAt(const samples::SampleLayout& layout, int trainer, int member, int entrySize,
                int field = 0) {
    return static_cast<size_t>(layout.PartyOffsets[static_cast<size_t>(trainer)] +
                               member * entrySize + field);
}
// Western game text: A-Z at 0xBB, a-z at 0xD5, then 0xFF and zeros to the end of the field.
void PutText(std::vector<uint8_t>& image, size_t at, size_t size, const char* text) {
    size_t i = 0;
    for (; text[i]; ++i)
        image[at + i] =
            static_cast<uint8_t>(text[i] >= 'a' ? 0xD5 + (text[i] - 'a') : 0xBB + (text[i] - 'A'));
    image[at + i] = 0xFF;
    for (++i; i < size; ++i)
        image[at + i] = 0;
}

struct EditCase {
    const char* Name;
    int Trainer;
    std::function<void(SaveTest&)> Act;
    // Applies the expected changes to the image taken before the save.
    std::function<void(std::vector<uint8_t>&, const samples::SampleLayout&)> Expect;
};

class SaveEdits : public SaveTest {
  protected:
    void Run(const EditCase& c) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteRom("edit.gba");
        Open(path);
        Select(c.Trainer);
        const auto before = uitest::ReadFileBytes(path);
        c.Act(*this);
        Save();
        EXPECT_TRUE(Warnings.empty());
        auto expected = before;
        if (c.Expect) c.Expect(expected, Layout);
        const auto after = uitest::ReadFileBytes(path);
        EXPECT_EQ(after, expected) << uitest::Differences(expected, after);
    }
};

TEST_F(SaveEdits, TrainerPanel) {
    const EditCase cases[] = {
        {"nothing edited", st::kJoe, [](SaveTest&) {}, nullptr},
        {"music and gender", st::kJoe,
         [](SaveTest& t) {
             Type(t.Box("txtMusic"), "7");
             QTest::mouseClick(t.Get<QRadioButton>("optSex1"), Qt::LeftButton);
         },
         [](auto& image, const auto& layout) { image[RecordAt(layout, st::kJoe, 2)] = 0x87; }},
        {"gender back to M", st::kFemale,
         [](SaveTest& t) { QTest::mouseClick(t.Get<QRadioButton>("optSex0"), Qt::LeftButton); },
         [](auto& image, const auto& layout) { image[RecordAt(layout, st::kFemale, 2)] = 0x05; }},
        {"name", st::kJoe, [](SaveTest& t) { Type(t.Box("txtTrainerName"), "Al"); },
         [](auto& image, const auto& layout) {
             PutText(image, RecordAt(layout, st::kJoe, 4), 12, "Al");
         }},
        // The signs as typed are the game's own glyphs, 0xB5 and 0xB6.
        {"name with gender signs", st::kJoe,
         [](SaveTest& t) { Type(t.Box("txtTrainerName"), QString::fromUtf8("Al\u2642\u2640")); },
         [](auto& image, const auto& layout) {
             PutText(image, RecordAt(layout, st::kJoe, 4), 12, "Al");
             image[RecordAt(layout, st::kJoe, 6)] = 0xB5;
             image[RecordAt(layout, st::kJoe, 7)] = 0xB6;
             image[RecordAt(layout, st::kJoe, 8)] = 0xFF;
         }},
        {"sprite", st::kJoe, [](SaveTest& t) { Type(t.Box("txtSprite"), "3"); },
         [](auto& image, const auto& layout) { image[RecordAt(layout, st::kJoe, 3)] = 3; }},
        {"unknown", st::kJoe, [](SaveTest& t) { Type(t.Box("txtUnknown"), "123456"); },
         [](auto& image, const auto& layout) {
             PutU32(&image[RecordAt(layout, st::kJoe, 28)], 123456);
         }},
        {"dual battle", st::kJoe,
         [](SaveTest& t) { QTest::mouseClick(t.Get<QCheckBox>("chkDual"), Qt::LeftButton); },
         [](auto& image, const auto& layout) {
             PutU32(&image[RecordAt(layout, st::kJoe, 24)], 1);
         }},
        {"third item by typing its name", st::kJoe,
         [](SaveTest& t) { Choose(t.Combo("cboItem2"), t.UniqueName("cboItem2", 5)); },
         [](auto& image, const auto& layout) {
             PutU16(&image[RecordAt(layout, st::kJoe, 16 + 4)], 5);
         }},
        // Class 3 is named by two money-table entries; the game reads the first.
        {"money rate", st::kJoe, [](SaveTest& t) { Type(t.Box("txtMoneyRate"), "7"); },
         [](auto& image, const auto& layout) {
             image[static_cast<size_t>(layout.MoneyTableOffset + 3 * 4 + 1)] = 7;
         }},
        {"class name", st::kJoe, [](SaveTest& t) { Type(t.Box("txtClass"), "Ace"); },
         [](auto& image, const auto& layout) {
             PutText(image, static_cast<size_t>(layout.ClassNamesOffset + 3 * 13), 13, "Ace");
         }},
    };
    for (const EditCase& c : cases)
        Run(c);
}

TEST_F(SaveEdits, PokemonPanel) {
    const EditCase cases[] = {
        {"level of the second member", st::kJoe,
         [](SaveTest& t) {
             t.ShowPokemonPanel();
             t.Get<QScrollBar>("vsbPoke")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
             EXPECT_EQ(t.Box("txtSelectedPoke")->text(), "2");
             Type(t.Box("txtLevel"), "42");
             Type(t.Box("txtAIValue"), "200");
         },
         [](auto& image, const auto& layout) {
             PutU16(&image[MemberAt(layout, st::kJoe, 1, 16, 0)], 200);
             PutU16(&image[MemberAt(layout, st::kJoe, 1, 16, 2)], 42);
         }},
        {"species, held item and an attack by typing", st::kJoe,
         [](SaveTest& t) {
             t.ShowPokemonPanel();
             Choose(t.Combo("cboSpecies"), t.UniqueName("cboSpecies", 20));
             Choose(t.Combo("cboHeldItem"), t.UniqueName("cboHeldItem", 9));
             Choose(t.Combo("cboAttack3"), t.UniqueName("cboAttack3", 33));
         },
         [](auto& image, const auto& layout) {
             PutU16(&image[MemberAt(layout, st::kJoe, 0, 16, 4)], 20);
             PutU16(&image[MemberAt(layout, st::kJoe, 0, 16, 6)], 9);
             PutU16(&image[MemberAt(layout, st::kJoe, 0, 16, 8 + 6)], 33);
         }},
        {"custom attacks without items", st::kJoe,
         [](SaveTest& t) {
             t.ShowPokemonPanel();
             QComboBox* type = t.Combo("cboAttackType");
             type->setFocus();
             QTest::keyClick(type, Qt::Key_Up);
             QTest::keyClick(type, Qt::Key_Up);
             EXPECT_EQ(type->currentIndex(), 1);
             EXPECT_FALSE(t.Get<QWidget>("cboHeldItem")->isEnabled());
             EXPECT_FALSE(t.Get<QWidget>("picAlert")->isVisible());
         },
         [](auto& image, const auto& layout) {
             image[RecordAt(layout, st::kJoe, 0)] = 1;
             // The same 16 bytes per member: the first three words and the
             // attacks move up over the held item, the last word is 0.
             for (int m = 0; m < 2; ++m) {
                 uint8_t* e = &image[MemberAt(layout, st::kJoe, m, 16)];
                 std::copy(e + 8, e + 16, e + 6);
                 e[14] = e[15] = 0;
             }
         }},
        {"one member fewer", st::kJoe, [](SaveTest& t) { Type(t.Box("txtAmount"), "1"); },
         [](auto& image, const auto& layout) {
             PutU32(&image[RecordAt(layout, st::kJoe, 32)], 1);
         }},
        // Plain entries serve both layouts: the spare word becomes the held item.
        {"held items for plain entries", st::kSpareWord,
         [](SaveTest& t) {
             t.ShowPokemonPanel();
             t.Combo("cboAttackType")->setFocus();
             QTest::keyClick(t.Combo("cboAttackType"), Qt::Key_Down);
             QTest::keyClick(t.Combo("cboAttackType"), Qt::Key_Down);
         },
         [](auto& image, const auto& layout) { image[RecordAt(layout, st::kSpareWord, 0)] = 2; }},
    };
    for (const EditCase& c : cases)
        Run(c);
}

TEST_F(SaveTest, SavedNameAndClassShowInTheLists) {
    const QString path = WriteRom("names.gba");
    Open(path);
    Type(Box("txtTrainerName"), "Al");
    Type(Box("txtClass"), "Ace");
    Save();
    ASSERT_TRUE(Warnings.empty());
    EXPECT_EQ(Line(1), "001\tAl");
    EXPECT_EQ(Combo("cboTrainerClass")->itemText(3), "Ace");
    EXPECT_EQ(Combo("cboTrainerClass")->currentIndex(), 3);
    EXPECT_EQ(Box("txtClass")->text(), "Ace");
    // The lists show what was stored, as a new read of the ROM would.
    Type(Box("txtTrainerName"), QString::fromUtf8("Al\u2642"));
    Save();
    EXPECT_EQ(Line(1), "001\tAl[m]");
    Type(Box("txtTrainerName"), "Al");
    Save();

    // A second save with the name unchanged writes no class name: wipe the
    // entry on disk and it stays wiped.
    auto image = uitest::ReadFileBytes(path);
    std::fill_n(image.begin() + Layout.ClassNamesOffset + 3 * 13, 13, uint8_t{0});
    ASSERT_TRUE(uitest::WriteFileBytes(path, image));
    Save();
    EXPECT_EQ(uitest::ReadFileBytes(path), image);
}

// A character the game has no glyph for would be saved as a space: the save
// is refused, naming it and its position, and nothing is written.
TEST_F(SaveTest, UnstorableCharactersRefuseTheSave) {
    const QString path = WriteRom("unstorable.gba");
    Open(path);
    const auto before = uitest::ReadFileBytes(path);
    const struct {
        const char* Box;
        QString Text, Message;
    } cases[] = {
        {"txtTrainerName", QString::fromUtf8("Z\u00E4c \u00F8"),
         QString::fromUtf8("The trainer name \"Z\u00E4c \u00F8\" cannot be saved: character 5, "
                           "\"\u00F8\", is not in the game's character set.")},
        {"txtClass", QString::fromUtf8("Ace\u20AC"),
         QString::fromUtf8("The class name \"Ace\u20AC\" cannot be saved: character 4, "
                           "\"\u20AC\", is not in the game's character set.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box);
        const QString was = Box(c.Box)->text();
        Type(Box(c.Box), c.Text);
        Warnings.clear();
        Save();
        ASSERT_EQ(Warnings.size(), 1u);
        EXPECT_EQ(Warnings[0].Text, c.Message);
        EXPECT_EQ(uitest::ReadFileBytes(path), before);
        EXPECT_EQ(Line(1), "001\tJoe");
        Type(Box(c.Box), was);
    }
}

TEST_F(SaveTest, RepointAlertRefusesTheSave) {
    const QString path = WriteRom("alert.gba");
    Open(path);
    const auto before = uitest::ReadFileBytes(path);
    QWidget* alert = Get<QWidget>("picAlert");
    ShowPokemonPanel();

    // Joe has two members with items and attacks: a third needs more room.
    Type(Box("txtAmount"), "3");
    EXPECT_TRUE(alert->isVisible());
    Save();
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Warnings.size(), 2u);
    for (const auto& warning : Warnings) {
        EXPECT_EQ(warning.Text, kRepointPendingMessage);
        EXPECT_EQ(warning.Title, "Tolvane");
    }
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
    Type(Box("txtAmount"), "2");
    EXPECT_FALSE(alert->isVisible());

    // Three plain members: custom attacks need bigger entries.
    Select(st::kSharedA);
    EXPECT_FALSE(alert->isVisible());
    Combo("cboAttackType")->setFocus();
    QTest::keyClick(Combo("cboAttackType"), Qt::Key_Down);
    EXPECT_TRUE(alert->isVisible());
    QTest::keyClick(Combo("cboAttackType"), Qt::Key_Up);
    EXPECT_FALSE(alert->isVisible());
    Save();
    EXPECT_EQ(Warnings.size(), 2u);
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
}

TEST_F(SaveTest, ReloadDiscardsEdits) {
    Open(WriteRom("reload.gba"));
    Type(Box("txtMusic"), "9");
    Type(Box("txtTrainerName"), "Zed");
    QTest::mouseClick(Get<QPushButton>("cmdReload"), Qt::LeftButton);
    EXPECT_EQ(Box("txtMusic")->text(), "5");
    EXPECT_EQ(Box("txtTrainerName")->text(), "Joe");
    EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(SaveTest, FileThatCannotBeWritten) {
    const QString path = WriteRom("locked.gba");
    Open(path);
    const auto before = uitest::ReadFileBytes(path);
    Type(Box("txtMusic"), "9");
    // A folder in the file's place cannot be opened for writing, whoever runs the test.
    ASSERT_TRUE(QFile::rename(path, path + ".away"));
    ASSERT_TRUE(QDir().mkdir(path));
    Save();
    ASSERT_TRUE(QDir().rmdir(path));
    ASSERT_TRUE(QFile::rename(path + ".away", path));
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0].Text.section("\r\n", 0, 0), "Error 1 while saving the ROM.");
    EXPECT_TRUE(Warnings[0].Text.contains(path));
    EXPECT_EQ(uitest::ReadFileBytes(path), before);
    EXPECT_EQ(Box("txtMusic")->text(), "9");

    Save();
    EXPECT_EQ(Warnings.size(), 1u);
    auto expected = before;
    expected[RecordAt(Layout, st::kJoe, 2)] = 9;
    const auto after = uitest::ReadFileBytes(path);
    EXPECT_EQ(after, expected) << uitest::Differences(expected, after);
}

} // namespace
