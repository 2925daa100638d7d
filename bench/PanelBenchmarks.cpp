// Each press of the paste hot key presents the library panel anew: the query is emptied,
// the whole library is listed again with a fresh selection, and the first page of rows
// is laid out before the first key can act. With 5,000 items in the history this must
// take well under 100 ms.
#include "Application/AppModel.h"
#include "Application/SettingsController.h"
#include "Application/SoftwareUpdateController.h"
#include "BenchmarkHistory.h"
#include "Clipboard/ClipboardContent.h"
#include "Clipboard/ClipboardController.h"
#include "Clipboard/ClipboardPasteboardWriting.h"
#include "Persistence/AppPaths.h"
#include "Persistence/RecordListFile.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/Details/ClipboardDetailView.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryListModel.h"
#include "UI/Library/LibraryListView.h"
#include "WidgetBenchmarkMain.h"
#include "support/TestHotKeyGrabber.h"

#include "FakeApplicationWorkspace.h"
#include "InMemoryPasteboard.h"
#include "RecordingKeystrokePoster.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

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

// The identifiers of the newest page of the library over the prepared history.
QSet<QUuid>& newestPageIDs() {
    static QSet<QUuid> ids;
    return ids;
}

// The history files as a long-used program leaves them, with limits that keep them all.
void prepareHistory(qsizetype count = historySize) {
    static qsizetype written = 0;
    if (written == count) {
        return;
    }
    written = count;
    {
        SettingsStore settings;
        bench::keepHistoryOf(settings, count);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> entries;
    for (qsizetype index = 0; index < count - snippetCount; ++index) {
        entries.append(bench::storedTextCopy(index, now.addSecs(-60 * index)));
    }
    QList<SnippetEntry> snippets;
    for (qsizetype index = 0; index < snippetCount; ++index) {
        snippets.append(storedSnippet(index, now));
    }
    QList<std::pair<QDateTime, QUuid>> dated;
    for (const ClipboardEntry& entry : std::as_const(entries)) {
        dated.append({entry.createdAt, entry.id});
    }
    for (const SnippetEntry& snippet : std::as_const(snippets)) {
        dated.append({snippet.updatedAt, snippet.id});
    }
    std::sort(dated.begin(), dated.end(),
              [](const auto& lhs, const auto& rhs) { return lhs.first > rhs.first; });
    newestPageIDs().clear();
    for (qsizetype index = 0; index < LibraryListState::pageSize; ++index) {
        newestPageIDs().insert(dated.at(index).second);
    }
    const auto root = AppPaths::root();
    if (!root ||
        !RecordListFile<ClipboardEntry>(QDir(*root).filePath(QStringLiteral("clipboard.json")))
             .save(entries) ||
        !RecordListFile<SnippetEntry>(QDir(*root).filePath(QStringLiteral("snippets.json"))).save(snippets)) {
        std::abort();
    }
}

// The application model over the tests' stand-ins for the clipboard and the hot keys,
// reading the history at once or, as the program does, in the background.
struct Program {
    explicit Program(ClipboardStore::Opening opening = ClipboardStore::Opening::now) : opening(opening) {}

    ClipboardStore::Opening opening;
    testing::TestHotKeyGrabber grabber;
    testing::InMemoryPasteboard pasteboard;
    PasteboardWritingAdapter writer{pasteboard};
    testing::FakeApplicationWorkspace workspace;
    testing::RecordingKeystrokePoster keystrokes;
    AppModel model{grabber,
                   [this](ClipboardStore& store, const SettingsStore& settings) {
                       return std::make_shared<ClipboardController>(
                           store, settings,
                           ClipboardController::Platform{pasteboard, writer, workspace, keystrokes},
                           [](qint32, const QString&) { return std::optional<ClipboardSourceContext>(); });
                   },
                   nullptr, opening};
};

} // namespace

