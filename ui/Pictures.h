#pragma once
// The program's pictures, compiled in as Qt resources. Call InitPictures()
// once after creating the QApplication (main and the widget tests do).
#include <QIcon>
#include <QPixmap>

namespace tolvane {

void InitPictures();

QIcon AppIcon();                // window icon, 16/32/48 px
QPixmap FlagPicture(int index); // 16x11; 0 no ROM, 1 Japanese, 2 English, 3 Italian,
                                // 4 Spanish, 5 French, 6 German; others give 0
QPixmap BannerPicture();        // 620x108, top of the main window
QPixmap AlertIcon();            // 16x16, beside "Repoint needed"
QPixmap SearchIcon();           // 15x15, beside the search box

} // namespace tolvane
