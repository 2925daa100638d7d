// Every copy records into the clipboard history on the main thread (the prune included;
// the list is encoded and written by the background writer), so recording must stay
// quick at the sizes users let the history grow to, and with large copies; the copy then
// reaches the disk in the background. The program opens its history in the background.
#include "BenchmarkHistory.h"
#include "BenchmarkHome.h"
#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardContent.h"
#include "Clipboard/ClipboardPruning.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/AppPaths.h"
#include "Persistence/FileBytes.h"
#include "Persistence/JSONArrayReader.h"
#include "Persistence/JSONFile.h"
#include "Persistence/RecordListEncoder.h"
#include "Persistence/RecordListFile.h"
#include "Persistence/SettingsStore.h"
#include "UI/Library/LibraryDefaultItems.h"
#include "UI/Library/LibraryListState.h"
#include "UI/Library/LibrarySearchIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <QFile>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace corvalo;

namespace {

QString historyPath() {
    return QDir(*AppPaths::root()).filePath(QStringLiteral("clipboard.json"));
}

// A text of about `bytes` UTF-8 bytes, different for every `seed`.
QString largeText(qint64 bytes, qint64 seed) {
    const QString line =
        QStringLiteral("Row %1 of the exported table; amount 1234.56; \"quoted\" note\n").arg(seed);
    QString text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes) {
        text.append(line);
    }
    return text;
}