static void BM_PresentPanelReadyForKeys(benchmark::State& state) {
    prepareHistory();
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
    prepareHistory();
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

// The first press of the paste hot key after start, until the panel is ready for keys:
// with the panel built only then (0), or built and drawn off screen while the program
// was idle after start (1), as the program does.
static void BM_FirstPanelReadyForKeys(benchmark::State& state) {
    const qsizetype count = state.range(0);
    const bool prepared = state.range(1) != 0;
    prepareHistory(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>();
        for (int round = 0;
             round < 1000 && program->model.clipboardStore().entries().size() < count - snippetCount;
             ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        std::unique_ptr<HistoryPanel> panel;
        if (prepared) {
            panel = std::make_unique<HistoryPanel>(program->model);
            panel->resize(HistoryPanel::defaultSize);
            panel->view()->prepareForFirstPresentation();
            QCoreApplication::processEvents();
        }
        state.ResumeTiming();

        if (!panel) {
            panel = std::make_unique<HistoryPanel>(program->model);
            panel->resize(HistoryPanel::defaultSize);
        }
        program->model.beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::all,
                                                false);
        panel->show();
        panel->view()->focusSearch();
        benchmark::DoNotOptimize(panel->view()->listView()->visualRect(panel->view()->listModel()->index(0)));
        QCoreApplication::processEvents();

        state.PauseTiming();
        if (panel->view()->listModel()->rowCount() != 80 || panel->view()->listModel()->selectedRow() != 0) {
            state.SkipWithError("the first presentation did not show the first page");
        }
        panel.reset();
        program.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPanelReadyForKeys)
    ->ArgsProduct({{5000, 50000}, {0, 1}})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// From the program's start over a long history until the library shows its first page
// painted: the panel presented at once, as a launch presents it, while the history is
// still being read in the background, as the program reads it.
static void BM_StartUntilLibraryPainted(benchmark::State& state) {
    const qsizetype count = state.range(0);
    prepareHistory(count);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto program = std::make_unique<Program>(ClipboardStore::Opening::inBackground);
        auto panel = std::make_unique<HistoryPanel>(program->model);
        panel->resize(HistoryPanel::defaultSize);
        program->model.beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::all,
                                                false);
        panel->show();
        // The snippets are listed at once; the first page is the library's once the
        // newest copies are in it.
        const auto listsNewestPage = [&] {
            const QList<LibraryItem>& items = panel->view()->controller().listState().filteredItems();
            if (panel->view()->listModel()->rowCount() < LibraryListState::pageSize) {
                return false;
            }
            QSet<QUuid> shown;
            for (qsizetype index = 0; index < LibraryListState::pageSize; ++index) {
                shown.insert(items.at(index).id());
            }
            return shown == newestPageIDs();
        };
        while (!listsNewestPage() && timer.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        benchmark::DoNotOptimize(panel->grab());

        state.PauseTiming();
        if (!listsNewestPage()) {
            state.SkipWithError("the library never listed the history");
        }
        // Whatever the start still reads finishes outside the measure.
        program->model.clipboardStore().waitForSaves();
        panel.reset();
        program.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUntilLibraryPainted)->Arg(5000)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond);

// "Apply limits now" in the settings after the storage budget was lowered by about 300
// copies' worth, over a long history, the library listed once and put away as the user
// left it for the settings: the longest turn of the main thread from the button until the
// history is saved again (the prune of both histories, the library following them, the
// save). Target: under 50 ms at 50,000 items.
static void BM_ApplyLimitsNowWithTheLibraryPutAway(benchmark::State& state) {
    const qsizetype count = state.range(0);
    prepareHistory(count);
    Program program;
    SoftwareUpdateController updater;
    SettingsController settings(program.model, updater, SettingsServices{});
    HistoryPanel panel(program.model);
    panel.resize(HistoryPanel::defaultSize);
    program.model.beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::all, false);
    panel.show();
    QCoreApplication::processEvents();
    panel.hide();
    QCoreApplication::processEvents();
    ClipboardStore& store = program.model.clipboardStore();
    qint64 total = 0;
    for (const ClipboardEntry& entry : store.entries()) {
        total += entry.totalStorageBytes().value_or(0);
    }
    const qsizetype before = store.entries().size();
    double button = 0;
    double worst = 0;
    for (auto _ : state) {
        store.waitForSaves();
        total -= 50'000;
        AppSettings lowered = program.model.settingsStore().settings();
        lowered.storageBudgetBytes = total;
        program.model.settingsStore().setSettings(lowered);
        QCoreApplication::processEvents();

        QElapsedTimer turn;
        turn.start();
        settings.applyLimitsNow();
        qint64 longest = turn.nsecsElapsed();
        button += double(longest) / 1e6;
        // What the button left for the event loop: the saves' answers and whatever follows.
        for (int round = 0; round < 20; ++round) {
            turn.restart();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed());
        }
        state.SetIterationTime(double(longest) / 1e9);
        worst = std::max(worst, double(longest) / 1e6);
    }
    store.waitForSaves();
    if (store.entries().size() >= before) {
        state.SkipWithError("the lower budget removed nothing");
    }
    state.counters["items left"] = double(store.entries().size());
    state.counters["button ms"] = button / double(state.iterations());
    state.counters["longest ms"] = worst;
}
BENCHMARK(BM_ApplyLimitsNowWithTheLibraryPutAway)
    ->Arg(50'000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

namespace {

void typeKey(QWidget* field, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
}

// Notes when a widget has finished its first paint since it was armed: the paint is
// delivered here, so that the time taken is the one after the widget drew.
class FirstPaintClock : public QObject {
public:
    explicit FirstPaintClock(QWidget* widget) { widget->installEventFilter(this); }

    void arm(const QElapsedTimer& since) {
        m_since = &since;
        m_paintedAfter.reset();
    }
    std::optional<double> paintedAfterMilliseconds() const { return m_paintedAfter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_since == nullptr || m_paintedAfter) {
            return false;
        }
        watched->event(event);
        m_paintedAfter = double(m_since->nsecsElapsed()) / 1e6;
        return true;
    }

private:
    const QElapsedTimer* m_since = nullptr;
    std::optional<double> m_paintedAfter;
};

} // namespace

