#include "LibraryFixtures.h"

#include "UI/Library/LibraryItemCatalog.h"
#include "UI/Library/LibraryQuery.h"
#include "UI/Library/LibrarySearch.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <map>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

using ID = SemanticCategoryID;

// A small library of every kind. Clipboard entries, screenshots and snippets are each
// listed newest first, as their stores keep them.
class LibrarySearchTest : public ::testing::Test {
protected:
    LibrarySearchTest() {
        ClipboardEntry withNote = textEntry(QStringLiteral("random words"), 70);
        withNote.note = QStringLiteral("invoice copy");
        withNote.tags = QStringList{QStringLiteral("acme")};
        ClipboardEntry phoneValue = textEntry(QStringLiteral("call me later"), 30);
        phoneValue.semanticMetadata = semanticMetadata({{ID::phone, QStringLiteral("+1 555 0100")}});
        ClipboardEntry staleAnalysis = textEntry(QStringLiteral("old analysis"), 25);
        staleAnalysis.semanticMetadata = semanticMetadata({{ID::phone, QStringLiteral("+1 555 0199")}});
        staleAnalysis.semanticMetadata->schemaVersion = 2;
        ClipboardEntry fromMail = textEntry(QStringLiteral("Invoice 2024 for ACME"), 50);
        fromMail.sourceApplicationName = QStringLiteral("Mail");
        ScreenshotEntry taggedShot = screenshot(10);
        taggedShot.tags = QStringList{QStringLiteral("Invoice")};

        add(QStringLiteral("c5"), withNote);
        add(QStringLiteral("c2"), textEntry(QStringLiteral("Please pay the invoice"), 60));
        add(QStringLiteral("c1"), fromMail);
        add(QStringLiteral("c3"), imageEntry(40, QStringLiteral("INVOICE total 12")));
        add(QStringLiteral("c4"), phoneValue);
        add(QStringLiteral("c8"), staleAnalysis);
        add(QStringLiteral("c7"), textEntry(QStringLiteral("tel 555"), 22));
        add(QStringLiteral("c6"), filesEntry({QStringLiteral("/home/u/invoice.pdf")}, 20));
        add(QStringLiteral("s1"), screenshot(80, QStringLiteral("invoice screenshot")));
        add(QStringLiteral("s2"), taggedShot);
        add(QStringLiteral("n3"), snippet(QStringLiteral("Signature"), QStringLiteral("Best"), 90));
        add(QStringLiteral("n2"), snippet(QStringLiteral("Payment reminder"),
                                          QStringLiteral("Your invoice is due, tel 555-0100"), 15));
        add(QStringLiteral("n1"),
            snippet(QStringLiteral("Invoice template"), QStringLiteral("Dear customer"), 5));
        defaultItems = sortedByDefaultOrder(catalog.makeAllItems(clipboard, screenshots, snippets));
        search.setItems(defaultItems);
    }

    void add(const QString& label, const ClipboardEntry& entry) {
        clipboard.append(entry);
        labels.insert({entry.id, label});
    }
    void add(const QString& label, const ScreenshotEntry& shot) {
        screenshots.append(shot);
        labels.insert({shot.id, label});
    }
    void add(const QString& label, const SnippetEntry& entry) {
        snippets.append(entry);
        labels.insert({entry.id, label});
    }

    QStringList labelsOf(const QList<LibraryItem>& items) const {
        QStringList result;
        for (const LibraryItem& item : items) {
            result.append(labels.at(item.id()));
        }
        return result;
    }

    QStringList find(const QString& query, HistoryPresentationScope scope = HistoryPresentationScope::all) {
        return labelsOf(search.filteredItems(LibraryQuery(query), scope));
    }

    QList<ClipboardEntry> clipboard;
    QList<ScreenshotEntry> screenshots;
    QList<SnippetEntry> snippets;
    std::map<QUuid, QString> labels;
    LibraryItemCatalog catalog;
    QList<LibraryItem> defaultItems;
    LibrarySearch search;
};

TEST_F(LibrarySearchTest, ATextSearchRanksSnippetsThenEntriesThenScreenshots) {
    // n1's name begins with the term (120), n2 only contains it (80), c1's text begins
    // with it (60), the other entries are found in their text, note, OCR or file name
    // (40), then the screenshots (30), newest first within each band.
    EXPECT_EQ(find(QStringLiteral("invoice")),
              QStringList({"n1", "n2", "c1", "c5", "c2", "c3", "c6", "s1", "s2"}));
    EXPECT_EQ(find(QStringLiteral("INVOICE")), find(QStringLiteral("invoice")));
}

