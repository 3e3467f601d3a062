/*
 * Builds and runs the "Pokémon Data" panel. Setup fills the form's lists and fixed settings.
 * Connect, which needs Setup to have run, adds the spin arrows and name completion and ties each
 * box to a TrainerEditor call made through Edit. Refresh copies the editor's EditorView back into
 * every box, then into the party table. The table is given the same boxes, and the panel's Edit as
 * its runner, so a cell edit takes the same path as typing in a box. An event filter on partyRoom
 * places the table again each time that room is resized.
 */
#include "ui/PokemonPanel.h"
#include "form/SpaceActions.h"
#include "ui_PokemonPanel.h"

#include "form/TrainerEditor.h"
#include "rom/LoadedRom.h"
#include "space/Occupancy.h"
#include "trainer/AiFlags.h"
#include "ui/Pictures.h"
#include "ui/TextBoxes.h"
#include "ui/controls/NameCompleter.h"
#include "ui/controls/SpinArrows.h"

#include <QStringListModel>

#include <array>

namespace tolvane {

namespace {

// What the box "AI Value" holds: the member's individual values.
QString AiValueToolTip(std::optional<int> aiValue) {
    // When Number() has no value, only the formula is shown. Otherwise the shown AI value and the
    // IV that IvFromAiValue gives for it are appended, so the tooltip carries a worked case.
    const QString tip = QStringLiteral("Sets the member's IVs: each is AI value \u00D7 31 / 255");
    if (!aiValue) return tip;
    return tip + QStringLiteral(" (%1 gives %2)").arg(*aiValue).arg(IvFromAiValue(*aiValue));
}

// The order here is the attack slot order 0 to 3: Connect passes each box's position as the slot
// to SelectAttack, and Refresh pairs attacks[i] with v.Attacks[i].
std::array<QComboBox*, 4> Attacks(const Ui::PokemonPanel& ui) {
    return {ui.cboAttack0, ui.cboAttack1, ui.cboAttack2, ui.cboAttack3};
}

} // namespace

PokemonPanel::PokemonPanel(QWidget* parent)
    : EditorPanel(parent), m_ui(std::make_unique<Ui::PokemonPanel>()) {
    m_ui->setupUi(this);
}

// The arrow pointers stay null until Connect runs, so a panel that was never connected skips them.
PokemonPanel::~PokemonPanel() {
    // The arrows let go of their boxes before the boxes are taken down.
    for (SpinArrows* arrows : {m_levelArrows, m_aiValueArrows, m_amountArrows})
        if (arrows) arrows->SetBuddy(nullptr);
}

void PokemonPanel::Setup(TrainerEditor& editor, const int& windowRefreshing,
                         QStringListModel* species, QStringListModel* items,
                         QStringListModel* moves) {
    BindEditor(editor, windowRefreshing);
    Ui::PokemonPanel& ui = *m_ui;
    // The boxes the editor fills start empty and disabled.
    for (QLineEdit* box :
         {ui.txtLevel, ui.txtAIValue, ui.txtSelectedPoke, ui.txtAmount, ui.txtPokemonOffset})
        box->setEnabled(false);
    // The form makes the lists editable, without inserting typed names, and
    // sized by the layout.
    UseUniformItems(ui.cboSpecies);
    UseUniformItems(ui.cboHeldItem);
    for (QComboBox* box : Attacks(ui))
        UseUniformItems(box);
    // All four attack boxes get the same `moves` model below, so one list serves every slot.
    ui.cboSpecies->setModel(species);
    ui.cboHeldItem->setModel(items);
    // The row index is what SelectPartyType receives and what ShowIndex sets from v.PartyType, so
    // this row order fixes what those numbers mean.
    ui.cboAttackType->addItems({QStringLiteral("No Item / Default Attacks"),
                                QStringLiteral("No Item / Custom Attacks"),
                                QStringLiteral("Custom Item / Default Attacks"),
                                QStringLiteral("Custom Item / Custom Attacks")});
    ui.imgAlert->setPixmap(AlertIcon());
    // The bold font is taken from the panel's own font, which is why Setup must come after the
    // window's font is set.
    QFont bold = font();
    bold.setBold(true);
    ui.lblAlert->setFont(bold);
    for (QComboBox* box : Attacks(ui))
        box->setModel(moves);
    LockBox(ui.txtSelectedPoke);
    // Tab reaches the slot bar, whose arrow keys then pick the member shown;
    // a click on it leaves the focus where it was.
    ui.vsbPoke->setFocusPolicy(Qt::TabFocus);
    ShowFocusFrame(ui.vsbPoke);
    // A single position until Refresh sets the range to v.SlotMax; a page step of 1 makes a click
    // in the trough move one member.
    ui.vsbPoke->setRange(0, 0);
    ui.vsbPoke->setPageStep(1);
    LockBox(ui.txtPokemonOffset);
    // The alert's icon and text follow the alert as controls follow a frame.
    MarkEnabledContainer(ui.picAlert);
}

void PokemonPanel::Connect() {
    Ui::PokemonPanel& ui = *m_ui;
    // Level runs 0 to 100 and AI value 0 to 255, both three digits wide, which is what the last
    // argument gives, as it does for the one-digit party size.
    m_levelArrows = AddSpinArrows(ui.txtLevel, "udLevel", 0, 100, 3);
    m_aiValueArrows = AddSpinArrows(ui.txtAIValue, "udAIValue", 0, 255, 3);
    // The party's size is one digit.
    m_amountArrows = AddSpinArrows(ui.txtAmount, "udAmount", 1, 6, 1);
    // The completers are not stored; the panel never refers to them again.
    new NameCompleter(ui.cboSpecies);
    new NameCompleter(ui.cboHeldItem);
    for (QComboBox* box : Attacks(ui))
        new NameCompleter(box);

    BindText(ui.txtAmount, [](TrainerEditor& e, std::u16string_view t) { e.SetPartySize(t); });
    BindText(ui.txtLevel, [](TrainerEditor& e, std::u16string_view t) { e.SetLevel(t); });
    BindText(ui.txtAIValue, [](TrainerEditor& e, std::u16string_view t) { e.SetAiValue(t); });
    BindChoice(ui.cboSpecies, [](TrainerEditor& e, int i) { e.SelectSpecies(i); });
    BindChoice(ui.cboHeldItem, [](TrainerEditor& e, int i) { e.SelectHeldItem(i); });
    BindChoice(ui.cboAttackType, [](TrainerEditor& e, int i) { e.SelectPartyType(i); });
    // Each lambda captures its own copy of `slot`, so box k always edits attack k. The box's list
    // row goes through MoveOfListRow, and Refresh maps back with ListRowOfMove.
    int slot = 0;
    for (QComboBox* box : Attacks(ui)) {
        BindChoice(box,
                   [slot](TrainerEditor& e, int i) { e.SelectAttack(slot, MoveOfListRow(e, i)); });
        ++slot;
    }
    // Refresh sets this box under a QSignalBlocker, so showing the editor's state does not come
    // back here as a new edit.
    connect(ui.chkDual, &QCheckBox::toggled, this, [this](bool checked) {
        Edit([checked](TrainerEditor& e) { e.SetDualBattle(checked); });
    });
    // The bar's value is the slot of the member shown. Refresh blocks its signals while it changes
    // the range, so a value clamped by a smaller range does not call MoveSlot.
    connect(ui.vsbPoke, &QScrollBar::valueChanged, this,
            [this](int value) { Edit([value](TrainerEditor& e) { e.MoveSlot(value); }); });
    connect(ui.cmdRepoint, &QPushButton::clicked, this, &PokemonPanel::RepointClicked);

    // The table's cells take the boxes' lists and rules; its edits are the boxes' edits.
    ui.tblParty->Setup(
        {ui.cboSpecies, ui.cboHeldItem, ui.cboAttack0, m_levelArrows, m_aiValueArrows});
    ui.tblParty->Bind(Editor(), [this](const std::function<void(TrainerEditor&)>& operation) {
        Edit(operation);
    });
    // The first placement happens here; after that, only resizes of partyRoom move the table.
    ui.partyRoom->installEventFilter(this);
    PlacePartyTable();
}

// The filter never consumes the event; it only places the table again before the base class sees
// it.
bool PokemonPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->partyRoom && event->type() == QEvent::Resize) PlacePartyTable();
    return EditorPanel::eventFilter(watched, event);
}