// The resident memory of the process, after the allocator gave back what it could.
qint64 residentBytes() {
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// The bytes the allocator has handed out and not taken back, on every thread: what the
// program holds, without the pages the allocator keeps free.
qint64 heapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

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
BENCHMARK(BM_RecordTextIntoHistory)
    ->Arg(100)
    ->Arg(500)
    ->Arg(5'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond);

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

// The same, each copy made once the previous one is on disk: copies a person makes.
static void BM_RecordTextIntoSettledHistory(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    ClipboardStore store(settings);
    qint64 copy = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.recordText(QStringLiteral("A new copy, number %1").arg(++copy)));
        state.PauseTiming();
        store.waitForSaves();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecordTextIntoSettledHistory)->Arg(100)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// "Apply limits now" after the budget was lowered, on a long history: the main thread's
// share (the prune of both histories; the save runs on the writer). Each round lowers the
// budget by about 300 records' worth.
static void BM_ApplyLimitsNowAfterALowerBudget(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    ClipboardStore store(settings);
    ScreenshotStore screenshots(settings);
    store.waitForSaves();
    qint64 total = 0;
    for (const ClipboardEntry& entry : store.entries()) {
        total += entry.totalStorageBytes().value_or(0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        total -= 50'000;
        AppSettings lowered = settings.settings();
        lowered.storageBudgetBytes = total;
        settings.setSettings(lowered);
        state.ResumeTiming();
        store.prune(QDateTime::currentDateTimeUtc());
        screenshots.prune(QDateTime::currentDateTimeUtc());
        state.PauseTiming();
        store.waitForSaves();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyLimitsNowAfterALowerBudget)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The decision alone of the prune "Apply limits now" runs over a long clipboard history:
// which records a budget about 300 copies short keeps.
static void BM_DecideWhatALowerBudgetKeeps(benchmark::State& state) {
    const qsizetype count = state.range(0);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> entries;
    entries.reserve(count);
    qint64 total = 0;
    for (qsizetype index = 0; index < count; ++index) {
        entries.append(bench::storedTextCopy(index, now.addSecs(-index)));
        total += entries.constLast().totalStorageBytes().value_or(0);
    }
    const ClipboardPruning::List list(std::move(entries));
    AppSettings settings;
    settings.clipboardLimit = count;
    settings.clipboardRetentionDays = 365;
    settings.storageBudgetBytes = total - 50'000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClipboardPruning::decide(list, now, settings));
    }
}
BENCHMARK(BM_DecideWhatALowerBudgetKeeps)->Arg(50'000)->Unit(benchmark::kMillisecond);

// A small copy into a history that holds one 20 MB text: the large record is encoded once,
// and every later save only joins its encoded bytes to the others.
static void BM_SmallCopyBesideA20MBItem(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    AppSettings limits = settings.settings();
    limits.storageBudgetBytes = qint64{1} << 30;
    settings.setSettings(limits);
    ClipboardStore store(settings);
    if (!store.recordText(largeText(20'000'000, 0))) {
        state.SkipWithError("the large copy was not recorded");
        return;
    }
    store.waitForSaves();
    qint64 copy = 0;
    double untilOnDisk = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(store.recordText(QStringLiteral("A new copy, number %1").arg(++copy)));
        state.PauseTiming();
        store.waitForSaves();
        untilOnDisk += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["until on disk ms"] = untilOnDisk / double(state.iterations());
    state.counters["MB written per copy"] = double(QFile(historyPath()).size()) / 1e6;
}
BENCHMARK(BM_SmallCopyBesideA20MBItem)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// A small copy into a full history whose oldest plain records are images, beside a whole
// copy kept of a damaged file that names 1,000 images: each copy prunes an image record,
// and whether anything on disk still names its file is asked without reading the kept copy.
static void BM_SmallCopyPruningAnImageBesideAKeptCopy(benchmark::State& state) {
    SettingsStore settings;
    const qsizetype count = state.range(0);
    bench::keepHistoryOf(settings, count);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto imageName = [](qsizetype index) {
        return ClipboardContent::hash(QByteArray::number(index)) + QStringLiteral(".png");
    };
    QList<ClipboardEntry> entries;
    entries.reserve(count);
    const qsizetype images = count / 10; // the oldest tenth
    for (qsizetype index = 0; index < count; ++index) {
        ClipboardEntry entry = bench::storedTextCopy(index, now.addSecs(-index));
        if (index >= count - images) {
            entry.kind = ClipboardEntryKind::image;
            entry.text.reset();
            entry.name.reset();
            entry.tags.reset();
            entry.imageFilename = imageName(index);
            entry.storageBytes = 2048;
        }
        entries.append(std::move(entry));
    }
    QByteArray keptCopy = "[\n";
    for (qsizetype index = 0; index < 1000; ++index) {
        keptCopy +=
            "  {\"kind\": \"image\", \"imageFilename\": \"" + imageName(count + index).toLatin1() + "\"},\n";
    }
    keptCopy += "  {\"kind\": "; // cut short
    const QDir root(*AppPaths::root());
    QFile kept(root.filePath(QStringLiteral("clipboard.unreadable-2026-01-01-000000.json")));
    if (!RecordListFile<ClipboardEntry>(historyPath()).save(entries) || !kept.open(QIODevice::WriteOnly) ||
        kept.write(keptCopy) != keptCopy.size()) {
        std::abort();
    }
    kept.close();
    {
        ClipboardStore store(settings);
        store.waitForSaves();
        if (store.entries().size() != count) {
            state.SkipWithError("the history did not hold every record");
            return;
        }
        qint64 copy = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(store.recordText(QStringLiteral("A new copy, number %1").arg(++copy)));
            state.PauseTiming();
            store.waitForSaves();
            state.ResumeTiming();
            if (copy >= images) {
                state.SkipWithError("the history ran out of image records to prune");
                break;
            }
        }
    }
    QFile::remove(kept.fileName());
}
BENCHMARK(BM_SmallCopyPruningAnImageBesideAKeptCopy)->Arg(50'000)->Unit(benchmark::kMillisecond);

// Encoding one record that holds a 100 MB text, as a save of a record not written yet
// does: plain ASCII (kept as bytes) and the same with a little non-ASCII text in every line
// (kept as UTF-16). The JSON string escaping dominates; it should run near a copy's speed.
static void BM_EncodeRecordWithA100MBText(benchmark::State& state) {
    QString text = largeText(100'000'000, 0);
    if (state.range(0) == 1) {
        text.replace(QStringLiteral("note"), QStringLiteral("n\u00f6te \u20ac"));
    }
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = ClipboardEntryKind::text;
    entry.contentHash = QString(64, u'a');
    entry.createdAt = QDateTime::currentDateTimeUtc();
    entry.text = text;
    text = QString();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        RecordListEncoder<ClipboardEntry>::writeElement(entry, [&](QByteArrayView piece) {
            bytes += piece.size();
            return true;
        });
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(state.range(0) == 1 ? "UTF-16 text" : "ASCII text");
}
BENCHMARK(BM_EncodeRecordWithA100MBText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peak resident memory of a small copy's save beside a 300 MB ASCII text, against the
// file's size: the store's own share of bench-huge-item-save.sh's figure.
static void BM_SaveBesideA300MBTextMemory(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, 2'000);
    ClipboardStore store(settings);
    {
        QString text = largeText(300'000'000, 0);
        if (!store.recordText(text)) {
            state.SkipWithError("the large copy was not recorded");
            return;
        }
    }
    store.waitForSaves();
    qint64 copy = 0;
    for (auto _ : state) {
        residentBytes();
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (clearRefs.open(QIODevice::WriteOnly)) {
            clearRefs.write("5");
        }
        clearRefs.close();
        const qint64 before = residentBytes();
        store.recordText(QStringLiteral("A new copy, number %1").arg(++copy));
        store.waitForSaves();
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                const double peak = line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
                state.counters["RSS before MB"] = double(before) / 1e6;
                state.counters["peak RSS MB"] = peak / 1e6;
                state.counters["peak / file"] = peak / double(QFile(historyPath()).size());
            }
        }
    }
}
BENCHMARK(BM_SaveBesideA300MBTextMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

// The main thread's share of one large copy (the text already read), into a full history.
static void BM_RecordLargeText(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(1));
    AppSettings limits = settings.settings();
    limits.storageBudgetBytes = qint64{1} << 30;
    settings.setSettings(limits);
    ClipboardStore store(settings);
    qint64 copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = largeText(state.range(0) * 1'000'000, ++copy);
        store.waitForSaves();
        state.ResumeTiming();
        if (!store.recordText(text)) {
            state.SkipWithError("the large copy was not recorded");
            break;
        }
    }
    store.waitForSaves();
}
BENCHMARK(BM_RecordLargeText)
    ->ArgsProduct({{1, 20, 50}, {100, 50'000}})
    ->ArgNames({"MB", "items"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Opening on the main thread, the history read and decoded before the constructor returns.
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

// What the program does at start: the main thread is free again once the constructor
// returns (the time measured); "until open" is when the history is read and shown.
static void BM_OpenHistoryInBackground(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    double untilOpen = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ClipboardStore store(settings, ClipboardStore::Opening::inBackground);
        state.PauseTiming();
        store.waitForSaves();
        untilOpen += double(timer.nsecsElapsed()) / 1e6;
        if (store.entries().size() != state.range(0)) {
            state.SkipWithError("the history did not hold every record");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["until open ms"] = untilOpen / double(state.iterations());
}
BENCHMARK(BM_OpenHistoryInBackground)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

namespace {

// The store over the prepared history, open and idle.
std::unique_ptr<ClipboardStore> openedStore(const SettingsStore& settings) {
    auto store = std::make_unique<ClipboardStore>(settings, ClipboardStore::Opening::inBackground);
    store->waitForSaves();
    return store;
}

} // namespace

// The store's resident memory once open and idle, in all and per record.
static void BM_IdleMemory(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    for (auto _ : state) {
        const qint64 before = residentBytes();
        const auto store = openedStore(settings);
        const qint64 after = residentBytes();
        state.counters["store MiB"] = double(after - before) / (1024.0 * 1024.0);
        state.counters["bytes per item"] = double(after - before) / double(store->entries().size());
        state.counters["process MiB"] = double(after) / (1024.0 * 1024.0);
        state.counters["record struct bytes"] = double(sizeof(ClipboardEntry));
    }
}
BENCHMARK(BM_IdleMemory)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The store together with the library once the panel was opened and searched: every
// record listed and its search texts prepared.
static void BM_IdleMemoryWithLibrary(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    for (auto _ : state) {
        const qint64 before = residentBytes();
        const qint64 heapBefore = heapBytesInUse();
        const auto store = openedStore(settings);
        const qint64 storeOnly = residentBytes();
        const qint64 heapStoreOnly = heapBytesInUse();
        auto search = std::make_unique<LibrarySearch>();
        LibraryDefaultItems library;
        library.rebuild(*search, store->entries(), {}, {});
        for (const LibraryItem& item : search->items()) {
            benchmark::DoNotOptimize(&item.searchText());
        }
        QThreadPool::globalInstance()->waitForDone(); // the background preparation too
        const qint64 after = residentBytes();
        const double items = double(store->entries().size());
        state.counters["store heap bytes per item"] = double(heapStoreOnly - heapBefore) / items;
        state.counters["library heap bytes per item"] = double(heapBytesInUse() - heapStoreOnly) / items;
        state.counters["store bytes per item"] = double(storeOnly - before) / items;
        state.counters["library bytes per item"] = double(after - storeOnly) / items;
        state.counters["bytes per item"] = double(after - before) / items;
        state.counters["process MiB"] = double(after) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_IdleMemoryWithLibrary)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first small copy after start and the one after it, each timed on the main thread
// from the copy until the store and the shown library list it (the library follows the
// store as the open panel does). The first must cost no more than the next.
static void BM_FirstCopyAfterStart(benchmark::State& state) {
    SettingsStore settings;
    prepareHistory(settings, state.range(0));
    double first = 0;
    double second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto store = openedStore(settings);
        LibraryDefaultItems defaultItems;
        bool listed = false;
        LibraryListState list(LibraryListState::DefaultItemsUpdater{[&](LibrarySearch& search) {
            if (!std::exchange(listed, true)) {
                defaultItems.rebuild(search, store->entries(), {}, {});
            } else {
                defaultItems.update(search, store->entries());
            }
        }});
        list.rebuildDefaultItemsAndRefreshSelection(true);
        QObject::connect(store.get(), &ClipboardStore::entriesChanged, &list,
                         [&] { list.rebuildDefaultItemsAndRefreshSelection(false); });
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        store->recordText(QStringLiteral("The first copy after start"));
        first += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        store->recordText(QStringLiteral("The second copy after start"));
        second += double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        if (list.defaultItems().first().clipboardEntry()->text !=
            QStringLiteral("The second copy after start")) {
            state.SkipWithError("the library did not list the copy");
        }
        store->waitForSaves();
        state.ResumeTiming();
    }
    state.counters["first copy ms"] = first / double(state.iterations());
    state.counters["second copy ms"] = second / double(state.iterations());
}
BENCHMARK(BM_FirstCopyAfterStart)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// The shapes a 50,000-record history file is read in: as the program writes it; with the
// first element starting a line and the others inline after the comma, line breaks inside
// them; and that with one stray byte after the middle record.
enum class HistoryShape { asWritten, inline_, inlineWithStrayByte };

QByteArray historyDocument(qsizetype count, HistoryShape shape) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> entries;
    for (qsizetype index = 0; index < count; ++index) {
        entries.append(bench::storedTextCopy(index, now.addSecs(-index)));
    }
    if (shape == HistoryShape::asWritten) {
        return *JSONFile::encode(RecordListFile<ClipboardEntry>::encode(entries));
    }
    QByteArray document = "[\n";
    for (qsizetype index = 0; index < count; ++index) {
        document += QJsonDocument(entries.at(index).toJson()).toJson(QJsonDocument::Indented).trimmed();
        if (shape == HistoryShape::inlineWithStrayByte && index == count / 2) {
            document += 'x';
        }
        document += index + 1 < count ? "," : "\n]\n";
    }
    return document;
}

} // namespace

// Reading the history file as the store does at start, whole or damaged: damage anywhere
// costs a pass over the rest of the file, never a search per element.
static void BM_ReadHistoryFile(benchmark::State& state) {
    const auto shape = HistoryShape(state.range(1));
    const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("clipboard.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(historyDocument(state.range(0), shape)) < 0) {
            state.SkipWithError("the history file could not be written");
            return;
        }
    }
    const RecordListFile<ClipboardEntry> file(path);
    for (auto _ : state) {
        const auto read = file.read();
        // The stray byte costs no record.
        if (read.records.size() != state.range(0) ||
            read.inFull != (shape != HistoryShape::inlineWithStrayByte)) {
            state.SkipWithError("the history was not read as expected");
            break;
        }
    }
}
BENCHMARK(BM_ReadHistoryFile)
    ->ArgNames({"records", "shape"})
    ->Args({50'000, int(HistoryShape::asWritten)})
    ->Args({50'000, int(HistoryShape::inline_)})
    ->Args({50'000, int(HistoryShape::inlineWithStrayByte)})
    ->Unit(benchmark::kMillisecond);

namespace {

// Bracket shapes a damaged history file may hold, and an undamaged one of the same size.
enum class BracketShape {
    undamaged,
    // `[x{` + `"a":{` x 100,000 + `]` x N + `]`: closers that match none of the open levels.
    objectsThenMillionArrayClosers,
    objectsThenThreeMillionArrayClosers,
    // `[[` + `[` x 100,000 + `}` x 1,000,000: the other way round.
    arraysThenMillionObjectClosers,
    // 30,000 records on one line, a flood of 9 opening brackets (`"x":[[[[[[[[[,`) inside
    // 20 of them: each costs its record alone.
    oneLineFloods,
    // `[[` + 600,000 small objects, the list never closed: its bracket was a stray byte,
    // and the objects are the records.
    neverClosedListOfSmallObjects,
    // The same objects in a list that is whole: what the objects cost without the damage
    // (each is parsed on its own, and they are ten times as many as a history's records).
    wholeListOfSmallObjects,
};

constexpr qsizetype smallObjects = 600'000;

constexpr qsizetype floodRecords = 30'000;
constexpr qsizetype floodedRecords = 20;

QByteArray repeated(QByteArrayView piece, qsizetype times) {
    QByteArray text;
    text.reserve(piece.size() * times);
    for (qsizetype index = 0; index < times; ++index) {
        text.append(piece);
    }
    return text;
}

QByteArray bracketDocument(BracketShape shape) {
    switch (shape) {
    case BracketShape::objectsThenMillionArrayClosers:
        return "[x{" + repeated("\"a\":{", 100'000) + repeated("]", 1'000'000) + "]";
    case BracketShape::objectsThenThreeMillionArrayClosers:
        return "[x{" + repeated("\"a\":{", 100'000) + repeated("]", 3'000'000) + "]";
    case BracketShape::arraysThenMillionObjectClosers:
        return "[[" + repeated("[", 100'000) + repeated("}", 1'000'000);
    case BracketShape::oneLineFloods: {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QByteArray document = "[";
        for (qsizetype index = 0; index < floodRecords; ++index) {
            QByteArray record = QJsonDocument(bench::storedTextCopy(index, now.addSecs(-index)).toJson())
                                    .toJson(QJsonDocument::Compact);
            if (index % (floodRecords / floodedRecords) == floodRecords / floodedRecords / 2) {
                record.insert(1, "\"x\":[[[[[[[[[,");
            }
            document += (index > 0 ? "," : "") + record;
        }
        return document + "]";
    }
    case BracketShape::neverClosedListOfSmallObjects:
    case BracketShape::wholeListOfSmallObjects: {
        const bool whole = shape == BracketShape::wholeListOfSmallObjects;
        QByteArray document = whole ? "[" : "[[";
        for (qsizetype index = 0; index < smallObjects; ++index) {
            document += (index > 0 ? "," : "") + QByteArray(R"({"id":"R)") + QByteArray::number(index) +
                        R"(","text":"a short copied text"})";
        }
        return whole ? document + "]" : document;
    }
    case BracketShape::undamaged:
        break;
    }
    return {};
}

// How much more memory (VmHWM over VmRSS at the start, in MB) one reading of the document
// takes at its peak, read in a child process so that the peaks of earlier readings count
// for nothing.
double peakMegabytesOfOneReading(const QByteArray& document) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const auto statusLine = [](const char* name) {
            QFile status(QStringLiteral("/proc/self/status"));
            status.open(QIODevice::ReadOnly);
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith(name)) {
                    return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ').first().toDouble();
                }
            }
            return 0.0;
        };
        const double before = statusLine("VmRSS:");
        FileBytes bytes;
        bytes.resize(document.size());
        std::memcpy(bytes.data(), document.constData(), size_t(document.size()));
        JSONArrayReader::read(bytes, [](const QJsonValue&, QByteArrayView) { return true; });
        const double peak = (statusLine("VmHWM:") - before) / 1024;
        [[maybe_unused]] const auto written = ::write(channel[1], &peak, sizeof peak);
        ::_exit(0);
    }
    ::close(channel[1]);
    double peak = -1;
    if (::read(channel[0], &peak, sizeof peak) != sizeof peak) {
        peak = -1;
    }
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return peak;
}

// Reads the document once per iteration, each time from a new copy (the reader hands pages
// it is through with back to the system); skips the benchmark when the reading does not end
// in `expected` with `records` elements.
void readEachIteration(benchmark::State& state, const QByteArray& document, JSONArrayReader::Outcome expected,
                       qsizetype records) {
    for (auto _ : state) {
        state.PauseTiming();
        FileBytes bytes;
        if (!bytes.resize(document.size())) {
            state.SkipWithError("no memory for the document");
            break;
        }
        std::memcpy(bytes.data(), document.constData(), size_t(document.size()));
        state.ResumeTiming();
        qsizetype elements = 0;
        const auto outcome = JSONArrayReader::read(bytes, [&](const QJsonValue&, QByteArrayView) {
            ++elements;
            return true;
        });
        if (outcome != expected || elements != records) {
            state.SkipWithError("the document was not read as expected");
            break;
        }
    }
}

// A history as the program writes it, of `bytes` or a record more.
QByteArray undamagedHistory(qsizetype bytes, qsizetype* records) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> entries;
    const auto add = [&](qsizetype count) {
        for (qsizetype index = 0; index < count; ++index) {
            entries.append(bench::storedTextCopy(entries.size(), now.addSecs(-entries.size())));
        }
    };
    add(100);
    const qsizetype recordBytes = RecordListEncoder<ClipboardEntry>::encode(entries).size() / entries.size();
    add(std::max<qsizetype>(0, bytes / recordBytes - entries.size()));
    QByteArray document = RecordListEncoder<ClipboardEntry>::encode(entries);
    while (document.size() < bytes) {
        add(1);
        document = RecordListEncoder<ClipboardEntry>::encode(entries);
    }
    *records = entries.size();
    return document;
}

} // namespace

// The damaged-file reader on brackets that close nothing, beside an undamaged history of
// the same size (the second argument: the size of which bracket shape): the work per byte
// is bounded whatever the brackets, so each shape reads about as fast as the undamaged file
// (the never-closed list as fast as the same list whole).
static void BM_ReadBracketShapes(benchmark::State& state) {
    const auto shape = BracketShape(state.range(0));
    const QByteArray like = bracketDocument(BracketShape(state.range(1)));
    const bool whole = shape == BracketShape::undamaged || shape == BracketShape::wholeListOfSmallObjects;
    qsizetype records = shape == BracketShape::oneLineFloods ? floodRecords - floodedRecords
                        : shape == BracketShape::neverClosedListOfSmallObjects ||
                                shape == BracketShape::wholeListOfSmallObjects
                            ? smallObjects
                            : 0;
    const QByteArray document =
        shape == BracketShape::undamaged ? undamagedHistory(like.size(), &records) : bracketDocument(shape);
    if (document.isEmpty()) {
        state.SkipWithError("no document to read");
        return;
    }
    // The undamaged documents are read whole; each bracket shape hands on its records.
    readEachIteration(state, document,
                      whole ? JSONArrayReader::Outcome::read : JSONArrayReader::Outcome::notJSON, records);
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["bytes"] = double(document.size());
    state.counters["peakMB"] = peakMegabytesOfOneReading(document);
}
BENCHMARK(BM_ReadBracketShapes)
    ->ArgNames({"shape", "sizeOf"})
    ->Args({int(BracketShape::objectsThenMillionArrayClosers),
            int(BracketShape::objectsThenMillionArrayClosers)})
    ->Args({int(BracketShape::undamaged), int(BracketShape::objectsThenMillionArrayClosers)})
    ->Args({int(BracketShape::objectsThenThreeMillionArrayClosers),
            int(BracketShape::objectsThenThreeMillionArrayClosers)})
    ->Args({int(BracketShape::undamaged), int(BracketShape::objectsThenThreeMillionArrayClosers)})
    ->Args({int(BracketShape::arraysThenMillionObjectClosers),
            int(BracketShape::arraysThenMillionObjectClosers)})
    ->Args({int(BracketShape::undamaged), int(BracketShape::arraysThenMillionObjectClosers)})
    ->Args({int(BracketShape::oneLineFloods), int(BracketShape::oneLineFloods)})
    ->Args({int(BracketShape::undamaged), int(BracketShape::oneLineFloods)})
    ->Args({int(BracketShape::neverClosedListOfSmallObjects),
            int(BracketShape::neverClosedListOfSmallObjects)})
    ->Args({int(BracketShape::undamaged), int(BracketShape::neverClosedListOfSmallObjects)})
    ->Args({int(BracketShape::wholeListOfSmallObjects), int(BracketShape::wholeListOfSmallObjects)})
    ->Unit(benchmark::kMillisecond);

namespace {

// A history as the program writes it, 100 short copies around one of 10 MB, undamaged or
// with that record's closing line changed.
QByteArray historyWithALargeRecord(bool closingLineChanged) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> entries;
    for (qsizetype index = 0; index < 101; ++index) {
        entries.append(bench::storedTextCopy(index, now.addSecs(-index)));
    }
    entries[50].text = QString(10'000'000, QLatin1Char('a'));
    QByteArray document = RecordListEncoder<ClipboardEntry>::encode(entries);
    if (closingLineChanged) {
        const qsizetype closing = document.indexOf("\n    },", document.indexOf("aaaaaaaaaa"));
        document.insert(closing + 6, 'x');
    }
    return document;
}

} // namespace

// Damage at the closing line of a 10 MB record sends the file to the record lines, which
// read the record again from its opening line: within twice the undamaged file's time and
// memory, and no record lost.
static void BM_ReadLargeRecordWithItsClosingLineChanged(benchmark::State& state) {
    const bool changed = state.range(0) != 0;
    const QByteArray document = historyWithALargeRecord(changed);
    readEachIteration(state, document,
                      changed ? JSONArrayReader::Outcome::notJSON : JSONArrayReader::Outcome::read, 101);
    state.counters["peakMB"] = peakMegabytesOfOneReading(document);
}
BENCHMARK(BM_ReadLargeRecordWithItsClosingLineChanged)
    ->ArgNames({"closingLineChanged"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return corvalo::bench::runInTemporaryHome(argc, argv);
}