// A key typed in the search field over a long history while the kept selection lies far
// down the new ranking, so that the rendered rows reach down to it: from the key until
// the list has laid out and painted its page around the selection, all on the main
// thread. Arguments: the history's size and the selected item's place in it. Targets:
// under 20 ms at 5,000 items and under 50 ms at 50,000, the first page painted within
// 100 ms of the key (first_paint_ms: from the key until the list's first paint after it
// has finished, as the event loop paints it).
static void BM_SearchKeystrokeWithKeptSelection(benchmark::State& state) {
    const qsizetype count = state.range(0);
    const qsizetype selectedPlace = state.range(1);
    prepareHistory(count);
    Program program;
    HistoryPanelView view(program.model);
    view.resize(HistoryPanel::defaultSize);
    view.show();
    QCoreApplication::processEvents();
    QWidget* field = view.searchField()->lineEdit();
    view.focusSearch();
    typeKey(field, Qt::Key_R, QStringLiteral("r"));
    QCoreApplication::processEvents();
    const QList<LibraryItem>& listed = view.controller().listState().filteredItems();
    if (listed.size() <= selectedPlace) {
        state.SkipWithError("the history did not load");
        return;
    }
    const QUuid selected = listed.at(selectedPlace).id();
    view.controller().rowClicked(selected);
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    FirstPaintClock firstPaint(view.listView()->viewport());
    double keyHandling = 0;
    double untilFirstPaint = 0;
    double slowestFirstPaint = 0;
    bool extend = true;
    for (auto _ : state) {
        timer.start();
        firstPaint.arm(timer);
        if (extend) {
            typeKey(field, Qt::Key_E, QStringLiteral("e"));
        } else {
            typeKey(field, Qt::Key_Backspace, QString());
        }
        keyHandling += double(timer.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents();
        view.listView()->viewport()->repaint();
        const double painted = firstPaint.paintedAfterMilliseconds().value_or(0);
        untilFirstPaint += painted;
        slowestFirstPaint = std::max(slowestFirstPaint, painted);
        extend = !extend;
    }
    const std::optional<int> selectedRow = view.listModel()->selectedRow();
    if (view.controller().listState().selectedID() != selected || !selectedRow ||
        !view.listView()
             ->visualRect(view.listModel()->index(*selectedRow))
             .intersects(view.listView()->viewport()->rect())) {
        state.SkipWithError("the kept selection is not on screen");
    }
    state.counters["key_handling_ms"] = benchmark::Counter(keyHandling, benchmark::Counter::kAvgIterations);
    state.counters["first_paint_ms"] =
        benchmark::Counter(untilFirstPaint, benchmark::Counter::kAvgIterations);
    state.counters["slowest_first_paint_ms"] = slowestFirstPaint;
    state.counters["rendered_rows"] = double(view.listModel()->rowCount());
    state.counters["laid_out_rows"] = double(view.listView()->laidOutRowCount());
}
BENCHMARK(BM_SearchKeystrokeWithKeptSelection)
    ->Args({5000, 0})
    ->Args({5000, 4000})
    ->Args({50000, 0})
    ->Args({50000, 5900})
    ->Args({50000, 45000})
    ->Unit(benchmark::kMillisecond);

// Selecting a copy of 50,000 files in the library: from the selection until its detail
// pane shows the first rows of the file list, painted. Target: under 50 ms.
static void BM_SelectCopyOfManyFiles(benchmark::State& state) {
    const int fileCount = int(state.range(0));
    ClipboardEntry files;
    files.id = QUuid::createUuid();
    files.kind = ClipboardEntryKind::files;
    files.createdAt = QDateTime::currentDateTimeUtc();
    for (int index = 0; index < fileCount; ++index) {
        files.fileURLs.append(
            QUrl::fromLocalFile(QStringLiteral("/home/user/photos/2024/holiday/picture-%1.jpg").arg(index)));
    }
    ClipboardEntry text = bench::storedTextCopy(1, files.createdAt);
    ClipboardDetailView view;
    view.resize(520, 560);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{files}));
        QCoreApplication::processEvents();
        view.repaint();

        state.PauseTiming();
        view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{text}));
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(fileCount) + " files");
}
BENCHMARK(BM_SelectCopyOfManyFiles)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return corvalo::bench::runWidgetBenchmarks(argc, argv);
}
