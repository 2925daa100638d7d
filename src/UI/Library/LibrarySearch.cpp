#include "UI/Library/LibrarySearch.h"

#include <numeric>

namespace corvalo {

namespace {

bool passesFilters(const LibraryItem& item, const LibraryQuery& query) {
    if (query.hasFilter(LibraryFilter::snippet) && item.kind() != LibraryItemKind::snippet) {
        return false;
    }
    if (query.hasFilter(LibraryFilter::image) && !item.isImage()) {
        return false;
    }
    if (query.hasFilter(LibraryFilter::ocr) && !item.hasOCRText()) {
        return false;
    }
    return !query.hasFilter(LibraryFilter::text) || item.actionText().has_value();
}

} // namespace

void LibrarySearch::setItems(const QList<LibraryItem>& defaultItems) {
    m_items = defaultItems;
    m_texts = m_index.prepare(defaultItems);
    if (m_positions.size() != m_items.size()) {
        m_positions.resize(m_items.size());
        std::iota(m_positions.begin(), m_positions.end(), qsizetype(0));
    }
}

QList<LibraryItem> LibrarySearch::filteredItems(const LibraryQuery& query,
                                                HistoryPresentationScope scope) const {
    if (query.isBlank() && scope == HistoryPresentationScope::all) {
        return m_items;
    }
    // The ranking walks positions, so that each item's prepared text is at hand.
    const QList<qsizetype> ranked = rankHistorySearchResults(
        m_positions, [&](qsizetype at) { return matches(m_items.at(at), *m_texts.at(at), query, scope); },
        [&](qsizetype at) { return relevanceScore(m_items.at(at), *m_texts.at(at), query); },
        [&](qsizetype at) { return m_items.at(at).activityDate(); });
    QList<LibraryItem> result;
    result.reserve(ranked.size());
    for (const qsizetype at : ranked) {
        result.append(m_items.at(at));
    }
    return result;
}

bool LibrarySearch::matches(const LibraryItem& item, const LibrarySearchText& text, const LibraryQuery& query,
                            HistoryPresentationScope scope) {
    if (scope == HistoryPresentationScope::snippets && item.kind() != LibraryItemKind::snippet) {
        return false;
    }
    if (query.isBlank()) {
        return true;
    }
    if (!passesFilters(item, query)) {
        return false;
    }
    if (item.kind() == LibraryItemKind::clipboard &&
        text.semanticCategories.intersects(query.semanticCategoryMask())) {
        return true;
    }
    for (const SearchNeedle& term : query.termNeedles()) {
        if (!text.fields.contains(term)) {
            return false;
        }
    }
    return true;
}

int LibrarySearch::relevanceScore(const LibraryItem& item, const LibrarySearchText& text,
                                  const LibraryQuery& query) {
    if (query.searchTerm().isEmpty()) {
        return 0;
    }
    switch (item.kind()) {
    case LibraryItemKind::snippet:
        return text.fields.startsWith(query.foldedSearchTerm()) ? LibraryRelevance::snippetNamePrefix
                                                                : LibraryRelevance::snippet;
    case LibraryItemKind::clipboard:
        if (text.semanticCategories.intersects(query.semanticCategoryMask())) {
            return LibraryRelevance::semanticValue;
        }
        return text.fields.startsWith(query.foldedSearchTerm()) ? LibraryRelevance::clipboardTextPrefix
                                                                : LibraryRelevance::clipboardEntry;
    case LibraryItemKind::screenshot:
        return LibraryRelevance::screenshot;
    }
    return 0;
}

} // namespace corvalo
