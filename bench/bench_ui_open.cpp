// Opening a ROM in the main window: from a window already built (offscreen)
// to trainer 001 shown, on a 16 MiB sample FireRed ROM. The window's own
// construction is outside the measured loop.
#include "samples/SampleRom.h"
#include "ui/Pictures.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_OpenRomToTrainer001(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sample-BPRE.gba");
    if (!dir.isValid() || !tolvane::samples::WriteSampleRom(path.toStdString(), {}).ok()) {
        state.SkipWithError("cannot write the sample ROM");
        return;
    }
    tolvane::frmMain window;
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.OpenCommandLineFile({path});
        benchmark::DoNotOptimize(window.Editor().CurrentTrainerIndex);
    }
    if (window.Editor().CurrentTrainerIndex != 1) state.SkipWithError("trainer 001 is not shown");
}
BENCHMARK(BM_OpenRomToTrainer001)->Unit(benchmark::kMillisecond);

} // namespace
