#include "LibraryFixtures.h"

#include "UI/Library/HistoryRowPreview.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryItemCatalog.h"
#include "UI/Library/LibrarySearchIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

struct DerivedValuesCase {
    const char* name;
    LibraryItem item;
    std::optional<QString> actionText;
    bool isImage;
    bool canEdit;
    bool hasOCRText;
};

ClipboardEntry namedImageWithEmptyOCR() {
    ClipboardEntry entry = imageEntry(1, QString());
    entry.name = QStringLiteral("Receipt");
    return entry;
}

ClipboardEntry textWithRecognizedText() {
    ClipboardEntry entry = textEntry(QString(), 1);
    entry.recognizedText = QStringLiteral("read from the image");
    return entry;
}

TEST(LibraryItemTest, DerivedValuesFollowTheRecordKind) {
    const DerivedValuesCase cases[] = {
        {"text entry", LibraryItem(textEntry(QStringLiteral("hello"), 1)), QStringLiteral("hello"), false,
         true, false},
        {"empty text still acts", LibraryItem(textEntry(QString(), 1)), QString(), false, true, false},
        {"text is preferred to OCR", LibraryItem(textWithRecognizedText()), QString(), false, true, true},
        {"image before recognition", LibraryItem(imageEntry(1)), std::nullopt, true, true, false},
        {"image with empty OCR", LibraryItem(namedImageWithEmptyOCR()), QString(), true, true, false},
        {"image with OCR", LibraryItem(imageEntry(1, QStringLiteral("total 12"))), QStringLiteral("total 12"),
         true, true, true},
        {"file references", LibraryItem(filesEntry({QStringLiteral("/tmp/a.txt")}, 1)), std::nullopt, false,
         false, false},
        {"screenshot before recognition", LibraryItem(screenshot(1)), std::nullopt, true, true, false},
        {"screenshot with OCR", LibraryItem(screenshot(1, QStringLiteral("menu"))), QStringLiteral("menu"),
         true, true, true},
        {"snippet", LibraryItem(snippet(QStringLiteral("Sig"), QStringLiteral("Best, Ana"), 1)),
         QStringLiteral("Best, Ana"), false, true, false},
    };
    for (const DerivedValuesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item.actionText(), c.actionText);
        EXPECT_EQ(c.item.isImage(), c.isImage);
        EXPECT_EQ(c.item.canEdit(), c.canEdit);
        EXPECT_EQ(c.item.hasOCRText(), c.hasOCRText);
    }
}

TEST(LibraryItemTest, TitlesTagsAndActivityDates) {
    ClipboardEntry entry = namedImageWithEmptyOCR();
    entry.tags = QStringList{QStringLiteral("tax")};
    const LibraryItem clipboard(entry);
    EXPECT_EQ(clipboard.name(), QStringLiteral("Receipt"));
    EXPECT_EQ(clipboard.detailsTitle(), QStringLiteral("Receipt"));
    EXPECT_EQ(clipboard.tags(), QStringList{QStringLiteral("tax")});
    EXPECT_EQ(clipboard.activityDate(), minute(1));

    const LibraryItem shot(screenshot(4));
    EXPECT_EQ(shot.name(), std::nullopt);
    EXPECT_TRUE(shot.tags().isEmpty());
    EXPECT_EQ(shot.activityDate(), minute(4));

    // A snippet's name is not an optional title, but it is what the details sheet edits.
    const LibraryItem unused(snippet(QStringLiteral("Address"), QStringLiteral("1 Main St"), 5));
    EXPECT_EQ(unused.name(), std::nullopt);
    EXPECT_EQ(unused.detailsTitle(), QStringLiteral("Address"));
    EXPECT_EQ(unused.activityDate(), minute(5));
    const LibraryItem used(snippet(QStringLiteral("Address"), QStringLiteral("1 Main St"), 5, 9));
    EXPECT_EQ(used.activityDate(), minute(9));
}

TEST(LibraryItemTest, PartsComeFromTheRecordAndNeverFromASnippet) {
    ScreenshotEntry shot = screenshot(1, QString());
    shot.detectedBarcodes =
        QList<DetectedBarcode>{{QStringLiteral("4901234567894"), QStringLiteral("EAN-13")}};
    const QList<ClipboardEntryPart> parts = LibraryItem(shot).parts();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.first().kind, ClipboardEntryPart::Kind::barcode);
    EXPECT_EQ(parts.first().value, QStringLiteral("4901234567894"));

    ClipboardEntry entry = textEntry(QStringLiteral("notes"), 1);
    entry.sourceContext =
        ClipboardSourceContext::normalized(std::nullopt, QStringLiteral("https://example.org/a"));
    const QList<ClipboardEntryPart> entryParts = LibraryItem(entry).parts();
    ASSERT_FALSE(entryParts.isEmpty());
    EXPECT_EQ(entryParts.first().kind, ClipboardEntryPart::Kind::sourceURL);

    EXPECT_TRUE(LibraryItem(snippet(QStringLiteral("Link"), QStringLiteral("https://example.org"), 1))
                    .parts()
                    .isEmpty());
}

