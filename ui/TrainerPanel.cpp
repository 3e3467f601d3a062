/*
 * Wires the trainer form's widgets to a TrainerEditor through the EditorPanel base. Setup binds
 * the editor and sets each box's starting state and typing limits; Connect adds spin arrows,
 * completers and the bindings that turn edits into editor calls; ApplyRom fits the limits to the
 * loaded ROM. Refresh copies the editor's view into the widgets and Reset clears them. The arrow
 * pointers set in Connect are used unchecked by ApplyRom and Reset, so Connect must come first.
 */
#include "ui/TrainerPanel.h"
#include "ui/QtConversions.h"
#include "ui_TrainerPanel.h"

#include "form/TrainerEditor.h"
#include "trainer/AiFlags.h"
#include "ui/TextBoxes.h"
#include "ui/controls/NameCompleter.h"
#include "ui/controls/SpinArrows.h"

#include <QStringListModel>

namespace tolvane {

namespace {

// What the box "Unknown" holds: the trainer's AI flags, by name.
QString AiFlagsToolTip(const TrainerEditor& editor) {
    QString tip = QStringLiteral("The trainer's AI flags");
    // Without a ROM or a selected trainer, the tip lists no flags.
    if (!editor.HasRom() || editor.CurrentIndex() < 0) return tip;
    QStringList names;
    for (const std::string& name :
         AiFlagNames(editor.Rom().Profile.Family, editor.CurrentRecord().Unknown()))
        names << QString::fromStdString(name);
    // For example, flags named A and B give "The trainer's AI flags: A, B", and no flags give ":
    // none".
    return tip + QStringLiteral(": ") +
           (names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", ")));
}

} // namespace

TrainerPanel::TrainerPanel(QWidget* parent)
    : EditorPanel(parent), m_ui(std::make_unique<Ui::TrainerPanel>()) {
    m_ui->setupUi(this);
}

TrainerPanel::~TrainerPanel() {
    // The arrows let go of their boxes before the boxes are taken down.
    for (SpinArrows* arrows : {m_musicArrows, m_spriteArrows, m_moneyRateArrows})
        if (arrows) arrows->SetBuddy(nullptr);
}

void TrainerPanel::Setup(TrainerEditor& editor, const int& windowRefreshing,
                         QStringListModel* classes, QStringListModel* items) {
    BindEditor(editor, windowRefreshing);
    // Kept for ShowSavedClassName, which writes a saved class name into this model.
    m_classModel = classes;
    Ui::TrainerPanel& ui = *m_ui;
    // The boxes the editor fills start empty and disabled.
    for (QLineEdit* box : {ui.txtID, ui.txtTrainerName, ui.txtSprite, ui.txtMusic, ui.txtUnknown,
                           ui.txtPrizeMoney, ui.txtClass, ui.txtMoneyRate})
        box->setEnabled(false);
    // The form makes the lists editable, without inserting typed names, and
    // sized by the layout.
    for (QComboBox* box : {ui.cboTrainerClass, ui.cboItem0, ui.cboItem1, ui.cboItem2, ui.cboItem3})
        UseUniformItems(box);
    LockBox(ui.txtID);
    // This is the limit before any ROM is loaded; ApplyRom sets it again for each ROM, with 0 (no
    // limit) for Japanese ones.
    BoxRules::Of(ui.txtTrainerName)->SetLimit(11);
    // The option buttons are named "M" and "F"; what they choose is their description.
    for (QRadioButton* option : {ui.optSex0, ui.optSex1})
        option->setAccessibleDescription(ui.lblSex->text());
    // OkClicked sends the chosen position, so this order fixes the indexes: Import 0, Export 1,
    // Randomize 2, Erase 3.
    ui.cboAction->addItems({QStringLiteral("Import"), QStringLiteral("Export"),
                            QStringLiteral("Randomize"), QStringLiteral("Erase")});
    ui.cboAction->setCurrentIndex(0);
    LockBox(ui.txtPrizeMoney);
    ui.cboTrainerClass->setModel(classes);
    ui.txtClass->setTextMargins(3, 0, 0, 0);
    BoxRules::Of(ui.txtClass)->SetLimit(12);
    for (QComboBox* box : {ui.cboItem0, ui.cboItem1, ui.cboItem2, ui.cboItem3})
        box->setModel(items);
    // The sprite box's picture holds no control, but follows its frame as one.
    MarkEnabledContainer(ui.picTrainer);
}

