#include "ui/Pictures.h"

#include <QString>

// Resources of a static library are only linked in when something refers to
// them; this function does, and must live outside any namespace.
static void LoadPictureResources() {
    Q_INIT_RESOURCE(tolvane);
}

namespace tolvane {

namespace {

QPixmap Load(const QString& path) {
    InitPictures();
    return QPixmap(path);
}

} // namespace

void InitPictures() {
    static const bool loaded = (LoadPictureResources(), true);
    (void)loaded;
}

QIcon AppIcon() {
    InitPictures();
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/tolvane%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap FlagPicture(int index) {
    if (index < 0 || index > 6) index = 0;
    return Load(QStringLiteral(":/flags/flag%1.png").arg(index));
}

QPixmap BannerPicture() {
    return Load(QStringLiteral(":/images/banner.png"));
}
QPixmap AlertIcon() {
    return Load(QStringLiteral(":/icons/alert.png"));
}
QPixmap SearchIcon() {
    return Load(QStringLiteral(":/icons/search.png"));
}

} // namespace tolvane
