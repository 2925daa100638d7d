// Each press of the paste hot key presents the library panel anew: the query is emptied,
// the whole library is listed again with a fresh selection, and the first page of rows
// is laid out before the first key can act. With 5,000 items in the history this must
// take well under 100 ms.
#include "BenchmarkHistory.h"
#include "Application/AppModel.h"
#include "Clipboard/ClipboardContent.h"
#include "Clipboard/ClipboardController.h"
#include "Clipboard/ClipboardPasteboardWriting.h"
#include "Persistence/AppPaths.h"
#include "Persistence/RecordListFile.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryListModel.h"
#include "UI/Library/LibraryListView.h"
#include "support/TemporaryHome.h"
#include "support/TestHotKeyGrabber.h"

#include "FakeApplicationWorkspace.h"
#include "InMemoryPasteboard.h"
#include "RecordingKeystrokePoster.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace corvalo;

namespace {

constexpr qsizetype historySize = 5000;
constexpr qsizetype snippetCount = 100;


SnippetEntry storedSnippet(qsizetype index, const QDateTime& now) {
    SnippetEntry snippet;
    snippet.id = QUuid::createUuid();
    snippet.name = QStringLiteral("Reply %1").arg(index);
    snippet.text = QStringLiteral("Thanks for your message, I will get back to you by %1.").arg(index);
    snippet.createdAt = now.addDays(-index);
    snippet.updatedAt = snippet.createdAt;
    return snippet;
}

// The history files as a long-used program leaves them, with limits that keep them all.
void prepareHistory() {
    {
        SettingsStore settings;
        bench::keepHistoryOf(settings, historySize);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> entries;
    for (qsizetype index = 0; index < historySize - snippetCount; ++index) {
        entries.append(bench::storedTextCopy(index, now.addSecs(-60 * index)));
    }
    QList<SnippetEntry> snippets;
    for (qsizetype index = 0; index < snippetCount; ++index) {
        snippets.append(storedSnippet(index, now));
    }
    const auto root = AppPaths::root();
    if (!root ||
        !RecordListFile<ClipboardEntry>(QDir(*root).filePath(QStringLiteral("clipboard.json")))
             .save(entries) ||
        !RecordListFile<SnippetEntry>(QDir(*root).filePath(QStringLiteral("snippets.json"))).save(snippets)) {
        std::abort();
    }
}

// The application model over the tests' stand-ins for the clipboard and the hot keys.
struct Program {
    testing::TestHotKeyGrabber grabber;
    testing::InMemoryPasteboard pasteboard;
    PasteboardWritingAdapter writer{pasteboard};
    testing::FakeApplicationWorkspace workspace;
    testing::RecordingKeystrokePoster keystrokes;
    AppModel model{grabber, [this](ClipboardStore& store, const SettingsStore& settings) {
                       return std::make_shared<ClipboardController>(
                           store, settings,
                           ClipboardController::Platform{pasteboard, writer, workspace, keystrokes},
                           [](qint32, const QString&) { return std::optional<ClipboardSourceContext>(); });
                   }};
};

} // namespace

static void BM_PresentPanelReadyForKeys(benchmark::State& state) {
    Program program;
    HistoryPanelView view(program.model);
    view.resize(860, 560);
    view.show();
    QCoreApplication::processEvents();
    if (view.listModel()->rowCount() == 0) {
        state.SkipWithError("the history did not load");
        return;
    }
    bool typed = false;
    for (auto _ : state) {
        state.PauseTiming();
        // The user had searched and moved down before the panel was put away.
        view.searchField()->setText(typed ? QStringLiteral("quarterly 42") : QStringLiteral("review"));
        typed = !typed;
        view.controller().perform(LibraryPanelCommand{LibraryPanelAction::moveSelection, 3});
        QCoreApplication::processEvents();
        state.ResumeTiming();

        program.model.beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::all,
                                               false);
        // The first rows laid out, the deferred focus and scroll done.
        benchmark::DoNotOptimize(view.listView()->visualRect(view.listModel()->index(0)));
        QCoreApplication::processEvents();
    }
    if (view.listModel()->rowCount() != 80 || view.listModel()->selectedRow() != 0) {
        state.SkipWithError("the presentation did not start on the first page");
    }
    state.SetLabel(std::to_string(view.controller().listState().filteredItems().size()) + " items");
}
BENCHMARK(BM_PresentPanelReadyForKeys)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

static void BM_FirstPaintOfThePresentedPanel(benchmark::State& state) {
    Program program;
    HistoryPanelView view(program.model);
    view.resize(860, 560);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        program.model.beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::all,
                                               false);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_FirstPaintOfThePresentedPanel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The stores read and write the data folder: give them a home of their own.
    corvalo::testing::TemporaryHome home;
    QApplication app(argc, argv);
    prepareHistory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