TEST_F(LibrarySearchTest, EveryTermMustBeFoundInSomeField) {
    // c5 has "invoice" in its note and "acme" in a tag; c1 both in its text.
    EXPECT_EQ(find(QStringLiteral("invoice acme")), QStringList({"c5", "c1"}));
    EXPECT_EQ(find(QStringLiteral("acme invoice nothing")), QStringList());
    // The source application is searched too.
    EXPECT_EQ(find(QStringLiteral("mail")), QStringList({"c1"}));
}

TEST_F(LibrarySearchTest, FiltersNarrowTheListAndCombineWithTerms) {
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"@image", {"s1", "c3", "s2"}},
        {"@IMAGE", {"s1", "c3", "s2"}},
        {"@ocr", {"s1", "c3"}},
        {"@snippet", {"n3", "n2", "n1"}},
        {"@image invoice", {"c3", "s1", "s2"}},
        {"invoice @text", {"n1", "n2", "c1", "c5", "c2", "c3", "s1"}},
        {"@snippet @text reminder", {"n2"}},
        {"@image @snippet", {}},
        {"@ocr @ocr total", {"c3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(find(QString::fromUtf8(c.query)), c.expected);
    }
}

TEST_F(LibrarySearchTest, BlankQueriesAndUnknownFiltersKeepTheDefaultOrder) {
    const QStringList everything = labelsOf(defaultItems);
    EXPECT_EQ(find(QString()), everything);
    EXPECT_EQ(find(QStringLiteral("  \t\n\u3000")), everything);
    EXPECT_EQ(find(QStringLiteral("@")), everything);
    EXPECT_EQ(find(QStringLiteral("@favourites")), everything);

    const QList<LibraryItem> unchanged =
        search.filteredItems(LibraryQuery(QStringLiteral(" ")), HistoryPresentationScope::all);
    EXPECT_TRUE(unchanged.isSharedWith(defaultItems));
}

TEST_F(LibrarySearchTest, TheSnippetsScopeKeepsSnippetsOnly) {
    EXPECT_EQ(find(QString(), HistoryPresentationScope::snippets), QStringList({"n3", "n2", "n1"}));
    EXPECT_EQ(find(QStringLiteral("invoice"), HistoryPresentationScope::snippets), QStringList({"n1", "n2"}));
    EXPECT_EQ(find(QStringLiteral("@image"), HistoryPresentationScope::snippets), QStringList());
}

TEST_F(LibrarySearchTest, ASemanticCategoryFindsEntriesWhoseTextLacksTheWords) {
    // "tel" names the phone category: c4 holds a phone value (70) and comes after the
    // snippet that contains the word (80), before the entry whose text begins with it (60).
    EXPECT_EQ(find(QStringLiteral("tel")), QStringList({"n2", "c4", "c7"}));
    // Metadata of another version is not used: c8 is never found this way.
    EXPECT_EQ(find(QStringLiteral("phone")), QStringList({"c4"}));
    EXPECT_EQ(find(QStringLiteral("@text Phone")), QStringList({"c4"}));
    EXPECT_EQ(find(QStringLiteral("電話番号")), QStringList({"c4"}));
    // The whole phrase must be an alias.
    EXPECT_EQ(find(QStringLiteral("phone call")), QStringList());
}

TEST(LibraryQueryTest, TakesTheTextApart) {
    const LibraryQuery query(QStringLiteral("  Invoice\u00a0@IMAGE\tACME\u3000invoice  @Nope "));
    EXPECT_EQ(query.terms(), QStringList({"invoice", "acme", "invoice"}));
    EXPECT_EQ(query.searchTerm(), QStringLiteral("invoice acme invoice"));
    EXPECT_TRUE(query.hasFilterTokens());
    EXPECT_TRUE(query.hasFilter(LibraryFilter::image));
    EXPECT_FALSE(query.hasFilter(LibraryFilter::snippet));
    EXPECT_FALSE(query.isBlank());

    EXPECT_TRUE(LibraryQuery(QStringLiteral(" \n ")).isBlank());
    const LibraryQuery bareAt(QStringLiteral("@"));
    EXPECT_FALSE(bareAt.isBlank());
    EXPECT_TRUE(bareAt.searchTerm().isEmpty());
    // A space carrying a combining accent still separates words.
    EXPECT_EQ(LibraryQuery(QStringLiteral("a \u0301b")).terms(), QStringList({"a", "b"}));
}

