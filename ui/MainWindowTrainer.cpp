// The binding of the editing widgets to the trainer editor: each widget event
// runs the matching editor rule, then every widget shows the editor's state.
#include "ui/MainWindow.h"
#include "ui/QtConversions.h"

#include "exchange/PartyText.h"
#include "rom/Pointers.h"
#include "trainer/AiFlags.h"
#include "ui/AiFlagsDialog.h"
#include "ui/Prompts.h"
#include "ui/SpriteBox.h"
#include "ui/controls/SpinArrows.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

namespace tolvane {

namespace {

void SetText(QLineEdit* box, std::u16string_view text) {
    const QString shown = ToQString(text);
    if (box->text() != shown) box->setText(shown);
}

// Selects an entry as the program does: the box's own events (its
// auto-completion and the rule behind it) do not see it.
void SetIndex(QComboBox* box, int index) {
    if (index >= box->count()) index = -1;
    if (box->currentIndex() == index) return;
    const QSignalBlocker blockBox(box);
    const QSignalBlocker blockEdit(box->lineEdit());
    box->setCurrentIndex(index);
}

// What the box "Unknown" holds: the trainer's AI flags, by name.
QString AiFlagsToolTip(const TrainerEditor& editor) {
    QString tip = QStringLiteral("The trainer's AI flags");
    if (!editor.HasRom() || editor.CurrentTrainerIndex < 0) return tip;
    QStringList names;
    for (const std::string& name :
         AiFlagNames(editor.Rom().Profile.Family, editor.CurrentTrainer.Unknown()))
        names << QString::fromStdString(name);
    return tip + QStringLiteral(": ") +
           (names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", ")));
}

// What the box "AI Value" holds: the member's individual values.
QString AiValueToolTip(std::optional<int> aiValue) {
    const QString tip = QStringLiteral("Sets the member's IVs: each is AI value \u00D7 31 / 255");
    if (!aiValue) return tip;
    return tip + QStringLiteral(" (%1 gives %2)").arg(*aiValue).arg(IvFromAiValue(*aiValue));
}

} // namespace

int MainWindow::MoveListOffset() const {
    return m_editor.HasRom() && m_editor.Rom().IsJapanese() ? 1 : 0;
}

void MainWindow::Edit(const std::function<void(TrainerEditor&)>& operation) {
    if (m_refreshing || !m_editor.HasRom()) return;
    operation(m_editor);
    RefreshEditor();
    setWindowModified(m_editor.HasUnsavedEdits());
}

void MainWindow::LoadSelectedTrainer() {
    if (m_refreshing || !m_editor.HasRom()) return;
    const QModelIndex current = lstTrainers->currentIndex();
    if (!current.isValid()) return;
    const int32_t shown = m_editor.CurrentTrainerIndex;
    if (current.row() != shown && !ConfirmUnsavedEdits()) {
        // Cancel: the list goes back to the trainer being edited.
        ++m_refreshing;
        SelectTrainer(shown);
        --m_refreshing;
        return;
    }
    m_editor.LoadTrainer(current.row());
    RefreshEditor();
    UpdateSharedNote();
    setWindowModified(false);
    WarnIfTrainerUnread();
}

void MainWindow::WarnIfTrainerUnread() {
    if (const Status& read = m_editor.LastLoadError(); !read)
        ShowWarning(this, QStringLiteral("Error %1 while reading the trainer.\r\n%2")
                              .arg(static_cast<int>(read.error().Code))
                              .arg(QString::fromStdString(read.error().Description)));
}

