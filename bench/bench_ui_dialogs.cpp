// The two relocation dialogs on a 32 MiB sample FireRed ROM, offscreen:
// from the click that opens a dialog to its free-space suggestion shown (the
// scan of the first activation), and the OK of "Edit Trainer Amount" growing
// the table to 0xFFF records with a move, up to the main window's list
// re-read. The window, the ROM file and the dialog's values are prepared
// outside the measured part.
#include "samples/SampleRom.h"
#include "ui/MainWindow.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"
#include "ui/RepointPartyDialog.h"
#include "ui/ResizeTrainerTableDialog.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace tolvane;

constexpr int kThreeMembers = 17; // a trainer with a party of its own

// A modal message box would wait for a click that never comes: questions are
// answered OK (growing the table past the room of the trainer flags asks
// first, and the measured OK is the one a person confirms), and a warning is
// kept to fail the benchmark with.
class AnsweredPrompts {
  public:
    AnsweredPrompts()
        : m_question(SetQuestionHook([](QWidget*, const QString&) { return Choice::Ok; })),
          m_warning(SetWarningHook([this](QWidget*, const QString&, const QString& text) {
              Warning = text.toStdString();
          })) {}
    ~AnsweredPrompts() {
        SetQuestionHook(m_question);
        SetWarningHook(m_warning);
    }
    AnsweredPrompts(const AnsweredPrompts&) = delete;
    AnsweredPrompts& operator=(const AnsweredPrompts&) = delete;
    std::string Warning; // the last warning shown, if any

  private:
    QuestionHook m_question;
    WarningHook m_warning;
};

struct SampleRom {
    QTemporaryDir Dir;
    QString Path;
    std::vector<uint8_t> Bytes;
    samples::SampleLayout Layout;

    SampleRom() {
        samples::SampleOptions options;
        options.RomSize = 32 << 20;
        auto image = samples::BuildSampleRom(options, &Layout);
        if (image) Bytes = std::move(*image);
        Path = Dir.filePath("sample-32MiB.gba");
        Restore();
    }
    bool Restore() const {
        QFile file(Path);
        if (Bytes.empty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        return file.write(reinterpret_cast<const char*>(Bytes.data()),
                          static_cast<qsizetype>(Bytes.size())) ==
               static_cast<qsizetype>(Bytes.size());
    }
};

// Waits for the newest dialog of its kind to finish its first-activation scan.
template <class Dialog> Dialog* AwaitSuggestion(MainWindow& window) {
    const QList<Dialog*> dialogs = window.findChildren<Dialog*>();
    if (dialogs.isEmpty()) return nullptr;
    Dialog* dialog = dialogs.last();
    while (dialog->SearchPending())
        QApplication::processEvents();
    return dialog;
}

void Discard(QWidget* dialog) {
    dialog->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <class Dialog> void ScanToSuggestion(benchmark::State& state) {
    AnsweredPrompts prompts;
    SampleRom rom;
    if (rom.Bytes.empty()) {
        state.SkipWithError("cannot write the sample ROM");
        return;
    }
    MainWindow window;
    window.show();
    window.OpenCommandLineFile({rom.Path});
    auto* list = window.findChild<QTreeView*>(QStringLiteral("lstTrainers"));
    list->setCurrentIndex(list->model()->index(kThreeMembers, 0));
    QApplication::processEvents();
    for (auto _ : state) {
        if constexpr (std::is_same_v<Dialog, RepointPartyDialog>)
            window.findChild<QPushButton*>(QStringLiteral("cmdRepoint"))->click();
        else
            window.findChild<QAction*>(QStringLiteral("mnuEditAmount"))->trigger();
        Dialog* dialog = AwaitSuggestion<Dialog>(window);
        state.PauseTiming();
        const QString shown =
            dialog ? dialog->template findChild<QLineEdit*>(QStringLiteral("txtSuggested"))->text()
                   : QString();
        if (shown.isEmpty() || shown == QLatin1String("N/A") || !prompts.Warning.empty()) {
            state.SkipWithError(prompts.Warning.empty() ? "no suggestion shown"
                                                        : prompts.Warning.c_str());
            break;
        }
        Discard(dialog);
        state.ResumeTiming();
    }
}

void BM_RepointClickToSuggestion(benchmark::State& state) {
    ScanToSuggestion<RepointPartyDialog>(state);
}
BENCHMARK(BM_RepointClickToSuggestion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AmountClickToSuggestion(benchmark::State& state) {
    ScanToSuggestion<ResizeTrainerTableDialog>(state);
}
BENCHMARK(BM_AmountClickToSuggestion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AmountOkTo0xFFFWithMove(benchmark::State& state) {
    AnsweredPrompts prompts;
    SampleRom rom;
    MainWindow window;
    window.show();
    const QString newOffset =
        QString::number(rom.Layout.FreeFFOffset, 16).toUpper().rightJustified(6, u'0');
    for (auto _ : state) {
        state.PauseTiming();
        if (!rom.Restore()) {
            state.SkipWithError("cannot write the sample ROM");
            break;
        }
        window.OpenCommandLineFile({rom.Path});
        window.findChild<QAction*>(QStringLiteral("mnuEditAmount"))->trigger();
        auto* dialog = AwaitSuggestion<ResizeTrainerTableDialog>(window);
        dialog->findChild<QLineEdit*>(QStringLiteral("txtNewAmount"))
            ->setText(QStringLiteral("FFF"));
        dialog->findChild<QLineEdit*>(QStringLiteral("txtNewOffset"))->setText(newOffset);
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        state.ResumeTiming();

        ok->click();

        state.PauseTiming();
        const auto* list = window.findChild<QTreeView*>(QStringLiteral("lstTrainers"));
        if (list->model()->rowCount() != 0xFFF ||
            window.TrainerOffset() != rom.Layout.FreeFFOffset) {
            state.SkipWithError(prompts.Warning.empty() ? "the table was not resized"
                                                        : prompts.Warning.c_str());
            break;
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AmountOkTo0xFFFWithMove)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
