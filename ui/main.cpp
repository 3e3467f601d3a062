// Starts the editor: one main window, opened on the ROM the command line
// names, if it names one.
#include "ui/Pictures.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Where the editor's few settings live (~/.config/Tolvane/Tolvane.conf).
    QApplication::setOrganizationName(QStringLiteral("Tolvane"));
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    tolvane::InitPictures();

    QStringList arguments = QApplication::arguments().mid(1);
    // --screenshot OUT.png renders the window (with the ROM the rest of the
    // command line names) into a picture and ends; the documentation's
    // screenshot is made this way.
    QString screenshot;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--screenshot")) {
        screenshot = arguments.at(1);
        arguments = arguments.mid(2);
    }

    tolvane::frmMain window;
    window.show();
    window.OpenCommandLineFile(arguments);
    if (!screenshot.isEmpty()) {
        QApplication::processEvents();
        return window.grab().save(screenshot, "PNG") ? 0 : 1;
    }
    return QApplication::exec();
}
