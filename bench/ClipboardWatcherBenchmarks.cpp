// Every copy is read and recorded on the main thread, in the poll that sees it: a very
// large copy holds the program up for as long as one watch step takes.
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

static void BM_WatchStepRecordingALargeText(benchmark::State& state) {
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

    QByteArray line("a line of a very long copy, the same again and again\n");
    const QString text = QString::fromUtf8(line.repeated(state.range(0) * 1024 * 1024 / line.size()));
    for (auto _ : state) {
        state.PauseTiming();
        // The same text again: each step reads, hashes and saves it, and it replaces its
        // one record, so the history holds one large record throughout.
        pasteboard.simulateTextCopy(text);
        state.ResumeTiming();
        controller.poll();
    }
    if (store.entries().isEmpty()) {
        state.SkipWithError("nothing was recorded");
    }
    state.SetLabel(std::to_string(state.range(0)) + " MiB");
}
BENCHMARK(BM_WatchStepRecordingALargeText)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The store writes into the data folder: give it a home of its own.
    corvalo::testing::TemporaryHome home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
