#pragma once
// The editor's command line: its own options wherever they stand (before or
// after the ROM, as GNU programs take them), "--" ending the options, and the
// rest naming the ROM. Qt's own options (-platform, -style, ...) are taken
// out by QApplication before this sees the arguments.
#include <QSize>
#include <QString>
#include <QStringList>

namespace tolvane {

struct CommandLine {
    QString Screenshot; // --screenshot OUT.png: picture of the window, then exit
    QSize Size;         // --size WIDTHxHEIGHT: the window's size; invalid when not given
    QStringList Rom;    // the words naming the ROM (a path with spaces may come in pieces)
    QString Error;      // why the arguments were refused, in words to print; empty when not
};

// The usage line printed with a refusal.
inline constexpr const char* kUsage = "Usage: tolvane [OPTION]... [ROM]";

// Reads `arguments` (without the program's name).
CommandLine ParseCommandLine(const QStringList& arguments);

} // namespace tolvane
