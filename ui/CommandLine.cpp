/*
 * Feeds the arguments to QCommandLineParser and copies the screenshot path, window size and ROM
 * words into a CommandLine. At the first problem it returns with Error set, and fields read before
 * that point may already be filled.
 */
#include "ui/CommandLine.h"

#include <QCommandLineParser>

namespace tolvane {

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    QCommandLineParser parser;
    // "-abc" is one unknown option, not -a -b -c: the editor has no short options to bundle.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(),
                                        QStringLiteral("OUT.png"));
    const QCommandLineOption size(QStringLiteral("size"), QString(),
                                  QStringLiteral("WIDTHxHEIGHT"));
    parser.addOption(screenshot);
    parser.addOption(size);
    parser.addPositionalArgument(QStringLiteral("ROM"), QString());
    // The parser reads the first word as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("tolvane")} + arguments)) {
        line.Error = parser.errorText();
        return line;
    }
    line.Screenshot = parser.value(screenshot);
    // An option given with an empty value is set, yet names no file, so it is refused here.
    if (parser.isSet(screenshot) && line.Screenshot.isEmpty()) {
        line.Error = QStringLiteral("--screenshot needs the name of the picture to write.");
        return line;
    }
    if (parser.isSet(size)) {
        // "1280x800" splits into two numbers. "1280x800x2", "ax800" and "0x800" are refused, and
        // Size is cleared again.
        const QStringList parts = parser.value(size).split(u'x');
        bool wide = false, high = false;
        if (parts.size() == 2) line.Size = QSize(parts[0].toInt(&wide), parts[1].toInt(&high));
        if (!wide || !high || line.Size.width() <= 0 || line.Size.height() <= 0) {
            line.Size = {};
            line.Error = QStringLiteral("--size takes WIDTHxHEIGHT, such as 1280x800.");
            return line;
        }
    }
    // The ROM words stay separate, including any that follow "--", for the caller to join.
    line.Rom = parser.positionalArguments();
    return line;
}

} // namespace tolvane