void MainWindow::ConnectEditor() {
    using Rule = void (*)(TrainerEditor&, std::u16string_view);
    auto onText = [this](QLineEdit* box, Rule rule) {
        // The box's text is read when the event arrives: a spin control may
        // have put the last valid number back in the meantime.
        connect(box, &QLineEdit::textChanged, this, [this, box, rule] {
            const std::u16string text = box->text().toStdU16String();
            Edit([&](TrainerEditor& e) { rule(e, text); });
        });
    };
    onText(txtTrainerName,
           [](TrainerEditor& e, std::u16string_view t) { (void)e.SetTrainerName(t); });
    onText(txtClass, [](TrainerEditor& e, std::u16string_view t) { e.SetClassText(t); });
    onText(txtMusic, [](TrainerEditor& e, std::u16string_view t) { e.SetMusic(t); });
    onText(txtSprite, [](TrainerEditor& e, std::u16string_view t) { e.SetSprite(t); });
    onText(txtUnknown, [](TrainerEditor& e, std::u16string_view t) { e.SetUnknown(t); });
    onText(txtMoneyRate, [](TrainerEditor& e, std::u16string_view t) { e.SetMoneyRate(t); });
    onText(txtAmount, [](TrainerEditor& e, std::u16string_view t) { e.SetPartySize(t); });
    onText(txtLevel, [](TrainerEditor& e, std::u16string_view t) { e.SetLevel(t); });
    onText(txtAIValue, [](TrainerEditor& e, std::u16string_view t) { e.SetAiValue(t); });

    // A list rule runs whenever the user's typing or choice selects an entry.
    auto onSelect = [this](QComboBox* box, std::function<void(TrainerEditor&, int)> rule) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, rule] {
            const int index = box->currentIndex();
            Edit([&](TrainerEditor& e) { rule(e, index); });
        });
    };
    onSelect(cboTrainerClass, [](TrainerEditor& e, int i) { e.SelectClass(i); });
    onSelect(cboSpecies, [](TrainerEditor& e, int i) { e.SelectSpecies(i); });
    onSelect(cboHeldItem, [](TrainerEditor& e, int i) { e.SelectHeldItem(i); });
    onSelect(cboAttackType, [](TrainerEditor& e, int i) { e.SelectPartyType(i); });
    for (int slot = 0; slot < 4; ++slot) {
        onSelect(cboItem[static_cast<size_t>(slot)],
                 [slot](TrainerEditor& e, int i) { e.SelectItem(slot, i); });
        // In Japanese ROMs the attack lists start with an extra "-" standing
        // for move 0, so list position and move number differ by one there.
        onSelect(cboAttack[static_cast<size_t>(slot)], [this, slot](TrainerEditor& e, int i) {
            e.SelectAttack(slot, i < 0 ? i : std::max(i - MoveListOffset(), 0));
        });
    }

    connect(optSex[1], &QRadioButton::toggled, this,
            [this] { Edit([this](TrainerEditor& e) { e.SetFemale(optSex[1]->isChecked()); }); });
    connect(chkDual, &QCheckBox::toggled, this, [this](bool checked) {
        Edit([checked](TrainerEditor& e) { e.SetDualBattle(checked); });
    });
    connect(vsbPoke, &QScrollBar::valueChanged, this,
            [this](int value) { Edit([value](TrainerEditor& e) { e.MoveSlot(value); }); });
    connect(lstTrainers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::LoadSelectedTrainer);

    connect(cmdSwitch, &QPushButton::clicked, this, &MainWindow::onSwitchClicked);
    connect(cmdReload, &QPushButton::clicked, this, &MainWindow::onReloadClicked);
    connect(cmdSave, &QPushButton::clicked, this, &MainWindow::onSaveClicked);
    connect(cmdOK, &QPushButton::clicked, this, &MainWindow::onOkClicked);
    connect(cmdRepoint, &QPushButton::clicked, this, &MainWindow::onRepointClicked);
    connect(cmdAiFlags, &QToolButton::clicked, this, &MainWindow::onAiFlagsClicked);
}

