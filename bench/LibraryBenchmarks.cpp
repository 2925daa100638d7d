// The library searches the whole history on every keystroke: a query over 5,000 items
// must take under 2 ms and over 50,000 items under 10 ms. A new copy changes the library
// by one item, at a cost that does not grow with the history.
#include "UI/Library/LibraryDefaultItems.h"
#include "UI/Library/LibraryItemCatalog.h"
#include "UI/Library/LibraryListState.h"
#include "UI/Library/LibraryQuery.h"
#include "UI/Library/LibrarySearch.h"
#include "UI/Library/LibrarySearchIndex.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace corvalo;

namespace {

const QStringList words{
    QStringLiteral("invoice"),
    QStringLiteral("meeting"),
    QStringLiteral("quarterly"),
    QStringLiteral("draft"),
    QStringLiteral("report"),
    QStringLiteral("customer"),
    QStringLiteral("shipping"),
    QStringLiteral("receipt"),
    QStringLiteral("Total"),
    QStringLiteral("agenda"),
    QStringLiteral("password"),
    QStringLiteral("budget"),
    QStringLiteral("https://example.org/path"),
    QStringLiteral("Straße"),
    QStringLiteral("café"),
    QStringLiteral("請求書"),
    QStringLiteral("会議"),
    QStringLiteral("notes"),
    QStringLiteral("plan"),
    QStringLiteral("review"),
    QStringLiteral("address"),
    QStringLiteral("phone"),
    QStringLiteral("order"),
    QStringLiteral("summary"),
    QStringLiteral("tomorrow"),
    QStringLiteral("Berlin"),
    QStringLiteral("Tokyo"),
};

QString sentence(QRandomGenerator& random, int wordCount) {
    QStringList picked;
    for (int i = 0; i < wordCount; ++i) {
        picked.append(words.at(random.bounded(int(words.size()))));
    }
    return picked.join(QLatin1Char(' '));
}

QDateTime minutesAgo(int minutes) {
    return QDateTime(QDate(2025, 5, 1), QTime(8, 0), Qt::UTC).addSecs(-60 * qint64(minutes));
}

// A history like a long-used one: mostly texts of 5 to 80 words, some named, tagged or
// annotated, copied images and screenshots with recognised text, and snippets.
QList<LibraryItem> mixedLibrary(int count) {
    QRandomGenerator random(count);
    QList<ClipboardEntry> clipboard;
    QList<ScreenshotEntry> screenshots;
    QList<SnippetEntry> snippets;
    for (int index = 0; index < count; ++index) {
        const int share = index % 10;
        if (share < 7) {
            ClipboardEntry entry;
            entry.id = QUuid::createUuid();
            entry.kind = ClipboardEntryKind::text;
            entry.createdAt = minutesAgo(index);
            entry.text = sentence(random, 5 + random.bounded(76));
            entry.sourceApplicationName = QStringLiteral("Editor");
            if (index % 13 == 0) {
                entry.name = sentence(random, 2);
                entry.note = sentence(random, 8);
                entry.tags = QStringList{words.at(index % words.size()), QStringLiteral("work")};
            }
            clipboard.append(entry);
        } else if (share == 7) {
            ClipboardEntry image;
            image.id = QUuid::createUuid();
            image.kind = ClipboardEntryKind::image;
            image.createdAt = minutesAgo(index);
            image.recognizedText = sentence(random, 30);
            clipboard.append(image);
        } else if (share == 8) {
            ScreenshotEntry shot;
            shot.id = QUuid::createUuid();
            shot.createdAt = minutesAgo(index);
            shot.recognizedText = sentence(random, 40);
            screenshots.append(shot);
        } else {
            SnippetEntry snippet;
            snippet.id = QUuid::createUuid();
            snippet.name = sentence(random, 3);
            snippet.text = sentence(random, 20);
            snippet.createdAt = minutesAgo(index);
            snippet.updatedAt = minutesAgo(index);
            snippets.append(snippet);
        }
    }
    LibraryItemCatalog catalog;
    return sortedByDefaultOrder(catalog.makeAllItems(clipboard, screenshots, snippets));
}

const QString queries[] = {QStringLiteral("invoice"), QStringLiteral("quarterly invoice draft"),
                           QStringLiteral("@image receipt")};

// The three stores' lists behind a library.
struct StoreLists {
    QList<ClipboardEntry> clipboard;
    QList<ScreenshotEntry> screenshots;
    QList<SnippetEntry> snippets;
};

StoreLists storeListsOf(const QList<LibraryItem>& library) {
    StoreLists lists;
    for (const LibraryItem& item : library) {
        if (const ClipboardEntry* entry = item.clipboardEntry()) {
            lists.clipboard.append(*entry);
        } else if (const ScreenshotEntry* shot = item.screenshot()) {
            lists.screenshots.append(*shot);
        } else {
            lists.snippets.append(*item.snippet());
        }
    }
    return lists;
}

// Every search text prepared, as it is a little while after the library was listed.
void waitForSearchTexts(const LibrarySearch& search) {
    benchmark::DoNotOptimize(
        search.filteredItems(LibraryQuery(QStringLiteral("x")), HistoryPresentationScope::all));
}

// One keystroke: the query is parsed and the prepared library searched and ranked.
void BM_SearchAndRank(benchmark::State& state) {
    const QList<LibraryItem> items = mixedLibrary(int(state.range(0)));
    const QString& text = queries[state.range(1)];
    LibrarySearch search;
    search.setItems(items);
    waitForSearchTexts(search);
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<LibraryItem> result =
            search.filteredItems(LibraryQuery(text), HistoryPresentationScope::all);
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(QStringLiteral("\"%1\", %2 found").arg(text).arg(found).toStdString());
}
BENCHMARK(BM_SearchAndRank)->ArgsProduct({{5000, 50000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Typing a word letter by letter: one search per keystroke, each over the whole library.
void BM_SearchWhileTyping(benchmark::State& state) {
    const QList<LibraryItem> items = mixedLibrary(int(state.range(0)));
    LibrarySearch search;
    search.setItems(items);
    waitForSearchTexts(search);
    const QString word = QStringLiteral("receipt");
    for (auto _ : state) {
        for (qsizetype length = 1; length <= word.size(); ++length) {
            benchmark::DoNotOptimize(
                search.filteredItems(LibraryQuery(word.left(length)), HistoryPresentationScope::all));
        }
    }
    state.counters["per keystroke ms"] =
        benchmark::Counter(double(word.size()) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchWhileTyping)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Folding every text of a library of records never seen before (on a pool thread once
// the library is listed).
void BM_PrepareSearchTexts(benchmark::State& state) {
    const StoreLists lists = storeListsOf(mixedLibrary(int(state.range(0))));
    for (auto _ : state) {
        LibraryItemCatalog catalog;
        const QList<LibraryItem> items =
            catalog.makeAllItems(lists.clipboard, lists.screenshots, lists.snippets);
        for (const LibraryItem& item : items) {
            benchmark::DoNotOptimize(&item.searchText());
        }
    }
}
BENCHMARK(BM_PrepareSearchTexts)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What the main thread spends on a new copy of 20 MB of text until the library lists it:
// its search text is folded on a pool thread.
void BM_ListALargeCopy(benchmark::State& state) {
    LibrarySearch search;
    LibraryItemCatalog catalog;
    const QString text =
        QStringLiteral("Lorem ipsum dolor sit amet, quarterly invoice 42. ").repeated(400000);
    for (auto _ : state) {
        state.PauseTiming();
        ClipboardEntry copy;
        copy.id = QUuid::createUuid();
        copy.createdAt = minutesAgo(0);
        copy.text = text;
        const LibraryItem item(copy);
        state.ResumeTiming();
        search.insertItem(item, [&](const LibraryItem&) { return 0; });
        state.PauseTiming();
        search.removeItems({copy.id});
        item.searchText(); // the pool thread's work ends before the next round
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListALargeCopy)->Iterations(5)->Unit(benchmark::kMillisecond);

// Folding that same copy where it is listed, as the library did before.
void BM_FoldALargeCopy(benchmark::State& state) {
    const QString text =
        QStringLiteral("Lorem ipsum dolor sit amet, quarterly invoice 42. ").repeated(400000);
    for (auto _ : state) {
        ClipboardEntry copy;
        copy.id = QUuid::createUuid();
        copy.text = text;
        benchmark::DoNotOptimize(LibrarySearchText(LibraryItem(copy)));
    }
}
BENCHMARK(BM_FoldALargeCopy)->Iterations(3)->Unit(benchmark::kMillisecond);

// Times the library's update after each new copy: the newest record arrives, the oldest
// is pruned, and the lists catch up.
void timeOneCopyAtATime(benchmark::State& state, StoreLists& lists, LibraryListState& listState) {
    int minute = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClipboardEntry copy;
        copy.id = QUuid::createUuid();
        copy.createdAt = minutesAgo(--minute);
        copy.text = QStringLiteral("a new copy");
        lists.clipboard.prepend(copy);
        lists.clipboard.removeLast();
        state.ResumeTiming();
        listState.rebuildDefaultItemsAndRefreshSelection(false);
    }
}

// A new copy into a full history (the oldest record is pruned): the panel's list state
// follows the clipboard store's new list and refreshes its list and selection.
void BM_UpdateAfterOneCopy(benchmark::State& state) {
    StoreLists lists = storeListsOf(mixedLibrary(int(state.range(0))));
    LibraryDefaultItems defaultItems;
    bool listed = false;
    LibraryListState listState(LibraryListState::DefaultItemsUpdater{[&](LibrarySearch& search) {
        if (!std::exchange(listed, true)) {
            defaultItems.rebuild(search, lists.clipboard, lists.screenshots, lists.snippets);
        } else {
            defaultItems.update(search, lists.clipboard);
        }
    }});
    listState.rebuildDefaultItemsAndRefreshSelection(true);
    timeOneCopyAtATime(state, lists, listState);
    if (listState.defaultItems().first().id() != lists.clipboard.first().id) {
        state.SkipWithError("the new copy is not listed first");
    }
}
BENCHMARK(BM_UpdateAfterOneCopy)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same through a full rebuild and sort of every item (the library's way before it
// followed store changes item by item): the reference for the figure above.
void BM_RebuildAfterOneCopy(benchmark::State& state) {
    StoreLists lists = storeListsOf(mixedLibrary(int(state.range(0))));
    LibraryItemCatalog catalog;
    LibraryListState listState(
        [&] { return catalog.makeAllItems(lists.clipboard, lists.screenshots, lists.snippets); });
    listState.rebuildDefaultItemsAndRefreshSelection(true);
    timeOneCopyAtATime(state, lists, listState);
}
BENCHMARK(BM_RebuildAfterOneCopy)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
