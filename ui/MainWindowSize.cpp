// The main window's size and place, and how its parts share it: the window
// fits the free area of its screen (the client area scrolls below the size
// its controls were drawn for), remembers its size and place, its splitters,
// the list's columns and the banner's size, and dialogs fit their screen.
#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include "ui/Pictures.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTreeView>
#include <QWindow>

namespace tolvane {

namespace {

const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kSmallBannerKey = QStringLiteral("window/smallBanner");
const QString kMainSplitKey = QStringLiteral("window/mainSplitter");
const QString kListSplitKey = QStringLiteral("window/listSplitter");
const QString kListColumnsKey = QStringLiteral("window/listColumns");

constexpr int kBannerHeight = 108;
constexpr int kSmallBannerHeight = 36;

// The banner continued for a wider window: each row of its right-most
// column fades into the column's mean colour, which fills the rest (the
// column itself, stretched, drew its arcs out into stripes).
QPixmap WideBanner(const QPixmap& banner) {
    QPixmap wide(std::max(banner.width(), 3840), banner.height());
    wide.fill(Qt::transparent);
    if (banner.isNull()) return wide;
    const QImage edge = banner.toImage().copy(banner.width() - 1, 0, 1, banner.height());
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < edge.height(); ++y) {
        const QColor c = edge.pixelColor(0, y);
        red += c.red();
        green += c.green();
        blue += c.blue();
    }
    const int rows = std::max(edge.height(), 1);
    const QColor mean(red / rows, green / rows, blue / rows);
    constexpr int kFade = 96;
    QPainter painter(&wide);
    painter.drawPixmap(0, 0, banner);
    painter.fillRect(banner.width(), 0, wide.width() - banner.width(), banner.height(), mean);
    for (int y = 0; y < edge.height(); ++y) {
        QLinearGradient fade(banner.width(), 0, banner.width() + kFade, 0);
        fade.setColorAt(0, edge.pixelColor(0, y));
        fade.setColorAt(1, mean);
        painter.fillRect(banner.width(), y, kFade, 1, fade);
    }
    return wide;
}

// The part of its screen a window may take.
QRect FreeArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool FitsAScreen(const QRect& area) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(area)) return true;
    return false;
}

// A window larger than the free area of its screen is made smaller, as far
// as its layout lets it, and moved into the area.
void FitWindow(QWidget* window) {
    const QRect free = FreeArea(window);
    if (free.isEmpty()) return;
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize size =
        window->size().boundedTo(free.size() - frame).expandedTo(window->minimumSize());
    if (size != window->size()) window->resize(size);
    const QSize outer = size + frame;
    const int x = std::max(free.left(), std::min(window->x(), free.right() + 1 - outer.width()));
    const int y = std::max(free.top(), std::min(window->y(), free.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != window->pos()) window->move(x, y);
}

// Every dialog fits its screen as it is shown (a dialog opens at the size its
// form asks for, which at a high scale may be larger than the screen).
class DialogFit : public QObject {
  public:
    explicit DialogFit(QObject* parent) : QObject(parent) { setObjectName(kName); }
    inline static const QString kName = QStringLiteral("dialogFit");

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                FitWindow(dialog);
        return false;
    }
};

} // namespace

void MainWindow::RestoreLayout() {
    if (!qApp->findChild<QObject*>(DialogFit::kName, Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new DialogFit(qApp));

    QSettings settings;
    const bool small = settings.value(kSmallBannerKey, false).toBool();
    m_ui->mnuSmallBanner->setChecked(small);
    SetSmallBanner(small);
    connect(m_ui->mnuSmallBanner, &QAction::toggled, this, [this](bool on) {
        QSettings().setValue(kSmallBannerKey, on);
        SetSmallBanner(on);
    });
    // Unless the user moved them, the splitters start where the controls
    // were drawn: the panels take what the list's column does not need.
    if (!m_ui->splitMain->restoreState(settings.value(kMainSplitKey).toByteArray()))
        m_ui->splitMain->setSizes({m_ui->leftPane->minimumSizeHint().width(), QWIDGETSIZE_MAX});
    if (!m_ui->splitList->restoreState(settings.value(kListSplitKey).toByteArray()))
        m_ui->splitList->setSizes({QWIDGETSIZE_MAX, m_ui->fraRomInfo->minimumHeight()});
    QHeaderView* header = m_ui->lstTrainers->header();
    if (header->restoreState(settings.value(kListColumnsKey).toByteArray()))
        m_ui->lstTrainers->sortByColumn(header->sortIndicatorSection(),
                                        header->sortIndicatorOrder());

    // A size and place kept from before count only where they fit a screen
    // there is now; else the window opens at its default size, centred.
    const QByteArray kept = settings.value(kGeometryKey).toByteArray();
    if (!kept.isEmpty() && restoreGeometry(kept) && FitsAScreen(geometry()) &&
        size().expandedTo(minimumSize()) == size())
        return;
    resize(minimumSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::SaveLayout() const {
    QSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kMainSplitKey, m_ui->splitMain->saveState());
    settings.setValue(kListSplitKey, m_ui->splitList->saveState());
    settings.setValue(kListColumnsKey, m_ui->lstTrainers->header()->saveState());
}

void MainWindow::SetSmallBanner(bool small) {
    const int height = small ? kSmallBannerHeight : kBannerHeight;
    const QPixmap banner = BannerPicture();
    m_ui->imgBanner->setPixmap(WideBanner(
        small ? banner.scaledToHeight(kSmallBannerHeight, Qt::SmoothTransformation) : banner));
    m_ui->imgBanner->setFixedHeight(height);
    // The height the banner gives up goes to the list, and the window's
    // smallest size shrinks by it.
    m_ui->client->setMinimumSize(kClientWidth, kClientHeight - (kBannerHeight - height));
    FitToScreen();
}

void MainWindow::FitToScreen() {
    const QSize full = m_ui->client->minimumSize() +
                       QSize(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    const QRect free = FreeArea(this);
    const QSize frame = frameGeometry().size() - size();
    setMinimumSize(free.isEmpty() ? full : full.boundedTo(free.size() - frame));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitToScreen();
    FitWindow(this);
    // On another screen the window fits that one.
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &MainWindow::FitToScreen,
                Qt::UniqueConnection);
}

} // namespace tolvane