// For example, a room 200 px high gives the table the rect from y = 6 with height 194. The table
// is shown only if 194 is at least SmallestUsefulHeight().
void PokemonPanel::PlacePartyTable() {
    constexpr int kGap = 6; // below the "Attacks" frame
    PartyTable* table = m_ui->tblParty;
    const QRect room = m_ui->partyRoom->rect().adjusted(0, kGap, 0, 0);
    table->setGeometry(room);
    table->setVisible(room.height() >= table->SmallestUsefulHeight());
}

QList<QWidget*> PokemonPanel::TabChain() const {
    // Row by row, a frame as a whole.
    const Ui::PokemonPanel& ui = *m_ui;
    return {ui.cboSpecies,    ui.txtLevel,         ui.cboHeldItem, ui.txtAIValue,
            ui.cboAttackType, ui.txtSelectedPoke,  ui.txtAmount,   ui.vsbPoke,
            ui.chkDual,       ui.txtPokemonOffset, ui.cmdRepoint,  ui.cboAttack0,
            ui.cboAttack1,    ui.cboAttack2,       ui.cboAttack3,  ui.tblParty};
}

// Every attack box gets the same limit because the four share one list.
void PokemonPanel::ApplyRom() {
    Ui::PokemonPanel& ui = *m_ui;
    const bool japanese = Editor().Rom().IsJapanese();
    // The most characters a user can type: the record sizes less the terminator.
    BoxRules::Of(ui.cboSpecies)->SetLimit(japanese ? 13 : 10);
    BoxRules::Of(ui.cboHeldItem)->SetLimit(japanese ? 20 : 12);
    for (QComboBox* box : Attacks(ui))
        BoxRules::Of(box)->SetLimit(japanese ? 18 : 12);
}

