#include "LibraryFixtures.h"

#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/SettingsStore.h"
#include "Persistence/SnippetStore.h"
#include "UI/Library/LibraryDefaultItems.h"
#include "UI/Library/LibraryItemCatalog.h"
#include "UI/Library/LibraryListState.h"
#include "UI/Library/LibrarySearch.h"
#include "UI/Library/LibrarySearchIndex.h"
#include "UI/Library/LibraryStoreItems.h"
#include "support/TemporaryHome.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

QList<RecordText> recordTexts(const QStringList& texts) {
    return QList<RecordText>(texts.cbegin(), texts.cend());
}

QList<LibraryItem> fullRebuild(const QList<ClipboardEntry>& clipboard, const QList<ScreenshotEntry>& shots,
                               const QList<SnippetEntry>& snippets) {
    LibraryItemCatalog catalog;
    return sortedByDefaultOrder(catalog.makeAllItems(clipboard, shots, snippets));
}

QList<QUuid> found(const LibrarySearch& search, const QString& query) {
    return idsOf(search.filteredItems(LibraryQuery(query), HistoryPresentationScope::all));
}

// Three store lists followed item by item, checked after every change against a full
// rebuild of the same lists: the same items (records equal field by field) in the
// same order.
class LibraryDefaultItemsTest : public ::testing::Test {
public:
    LibraryDefaultItemsTest() {
        for (int index = 0; index < 40; ++index) {
            // Pairs of equal dates, so that the store order decides ties.
            clipboard.append(textEntry(QStringLiteral("entry %1").arg(index), 1000 - index / 2));
        }
        shots = {screenshot(1000, QStringLiteral("shot at the newest minute")), screenshot(990),
                 screenshot(900)};
        snippets = {snippet(QStringLiteral("Sig"), QStringLiteral("Best"), 995),
                    snippet(QStringLiteral("Addr"), QStringLiteral("Street 1"), 980, 999)};
        defaultItems.rebuild(search, clipboard, shots, snippets);
    }

    void expectSameAsFullRebuild() {
        const QList<LibraryItem> expected = fullRebuild(clipboard, shots, snippets);
        ASSERT_EQ(idsOf(search.items()), idsOf(expected));
        for (qsizetype at = 0; at < expected.size(); ++at) {
            EXPECT_TRUE(search.items().at(at) == expected.at(at)) << "stale record at " << at;
        }
    }

    QList<ClipboardEntry> clipboard;
    QList<ScreenshotEntry> shots;
    QList<SnippetEntry> snippets;
    LibrarySearch search;
    LibraryDefaultItems defaultItems;
};

