// What `tolvane-cli show` reports for a trainer is what the window shows
// after selecting it: both read through the same editor core.
#include "MainWindowFixture.h"

#include "cli/Commands.h"
#include "cli/TrainerJson.h"
#include "form/TrainerEditor.h"
#include "rom/Pointers.h"
#include "space/Relocation.h"
#include "ui/RepointPartyDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace tolvane::uitest {
namespace {

namespace st = samples::trainers;

TEST_F(MainWindowTest, CliShowAgreesWithTheWindow) {
    const QString path = WriteRom("agree.gba");
    // Ordinary trainers, the sample's edge cases, and two plain indices, 20 and 100.
    const int trainers[] = {st::kJoe,
                            st::kFemale,
                            st::kFullParty,
                            st::kLongName,
                            st::kOutOfRange,
                            st::kSpareWord,
                            st::kEmpty,
                            20,
                            100};
    for (int index : trainers) {
        SCOPED_TRACE(index);
        // A fresh window and a fresh editor, as a user who opens the ROM and picks the trainer.
        Window = std::make_unique<MainWindow>();
        Window->show();
        Open(path);
        auto* list = Get<QTreeView>("lstTrainers");
        // Making the row current in the trainer list is what loads that trainer into the boxes.
        list->setCurrentIndex(list->model()->index(index, 0));

        // The command-line side reads the same path on its own, opening the file read-only.
        auto opened = LoadRom(path.toStdString());
        ASSERT_TRUE(opened.ok());
        auto file = DiskRomFile::Open(path.toStdString(), OpenMode::Read);
        ASSERT_TRUE(file.ok());
        const cli::Json shown = cli::ShowTrainer(**file, *opened, index);

        // Numbers are compared as their JSON text, so 5 becomes "5"; strings are compared by
        // value, without quotes.
        const auto text = [](const cli::Json& value) {
            return QString::fromStdString(value.dump());
        };
        const auto str = [](const cli::Json& value) {
            return QString::fromStdString(value.get<std::string>());
        };
        EXPECT_EQ(Box("txtID")->text(), str(shown["id"]));
        EXPECT_EQ(Box("txtTrainerName")->text(), str(shown["name"]));
        // When the class name is null, both class boxes go unchecked for that trainer.
        if (!shown["className"].is_null()) {
            EXPECT_EQ(Box("txtClass")->text(), str(shown["className"]));
            EXPECT_EQ(Combo("cboTrainerClass")->currentText(), str(shown["className"]));
        }
        // optSex1 must be ticked exactly when the JSON gender is "F", and chkDual exactly when
        // doubleBattle is 1.
        EXPECT_EQ(Get<QRadioButton>("optSex1")->isChecked(), shown["gender"] == "F");
        EXPECT_EQ(Box("txtMusic")->text(), text(shown["music"]));
        EXPECT_EQ(Box("txtMoneyRate")->text(), text(shown["moneyRate"]));
        EXPECT_EQ(Box("txtPrizeMoney")->text(), text(shown["prizeMoney"]));
        EXPECT_EQ(Box("txtPokemonOffset")->text(), str(shown["partyOffset"]));
        EXPECT_EQ(Get<QCheckBox>("chkDual")->isChecked(), shown["doubleBattle"] == 1);
        EXPECT_EQ(Box("txtAmount")->text(), text(shown["partyCount"]));

        const auto& party = shown["party"];
        // Moving the party scroll bar to m shows member m in the member boxes.
        for (size_t m = 0; m < party.size(); ++m) {
            SCOPED_TRACE(m);
            Get<QScrollBar>("vsbPoke")->setValue(static_cast<int>(m));
            const auto& member = party[m];
            EXPECT_EQ(Box("txtLevel")->text(), text(member["level"]));
            EXPECT_EQ(Box("txtAIValue")->text(), text(member["ai"]));
            if (!member["speciesName"].is_null()) {
                EXPECT_EQ(Combo("cboSpecies")->currentText(), str(member["speciesName"]));
            }
            // Held item and attack names may be absent as well as null, so both conditions are
            // checked before comparing.
            if (member.contains("heldItemName") && !member["heldItemName"].is_null()) {
                EXPECT_EQ(Combo("cboHeldItem")->currentText(), str(member["heldItemName"]));
            }
            if (member.contains("attackNames") && !member["attackNames"][0].is_null()) {
                EXPECT_EQ(Combo("cboAttack0")->currentText(), str(member["attackNames"][0]));
            }
        }
    }
}

// A trainer given a fourth member and moved: the window (edits, Repoint with
// the suggested offset and the first fill byte, OK) and `tolvane-cli apply
// --repoint` with the same values write the very same file. Where the scan
// first finds room, another trainer's party made of fill bytes may lie: the
// window refuses that place, and neither suggests nor takes it.
TEST_F(MainWindowTest, WindowAndApplyRefuseAndTakeTheSameTargets) {
    constexpr int kThreeMembers = 17; // three members of type 1, a party of its own
    // Trainer 20 is 014 in hex, the form the refusal message names it by.
    constexpr int kFillParty = 20;
    struct Case {
        const char* Name;
        bool FillParty;
    };
    for (const Case c : {Case{"free space", false}, Case{"a party of fill bytes", true}}) {
        SCOPED_TRACE(c.Name);
        // The place the plain scan suggests first, and a party of six type-0
        // members put there: 48 bytes that look free.
        int32_t firstHit = -1;
        // The ROM writer runs this on the fresh bytes. It asks the plain scan where room for a
        // party starts, beginning at trainer 17's party. In the fill-bytes case it rewrites
        // trainer 20's record: byte 0 is set to 0, 6 is written at byte 32, and a pointer to that
        // place is written at byte 36.
        const QString windowRom =
            WriteRom(QString("window-%1.gba").arg(c.FillParty), {},
                     [&](std::vector<uint8_t>& bytes, const samples::SampleLayout& layout) {
                         MemoryRomFile file(bytes, false);
                         firstHit = SuggestFreeSpace(file, layout.PartyOffsets[kThreeMembers],
                                                     kPartyScanNeeded, kPartyScanChunk)
                                        .value_or(-1);
                         // Without a hit there is nothing to overwrite, and the ASSERT below then
                         // fails the case.
                         if (!c.FillParty || firstHit < 0) return;
                         uint8_t* record =
                             &bytes[static_cast<size_t>(layout.TrainerOffset + kFillParty * 40)];
                         record[0] = 0;
                         PutU32(record + 32, 6);
                         PutU32(record + 36, static_cast<uint32_t>(OffsetToPointer(firstHit)));
                     });
        ASSERT_GE(firstHit, 0);
        const QString cliRom = Dir.filePath(QString("cli-%1.gba").arg(c.FillParty));
        // The copy for the command line is taken before any edit, so both sides start from
        // identical bytes.
        ASSERT_TRUE(QFile::copy(windowRom, cliRom));
        const auto before = ReadFileBytes(windowRom);

        Window = std::make_unique<MainWindow>();
        Window->show();
        Open(windowRom);
        auto* list = Get<QTreeView>("lstTrainers");
        list->setCurrentIndex(list->model()->index(kThreeMembers, 0));
        Get<QPushButton>("cmdSwitch")->click();
        // Raising the count to 4 and scrolling to member 3 makes the new fourth member the one
        // being edited.
        Type(Box("txtAmount"), "4");
        Get<QScrollBar>("vsbPoke")->setValue(3);
        Combo("cboSpecies")->setCurrentIndex(7);
        Type(Box("txtLevel"), "30");
        Type(Box("txtAIValue"), "20");
        // Attack slot a gets combo index a + 1, so the four slots hold 1, 2, 3 and 4, the same
        // numbers the JSON member uses below, just as species index 7 matches species 7.
        for (int a = 0; a < 4; ++a)
            Combo(("cboAttack" + std::to_string(a)).c_str())->setCurrentIndex(a + 1);
        QTest::mouseClick(Get<QPushButton>("cmdRepoint"), Qt::LeftButton);
        auto* dialog = Window->findChild<RepointPartyDialog*>();
        ASSERT_NE(dialog, nullptr);
        // Waits while the dialog's search is pending, for at most 400 × 5 ms, about two seconds.
        for (int i = 0; i < 400 && dialog->SearchPending(); ++i)
            QTest::qWait(5);
        auto* newOffset = dialog->findChild<QLineEdit*>("txtNewOffset");
        auto* ok = dialog->findChild<QPushButton*>("cmdOK");
        const QString suggested = dialog->findChild<QLineEdit*>("txtSuggested")->text();
        // The first hit is written as the dialog writes offsets, in upper-case hex padded to six
        // digits, so 0x1A2B0 becomes "01A2B0".
        const QString first = QString::number(firstHit, 16).toUpper().rightJustified(6, u'0');
        Type(newOffset, first);
        // A place holding trainer 20's fill-byte party is refused: OK is off, the message names
        // 014, and the suggestion lies past it. In free space, the suggestion is the first hit
        // itself.
        if (c.FillParty) {
            EXPECT_FALSE(ok->isEnabled());
            EXPECT_TRUE(
                dialog->findChild<QLabel*>("lblTarget")->text().contains("holds the party of 014"));
            EXPECT_GT(suggested.toInt(nullptr, 16), firstHit);
        } else {
            EXPECT_TRUE(ok->isEnabled());
            EXPECT_EQ(suggested.toInt(nullptr, 16), firstHit);
        }
        // In both cases the suggested offset is then typed and accepted; the padding keeps it at
        // six digits.
        Type(newOffset, suggested.rightJustified(6, u'0'));
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        // The message is built only when the assertion fails, so front() is read only when a
        // warning exists.
        ASSERT_TRUE(Warnings.empty()) << Warnings.front().Text.toStdString();
        ASSERT_NE(ReadFileBytes(windowRom), before);

        auto opened = LoadRom(cliRom.toStdString());
        ASSERT_TRUE(opened.ok());
        auto rom = DiskRomFile::Open(cliRom.toStdString(), OpenMode::Read);
        ASSERT_TRUE(rom.ok());
        // The command line gets the trainer as show reports it, with the count raised to 4 and the
        // same fourth member appended, written as a one-element JSON array.
        cli::Json trainer = cli::ShowTrainer(**rom, *opened, kThreeMembers);
        trainer["partyCount"] = 4;
        trainer["party"].push_back(
            cli::Json{{"species", 7}, {"level", 30}, {"ai", 20}, {"attacks", {1, 2, 3, 4}}});
        const QString edits = Dir.filePath("edit.json");
        QFile file(edits);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(cli::Json::array({trainer}).dump()));
        file.close();
        std::string args[] = {"tolvane-cli",       "apply",     cliRom.toStdString(),
                              edits.toStdString(), "--repoint", "--no-backup"};
        // argv points into the strings' own buffers, which outlive the call; data() gives the
        // writable char* that a C-style argv expects.
        char* argv[std::size(args)];
        for (size_t i = 0; i < std::size(args); ++i)
            argv[i] = args[i].data();
        // A zero exit code is required before the two files are compared.
        ASSERT_EQ(cli::RunCommandLine(static_cast<int>(std::size(args)), argv), 0);

        const auto byWindow = ReadFileBytes(windowRom), byCli = ReadFileBytes(cliRom);
        EXPECT_EQ(byWindow, byCli) << Differences(byWindow, byCli);
    }
}

} // namespace
} // namespace tolvane::uitest
