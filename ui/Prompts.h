#pragma once
// Every message box and ROM file choice of the main window goes through these
// functions, so the widget tests can answer them without a modal loop.
#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;

namespace tolvane {

// A warning message box titled with the program's name.
void ShowWarning(QWidget* owner, const QString& text);

// A message box that tells what a command did (the warning hook sees it too).
void ShowInformation(QWidget* owner, const QString& text);

// The answers of the main window's questions.
enum class Choice { Save, Discard, Cancel, Reload, Overwrite, Ok, Yes, No };
// Asks a question with the given answers (Cancel on Esc where it is one of them).
Choice Ask(QWidget* owner, const QString& text, std::initializer_list<Choice> choices);

// The path the user chose in the ROM open dialog; empty when cancelled.
using RomChooser = std::function<QString(QWidget* owner)>;

// Test hooks: a non-empty function replaces the real dialog. Each returns the
// previous hook so a test can put it back.
using WarningHook = std::function<void(QWidget* owner, const QString& title, const QString& text)>;
WarningHook SetWarningHook(WarningHook hook);
RomChooser SetRomChooserHook(RomChooser hook);
using QuestionHook = std::function<Choice(QWidget* owner, const QString& text)>;
QuestionHook SetQuestionHook(QuestionHook hook);
// The hook in force, or an empty function.
const RomChooser& RomChooserHook();

// Dispatches the events waiting for the program so the window repaints during
// long work. User input is held back until the work is done: a click or a
// shortcut that arrived meanwhile runs afterwards, never in the middle.
void PumpMessages();

} // namespace tolvane
