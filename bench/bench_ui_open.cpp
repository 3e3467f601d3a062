// Opening a ROM in the main window, on a 16 MiB sample FireRed ROM: warm, from
// a window already built (offscreen) to trainer 001 shown, the window's own
// construction outside the measured loop; and cold, the editor started as a
// fresh process with the ROM on its command line until trainer 001 is shown
// (its --screenshot form, which draws the window once into a picture and
// ends), timed by the wall clock beside the same start without a ROM and
// beside the least Qt program that shows a window. The picture is an
// uncompressed .bmp: a PNG's compression would take as long as the start.
#include "RunProcess.h"
#include "samples/SampleRom.h"
#include "ui/MainWindow.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void BM_OpenRomToTrainer001(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sample-BPRE.gba");
    if (!dir.isValid() || !tolvane::samples::WriteSampleRom(path.toStdString(), {}).ok()) {
        state.SkipWithError("cannot write the sample ROM");
        return;
    }
    tolvane::MainWindow window;
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.OpenCommandLineFile({path});
        benchmark::DoNotOptimize(window.Editor().CurrentIndex());
    }
    if (window.Editor().CurrentIndex() != 1) state.SkipWithError("trainer 001 is not shown");
}
BENCHMARK(BM_OpenRomToTrainer001)->Unit(benchmark::kMillisecond);

#if defined(TOLVANE_EDITOR_PATH) && defined(TOLVANE_QT_FLOOR_PATH)
// A program as a fresh process, run to the end each time: the editor with the
// ROM on its command line or without one (the difference is what the ROM costs
// a user who starts the editor with it), and the bare Qt window beside them.
enum class Started { QtFloor, EmptyWindow, Trainer001 };

void FreshProcessRuns(benchmark::State& state, Started what) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sample-BPRE.gba");
    if (!dir.isValid() || !tolvane::samples::WriteSampleRom(path.toStdString(), {}).ok()) {
        state.SkipWithError("cannot write the sample ROM");
        return;
    }
    const std::string picture = dir.filePath("shown.bmp").toStdString();
    std::vector<std::string> args{TOLVANE_EDITOR_PATH, "--screenshot", picture};
    if (what == Started::QtFloor) args = {TOLVANE_QT_FLOOR_PATH, picture};
    if (what == Started::Trainer001) args.push_back(path.toStdString());
    for (auto _ : state)
        if (tolvane::bench::RunProcess(args) != 0) {
            state.SkipWithError("the program did not show its window");
            break;
        }
}

void BM_FreshProcessBareQtWindow(benchmark::State& state) {
    FreshProcessRuns(state, Started::QtFloor);
}
BENCHMARK(BM_FreshProcessBareQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreshProcessEmptyWindow(benchmark::State& state) {
    FreshProcessRuns(state, Started::EmptyWindow);
    state.SetLabel("vs BM_FreshProcessBareQtWindow/real_time");
}
BENCHMARK(BM_FreshProcessEmptyWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreshProcessToTrainer001(benchmark::State& state) {
    FreshProcessRuns(state, Started::Trainer001);
    state.SetLabel("vs BM_FreshProcessEmptyWindow/real_time");
}
BENCHMARK(BM_FreshProcessToTrainer001)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
