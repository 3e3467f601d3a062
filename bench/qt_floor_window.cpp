// The least a Qt Widgets program does to show a window from a fresh process:
// the floor under the editor's own start. It shows one label at the editor's
// default size, draws it once into a picture, saves that (in the format the
// file's suffix names) and ends, as the editor's --screenshot does.
#include <QApplication>
#include <QLabel>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    QLabel label(QStringLiteral("Tolvane"));
    label.resize(617, 473);
    label.show();
    QApplication::processEvents();
    return label.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
