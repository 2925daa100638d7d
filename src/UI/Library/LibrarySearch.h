#pragma once

#include "UI/Library/HistoryPresentationScope.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryQuery.h"
#include "UI/Library/LibrarySearchIndex.h"

#include <QList>

#include <algorithm>
#include <vector>

namespace corvalo {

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
            ranked.push_back({position, relevance(element), activityDate(element).toMSecsSinceEpoch()});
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

// The library's search: which items a query and scope keep, and in which order. Each
// item's texts are folded once per snapshot (see LibrarySearchIndex), so a query is one
// pass over prepared texts. Main thread only.
class LibrarySearch {
public:
    // The library to search, in default order. Texts of unchanged snapshots are reused.
    void setItems(const QList<LibraryItem>& defaultItems);
    const QList<LibraryItem>& items() const { return m_items; }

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
    QList<LibraryItem> m_items;
    QList<LibrarySearchIndex::Text> m_texts; // position for position with m_items
    QList<qsizetype> m_positions;            // 0, 1, 2... what the ranking walks
    LibrarySearchIndex m_index;
};

} // namespace corvalo
