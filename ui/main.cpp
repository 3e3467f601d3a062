// Starts the editor: one main window, opened on the ROM the command line
// names, if it names one.
#include "ui/CommandLine.h"
#include "ui/MainWindow.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kHelp =
    "Usage: tolvane [OPTION]... [ROM]\n"
    "Edit the trainers of a Game Boy Advance Pok\u00E9mon ROM image (.gba, .agb or .bin):\n"
    "their names, classes, sprites, items, prize money and parties.\n"
    "\n"
    "Options:\n"
    "  --screenshot OUT.png  open ROM, save a picture of the window as OUT.png and exit\n"
    "                        (PNG, or the picture format OUT's suffix names, such as .bmp)\n"
    "  --size WIDTHxHEIGHT   the window's size, as in the picture --screenshot writes\n"
    "                        (default and smallest: the size it opens at)\n"
    "  -h, --help            print this help and exit\n"
    "      --version         print the version and exit\n"
    "\n"
    "Options may stand before or after ROM; \"--\" ends them. Qt's own options\n"
    "(such as -platform or -style) are accepted as well.\n"
    "tolvane-cli does the same edits from scripts.\n";

// --help and --version are answered before Qt starts, so they print without a
// display (the manual page is written from them at build time, often with no
// display at all).
int AnswerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("tolvane " TOLVANE_VERSION "\n", stdout);
            return 0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (const int answered = AnswerWithoutWindow(argc, argv); answered >= 0) return answered;

    QApplication app(argc, argv);
    // Where the editor's few settings live (~/.config/Tolvane/Tolvane.conf).
    QApplication::setOrganizationName(QStringLiteral("Tolvane"));
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
    // Lets the desktop match the window with the installed desktop entry
    // (its icon and name in the task bar under Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLVANE_APP_ID));
    tolvane::InitPictures();

    // --screenshot OUT.png renders the window (with the ROM the rest of the
    // command line names) into a picture and ends; the documentation's
    // screenshot is made this way.
    const tolvane::CommandLine line = tolvane::ParseCommandLine(QApplication::arguments().mid(1));
    if (!line.Error.isEmpty()) {
        std::fprintf(stderr, "tolvane: %s\n%s\nTry 'tolvane --help' for more information.\n",
                     qPrintable(line.Error), tolvane::kUsage);
        return 2;
    }
    const QString& screenshot = line.Screenshot;

    tolvane::MainWindow window;
    if (line.Size.isValid()) window.resize(line.Size);
    window.show();
    window.OpenCommandLineFile(line.Rom);
    if (!screenshot.isEmpty()) {
        QApplication::processEvents();
        // The suffix picks the format when Qt writes one by that name: an
        // uncompressed .bmp lets a benchmark time the window, not the encoder.
        QByteArray format = QFileInfo(screenshot).suffix().toLower().toLatin1();
        if (!QImageWriter::supportedImageFormats().contains(format)) format = "PNG";
        return window.grab().save(screenshot, format.constData()) ? 0 : 1;
    }
    return QApplication::exec();
}
