#pragma once

#include "UI/Library/HistoryPresentationScope.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryQuery.h"
#include "UI/Library/LibrarySearchIndex.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <vector>

namespace corvalo {

// A date as the ranking compares it.
inline qint64 rankingDate(const QDateTime& date) {
    return date.toMSecsSinceEpoch();
}
inline qint64 rankingDate(qint64 millisecondsSinceEpoch) {
    return millisecondsSinceEpoch;
}

// Keeps the elements that match, most relevant first, then latest first; at equal
// relevance and date the input order stays. Relevance and date are asked once per
// matching element, never for one that does not match.
template <typename Element, typename Matches, typename Relevance, typename ActivityDate>
QList<Element> rankHistorySearchResults(const QList<Element>& elements, Matches matches, Relevance relevance,
                                        ActivityDate activityDate) {
    struct Ranked {
        qsizetype position;
        int relevance;
        qint64 date;
    };
    std::vector<Ranked> ranked;
    for (qsizetype position = 0; position < elements.size(); ++position) {
        const Element& element = elements.at(position);
        if (matches(element)) {
            ranked.push_back({position, relevance(element), rankingDate(activityDate(element))});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& lhs, const Ranked& rhs) {
        return lhs.relevance != rhs.relevance ? lhs.relevance > rhs.relevance : lhs.date > rhs.date;
    });
    QList<Element> result;
    result.reserve(qsizetype(ranked.size()));
    for (const Ranked& entry : ranked) {
        result.append(elements.at(entry.position));
    }
    return result;
}

// The scores that order a text search: snippets first, then clipboard entries found
// through a semantic category, then entries by their text, then screenshots.
namespace LibraryRelevance {
constexpr int snippetNamePrefix = 120;
constexpr int snippet = 80;
constexpr int semanticValue = 70;
constexpr int clipboardTextPrefix = 60;
constexpr int clipboardEntry = 40;
constexpr int screenshot = 30;
} // namespace LibraryRelevance

// The library's search: which items a query and scope keep, and in which order, over the
// whole library in default order, which it keeps. Each item's texts are folded once per
// snapshot (see LibraryItem::searchText); a query is one pass over a compact table of the
// items with their prepared texts. The library changes item by item (insertItem,
// removeItems, replaceItem) or as a whole (setItems). Main thread only; a search of a large
// library shares the matching out to helper threads and waits for them.
class LibrarySearch {
public:
    // The library to search, in default order. Texts not prepared yet are folded in the
    // background; a search asks for the ones still missing.
    void setItems(const QList<LibraryItem>& defaultItems);
    const QList<LibraryItem>& items() const { return m_items; }

    // Inserts an item where the default order puts it (see precedesInDefaultOrder) and
    // returns its position; `storePosition` ranks two items of one kind with equal dates.
    qsizetype insertItem(const LibraryItem& item,
                         const std::function<qsizetype(const LibraryItem&)>& storePosition);
    // Takes the items with these identifiers out; the others keep their order.
    void removeItems(const QList<QUuid>& ids);
    // Puts a new snapshot of a listed item in its place; false when no item has its id.
    bool replaceItem(const LibraryItem& item);

    // The list to show. A blank query over the whole library returns the items untouched;
    // otherwise the matching items ranked, with the default order breaking the last ties.
    QList<LibraryItem> filteredItems(const LibraryQuery& query, HistoryPresentationScope scope) const;

    // Scope, then the filters, then a semantic value of a named category (which lets a
    // clipboard entry through whatever the terms), then every term in some search field.
    static bool matches(const LibraryItem& item, const LibrarySearchText& text, const LibraryQuery& query,
                        HistoryPresentationScope scope);
    // 0 without a search term, else the score of LibraryRelevance that applies.
    static int relevanceScore(const LibraryItem& item, const LibrarySearchText& text,
                              const LibraryQuery& query);

private:
    // What a query asks of an item, kept next to the other items' so that a search walks
    // one table instead of following every item's pointers; the prepared texts are in the
    // items' snapshots. Small, so that the table of a long history stays small too.
    struct Row {
        qint64 activity;
        // Part of the id's hash: ids are compared only where this agrees.
        quint32 idKey;
        LibraryItemKind kind;
        bool isImage;
        bool hasOCRText;
        bool hasActionText;
    };
    static_assert(sizeof(Row) == 16);
    static quint32 idKeyOf(const QUuid& id);
    bool rowHasID(qsizetype position, const QUuid& id, quint32 idKey) const;
    static Row rowOf(const LibraryItem& item);
    // Prepares a new item's text now, or in the background when it is long.
    static void prepare(const LibraryItem& item);
    const LibrarySearchText& textAt(qsizetype position) const;
    bool rowMatches(qsizetype position, const LibraryQuery& query, HistoryPresentationScope scope) const;
    int rowRelevance(qsizetype position, const LibraryQuery& query) const;
    struct Match {
        qsizetype position;
        int relevance;
    };
    // The matching items, in order, with their relevance. A large library is matched in
    // parts on several threads; the call returns when all are done.
    QList<Match> matchesOf(const LibraryQuery& query, HistoryPresentationScope scope) const;
    // Positions of the ids, looked for from both ends, so that the newest and the oldest
    // items (what a copy and a prune change) are found at once.
    QList<qsizetype> positionsOf(const QList<QUuid>& ids) const;

    QList<LibraryItem> m_items;
    std::vector<Row> m_rows; // position for position with m_items
};

} // namespace corvalo