TEST_F(LibraryDefaultItemsTest, EveryKindOfStoreChangeGivesTheFullRebuildsList) {
    const struct {
        const char* name;
        std::function<void(LibraryDefaultItemsTest&)> change;
    } cases[] = {
        {"a new copy", [](auto& t) { t.clipboard.prepend(textEntry(QStringLiteral("new"), 1001)); }},
        {"a new copy at the date of the newest items",
         [](auto& t) { t.clipboard.prepend(textEntry(QStringLiteral("tied"), 1001)); }},
        {"a copy into a full history (the oldest pruned)",
         [](auto& t) {
             t.clipboard.prepend(textEntry(QStringLiteral("newest"), 1002));
             t.clipboard.removeLast();
         }},
        {"a repeated copy moves its record to the top with a new date",
         [](auto& t) {
             ClipboardEntry again = t.clipboard.takeAt(3);
             again.createdAt = minute(1003);
             t.clipboard.prepend(again);
         }},
        {"a record promoted from far down keeps its date",
         [](auto& t) { t.clipboard.prepend(t.clipboard.takeAt(30)); }},
        {"a note added in place", [](auto& t) { t.clipboard[5].note = QStringLiteral("a note"); }},
        {"a record redated in place", [](auto& t) { t.clipboard[7].createdAt = minute(500); }},
        {"one record deleted", [](auto& t) { t.clipboard.removeAt(11); }},
        {"a prune of many old records", [](auto& t) { t.clipboard.remove(5, 20); }},
        {"a note edited while a copy arrives and the oldest goes",
         [](auto& t) {
             t.clipboard[2].note = QStringLiteral("edited");
             t.clipboard.prepend(textEntry(QStringLiteral("newer"), 1004));
             t.clipboard.removeLast();
         }},
        {"a screenshot taken", [](auto& t) { t.shots.prepend(screenshot(1004)); }},
        {"a screenshot's text recognised",
         [](auto& t) { t.shots[1].recognizedText = QStringLiteral("recognised later"); }},
        {"a snippet used", [](auto& t) { t.snippets[0].lastUsedAt = minute(1005); }},
        {"a snippet deleted", [](auto& t) { t.snippets.removeFirst(); }},
        {"the history shuffled",
         [](auto& t) { std::shuffle(t.clipboard.begin(), t.clipboard.end(), std::mt19937(7)); }},
        {"the history cleared", [](auto& t) { t.clipboard.clear(); }},
        {"the history filled again",
         [](auto& t) {
             for (int index = 0; index < 100; ++index) {
                 t.clipboard.append(textEntry(QStringLiteral("refill %1").arg(index), 400 - index));
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        defaultItems.update(search, clipboard);
        defaultItems.update(search, shots);
        defaultItems.update(search, snippets);
        expectSameAsFullRebuild();
    }
}

TEST_F(LibraryDefaultItemsTest, UnchangedRecordsKeepTheirSnapshotsAndAnEditedOneIsSearchedAnew) {
    const QList<LibraryItem> before = search.items();
    clipboard[4].note = QStringLiteral("quarterly figures");
    clipboard.prepend(textEntry(QStringLiteral("fresh copy"), 1001));
    defaultItems.update(search, clipboard);

    const LibraryItem& edited =
        *std::find_if(search.items().cbegin(), search.items().cend(),
                      [&](const LibraryItem& item) { return item.id() == clipboard[5].id; });
    const LibraryItem& untouched =
        *std::find_if(search.items().cbegin(), search.items().cend(),
                      [&](const LibraryItem& item) { return item.id() == clipboard[9].id; });
    const auto revisionBefore = [&](const QUuid& id) {
        return std::find_if(before.cbegin(), before.cend(),
                            [&](const LibraryItem& item) { return item.id() == id; })
            ->revision();
    };
    EXPECT_NE(edited.revision(), revisionBefore(edited.id()));
    EXPECT_EQ(untouched.revision(), revisionBefore(untouched.id()));
    EXPECT_EQ(found(search, QStringLiteral("quarterly")), QList<QUuid>{clipboard[5].id});
    EXPECT_EQ(found(search, QStringLiteral("fresh")), QList<QUuid>{clipboard[0].id});

    clipboard[5].note = QStringLiteral("annual figures");
    defaultItems.update(search, clipboard);
    EXPECT_TRUE(found(search, QStringLiteral("quarterly")).isEmpty());
    EXPECT_EQ(found(search, QStringLiteral("annual")), QList<QUuid>{clipboard[5].id});
}

TEST(LibrarySearchPreparationTest, ALargeCopyFoldedInTheBackgroundIsFoundAsSoonAsItIsSearched) {
    LibrarySearch search;
    const QString large =
        QStringLiteral("lorem ipsum ").repeated(int(LibrarySearchIndex::backgroundLength / 6)) +
        QStringLiteral("NEEDLE at the end");
    ClipboardEntry copy = textEntry(large, 2);
    const ClipboardEntry small = textEntry(QStringLiteral("needle in a small copy"), 1);
    search.setItems({LibraryItem(small)});
    search.insertItem(LibraryItem(copy), [](const LibraryItem&) { return 0; });
    // The small copy begins with the word (60), the large one only holds it (40).
    EXPECT_EQ(found(search, QStringLiteral("needle")), (QList<QUuid>{small.id, copy.id}));
    EXPECT_EQ(found(search, QStringLiteral("end")), QList<QUuid>{copy.id});
}

TEST(LibrarySearchPreparationTest, ALargeLibrarySearchedInPartsRanksAsOneWalkWould) {
    // More items than one thread searches alone: the parts' results must join in the
    // default order before ranking.
    QList<ClipboardEntry> clipboard;
    QList<SnippetEntry> snippets;
    for (int index = 0; index < 12000; ++index) {
        const QString text = index % 3 == 0 ? QStringLiteral("invoice %1").arg(index)
                                            : QStringLiteral("item %1 with an invoice").arg(index);
        clipboard.append(textEntry(text, 20000 - index / 4));
        if (index % 500 == 0) {
            snippets.append(
                snippet(QStringLiteral("Invoice %1").arg(index), QStringLiteral("text"), 20000 - index));
        }
    }
    const QList<LibraryItem> items = fullRebuild(clipboard, {}, snippets);
    LibrarySearch search;
    search.setItems(items);
    for (const QString& text :
         {QStringLiteral("invoice"), QStringLiteral("invoice 7"), QStringLiteral("item 11")}) {
        SCOPED_TRACE(text.toStdString());
        const LibraryQuery query(text);
        const QList<LibraryItem> expected = rankHistorySearchResults(
            items,
            [&](const LibraryItem& item) {
                return LibrarySearch::matches(item, LibrarySearchText(item), query,
                                              HistoryPresentationScope::all);
            },
            [&](const LibraryItem& item) {
                return LibrarySearch::relevanceScore(item, LibrarySearchText(item), query);
            },
            [](const LibraryItem& item) { return item.activityDate(); });
        EXPECT_EQ(idsOf(search.filteredItems(query, HistoryPresentationScope::all)), idsOf(expected));
    }
}

TEST(SearchFoldingTest, TextsKeptInLatinOneMatchLikeOthers) {
    const struct {
        const char* text;
        const char* needle;
        bool contains;
        bool startsWith;
    } cases[] = {
        {"Café Crème", "CAFÉ", true, true},       {"Café Crème", "cafe", false, false},
        {"Café Crème", "crème", true, false},     {"STRASSE 5", "strasse", true, true},
        {"Größe", "GRÖSSE", true, true},          {"plain text", "текст", false, false},
        {"plain text", "ＴＥＸＴ", false, false}, {"ÿes", "Ÿ", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.needle);
        const FoldedSearchText text(recordTexts({QString::fromUtf8(c.text)}), 0);
        const SearchNeedle needle(QString::fromUtf8(c.needle));
        EXPECT_EQ(text.contains(needle), c.contains);
        EXPECT_EQ(text.startsWith(needle.folded()), c.startsWith);
    }
}

// ASCII texts are searched as they are, without a folded copy: every needle finds them
// exactly as it finds their folded form, letters whose folding is ASCII included.
TEST(SearchFoldingTest, AsciiTextsMatchAsTheirFoldedFormDoes) {
    const QStringList fields{QStringLiteral("Quarterly REPORT"), QStringLiteral("Text Editor"),
                             QStringLiteral("kelvin 5K; Mass")};
    const QString needles[] = {
        QStringLiteral("report"),    QStringLiteral("QUARTERLY"),      QStringLiteral("editor"),
        QStringLiteral("\u212A"),    QStringLiteral("ma\u017F\u017F"), QStringLiteral("5k;"),
        QStringLiteral("caf\u00E9"), QStringLiteral("reporttext"),     QStringLiteral("report\ntext"),
        QStringLiteral("x"),         QStringLiteral("\uFF2B"),         QStringLiteral("quarterly r"),
    };
    for (qsizetype prefix = -1; prefix < fields.size(); ++prefix) {
        const FoldedSearchText text(recordTexts(fields), prefix);
        for (const QString& needle : needles) {
            SCOPED_TRACE(needle.toStdString() + " prefix " + std::to_string(prefix));
            const QString folded = searchFolded(needle);
            const bool found = std::any_of(fields.cbegin(), fields.cend(), [&](const QString& field) {
                return searchFolded(field).contains(folded);
            });
            EXPECT_EQ(text.contains(SearchNeedle(needle)), found);
            EXPECT_EQ(text.startsWith(folded),
                      prefix >= 0 && searchFolded(fields.at(prefix)).startsWith(folded));
        }
    }
}

// The byte search over ASCII texts finds a word exactly where a case-insensitive
// QString search does: random texts over a small alphabet give many near misses and
// repeated letters, which is where a wrong shift would skip a match.
TEST(SearchFoldingTest, AsciiByteSearchAgreesWithCaseInsensitiveSearch) {
    QRandomGenerator random(35);
    const QString alphabet = QStringLiteral("abAB a.");
    const auto randomText = [&](qsizetype length) {
        QString text;
        for (qsizetype at = 0; at < length; ++at) {
            text.append(alphabet.at(random.bounded(int(alphabet.size()))));
        }
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString field = randomText(random.bounded(40));
        const QString word = randomText(1 + random.bounded(5)).remove(u' ');
        if (word.isEmpty()) {
            continue;
        }
        SCOPED_TRACE((field + " / " + word).toStdString());
        const FoldedSearchText text(recordTexts({field}), -1);
        EXPECT_EQ(text.contains(SearchNeedle(word)), field.contains(word, Qt::CaseInsensitive));
    }
}

// Fields are folded one after another, in Latin-1 until one needs more: whichever field
// turns the text to UTF-16, every field is found and only the prefix field's start counts.
TEST(SearchFoldingTest, EveryFieldMatchesWhereverTheTextLeavesLatinOne) {
    const QStringList latinFirst{QStringLiteral("ASCII Name"), QStringLiteral("Café CRÈME"),
                                 QStringLiteral("電話 番号"), QStringLiteral("Straße")};
    const QStringList wideFirst{QStringLiteral("電話 番号"), QStringLiteral("ASCII Name"),
                                QStringLiteral("Straße"), QStringLiteral("Café CRÈME")};
    const QStringList starts{QStringLiteral("ascii"), QStringLiteral("café"), QStringLiteral("電話"),
                             QStringLiteral("strasse")};
    for (const QStringList& fields : {latinFirst, wideFirst}) {
        for (qsizetype prefix = 0; prefix < fields.size(); ++prefix) {
            SCOPED_TRACE(fields.join(u'|').toStdString() + " prefix " + std::to_string(prefix));
            const FoldedSearchText text(recordTexts(fields), prefix);
            for (const QString& needle : {QStringLiteral("NAME"), QStringLiteral("crème"),
                                          QStringLiteral("番号"), QStringLiteral("STRASSE")}) {
                EXPECT_TRUE(text.contains(SearchNeedle(needle))) << needle.toStdString();
            }
            EXPECT_FALSE(text.contains(SearchNeedle(QStringLiteral("namecafé"))));
            for (const QString& start : starts) {
                const bool isPrefixStart = searchFolded(fields.at(prefix)).startsWith(start);
                EXPECT_EQ(text.startsWith(start), isPrefixStart) << start.toStdString();
            }
        }
    }
}

// Whether `needle` (folded) is in `field` folded, covering whole user-perceived characters;
// at its start only, when `atStart`. The plain definition a prepared text must agree with.
bool foldedFieldHas(const QString& field, const QString& needle, bool atStart) {
    const QString folded = searchFolded(field);
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, folded);
    for (qsizetype at = folded.indexOf(needle); at >= 0; at = folded.indexOf(needle, at + 1)) {
        if (atStart && at > 0) {
            return false;
        }
        boundaries.setPosition(at);
        const bool startsWhole = boundaries.isAtBoundary();
        boundaries.setPosition(at + needle.size());
        if (startsWhole && boundaries.isAtBoundary()) {
            return true;
        }
    }
    return needle.isEmpty();
}

// Whatever form a prepared text keeps its fields in (ASCII as they are, folded Latin-1,
// folded UTF-16 with character boundaries), it answers as folding each field on its own
// would: on names, notes, texts, tags and empty fields, with the prefix field anywhere.
TEST(SearchFoldingTest, PreparedTextsAnswerAsEachFieldFoldedAlone) {
    const QList<QStringList> fieldLists{
        {QStringLiteral("Quarterly report draft")},
        {QStringLiteral("quarterly report"), QStringLiteral("Editor")},
        {QStringLiteral("Name"), QStringLiteral("a note"), QStringLiteral("The text itself, longest of all"),
         QStringLiteral("Browser"), QStringLiteral("tag")},
        {QStringLiteral("a much longer name than the text"), QStringLiteral("text")},
        {QString(), QStringLiteral("after an empty field"), QString()},
        {QString()},
        {},
        {QStringLiteral("Café Crème"), QStringLiteral("Mail")},
        {QStringLiteral("Größe STRASSE"), QStringLiteral("µ and ÿ")},
        {QStringLiteral("Cafe\u0301 au lait"), QStringLiteral("Faq\u0307 list")},
        {QStringLiteral("電話番号は03-1234"), QStringLiteral("Terminal"), QStringLiteral("会議")},
        {QStringLiteral("ASCII first"), QStringLiteral("then İstanbul and ﬁve"),
         QStringLiteral("ＡＢＣ商事")},
        {QStringLiteral("team 👩\u200D💻 notes"), QStringLiteral("ｶﾞｲﾄﾞ")},
        {QStringLiteral("kelvin \u212A and \u017Fign"), QStringLiteral("ascii tail")},
    };
    const QStringList needles{
        QString(),
        QStringLiteral("q"),
        QStringLiteral("QUARTERLY"),
        QStringLiteral("report"),
        QStringLiteral("editor"),
        QStringLiteral("name"),
        QStringLiteral("the"),
        QStringLiteral("text"),
        QStringLiteral("tag"),
        QStringLiteral("after"),
        QStringLiteral("a"),
        QStringLiteral("café"),
        QStringLiteral("cafe"),
        QStringLiteral("crème"),
        QStringLiteral("größe"),
        QStringLiteral("strasse"),
        QStringLiteral("μ"),
        QStringLiteral("ÿ"),
        QStringLiteral("faq"),
        QStringLiteral("電話"),
        QStringLiteral("会議"),
        QStringLiteral("İ"),
        QStringLiteral("i"),
        QStringLiteral("five"),
        QStringLiteral("ａｂｃ"),
        QStringLiteral("abc"),
        QStringLiteral("👩"),
        QStringLiteral("ｶﾞ"),
        QStringLiteral("ｶ"),
        QStringLiteral("k"),
        QStringLiteral("sign"),
        QStringLiteral("ail"),
        QStringLiteral("reportx"),
        QStringLiteral("mail"),
        QStringLiteral("a much longer name than the text!"),
    };
    for (const QStringList& fields : fieldLists) {
        for (qsizetype prefix = -1; prefix < fields.size(); ++prefix) {
            const FoldedSearchText text(recordTexts(fields), prefix);
            for (const QString& needle : needles) {
                SCOPED_TRACE(fields.join(u'|').toStdString() + " / " + needle.toStdString() + " prefix " +
                             std::to_string(prefix));
                const SearchNeedle prepared(needle);
                const bool inSomeField =
                    std::any_of(fields.cbegin(), fields.cend(), [&](const QString& field) {
                        return foldedFieldHas(field, prepared.folded(), false);
                    });
                EXPECT_EQ(text.contains(prepared), inSomeField || needle.isEmpty());
                if (needle.isEmpty()) {
                    continue; // the ranking asks for a prefix only with a term
                }
                EXPECT_EQ(text.startsWith(prepared.folded()),
                          prefix >= 0 && foldedFieldHas(fields.at(prefix), prepared.folded(), true));
            }
        }
    }
}

// A long text is folded a piece at a time: wherever a piece would end inside a sequence
// that decomposes, reorders, folds or composes, it folds as its parts do apart from one
// another (a space between them separates them for sure).
TEST(SearchFoldingTest, ALongTextFoldsAsItsPartsDo) {
    const QString joining = QStringLiteral("E\u0301\u0323Å\u030A\u1100\u1161\u11A8ΣΑΣ😀ß\u0345Ǆ").repeated(8);
    for (qsizetype shift = 0; shift < 24; ++shift) {
        // Longer than one piece (64 Ki units), with no ASCII character to end a piece at.
        const QString wide = QString(65536 - 12 + shift, QChar(0xFF21));
        SCOPED_TRACE(shift);
        EXPECT_EQ(searchFolded(wide + u' ' + joining), searchFolded(wide) + u' ' + searchFolded(joining));
    }
}

// The panel's list state over the real stores, following their changes item by item.
class IncrementalStoreItemsTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    ClipboardStore clipboard{settings};
    ScreenshotStore screenshots{settings};
    SnippetStore snippets;
    LibraryStoreItems items{clipboard, screenshots, snippets};
    LibraryListState state{LibraryListState::DefaultItemsUpdater{
        [this](LibrarySearch& search) { items.updateDefaultItems(search); }}};

    IncrementalStoreItemsTest() {
        QObject::connect(&items, &LibraryStoreItems::entriesChanged, &state,
                         [this] { state.rebuildDefaultItemsAndRefreshSelection(false); });
    }

    void expectSameAsFullRebuild() {
        EXPECT_EQ(idsOf(state.defaultItems()),
                  idsOf(fullRebuild(clipboard.entries(), screenshots.entries(), snippets.entries())));
    }
};

TEST_F(IncrementalStoreItemsTest, CopiesEditsAndDeletesReachTheListAndTheSelectionRules) {
    const std::optional<ClipboardEntry> first = clipboard.recordText(QStringLiteral("first copy"));
    const SnippetEntry sig = snippets.add(QStringLiteral("Sig"), QStringLiteral("Best, Ana"), std::nullopt);
    const std::optional<ClipboardEntry> second = clipboard.recordText(QStringLiteral("second copy"));
    ASSERT_TRUE(first && second);
    state.rebuildDefaultItemsAndRefreshSelection(true);
    expectSameAsFullRebuild();

    // The user's row is kept while a copy arrives...
    state.setSelectedID(first->id);
    state.setDelayedCopyMaySelectFirst(false);
    const std::optional<ClipboardEntry> third = clipboard.recordText(QStringLiteral("third copy"));
    ASSERT_TRUE(third);
    expectSameAsFullRebuild();
    EXPECT_EQ(state.filteredItems().first().id(), third->id);
    EXPECT_EQ(state.selectedID(), first->id);

    // ...an edited note is searched as it is now...
    ASSERT_TRUE(clipboard.setMetadata(std::nullopt, QStringLiteral("travel plans"), std::nullopt, first->id));
    state.setQuery(QStringLiteral("travel"));
    state.refreshItemsAndSelection(true, true);
    EXPECT_EQ(idsOf(state.filteredItems()), QList<QUuid>{first->id});

    // ...a repeated copy moves up, and a deleted row hands the selection on.
    state.setQuery(QString());
    ASSERT_TRUE(clipboard.recordText(QStringLiteral("first copy")));
    expectSameAsFullRebuild();
    state.refreshItemsAndSelection(false, true);
    state.setSelectedID(third->id);
    const std::optional<QUuid> next = state.selectionAfterDeleting(third->id);
    ASSERT_TRUE(next);
    ASSERT_NE(*next, third->id);
    state.deleteItem(third->id, [&] { clipboard.deleteEntry(*third); });
    expectSameAsFullRebuild();
    EXPECT_EQ(state.selectedID(), next);
    EXPECT_TRUE(std::any_of(state.defaultItems().cbegin(), state.defaultItems().cend(),
                            [&](const LibraryItem& item) { return item.id() == sig.id; }));
}

} // namespace
