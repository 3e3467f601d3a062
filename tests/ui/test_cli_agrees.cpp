// What `tolvane-cli show` reports for a trainer is what the window shows
// after selecting it: both read through the same editor core.
#include "MainWindowFixture.h"

#include "cli/TrainerJson.h"
#include "trainer/TrainerEditor.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QScrollBar>

namespace tolvane::uitest {
namespace {

namespace st = samples::trainers;

TEST_F(MainWindowTest, CliShowAgreesWithTheWindow) {
    const QString path = WriteRom("agree.gba");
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
        Window = std::make_unique<frmMain>();
        Window->show();
        Open(path);
        auto* list = Get<QListView>("lstTrainers");
        list->setCurrentIndex(list->model()->index(index, 0));

        auto opened = LoadRom(path.toStdString());
        ASSERT_TRUE(opened.ok());
        TrainerEditor editor;
        editor.Attach(std::move(*opened), DiskOpener(path.toStdString()));
        const cli::Json shown = cli::ShowTrainer(editor, index);

        const auto text = [](const cli::Json& value) {
            return QString::fromStdString(value.dump());
        };
        const auto str = [](const cli::Json& value) {
            return QString::fromStdString(value.get<std::string>());
        };
        EXPECT_EQ(Box("txtID")->text(), str(shown["id"]));
        EXPECT_EQ(Box("txtTrainerName")->text(), str(shown["name"]));
        if (!shown["className"].is_null()) {
            EXPECT_EQ(Box("txtClass")->text(), str(shown["className"]));
            EXPECT_EQ(Combo("cboTrainerClass")->currentText(), str(shown["className"]));
        }
        EXPECT_EQ(Get<QRadioButton>("optSex1")->isChecked(), shown["gender"] == "F");
        EXPECT_EQ(Box("txtMusic")->text(), text(shown["music"]));
        EXPECT_EQ(Box("txtMoneyRate")->text(), text(shown["moneyRate"]));
        EXPECT_EQ(Box("txtPrizeMoney")->text(), text(shown["prizeMoney"]));
        EXPECT_EQ(Box("txtPokemonOffset")->text(), str(shown["partyOffset"]));
        EXPECT_EQ(Get<QCheckBox>("chkDual")->isChecked(), shown["doubleBattle"] == 1);
        EXPECT_EQ(Box("txtAmount")->text(), text(shown["partyCount"]));

        const auto& party = shown["party"];
        for (size_t m = 0; m < party.size(); ++m) {
            SCOPED_TRACE(m);
            Get<QScrollBar>("vsbPoke")->setValue(static_cast<int>(m));
            const auto& member = party[m];
            EXPECT_EQ(Box("txtLevel")->text(), text(member["level"]));
            EXPECT_EQ(Box("txtAIValue")->text(), text(member["ai"]));
            if (!member["speciesName"].is_null()) {
                EXPECT_EQ(Combo("cboSpecies")->currentText(), str(member["speciesName"]));
            }
            if (member.contains("heldItemName") && !member["heldItemName"].is_null()) {
                EXPECT_EQ(Combo("cboHeldItem")->currentText(), str(member["heldItemName"]));
            }
            if (member.contains("attackNames") && !member["attackNames"][0].is_null()) {
                EXPECT_EQ(Combo("cboAttack0")->currentText(), str(member["attackNames"][0]));
            }
        }
    }
}

} // namespace
} // namespace tolvane::uitest