void TrainerPanel::Connect() {
    Ui::TrainerPanel& ui = *m_ui;
    // The pointers are kept because ApplyRom, Reset and the destructor all reach the arrows
    // through them.
    m_musicArrows = AddSpinArrows(ui.txtMusic, "udMusic", 0, 127, 3);
    m_spriteArrows = AddSpinArrows(ui.txtSprite, "udSprite", 0, 255, 3);
    m_moneyRateArrows = AddSpinArrows(ui.txtMoneyRate, "udMoneyRate", 1, 255, 3);
    // "Unknown" takes the AI flags as one number of up to six digits.
    BoxRules* unknown = BoxRules::Of(ui.txtUnknown);
    unknown->SetKeys(KeySet::Digits);
    unknown->SetLimit(6);
    for (QComboBox* box : {ui.cboTrainerClass, ui.cboItem0, ui.cboItem1, ui.cboItem2, ui.cboItem3})
        new NameCompleter(box);

    BindText(ui.txtTrainerName,
             [](TrainerEditor& e, std::u16string_view t) { (void)e.SetTrainerName(t); });
    BindText(ui.txtClass, [](TrainerEditor& e, std::u16string_view t) { e.SetClassText(t); });
    BindText(ui.txtMusic, [](TrainerEditor& e, std::u16string_view t) { e.SetMusic(t); });
    BindText(ui.txtSprite, [](TrainerEditor& e, std::u16string_view t) { e.SetSprite(t); });
    BindText(ui.txtUnknown, [](TrainerEditor& e, std::u16string_view t) { e.SetUnknown(t); });
    BindText(ui.txtMoneyRate, [](TrainerEditor& e, std::u16string_view t) { e.SetMoneyRate(t); });
    BindChoice(ui.cboTrainerClass, [](TrainerEditor& e, int i) { e.SelectClass(i); });
    // slot is captured by value, so each list's lambda keeps its own item number from 0 to 3.
    int slot = 0;
    for (QComboBox* box : {ui.cboItem0, ui.cboItem1, ui.cboItem2, ui.cboItem3}) {
        BindChoice(box, [slot](TrainerEditor& e, int i) { e.SelectItem(slot, i); });
        ++slot;
    }
    // The two options exclude each other, so the second one's toggled signal fires on every change
    // of the choice, and its checked state alone says female.
    connect(ui.optSex1, &QRadioButton::toggled, this, [this] {
        Edit([this](TrainerEditor& e) { e.SetFemale(m_ui->optSex1->isChecked()); });
    });
    connect(ui.cmdOK, &QPushButton::clicked, this,
            [this] { emit OkClicked(m_ui->cboAction->currentIndex()); });
    connect(ui.cmdAiFlags, &QToolButton::clicked, this, &TrainerPanel::AiFlagsClicked);
}

QList<QWidget*> TrainerPanel::TabChain() const {
    // Row by row, a frame as a whole.
    const Ui::TrainerPanel& ui = *m_ui;
    return {ui.txtID,         ui.txtTrainerName,  ui.optSex0,  ui.optSex1,      ui.cboAction,
            ui.cmdOK,         ui.txtSprite,       ui.txtMusic, ui.txtUnknown,   ui.cmdAiFlags,
            ui.txtPrizeMoney, ui.cboTrainerClass, ui.txtClass, ui.txtMoneyRate, ui.cboItem0,
            ui.cboItem1,      ui.cboItem2,        ui.cboItem3};
}