void PokemonPanel::Refresh() {
    Ui::PokemonPanel& ui = *m_ui;
    const EditorView& v = Editor().View();
    ui.chkDual->setEnabled(v.DualEnabled);
    {
        const QSignalBlocker block(ui.chkDual);
        ui.chkDual->setChecked(v.DualChecked);
    }
    // The range first: a count of 0 is only valid once the minimum is 0.
    m_amountArrows->SetMin(v.PartySize.Min());
    ShowText(ui.txtAmount, v.PartySize.Text());
    ShowIndex(ui.cboAttackType, v.PartyType);
    ShowText(ui.txtPokemonOffset, v.PartyAddress);
    ShowText(ui.txtSelectedPoke, v.SelectedPoke);
    {
        const QSignalBlocker block(ui.vsbPoke);
        // Signals are blocked so that setting the range or the value does not fire valueChanged
        // and call MoveSlot. Enabling the bar needs no block.
        ui.vsbPoke->setRange(0, v.SlotMax);
        ui.vsbPoke->setValue(v.Slot);
    }
    ui.vsbPoke->setEnabled(v.SlotEnabled);
    ShowText(ui.txtLevel, v.Level.Text());
    ShowIndex(ui.cboSpecies, v.Species);
    ShowText(ui.txtAIValue, v.AiValue.Text());
    // The tooltip is rebuilt on each refresh so its worked case follows the AI value shown.
    ui.txtAIValue->setToolTip(AiValueToolTip(v.AiValue.Number()));
    ShowIndex(ui.cboHeldItem, v.HeldItem);
    const auto attacks = Attacks(ui);
    for (size_t i = 0; i < 4; ++i)
        ShowIndex(attacks[i], ListRowOfMove(Editor(), v.Attacks[i]));
    ui.fraAttack->setEnabled(v.AttackFrameEnabled);
    ui.lblHeldItem->setEnabled(v.HeldItemEnabled);
    ui.cboHeldItem->setEnabled(v.HeldItemEnabled);
    for (QComboBox* box : attacks)
        box->setEnabled(v.AttacksEnabled);
    ui.picAlert->setVisible(v.AlertVisible);
    // The table comes last, after the boxes show the current member, so its current row can follow
    // that member.
    ui.tblParty->Refresh();
}

void PokemonPanel::Reset() {
    m_ui->picAlert->hide();
    m_ui->tblParty->Clear();
    m_ui->chkDual->setChecked(false);
    m_ui->cboAttackType->setCurrentIndex(0);
    // Line edits that belong to a combo box are skipped, so the list boxes keep their text;
    // ClearChoices is what empties those.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(box->parentWidget())) box->clear();
    // This needs Connect to have run: unlike the destructor, it does not check the arrows for
    // null.
    for (SpinArrows* arrows : {m_levelArrows, m_aiValueArrows, m_amountArrows})
        arrows->SetEnabled(false);
}

// The attack frame is set on its own as well: Refresh may have disabled it directly, and in Qt a
// child disabled that way stays disabled when only its parent is enabled again.
void PokemonPanel::SetEditorEnabled(bool enabled) {
    setEnabled(enabled);
    m_ui->fraAttack->setEnabled(enabled);
}

// In Qt, an index of -1 leaves no item selected, and for an editable box it also empties the typed
// text.
void PokemonPanel::ClearChoices() {
    m_ui->cboSpecies->setCurrentIndex(-1);
    m_ui->cboHeldItem->setCurrentIndex(-1);
    for (QComboBox* box : Attacks(*m_ui))
        box->setCurrentIndex(-1);
}

void PokemonPanel::SetListUpdatesEnabled(bool enabled) {
    m_ui->cboSpecies->setUpdatesEnabled(enabled);
    m_ui->cboHeldItem->setUpdatesEnabled(enabled);
    for (QComboBox* box : Attacks(*m_ui))
        box->setUpdatesEnabled(enabled);
}

QString PokemonPanel::PartyAddress() const {
    return m_ui->txtPokemonOffset->text();
}

// Without a ROM the list is empty, and so is the note. For example, two sharing trainers give
// "Shared with A, B". The same text becomes the label's tooltip and the offset box's accessible
// description.
void PokemonPanel::UpdateSharedNote() {
    TrainerEditor& editor = Editor();
    const auto shared = editor.HasRom() ? PartySharedWith(editor) : std::vector<int32_t>{};
    QStringList names;
    for (int32_t t : shared)
        names << QString::fromStdString(TrainerLabel(editor.Lists(), t));
    const QString text =
        names.isEmpty() ? QString() : QStringLiteral("Shared with ") + names.join(", ");
    m_ui->lblShared->setText(text);
    m_ui->lblShared->setToolTip(text);
    m_ui->txtPokemonOffset->setAccessibleDescription(text);
}

} // namespace tolvane