TEST(LibraryItemTest, EqualityComparesWholeRecordsNotIdentifiers) {
    SnippetEntry record = snippet(QStringLiteral("Sig"), QStringLiteral("Best"), 1);
    const LibraryItem first(record);
    const LibraryItem sameRecord(record);
    EXPECT_EQ(first, sameRecord);
    EXPECT_NE(first.revision(), sameRecord.revision());
    EXPECT_EQ(qHash(first), qHash(sameRecord));

    record.note = QStringLiteral("for work mail");
    const LibraryItem withNote(record);
    EXPECT_EQ(withNote.id(), first.id());
    EXPECT_NE(withNote, first);

    // The same field values in another kind are another item.
    ClipboardEntry entry = textEntry(QStringLiteral("x"), 1);
    ScreenshotEntry shot = screenshot(1);
    shot.id = entry.id;
    EXPECT_NE(LibraryItem(entry), LibraryItem(shot));
}

TEST(LibraryItemTest, DefaultOrderIsLatestActivityWithKindAndStoreOrderForTies) {
    const ClipboardEntry olderClip = textEntry(QStringLiteral("older"), 1);
    const ClipboardEntry tiedClipA = textEntry(QStringLiteral("tied a"), 5);
    const ClipboardEntry tiedClipB = textEntry(QStringLiteral("tied b"), 5);
    const ScreenshotEntry tiedShot = screenshot(5);
    const SnippetEntry usedSnippet = snippet(QStringLiteral("used"), QStringLiteral("u"), 0, 7);
    const SnippetEntry tiedSnippet = snippet(QStringLiteral("tied"), QStringLiteral("t"), 5);

    LibraryItemCatalog catalog;
    const QList<LibraryItem> items =
        catalog.makeAllItems({olderClip, tiedClipA, tiedClipB}, {tiedShot}, {tiedSnippet, usedSnippet});
    EXPECT_EQ(idsOf(items), (QList<QUuid>{olderClip.id, tiedClipA.id, tiedClipB.id, tiedShot.id,
                                          tiedSnippet.id, usedSnippet.id}));

    EXPECT_EQ(idsOf(sortedByDefaultOrder(items)), (QList<QUuid>{usedSnippet.id, tiedClipA.id, tiedClipB.id,
                                                                tiedShot.id, tiedSnippet.id, olderClip.id}));
    EXPECT_TRUE(sortedByDefaultOrder(catalog.makeAllItems({}, {}, {})).isEmpty());
}

TEST(LibraryItemCatalogTest, UnchangedRecordsKeepTheirSnapshot) {
    ClipboardEntry entry = textEntry(QStringLiteral("kept"), 1);
    ClipboardEntry edited = textEntry(QStringLiteral("edited"), 2);
    const SnippetEntry sig = snippet(QStringLiteral("Sig"), QStringLiteral("Best"), 1);

    LibraryItemCatalog catalog;
    const QList<LibraryItem> first = catalog.makeAllItems({entry, edited}, {}, {sig});
    edited.note = QStringLiteral("now with a note");
    const QList<LibraryItem> second = catalog.makeAllItems({entry, edited}, {}, {sig});

    EXPECT_EQ(second.at(0).revision(), first.at(0).revision());
    EXPECT_NE(second.at(1).revision(), first.at(1).revision());
    EXPECT_EQ(second.at(1).clipboardEntry()->note, QStringLiteral("now with a note"));
    EXPECT_EQ(second.at(2).revision(), first.at(2).revision());

    // A record that left its store and came back is a new snapshot.
    catalog.makeAllItems({edited}, {}, {sig});
    const QList<LibraryItem> third = catalog.makeAllItems({entry, edited}, {}, {sig});
    EXPECT_NE(third.at(0).revision(), first.at(0).revision());
}

// What the preparations of search texts did while a test watched them, by item revision.
struct SearchTextPreparations {
    std::mutex lock;
    std::condition_variable changed;
    std::map<quint64, int> counts;
    // Items whose next preparation throws, as a failed allocation would.
    std::set<quint64> failNext;
    // Items whose first preparation waits, before it goes on, until `askers` threads have
    // said they ask for the item and a second preparation of it begins, for at most `hold`:
    // threads that should wait for that preparation have every chance to prepare it again.
    std::map<quint64, std::atomic<int>*> held;
    int askers = 0;
    std::chrono::milliseconds hold{0};

