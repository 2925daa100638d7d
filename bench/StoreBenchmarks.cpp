// Every copy records into the clipboard history on the main thread (the prune included;
// the list is encoded and written by the background writer), so recording must stay
// quick at the sizes users let the history grow to; the copy then reaches the disk in
// the background. Opening reads the whole file before the program is ready.
#include "BenchmarkHistory.h"
#include "Clipboard/ClipboardContent.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/AppPaths.h"
#include "Persistence/RecordListFile.h"
#include "Persistence/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace corvalo;

namespace {

void prepareHistory(SettingsStore& settings, qsizetype count) {
    bench::keepHistoryOf(settings, count);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> entries;
    entries.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        entries.append(bench::storedTextCopy(index, now.addSecs(-index)));
    }
    const auto root = AppPaths::root();
    if (!root || !RecordListFile<ClipboardEntry>(QDir(*root).filePath(QStringLiteral("clipboard.json")))
                      .save(entries)) {
        std::abort();
    }
}

} // namespace

// The main thread's share of one copy: what the user waits on.
static void BM_RecordTextIntoHistory(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    ClipboardStore store(settings);
    if (store.entries().size() != state.range(0)) {
        state.SkipWithError("the history did not hold every record");
        return;
    }
    qint64 copy = 0;
    for (auto _ : state) {
        // A full history: each copy also prunes the oldest record and saves the whole list.
        benchmark::DoNotOptimize(store.recordText(QStringLiteral("A new copy, number %1").arg(++copy)));
    }
    state.SetLabel(QStringLiteral("%1 records").arg(store.entries().size()).toStdString());
}
BENCHMARK(BM_RecordTextIntoHistory)->Arg(500)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// From a copy to the file on disk that holds it: recording, then the background save.
static void BM_CopyUntilItsRecordIsOnDisk(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    ClipboardStore store(settings);
    if (store.entries().size() != state.range(0)) {
        state.SkipWithError("the history did not hold every record");
        return;
    }
    store.waitForSaves();
    qint64 copy = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.recordText(QStringLiteral("A new copy, number %1").arg(++copy)));
        store.waitForSaves();
    }
}
BENCHMARK(BM_CopyUntilItsRecordIsOnDisk)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

static void BM_OpenHistory(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    for (auto _ : state) {
        ClipboardStore store(settings);
        if (store.entries().size() != state.range(0)) {
            state.SkipWithError("the history did not hold every record");
            break;
        }
    }
}
BENCHMARK(BM_OpenHistory)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The stores write into the data folder: give them a home of their own.
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        qputenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
