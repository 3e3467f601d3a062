// The main of every widget benchmark: a QApplication on the offscreen
// platform first, then Google Benchmark.
#include "ui/Pictures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Qt hands back its own default handler when no other was installed.
QtMessageHandler g_qtDefault = nullptr;

// The offscreen platform warns that it cannot raise a window each time a
// dialog is shown, and that it ignores a window's size limits each time the
// main window is made, thousands of times a run; every other message still
// shows.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    for (const char* noise : {"This plugin does not support raise()",
                              "This plugin does not support propagateSizeHints()"})
        if (message.contains(QLatin1String(noise))) return;
    g_qtDefault(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_qtDefault = qInstallMessageHandler(QuietOffscreen);
    // The ROMs the benchmarks open, in this process and in the editors it
    // starts, are remembered in a settings folder of the run's own: never in
    // the user's recent ROMs.
    QTemporaryDir settings;
    if (settings.isValid()) setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    tolvane::InitPictures();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
