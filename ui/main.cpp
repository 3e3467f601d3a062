// Starts the editor: one main window, opened on the ROM the command line
// names, if it names one.
#include "ui/MainWindow.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QSize>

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
    "  --size WIDTHxHEIGHT   with --screenshot: the window's size (default and smallest:\n"
    "                        the size it opens at)\n"
    "  -h, --help            print this help and exit\n"
    "      --version         print the version and exit\n"
    "\n"
    "Qt's own options (such as -platform or -style) are accepted as well.\n"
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

    QStringList arguments = QApplication::arguments().mid(1);
    // --screenshot OUT.png renders the window (with the ROM the rest of the
    // command line names) into a picture and ends; the documentation's
    // screenshot is made this way.
    QString screenshot;
    QSize size;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--screenshot")) {
        screenshot = arguments.at(1);
        arguments = arguments.mid(2);
        if (arguments.size() >= 2 && arguments.first() == QLatin1String("--size")) {
            const QStringList parts = arguments.at(1).split(u'x');
            bool wide = false, high = false;
            if (parts.size() == 2) size = QSize(parts[0].toInt(&wide), parts[1].toInt(&high));
            if (!wide || !high || size.width() <= 0 || size.height() <= 0) {
                std::fprintf(stderr, "tolvane: --size takes WIDTHxHEIGHT, such as 1280x800\n");
                return 1;
            }
            arguments = arguments.mid(2);
        }
    }

    tolvane::MainWindow window;
    if (size.isValid()) window.resize(size);
    window.show();
    window.OpenCommandLineFile(arguments);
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
