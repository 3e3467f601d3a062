/*
 * Wires a panel's boxes to the trainer editor and puts the editor's values back into them.
 * BindEditor stores the editor and the window's refresh counter. Every text or list event then
 * passes through Edit, which runs the editor rule and emits Edited only when a ROM is open and the
 * counter is zero. The free functions convert between attack list rows and move numbers, and mark
 * widgets as containers for PropagateEnabled.
 */
#include "ui/EditorPanel.h"
#include "ui/QtConversions.h"

#include "form/TrainerEditor.h"
#include "ui/Accessibility.h"
#include "ui/TextBoxes.h"
#include "ui/controls/SpinArrows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>

#include <algorithm>

namespace tolvane {

namespace {
// A dynamic property name. An unmarked widget reads as an invalid QVariant, which converts to
// false.
const char* const kEnabledContainer = "tolvaneEnabledContainer";
} // namespace

void EditorPanel::BindEditor(TrainerEditor& editor, const int& windowRefreshing) {
    m_editor = &editor;
    m_windowRefreshing = &windowRefreshing;
}

void EditorPanel::Edit(const std::function<void(TrainerEditor&)>& operation) {
    // m_editor is tested first because BindEditor sets both pointers together, so the counter is
    // only read once a panel is bound.
    if (!m_editor || *m_windowRefreshing || !m_editor->HasRom()) return;
    operation(*m_editor);
    emit Edited();
}

void EditorPanel::BindText(QLineEdit* box, TextRule rule) {
    connect(box, &QLineEdit::textChanged, this, [this, box, rule] {
        // The text is copied before Edit runs. The inner lambda captures it by reference, which is
        // fine because Edit calls it at once.
        const std::u16string text = box->text().toStdU16String();
        Edit([&](TrainerEditor& e) { rule(e, text); });
    });
}

void EditorPanel::BindChoice(QComboBox* box, std::function<void(TrainerEditor&, int)> rule) {
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, rule] {
        const int index = box->currentIndex();
        Edit([&](TrainerEditor& e) { rule(e, index); });
    });
}

SpinArrows* EditorPanel::AddSpinArrows(QLineEdit* buddy, const char* name, int min, int max,
                                       int digits) {
    auto* arrows = new SpinArrows(this);
    arrows->SetMin(min);
    arrows->SetMax(max);
    // The arrows light up under the mouse, as the desktop's other controls do.
    arrows->SetHotTrack(true);
    arrows->setObjectName(QString::fromLatin1(name));
    arrows->SetBuddy(buddy);
    // The arrows take no focus (Up and Down in the box step the number); to
    // a screen reader they belong to the box they sit in.
    if (auto* buttons =
            buddy->findChild<QWidget*>(QStringLiteral("upDownArrows"), Qt::FindDirectChildrenOnly))
        buttons->setAccessibleName(ControlName(buddy) + QStringLiteral(" arrows"));
    BoxRules* rules = BoxRules::Of(buddy);
    rules->SetKeys(KeySet::Digits);
    rules->SetLimit(digits);
    return arrows;
}

void EditorPanel::ShowText(QLineEdit* box, std::u16string_view text) {
    const QString shown = ToQString(text);
    // Setting the same text would still emit textChanged, which is bound to an editor rule.
    if (box->text() != shown) box->setText(shown);
}

void EditorPanel::ShowIndex(QComboBox* box, int index) {
    // An index past the end becomes no selection; for example, count 5 and index 7 give -1.
    if (index >= box->count()) index = -1;
    if (box->currentIndex() == index) return;
    const QSignalBlocker blockBox(box);
    const QSignalBlocker blockEdit(box->lineEdit());
    box->setCurrentIndex(index);
}

void EditorPanel::UseUniformItems(QComboBox* box) {
    if (auto* view = qobject_cast<QListView*>(box->view())) view->setUniformItemSizes(true);
}

int MoveListOffset(const TrainerEditor& editor) {
    return editor.HasRom() && editor.Rom().IsJapanese() ? 1 : 0;
}

int MoveOfListRow(const TrainerEditor& editor, int row) {
    // With a Japanese offset of 1, row 0 ("-") gives max(-1, 0) = 0, and row 5 gives move 4.
    return row < 0 ? -1 : std::max(row - MoveListOffset(editor), 0);
}

int ListRowOfMove(const TrainerEditor& editor, int move) {
    return move < 0 ? -1 : move + MoveListOffset(editor);
}

void MarkEnabledContainer(QWidget* widget) {
    widget->setProperty(kEnabledContainer, true);
}

bool IsEnabledContainer(const QWidget* widget) {
    return widget->property(kEnabledContainer).toBool();
}

} // namespace tolvane
