#include "UI/Library/LibrarySearch.h"

#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <latch>

namespace corvalo {

namespace {

// The facts of an item the filters and the scope look at.
struct ItemFacts {
    LibraryItemKind kind;
    bool isImage;
    bool hasOCRText;
    bool hasActionText;
};

ItemFacts factsOf(const LibraryItem& item) {
    return {item.kind(), item.isImage(), item.hasOCRText(), item.hasActionText()};
}

bool passesFilters(const ItemFacts& item, const LibraryQuery& query) {
    if (query.hasFilter(LibraryFilter::snippet) && item.kind != LibraryItemKind::snippet) {
        return false;
    }
    if (query.hasFilter(LibraryFilter::image) && !item.isImage) {
        return false;
    }
    if (query.hasFilter(LibraryFilter::ocr) && !item.hasOCRText) {
        return false;
    }
    return !query.hasFilter(LibraryFilter::text) || item.hasActionText;
}

// The matching rule; `text` is asked only when a semantic category or a term needs it.
template <typename Text>
bool factsMatch(const ItemFacts& item, Text text, const LibraryQuery& query, HistoryPresentationScope scope) {
    if (scope == HistoryPresentationScope::snippets && item.kind != LibraryItemKind::snippet) {
        return false;
    }
    if (query.isBlank()) {
        return true;
    }
    if (!passesFilters(item, query)) {
        return false;
    }
    const bool semantic = item.kind == LibraryItemKind::clipboard && !query.semanticCategoryMask().isEmpty();
    if (!semantic && query.termNeedles().isEmpty()) {
        return true;
    }
    const LibrarySearchText& prepared = text();
    if (semantic && prepared.semanticCategories.intersects(query.semanticCategoryMask())) {
        return true;
    }
    for (const SearchNeedle& term : query.termNeedles()) {
        if (!prepared.fields.contains(term)) {
            return false;
        }
    }
    return true;
}

int relevanceOf(LibraryItemKind kind, const LibrarySearchText& text, const LibraryQuery& query) {
    if (query.searchTerm().isEmpty()) {
        return 0;
    }
    switch (kind) {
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

// Below this many items one thread searches faster than several.
constexpr qsizetype smallestSharedSearch = 8192;

// The threads that share the matching of a large library with the main thread; the
// background preparation of texts uses other threads.
QThreadPool& searchThreads() {
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        threads->setExpiryTimeout(30000);
        return threads;
    }();
    return *pool;
}

} // namespace

LibrarySearch::Row LibrarySearch::rowOf(const LibraryItem& item) {
    const ItemFacts facts = factsOf(item);
    return Row{item.activityDate().toMSecsSinceEpoch(),
               idKeyOf(item.id()),
               facts.kind,
               facts.isImage,
               facts.hasOCRText,
               facts.hasActionText};
}

quint32 LibrarySearch::idKeyOf(const QUuid& id) {
    return quint32(qHash(id));
}

bool LibrarySearch::rowHasID(qsizetype position, const QUuid& id, quint32 idKey) const {
    return m_rows[size_t(position)].idKey == idKey && m_items.at(position).id() == id;
}

void LibrarySearch::prepare(const LibraryItem& item) {
    if (item.hasSearchText()) {
        return;
    }
    if (item.searchTextLength() > LibrarySearchIndex::backgroundLength) {
        LibrarySearchIndex::prepareInBackground({item});
    } else {
        item.searchText();
    }
}

void LibrarySearch::setItems(const QList<LibraryItem>& defaultItems) {
    m_items = defaultItems;
    m_rows.clear();
    m_rows.reserve(size_t(m_items.size()));
    for (const LibraryItem& item : std::as_const(m_items)) {
        m_rows.push_back(rowOf(item));
    }
    LibrarySearchIndex::prepareInBackground(m_items);
}

qsizetype LibrarySearch::insertItem(const LibraryItem& item,
                                    const std::function<qsizetype(const LibraryItem&)>& storePosition) {
    prepare(item);
    const Row row = rowOf(item);
    // The items before the new one are those that precede it.
    qsizetype low = 0;
    qsizetype high = m_items.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (precedesInDefaultOrder(m_items.at(middle), m_rows[size_t(middle)].activity, item, row.activity,
                                   storePosition)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    m_items.insert(low, item);
    if (m_rows.size() == m_rows.capacity()) {
        // A long history grows by a copy at a time: a little room, not twice the table.
        m_rows.reserve(m_rows.size() + m_rows.size() / 16 + 16);
    }
    m_rows.insert(m_rows.begin() + low, row);
    return low;
}

QList<qsizetype> LibrarySearch::positionsOf(const QList<QUuid>& ids) const {
    QList<qsizetype> positions;
    QList<quint32> keys;
    keys.reserve(ids.size());
    for (const QUuid& id : ids) {
        keys.append(idKeyOf(id));
    }
    qsizetype front = 0;
    qsizetype back = qsizetype(m_rows.size()) - 1;
    const auto check = [&](qsizetype at) {
        for (qsizetype index = 0; index < ids.size(); ++index) {
            if (rowHasID(at, ids.at(index), keys.at(index))) {
                positions.append(at);
                return;
            }
        }
    };
    while (front <= back && positions.size() < ids.size()) {
        check(front++);
        if (front <= back) {
            check(back--);
        }
    }
    return positions;
}

void LibrarySearch::removeItems(const QList<QUuid>& ids) {
    if (ids.isEmpty()) {
        return;
    }
    if (ids.size() > 16) {
        // Many at once (a prune): one pass.
        const QSet<QUuid> gone(ids.cbegin(), ids.cend());
        QSet<quint32> goneKeys;
        for (const QUuid& id : ids) {
            goneKeys.insert(idKeyOf(id));
        }
        qsizetype kept = 0;
        for (qsizetype at = 0; at < m_items.size(); ++at) {
            if (goneKeys.contains(m_rows[size_t(at)].idKey) && gone.contains(m_items.at(at).id())) {
                continue;
            }
            if (kept != at) {
                m_items[kept] = m_items.at(at);
                m_rows[size_t(kept)] = m_rows[size_t(at)];
            }
            ++kept;
        }
        m_items.remove(kept, m_items.size() - kept);
        m_rows.erase(m_rows.begin() + kept, m_rows.end());
        return;
    }
    QList<qsizetype> positions = positionsOf(ids);
    std::sort(positions.begin(), positions.end(), std::greater<>());
    for (const qsizetype at : positions) {
        m_items.removeAt(at);
        m_rows.erase(m_rows.begin() + at);
    }
}

bool LibrarySearch::replaceItem(const LibraryItem& item) {
    const QList<qsizetype> positions = positionsOf({item.id()});
    if (positions.isEmpty()) {
        return false;
    }
    prepare(item);
    m_items[positions.first()] = item;
    m_rows[size_t(positions.first())] = rowOf(item);
    return true;
}

const LibrarySearchText& LibrarySearch::textAt(qsizetype position) const {
    return m_items.at(position).searchText();
}

bool LibrarySearch::rowMatches(qsizetype position, const LibraryQuery& query,
                               HistoryPresentationScope scope) const {
    // The texts lie all over the heap: fetch those of the next rows while this one is
    // compared, first the snapshot with the prepared text, a few rows later its characters.
    constexpr qsizetype textDistance = 16;
    constexpr qsizetype characterDistance = 8;
    if (position + textDistance < m_items.size()) {
        m_items.at(position + textDistance).prefetch();
    }
    if (position + characterDistance < m_items.size()) {
        m_items.at(position + characterDistance).prefetchSearchText();
    }
    const Row& row = m_rows[size_t(position)];
    return factsMatch(
        ItemFacts{row.kind, row.isImage, row.hasOCRText, row.hasActionText},
        [&]() -> const LibrarySearchText& { return textAt(position); }, query, scope);
}

int LibrarySearch::rowRelevance(qsizetype position, const LibraryQuery& query) const {
    if (query.searchTerm().isEmpty()) {
        return 0;
    }
    return relevanceOf(m_rows[size_t(position)].kind, textAt(position), query);
}

QList<LibraryItem> LibrarySearch::filteredItems(const LibraryQuery& query,
                                                HistoryPresentationScope scope) const {
    if (query.isBlank() && scope == HistoryPresentationScope::all) {
        return m_items;
    }
    // The ranking walks the matches found with their relevance, so that each item's row
    // is at hand.
    const QList<Match> ranked = rankHistorySearchResults(
        matchesOf(query, scope), [](const Match&) { return true; },
        [](const Match& match) { return match.relevance; },
        [&](const Match& match) { return m_rows[size_t(match.position)].activity; });
    QList<LibraryItem> result;
    result.reserve(ranked.size());
    constexpr qsizetype itemDistance = 16;
    for (qsizetype index = 0; index < ranked.size(); ++index) {
        if (index + itemDistance < ranked.size()) {
            m_items.at(ranked.at(index + itemDistance).position).prefetch();
        }
        result.append(m_items.at(ranked.at(index).position));
    }
    return result;
}

QList<LibrarySearch::Match> LibrarySearch::matchesOf(const LibraryQuery& query,
                                                     HistoryPresentationScope scope) const {
    const qsizetype count = m_items.size();
    const auto matchRange = [&](qsizetype begin, qsizetype end, QList<Match>& matched) {
        for (qsizetype at = begin; at < end; ++at) {
            if (rowMatches(at, query, scope)) {
                matched.append(Match{at, rowRelevance(at, query)});
            }
        }
    };
    const int helpers = searchThreads().maxThreadCount();
    const qsizetype parts = std::min<qsizetype>(helpers + 1, count / (smallestSharedSearch / 2));
    if (parts < 2 || count < smallestSharedSearch) {
        QList<Match> matched;
        matchRange(0, count, matched);
        return matched;
    }
    // Each part matches its own rows (and prepares only their texts); the main thread
    // takes the first part and waits for the others.
    std::vector<QList<Match>> matched;
    matched.resize(size_t(parts));
    std::latch done(parts - 1);
    const auto partBegin = [&](qsizetype part) { return count * part / parts; };
    for (qsizetype part = 1; part < parts; ++part) {
        searchThreads().start([&, part] {
            matchRange(partBegin(part), partBegin(part + 1), matched[size_t(part)]);
            done.count_down();
        });
    }
    matchRange(0, partBegin(1), matched[0]);
    done.wait();
    QList<Match> all = std::move(matched[0]);
    for (qsizetype part = 1; part < parts; ++part) {
        all.append(matched[size_t(part)]);
    }
    return all;
}

bool LibrarySearch::matches(const LibraryItem& item, const LibrarySearchText& text, const LibraryQuery& query,
                            HistoryPresentationScope scope) {
    return factsMatch(
        factsOf(item), [&]() -> const LibrarySearchText& { return text; }, query, scope);
}

int LibrarySearch::relevanceScore(const LibraryItem& item, const LibrarySearchText& text,
                                  const LibraryQuery& query) {
    return relevanceOf(item.kind(), text, query);
}

} // namespace corvalo
