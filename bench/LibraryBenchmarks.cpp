// The library searches the whole history on every keystroke: a query over 5,000 items
// must take well under 5 ms and over 50,000 items under 50 ms.
#include "UI/Library/LibraryItemCatalog.h"
#include "UI/Library/LibraryQuery.h"
#include "UI/Library/LibrarySearch.h"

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

// One keystroke: the query is parsed and the prepared library searched and ranked.
void BM_SearchAndRank(benchmark::State& state) {
    const QList<LibraryItem> items = mixedLibrary(int(state.range(0)));
    const QString& text = queries[state.range(1)];
    LibrarySearch search;
    search.setItems(items);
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

// Opening a library of unseen records: every text is folded once.
void BM_PrepareSearchTexts(benchmark::State& state) {
    const QList<LibraryItem> items = mixedLibrary(int(state.range(0)));
    for (auto _ : state) {
        LibrarySearch search;
        search.setItems(items);
        benchmark::DoNotOptimize(search);
    }
}
BENCHMARK(BM_PrepareSearchTexts)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A store change (one new copy): the snapshots of unchanged records are reused, so only
// the new record is folded.
void BM_RebuildAfterOneCopy(benchmark::State& state) {
    const QList<LibraryItem> library = mixedLibrary(int(state.range(0)));
    QList<ClipboardEntry> clipboard;
    QList<ScreenshotEntry> screenshots;
    QList<SnippetEntry> snippets;
    for (const LibraryItem& item : library) {
        if (const ClipboardEntry* entry = item.clipboardEntry()) {
            clipboard.append(*entry);
        } else if (const ScreenshotEntry* shot = item.screenshot()) {
            screenshots.append(*shot);
        } else {
            snippets.append(*item.snippet());
        }
    }
    LibraryItemCatalog catalog;
    LibrarySearch search;
    search.setItems(sortedByDefaultOrder(catalog.makeAllItems(clipboard, screenshots, snippets)));
    for (auto _ : state) {
        ClipboardEntry copy;
        copy.id = QUuid::createUuid();
        copy.createdAt = minutesAgo(-1);
        copy.text = QStringLiteral("a new copy");
        clipboard.prepend(copy);
        const QList<LibraryItem> items =
            sortedByDefaultOrder(catalog.makeAllItems(clipboard, screenshots, snippets));
        search.setItems(items);
        clipboard.removeFirst();
        benchmark::DoNotOptimize(items);
    }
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