void MainWindow::onCopyPartyTriggered() {
    if (!m_editor.HasRom() || m_editor.CurrentTrainerIndex < 0) return;
    if (!IsRomPointer(m_editor.CurrentTrainer.PartyPointer())) {
        ShowWarning(this, QStringLiteral("This trainer has no party in the ROM to copy."));
        return;
    }
    const auto text = FormatPartyText(m_editor.Lists(), m_editor.EditedParty());
    if (!text) {
        ShowWarning(this, QString::fromStdString(text.error().Description));
        return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
}

void MainWindow::onPastePartyTriggered() {
    if (!m_editor.HasRom() || m_editor.CurrentTrainerIndex < 0) return;
    const auto party =
        ParsePartyText(QGuiApplication::clipboard()->text().toStdString(), m_editor.Lists());
    if (!party) {
        ShowWarning(this, QStringLiteral("The clipboard holds no party this ROM can take:\r\n") +
                              QString::fromStdString(party.error().Description));
        return;
    }
    Status set;
    Edit([&](TrainerEditor& e) { set = e.SetParty(*party); });
    if (!set) ShowWarning(this, QString::fromStdString(set.error().Description));
}

void MainWindow::onAiFlagsClicked() {
    if (!m_editor.HasRom() || m_editor.CurrentTrainerIndex < 0) return;
    auto* dialog =
        new AiFlagsDialog(m_editor.Rom().Profile.Family, m_editor.CurrentTrainer.Unknown(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const auto value = static_cast<int32_t>(dialog->flags());
        Edit([value](TrainerEditor& e) { e.SetUnknown(value); });
    });
    dialog->open();
}

void MainWindow::RefreshEditor() {
    const EditorView& v = m_editor.View();
    ++m_refreshing;
    SetText(txtID, v.Id);
    SetText(txtTrainerName, v.TrainerName);
    {
        const QSignalBlocker blockM(optSex[0]), blockF(optSex[1]);
        optSex[v.Female ? 1 : 0]->setChecked(true);
    }
    SetIndex(cboTrainerClass, v.ClassIndex);
    SetText(txtClass, v.ClassText);
    SetText(txtMusic, v.Music.Text());
    SetText(txtSprite, v.Sprite.Text());
    for (size_t i = 0; i < 4; ++i)
        SetIndex(cboItem[i], v.Items[i]);
    SetText(txtMoneyRate, v.MoneyRate.Text());
    SetText(txtUnknown, v.Unknown);
    txtUnknown->setToolTip(AiFlagsToolTip(m_editor));
    SetText(txtPrizeMoney, v.PrizeMoney);
    chkDual->setEnabled(v.DualEnabled);
    {
        const QSignalBlocker block(chkDual);
        chkDual->setChecked(v.DualChecked);
    }

    // The range first: a count of 0 is only valid once the minimum is 0.
    udAmount->SetMin(v.PartySize.Min());
    SetText(txtAmount, v.PartySize.Text());
    SetIndex(cboAttackType, v.PartyType);
    SetText(txtPokemonOffset, v.PartyAddress);
    SetText(txtSelectedPoke, v.SelectedPoke);
    {
        const QSignalBlocker block(vsbPoke);
        vsbPoke->setRange(0, v.SlotMax);
        vsbPoke->setValue(v.Slot);
    }
    vsbPoke->setEnabled(v.SlotEnabled);
    SetText(txtLevel, v.Level.Text());
    SetIndex(cboSpecies, v.Species);
    SetText(txtAIValue, v.AiValue.Text());
    txtAIValue->setToolTip(AiValueToolTip(v.AiValue.Number()));
    SetIndex(cboHeldItem, v.HeldItem);
    for (size_t i = 0; i < 4; ++i)
        SetIndex(cboAttack[i], v.Attacks[i] < 0 ? -1 : v.Attacks[i] + MoveListOffset());
    fraAttack->setEnabled(v.AttackFrameEnabled);
    lblHeldItem->setEnabled(v.HeldItemEnabled);
    cboHeldItem->setEnabled(v.HeldItemEnabled);
    for (QComboBox* box : cboAttack)
        box->setEnabled(v.AttacksEnabled);
    picAlert->setVisible(v.AlertVisible);
    picTrainer->Show(m_editor.Picture(), m_editor.PictureSerial());
    --m_refreshing;
}

} // namespace tolvane
