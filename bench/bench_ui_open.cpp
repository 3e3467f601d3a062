// Opening a ROM in the main window, on a 16 MiB sample FireRed ROM: warm, from
// a window already built (offscreen) to trainer 001 shown, the window's own
// construction outside the measured loop; and cold, the editor started as a
// fresh process with the ROM on its command line until trainer 001 is shown
// (its --screenshot form, which draws the window once into a picture and
// ends), timed by the wall clock beside the same start without a ROM.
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
        benchmark::DoNotOptimize(window.Editor().CurrentTrainerIndex);
    }
    if (window.Editor().CurrentTrainerIndex != 1) state.SkipWithError("trainer 001 is not shown");
}
BENCHMARK(BM_OpenRomToTrainer001)->Unit(benchmark::kMillisecond);

#ifdef TOLVANE_EDITOR_PATH
// The editor as a fresh process, with the ROM on its command line or without
// one: the difference is what the ROM costs a user who starts the editor with it.
void FreshProcessRuns(benchmark::State& state, bool withRom) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sample-BPRE.gba");
    if (!dir.isValid() || !tolvane::samples::WriteSampleRom(path.toStdString(), {}).ok()) {
        state.SkipWithError("cannot write the sample ROM");
        return;
    }
    std::vector<std::string> args{TOLVANE_EDITOR_PATH, "--screenshot",
                                  dir.filePath("shown.png").toStdString()};
    if (withRom) args.push_back(path.toStdString());
    for (auto _ : state)
        if (tolvane::bench::RunProcess(args) != 0) {
            state.SkipWithError("the editor did not show its window");
            break;
        }
}

void BM_FreshProcessEmptyWindow(benchmark::State& state) {
    FreshProcessRuns(state, false);
}
BENCHMARK(BM_FreshProcessEmptyWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreshProcessToTrainer001(benchmark::State& state) {
    FreshProcessRuns(state, true);
    state.SetLabel("vs BM_FreshProcessEmptyWindow/real_time");
}
BENCHMARK(BM_FreshProcessToTrainer001)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