    static SearchTextPreparations& current() {
        static auto* preparations = new SearchTextPreparations; // outlives any thread left waiting
        return *preparations;
    }

    static void observe(const LibraryItem& item) {
        SearchTextPreparations& self = current();
        std::unique_lock guard(self.lock);
        const int count = ++self.counts[item.revision()];
        self.changed.notify_all();
        if (const auto asking = self.held.find(item.revision()); asking != self.held.end() && count == 1) {
            self.changed.wait_for(guard, std::chrono::seconds(60),
                                  [&] { return asking->second->load() >= self.askers; });
            self.changed.wait_for(guard, self.hold, [&] { return self.counts[item.revision()] > 1; });
        }
        if (self.failNext.erase(item.revision()) > 0) {
            throw std::bad_alloc();
        }
    }

    int count(const LibraryItem& item) {
        const std::lock_guard guard(lock);
        return counts[item.revision()];
    }
};

// Counts the preparations of search texts for as long as it lives.
class WatchedPreparations {
public:
    WatchedPreparations() {
        SearchTextPreparations& preparations = SearchTextPreparations::current();
        const std::lock_guard guard(preparations.lock);
        preparations.counts.clear();
        preparations.failNext.clear();
        preparations.held.clear();
        LibraryItem::setSearchTextPreparationObserver(&SearchTextPreparations::observe);
    }
    ~WatchedPreparations() { LibraryItem::setSearchTextPreparationObserver(nullptr); }
    WatchedPreparations(const WatchedPreparations&) = delete;
    WatchedPreparations& operator=(const WatchedPreparations&) = delete;

    SearchTextPreparations& operator*() const { return SearchTextPreparations::current(); }
    SearchTextPreparations* operator->() const { return &SearchTextPreparations::current(); }
};

// Waits, with a generous bound, until `condition` holds.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool holdsItsText(const LibraryItem& item) {
    const LibrarySearchText& text = item.searchText();
    return text.fields.contains(SearchNeedle(QStringLiteral("GRÖSSE"))) &&
           text.fields.contains(SearchNeedle(QStringLiteral("電話")));
}

LibraryItem numberedItem(int index) {
    return LibraryItem(
        textEntry(QStringLiteral("Größe %1 ").arg(index).repeated(index % 7 + 1) + QStringLiteral("電話 end"), index));
}

