// A large text copy as the watcher records it: the watch step that sees it and hands it to
// a worker, the worker's preparation (hash, size, the form the record keeps), and the
// insertion of the prepared text, which is all the main thread does with it afterwards.
#include "Clipboard/ClipboardController.h"
#include "Clipboard/ClipboardPasteboardWriting.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/SettingsStore.h"
#include "support/TemporaryHome.h"

#include "FakeApplicationWorkspace.h"
#include "InMemoryPasteboard.h"
#include "RecordingKeystrokePoster.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace corvalo;

namespace {

QString largeText(qint64 mebibytes) {
    QByteArray line("a line of a very long copy, the same again and again\n");
    return QString::fromUtf8(line.repeated(mebibytes * 1024 * 1024 / line.size()));
}

} // namespace

static void BM_WatchStepHandingOffALargeText(benchmark::State& state) {
    SettingsStore settings;
    ClipboardStore store(settings);
    testing::InMemoryPasteboard pasteboard;
    PasteboardWritingAdapter writer(pasteboard);
    testing::FakeApplicationWorkspace workspace;
    workspace.frontmost = testing::testApplication(1, 4242, QStringLiteral("Editor"));
    testing::RecordingKeystrokePoster keystrokes;
    ClipboardController controller(
        store, settings,
        ClipboardController::Platform{
            .pasteboard = pasteboard, .writer = writer, .workspace = workspace, .keystrokes = keystrokes},
        {});

    const QString text = largeText(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The same text again: it replaces its one record, so the history holds one large
        // record throughout. The in-memory pasteboard decodes the copy's UTF-8 in the step
        // (what grows with the size here); the X11 one has done so on its reading thread.
        pasteboard.simulateTextCopy(text);
        state.ResumeTiming();
        controller.poll();
        state.PauseTiming();
        while (controller.isPreparingCopy()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        state.ResumeTiming();
    }
    if (store.entries().isEmpty()) {
        state.SkipWithError("nothing was recorded");
    }
    state.SetLabel(std::to_string(state.range(0)) + " MiB");
}
BENCHMARK(BM_WatchStepHandingOffALargeText)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// On the worker.
static void BM_PreparingALargeText(benchmark::State& state) {
    const QString text = largeText(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClipboardStore::prepareText(text, std::nullopt));
    }
    state.SetLabel(std::to_string(state.range(0)) + " MiB");
}
BENCHMARK(BM_PreparingALargeText)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// On the main thread: insertion, prune, publication and the save's hand-off.
static void BM_RecordingAPreparedLargeText(benchmark::State& state) {
    SettingsStore settings;
    ClipboardStore store(settings);
    const ClipboardStore::PreparedText prepared =
        ClipboardStore::prepareText(largeText(state.range(0)), std::nullopt);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.recordPreparedText(prepared, QStringLiteral("Editor"), std::nullopt));
    }
    state.SetLabel(std::to_string(state.range(0)) + " MiB");
}
BENCHMARK(BM_RecordingAPreparedLargeText)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The store writes into the data folder: give it a home of its own.
    corvalo::testing::TemporaryHome home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
