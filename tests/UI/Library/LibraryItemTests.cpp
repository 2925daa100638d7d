#include "LibraryFixtures.h"

#include "UI/Library/HistoryRowPreview.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryItemCatalog.h"
#include "UI/Library/LibrarySearchIndex.h"

#include <gtest/gtest.h>

#include <latch>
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

// Threads that ask for the same items' search texts at once: each text is prepared once,
// in the item itself, and every thread gets that one text, whole.
TEST(LibraryItemTest, ThreadsAskingTogetherShareOneSearchTextPreparedOnce) {
    QList<LibraryItem> items;
    for (int index = 0; index < 400; ++index) {
        items.append(LibraryItem(textEntry(QStringLiteral("Größe %1 ").arg(index).repeated(index % 7 + 1) +
                                               QStringLiteral("電話 end"),
                                           index)));
    }
    const LibraryItem copied = items.at(3);
    constexpr int threadCount = 4;
    std::vector<std::vector<const LibrarySearchText*>> seen(threadCount);
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([&, thread] {
            start.arrive_and_wait();
            for (const LibraryItem& item : items) {
                seen[size_t(thread)].push_back(&item.searchText());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const SearchNeedle needle(QStringLiteral("GRÖSSE"));
    for (qsizetype at = 0; at < items.size(); ++at) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(items.at(at).hasSearchText());
        for (const auto& texts : seen) {
            EXPECT_EQ(texts.at(size_t(at)), &items.at(at).searchText());
        }
        EXPECT_TRUE(items.at(at).searchText().fields.contains(needle));
        EXPECT_TRUE(items.at(at).searchText().fields.contains(SearchNeedle(QStringLiteral("電話"))));
    }
    // A copy of an item is the same snapshot, with the same text.
    EXPECT_EQ(&copied.searchText(), &items.at(3).searchText());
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