// Threads that ask for the same items' search texts at once: each text is prepared once,
// in the item itself, and every thread gets that one text, whole. The first items' first
// preparation waits until every thread has asked for them, so that a thread that does not
// wait for it would prepare the text a second time.
TEST(LibraryItemTest, ThreadsAskingTogetherShareOneSearchTextPreparedOnce) {
    WatchedPreparations preparations;
    constexpr int threadCount = 4;
    constexpr int heldItems = 12;
    QList<LibraryItem> items;
    std::vector<std::atomic<int>> asking(400);
    for (int index = 0; index < 400; ++index) {
        items.append(numberedItem(index));
        if (index < heldItems) {
            preparations->held.emplace(items.constLast().revision(), &asking[size_t(index)]);
        }
    }
    preparations->askers = threadCount;
    preparations->hold = std::chrono::milliseconds(20);
    const LibraryItem copied = items.at(3);
    std::vector<int> whole(threadCount, 0);
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([&, thread] {
            start.arrive_and_wait();
            for (qsizetype at = 0; at < items.size(); ++at) {
                {
                    const std::lock_guard guard(preparations->lock);
                    ++asking[size_t(at)];
                    preparations->changed.notify_all();
                }
                whole[size_t(thread)] += holdsItsText(items.at(at)) ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(whole, std::vector<int>(threadCount, int(items.size())));
    for (qsizetype at = 0; at < items.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_TRUE(items.at(at).hasSearchText());
        EXPECT_EQ(preparations->count(items.at(at)), 1);
    }
    // A copy of an item is the same snapshot, with the text already prepared.
    EXPECT_TRUE(copied.hasSearchText());
    EXPECT_TRUE(holdsItsText(copied));
    EXPECT_EQ(preparations->count(copied), 1);
}

// A preparation that throws (an allocation that failed) leaves the text unprepared: the
// caller hears of it, and a later use, or a thread that waited for that preparation,
// prepares the text again rather than waiting forever or reading a text never made.
TEST(LibraryItemTest, APreparationThatThrowsLeavesTheTextToTheNextUse) {
    WatchedPreparations preparations;
    {
        const LibraryItem item = numberedItem(1);
        preparations->failNext.insert(item.revision());
        EXPECT_THROW(item.searchText(), std::bad_alloc);
        EXPECT_FALSE(item.hasSearchText());
        EXPECT_EQ(preparations->count(item), 1);

        // Asked again on another thread, whose wait is bounded here.
        auto answered = std::make_shared<std::atomic<int>>(0);
        std::thread([item, answered] { *answered = holdsItsText(item) ? 1 : 2; }).detach();
        ASSERT_TRUE(eventually([&] { return *answered != 0; })) << "the later use waits for ever";
        EXPECT_EQ(*answered, 1);
        EXPECT_TRUE(item.hasSearchText());
        EXPECT_EQ(preparations->count(item), 2);
    }
    // Threads that ask together while the first preparation fails.
    constexpr int threadCount = 4;
    const LibraryItem item = numberedItem(2);
    auto asking = std::make_shared<std::atomic<int>>(0);
    {
        const std::lock_guard guard(preparations->lock);
        preparations->failNext.insert(item.revision());
        preparations->held.emplace(item.revision(), asking.get());
        preparations->askers = threadCount;
        preparations->hold = std::chrono::milliseconds(20);
    }
    struct Outcomes {
        std::atomic<int> texts{0};
        std::atomic<int> failures{0};
    };
    auto outcomes = std::make_shared<Outcomes>();
    for (int thread = 0; thread < threadCount; ++thread) {
        std::thread([item, asking, outcomes] {
            {
                SearchTextPreparations& watched = SearchTextPreparations::current();
                const std::lock_guard guard(watched.lock);
                ++*asking;
                watched.changed.notify_all();
            }
            try {
                outcomes->texts += holdsItsText(item) ? 1 : 0;
            } catch (const std::bad_alloc&) {
                ++outcomes->failures;
            }
        }).detach();
    }
    ASSERT_TRUE(eventually([&] { return outcomes->texts + outcomes->failures == threadCount; }))
        << "threads waiting for the failed preparation wait for ever";
    EXPECT_EQ(outcomes->failures, 1);
    EXPECT_EQ(outcomes->texts, threadCount - 1);
    EXPECT_EQ(preparations->count(item), 2);
}

TEST(HistoryRowPreviewTest, CutsSkipsAndJoinsLines) {
    const QString family = QStringLiteral("👨‍👩‍👧");
    const QString eAcute = QStringLiteral("e\u0301");
    const struct {
        const char* name;
        QString text;
        qsizetype limit;
        QString expected;
    } cases[] = {
        {"leading white space, words on two lines", QStringLiteral("  \n\tfirst\nsecond"), 240,
         QStringLiteral("first second")},
        {"a short limit", QStringLiteral("  \n\tfirst\nsecond"), 3, QStringLiteral("fir")},
        {"no limit", QStringLiteral("first"), 0, QString()},
        {"a negative limit", QStringLiteral("first"), -4, QString()},
        {"only white space", QStringLiteral(" \n\t\u3000 "), 240, QString()},
        {"empty", QString(), 240, QString()},
        {"long word", QString(1000, QLatin1Char('x')), 240, QString(240, QLatin1Char('x'))},
        {"an emoji sequence is one character", family + family + QStringLiteral("abc"), 3,
         family + family + "a"},
        {"an accent stays with its letter", eAcute + eAcute + eAcute, 2, eAcute + eAcute},
        {"cut before line breaks are replaced", QStringLiteral("a\n\n\n\nb"), 3, QStringLiteral("a")},
        {"carriage returns too", QStringLiteral("a\rb"), 240, QStringLiteral("a b")},
        {"white space far beyond the first window",
         QString(5000, QLatin1Char(' ')) + QStringLiteral("late text"), 4, QStringLiteral("late")},
        {"a combining run across the first window's end",
         QStringLiteral("a") + QString(2000, QChar(0x0301)) + QStringLiteral("bc"), 2,
         QStringLiteral("a") + QString(2000, QChar(0x0301)) + QStringLiteral("b")},
        {"a copy of megabytes, ASCII",
         QStringLiteral("\n  head line\n") + QString(3'000'000, QLatin1Char('x')), 12,
         QStringLiteral("head line xx")},
        {"a copy of megabytes, other scripts",
         QStringLiteral("\u3000見出し\n") + QStringLiteral("行😀").repeated(1'000'000), 5,
         QStringLiteral("見出し 行")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(historyRowPreview(c.text, c.limit), c.expected);
        // A record's text, kept in either form, previews as its QString does.
        EXPECT_EQ(historyRowPreview(RecordText(c.text), c.limit), c.expected);
    }
}

} // namespace
