/*
 * Sends the program's messages and questions either to a hook, if one is installed, or to
 * QMessageBox dialogs titled with ProductName(). Each hook is kept in a function-local static.
 * Each Set function swaps in a new hook and returns the old one, so a caller can put the previous
 * hook back. Information messages go through the warning hook too, and Ask's hook receives only
 * the owner and the text, not the choices.
 */
#include "ui/Prompts.h"

#include "ui/AboutDialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace tolvane {

namespace {
WarningHook& WarningSlot() {
    static WarningHook hook;
    return hook;
}
RomChooser& ChooserSlot() {
    static RomChooser hook;
    return hook;
}
QuestionHook& QuestionSlot() {
    static QuestionHook hook;
    return hook;
}
} // namespace

// The hook gets the text unchanged; only the dialog path converts CR LF to LF.
void ShowWarning(QWidget* owner, const QString& text) {
    if (const auto& hook = WarningSlot()) {
        hook(owner, ProductName(), text);
        return;
    }
    // Messages break their lines with CR LF; Qt's labels want LF alone.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox::warning(owner, ProductName(), shown);
}

// Unlike ShowWarning, this path does not convert CR LF line breaks.
void ShowInformation(QWidget* owner, const QString& text) {
    if (const auto& hook = WarningSlot()) {
        hook(owner, ProductName(), text);
        return;
    }
    QMessageBox::information(owner, ProductName(), text);
}

// The first listed choice becomes the default button, and Cancel or No becomes the Escape button.
// For example, {Save, Discard, Cancel} makes Save the default, and Escape returns Cancel. If no
// listed button was clicked, Ask returns Cancel.
Choice Ask(QWidget* owner, const QString& text, std::initializer_list<Choice> choices) {
    if (const auto& hook = QuestionSlot()) return hook(owner, text);
    QMessageBox box(QMessageBox::Warning, ProductName(), text, QMessageBox::NoButton, owner);
    std::vector<std::pair<QAbstractButton*, Choice>> buttons;
    for (Choice choice : choices) {
        QAbstractButton* button = nullptr;
        switch (choice) {
        case Choice::Save:
            button = box.addButton(QMessageBox::Save);
            break;
        case Choice::Discard:
            button = box.addButton(QMessageBox::Discard);
            break;
        case Choice::Cancel:
            button = box.addButton(QMessageBox::Cancel);
            box.setEscapeButton(button);
            break;
        case Choice::Reload:
            button = box.addButton(QObject::tr("&Reload"), QMessageBox::AcceptRole);
            break;
        case Choice::Ok:
            button = box.addButton(QMessageBox::Ok);
            break;
        case Choice::Yes:
            button = box.addButton(QMessageBox::Yes);
            break;
        case Choice::No:
            button = box.addButton(QMessageBox::No);
            box.setEscapeButton(button);
            break;
        case Choice::Overwrite:
            button = box.addButton(QObject::tr("&Overwrite"), QMessageBox::DestructiveRole);
            break;
        }
        buttons.emplace_back(button, choice);
    }
    if (!buttons.empty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front().first));
    box.exec();
    for (const auto& [button, choice] : buttons)
        if (box.clickedButton() == button) return choice;
    return Choice::Cancel;
}

// std::exchange installs the new hook and returns the previous one, which may be empty.
QuestionHook SetQuestionHook(QuestionHook hook) {
    return std::exchange(QuestionSlot(), std::move(hook));
}

WarningHook SetWarningHook(WarningHook hook) {
    return std::exchange(WarningSlot(), std::move(hook));
}
RomChooser SetRomChooserHook(RomChooser hook) {
    return std::exchange(ChooserSlot(), std::move(hook));
}
const RomChooser& RomChooserHook() {
    return ChooserSlot();
}

// Handles pending events such as repaints while leaving input events unprocessed, so a click or
// key press cannot start another action during a long task.
void PumpMessages() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tolvane