TEST(LibraryQueryTest, SemanticCategoriesComeFromTheWholePhraseWithoutFilters) {
    const struct {
        const char* query;
        QSet<SemanticCategoryID> expected;
    } cases[] = {
        {"phone", {ID::phone}},
        {"  PHONE ", {ID::phone}},
        {"ｐｈｏｎｅ", {ID::phone}}, // full width
        {"phóne", {ID::phone}},      // accents do not count
        {"@text phone", {ID::phone}},
        {"phone @image", {ID::phone}},
        {"Tracking  Number", {ID::trackingIdentifier}},
        {"address", {ID::email, ID::postalAddress}}, // two categories share the alias
        {"phone number", {}},
        {"phone x", {}},
        {"@phone", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(LibraryQuery(QString::fromUtf8(c.query)).semanticCategoryIDs(), c.expected);
    }
}

TEST(LibrarySearchFoldingTest, IgnoresCaseButNotAccentsOrWidth) {
    const struct {
        const char* name;
        QString text;
        QString query;
        bool found;
    } cases[] = {
        {"upper-case query", QStringLiteral("the quick fox"), QStringLiteral("QUICK"), true},
        {"full case folding", QStringLiteral("Straße 5"), QStringLiteral("STRASSE"), true},
        {"Greek final sigma", QStringLiteral("ΣΊΣΥΦΟΣ"), QStringLiteral("σίσυφος"), true},
        {"accents count", QStringLiteral("Café au lait"), QStringLiteral("cafe"), false},
        {"accents in any case", QStringLiteral("Café au lait"), QStringLiteral("CAFÉ"), true},
        {"equivalent spellings", QStringLiteral("Cafe\u0301 au lait"), QStringLiteral("café"), true},
        {"no match inside a character", QStringLiteral("Cafe\u0301 au lait"), QStringLiteral("cafe"), false},
        {"no match inside a character without a composed form", QStringLiteral("Faq\u0307 list"),
         QStringLiteral("faq"), false},
        {"a whole character without a composed form", QStringLiteral("Faq\u0307 list"),
         QStringLiteral("FAQ\u0307"), true},
        {"width counts", QStringLiteral("ＡＢＣ商事"), QStringLiteral("abc"), false},
        {"full-width case", QStringLiteral("ＡＢＣ商事"), QStringLiteral("ａｂｃ"), true},
        {"Japanese", QStringLiteral("電話番号は03-1234"), QStringLiteral("番号"), true},
        {"a half-width voiced mark belongs to its kana", QStringLiteral("ｶﾞｲﾄﾞ"), QStringLiteral("ｶ"), false},
        {"half-width kana with its mark", QStringLiteral("ｶﾞｲﾄﾞ"), QStringLiteral("ｶﾞ"), true},
        {"emoji sequence", QStringLiteral("team 👩‍💻 notes"), QStringLiteral("👩"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibrarySearch search;
        search.setItems({LibraryItem(textEntry(c.text, 1))});
        EXPECT_EQ(search.filteredItems(LibraryQuery(c.query), HistoryPresentationScope::all).size(),
                  c.found ? 1 : 0);
    }
}

// The capital "İ" is the capital of "i" where the user's locale is Turkish or
// Azerbaijani; elsewhere it is an "I" with a dot above, and the dot counts as accents do.
TEST(LibrarySearchFoldingTest, TheDottedCapitalIFollowsTheUsersLocale) {
    const QLocale before;
    const struct {
        QLocale locale;
        const char* query;
        bool found;
    } cases[] = {
        {QLocale(QLocale::Turkish, QLocale::Turkey), "ist", true},
        {QLocale(QLocale::Turkish, QLocale::Turkey), "İSTANBUL", true},
        {QLocale(QLocale::Azerbaijani, QLocale::Azerbaijan), "istanbul", true},
        {QLocale(QLocale::English, QLocale::UnitedStates), "ist", false},
        {QLocale(QLocale::English, QLocale::UnitedStates), "İSTANBUL", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.query);
        QLocale::setDefault(c.locale);
        LibrarySearch search;
        search.setItems({LibraryItem(textEntry(QStringLiteral("İstanbul ışık 3,5 kg"), 1))});
        EXPECT_EQ(
            search.filteredItems(LibraryQuery(QString::fromUtf8(c.query)), HistoryPresentationScope::all)
                .size(),
            c.found ? 1 : 0);
    }
    QLocale::setDefault(before);
}

TEST(LibraryRelevanceTest, ScoresFollowTheKindAndThePrefix) {
    ClipboardEntry imageWithText = imageEntry(1, QStringLiteral("Report for May"));
    ClipboardEntry namedEntry = textEntry(QStringLiteral("numbers"), 1);
    namedEntry.name = QStringLiteral("Report");
    ClipboardEntry annotatedEntry = textEntry(QStringLiteral("Report of May"), 1);
    annotatedEntry.name = QStringLiteral("May");
    annotatedEntry.note = QStringLiteral("numbers");
    const struct {
        const char* name;
        LibraryItem item;
        const char* query;
        int score;
    } cases[] = {
        {"snippet name prefix in other case",
         LibraryItem(snippet(QStringLiteral("REPORT intro"), QString(), 1)), "report", 120},
        {"snippet name prefix with accents",
         LibraryItem(snippet(QStringLiteral("Éclair recipe"), QString(), 1)), "éclair", 120},
        {"snippet name only contains it",
         LibraryItem(snippet(QStringLiteral("Monthly report"), QString(), 1)), "report", 80},
        {"snippet found in its text",
         LibraryItem(snippet(QStringLiteral("Intro"), QStringLiteral("report"), 1)), "report", 80},
        {"entry text prefix", LibraryItem(textEntry(QStringLiteral("Report: done"), 1)), "report", 60},
        {"entry text prefix of several terms", LibraryItem(textEntry(QStringLiteral("Report done"), 1)),
         "report done", 60},
        {"entry text prefix behind a name and a note", LibraryItem(annotatedEntry), "report", 60},
        {"entry text contains it", LibraryItem(textEntry(QStringLiteral("the report"), 1)), "report", 40},
        {"a name never raises the score", LibraryItem(namedEntry), "report", 40},
        {"recognised text never raises the score", LibraryItem(imageWithText), "report", 40},
        {"screenshot", LibraryItem(screenshot(1, QStringLiteral("report"))), "report", 30},
        {"no search term", LibraryItem(snippet(QStringLiteral("report"), QString(), 1)), "@snippet", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LibrarySearch::relevanceScore(c.item, LibrarySearchText(c.item),
                                                LibraryQuery(QString::fromUtf8(c.query))),
                  c.score);
    }
}

TEST(LibraryRelevanceTest, TiesGoToTheNewerItemThenToTheDefaultOrder) {
    const ClipboardEntry older = textEntry(QStringLiteral("draft one"), 1);
    const ClipboardEntry newer = textEntry(QStringLiteral("draft two"), 2);
    const ClipboardEntry tiedFirst = textEntry(QStringLiteral("draft three"), 3);
    const ClipboardEntry tiedSecond = textEntry(QStringLiteral("draft four"), 3);
    LibraryItemCatalog catalog;
    const QList<LibraryItem> items =
        sortedByDefaultOrder(catalog.makeAllItems({older, newer, tiedFirst, tiedSecond}, {}, {}));
    LibrarySearch search;
    search.setItems(items);
    EXPECT_EQ(
        idsOf(search.filteredItems(LibraryQuery(QStringLiteral("draft")), HistoryPresentationScope::all)),
        (QList<QUuid>{tiedFirst.id, tiedSecond.id, newer.id, older.id}));
}

TEST(LibrarySearchIndexTest, AChangedRecordIsSearchedAsItIsNow) {
    ClipboardEntry entry = textEntry(QStringLiteral("plain text"), 1);
    entry.note = QStringLiteral("first note");
    const ClipboardEntry other = textEntry(QStringLiteral("another first"), 2);
    LibraryItemCatalog catalog;
    LibrarySearch search;
    const auto found = [&](const char* query) {
        return idsOf(
            search.filteredItems(LibraryQuery(QString::fromUtf8(query)), HistoryPresentationScope::all));
    };

    search.setItems(catalog.makeAllItems({other, entry}, {}, {}));
    EXPECT_EQ(found("first"), (QList<QUuid>{other.id, entry.id}));

    entry.note = QStringLiteral("second note");
    search.setItems(catalog.makeAllItems({other, entry}, {}, {}));
    EXPECT_EQ(found("first"), QList<QUuid>{other.id});
    EXPECT_EQ(found("second"), QList<QUuid>{entry.id});

    search.setItems(catalog.makeAllItems({entry}, {}, {}));
    EXPECT_EQ(found("first"), QList<QUuid>());
}

TEST(RankHistorySearchResultsTest, AsksRelevanceAndDateOnlyOfMatchesAndKeepsInputOrderForTies) {
    struct Element {
        int value;
        int relevance;
        int minutes;
    };
    const QList<Element> elements{{1, 5, 0}, {2, 9, 0}, {3, 5, 1}, {4, 0, 9}, {5, 5, 0}, {6, 9, 0}};
    int relevanceCalls = 0;
    int dateCalls = 0;
    const QList<Element> ranked = rankHistorySearchResults(
        elements, [](const Element& e) { return e.value != 4; },
        [&](const Element& e) {
            ++relevanceCalls;
            return e.relevance;
        },
        [&](const Element& e) {
            ++dateCalls;
            return minute(e.minutes);
        });
    QList<int> values;
    for (const Element& e : ranked) {
        values.append(e.value);
    }
    EXPECT_EQ(values, (QList<int>{2, 6, 3, 1, 5}));
    EXPECT_EQ(relevanceCalls, 5);
    EXPECT_EQ(dateCalls, 5);
}

} // namespace