void TrainerPanel::ApplyRom() {
    Ui::TrainerPanel& ui = *m_ui;
    const bool japanese = Editor().Rom().IsJapanese();
    // The most characters a user can type: the record sizes less the terminator.
    BoxRules::Of(ui.txtTrainerName)->SetLimit(japanese ? 0 : 11);
    BoxRules::Of(ui.txtClass)->SetLimit(japanese ? 0 : 12);
    // The class and item lists keep a limit even for Japanese ROMs: 25 and 20 characters there, 12
    // otherwise.
    BoxRules::Of(ui.cboTrainerClass)->SetLimit(japanese ? 25 : 12);
    for (QComboBox* box : {ui.cboItem0, ui.cboItem1, ui.cboItem2, ui.cboItem3})
        BoxRules::Of(box)->SetLimit(japanese ? 20 : 12);
    if (japanese) {
        ui.txtTrainerName->setEnabled(false);
        ui.txtClass->setEnabled(false);
    }
    // The sprite arrows take their top from the ROM's profile, in place of the value given in
    // Connect.
    m_spriteArrows->SetMax(Editor().Rom().Profile.MaxSprite);
}

void TrainerPanel::Refresh() {
    Ui::TrainerPanel& ui = *m_ui;
    const EditorView& v = Editor().View();
    ShowText(ui.txtID, v.Id);
    ShowText(ui.txtTrainerName, v.TrainerName);
    {
        // Blocking both options keeps setChecked from firing toggled, which would send the shown
        // value back to the editor as an edit.
        const QSignalBlocker blockM(ui.optSex0), blockF(ui.optSex1);
        (v.Female ? ui.optSex1 : ui.optSex0)->setChecked(true);
    }
    ShowIndex(ui.cboTrainerClass, v.ClassIndex);
    ShowText(ui.txtClass, v.ClassText);
    ShowText(ui.txtMusic, v.Music.Text());
    ShowText(ui.txtSprite, v.Sprite.Text());
    QComboBox* const items[] = {ui.cboItem0, ui.cboItem1, ui.cboItem2, ui.cboItem3};
    for (size_t i = 0; i < 4; ++i)
        ShowIndex(items[i], v.Items[i]);
    ShowText(ui.txtMoneyRate, v.MoneyRate.Text());
    ShowText(ui.txtUnknown, v.Unknown);
    ui.txtUnknown->setToolTip(AiFlagsToolTip(Editor()));
    ShowText(ui.txtPrizeMoney, v.PrizeMoney);
    // The serial lets the sprite box skip the copy when the picture is unchanged.
    ui.picTrainer->Show(Editor().Picture(), Editor().PictureSerial());
}

void TrainerPanel::Reset() {
    m_ui->picTrainer->Show(Editor().Picture(), Editor().PictureSerial());
    // Edit fields inside combo boxes are skipped, so the lists keep their text here; ClearChoices
    // empties their selection separately.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(box->parentWidget())) box->clear();
    // No null check here, unlike the destructor: Reset needs Connect to have run.
    for (SpinArrows* arrows : {m_musicArrows, m_spriteArrows, m_moneyRateArrows})
        arrows->SetEnabled(false);
}

void TrainerPanel::SetEditorEnabled(bool enabled) {
    setEnabled(enabled);
    m_ui->fraItems->setEnabled(enabled);
}

void TrainerPanel::ClearChoices() {
    for (QComboBox* box :
         {m_ui->cboTrainerClass, m_ui->cboItem0, m_ui->cboItem1, m_ui->cboItem2, m_ui->cboItem3})
        box->setCurrentIndex(-1);
}

void TrainerPanel::SetListUpdatesEnabled(bool enabled) {
    for (QComboBox* box :
         {m_ui->cboTrainerClass, m_ui->cboItem0, m_ui->cboItem1, m_ui->cboItem2, m_ui->cboItem3})
        box->setUpdatesEnabled(enabled);
}

void TrainerPanel::ShowSavedClassName() {
    if (Editor().Rom().IsJapanese()) return;
    const int classIndex = Editor().View().ClassIndex;
    // A class outside the list, including -1 for none, changes nothing.
    if (classIndex < 0 || classIndex >= m_classModel->rowCount()) return;
    // The blocker keeps the list silent while its entry is renamed, so the rename is not sent back
    // to the editor as a choice.
    const QSignalBlocker blocker(m_ui->cboTrainerClass);
    m_classModel->setData(m_classModel->index(classIndex, 0),
                          ToQString(Editor().Lists().Classes[static_cast<size_t>(classIndex)]));
}

} // namespace tolvane
