#include "UI/Library/LibraryListState.h"

#include <algorithm>

namespace corvalo {

// Notes the observable state when the outermost operation starts and, when it ends, sends
// a signal for each part that changed.
class LibraryListState::ChangeNotice {
public:
    explicit ChangeNotice(LibraryListState& state)
        : m_state(state), m_renderedItemCount(state.m_renderedItemCount), m_selectedID(state.m_selectedID) {
        if (m_state.m_openNotices++ == 0) {
            m_state.m_installedList = false;
        }
    }
    ChangeNotice(const ChangeNotice&) = delete;
    ChangeNotice& operator=(const ChangeNotice&) = delete;

    ~ChangeNotice() {
        if (--m_state.m_openNotices > 0) {
            return;
        }
        if (m_state.m_installedList) {
            m_state.m_installedList = false;
            Q_EMIT m_state.filteredItemsChanged();
        }
        if (m_state.m_renderedItemCount != m_renderedItemCount) {
            Q_EMIT m_state.renderedItemCountChanged(m_state.m_renderedItemCount);
        }
        if (m_state.m_selectedID != m_selectedID) {
            Q_EMIT m_state.selectedIDChanged(m_state.m_selectedID);
        }
    }

private:
    LibraryListState& m_state;
    qsizetype m_renderedItemCount;
    std::optional<QUuid> m_selectedID;
};

LibraryListState::LibraryListState(ItemSource makeAllItems, QObject* parent)
    : QObject(parent), m_makeAllItems(std::move(makeAllItems)) {}

LibraryListState::LibraryListState(DefaultItemsUpdater updater, QObject* parent)
    : QObject(parent), m_updateDefaultItems(std::move(updater.update)) {}

std::optional<LibraryItem> LibraryListState::selectedItem() const {
    if (m_filteredItems.isEmpty()) {
        return std::nullopt;
    }
    return m_filteredItems.at(*selectedPosition());
}

std::optional<qsizetype> LibraryListState::selectedPosition() const {
    if (m_filteredItems.isEmpty()) {
        return std::nullopt;
    }
    return positionOf(m_selectedID).value_or(0);
}

void LibraryListState::setQuery(const QString& text) {
    m_query = LibraryQuery(text);
}

void LibraryListState::setScope(HistoryPresentationScope scope) {
    m_scope = scope;
}

void LibraryListState::setSelectedID(const std::optional<QUuid>& id) {
    ChangeNotice notice(*this);
    m_selectedID = id;
}

void LibraryListState::setDelayedCopyMaySelectFirst(bool maySelectFirst) {
    m_delayedCopyMaySelectFirst = maySelectFirst;
}

QList<LibraryItem> LibraryListState::makeFilteredItems() {
    return m_search.filteredItems(m_query, m_scope);
}

bool LibraryListState::isPlainState(const LibraryOverlays& overlays) const {
    return m_query.text().isEmpty() && m_scope == HistoryPresentationScope::all &&
           !overlays.inlineEditorOpen && !overlays.noteEditorOpen && !overlays.paletteOpen &&
           m_delayedCopyMaySelectFirst;
}

void LibraryListState::installFilteredItems(QList<LibraryItem> items, bool resetRenderedItems,
                                            const std::function<void()>& updateSelection) {
    ChangeNotice notice(*this);
    setFilteredItems(std::move(items));
    m_installedList = true;
    m_filteredListReleased = false;
    updateSelection();
    const qsizetype count = m_filteredItems.size();
    const std::optional<qsizetype> selected = positionOf(m_selectedID);
    if (resetRenderedItems || m_renderedItemCount == 0) {
        if (count == 0) {
            m_renderedItemCount = 0;
        } else if (selected && *selected >= pageSize - 1) {
            m_renderedItemCount = *selected + 1;
        } else {
            m_renderedItemCount = std::min(pageSize, count);
        }
    } else {
        const qsizetype reach = selected ? std::max(m_renderedItemCount, *selected + 1) : m_renderedItemCount;
        m_renderedItemCount = std::min(count, reach);
    }
}

void LibraryListState::repairSelection(const std::optional<QList<LibraryItem>>& items) {
    ChangeNotice notice(*this);
    const QList<LibraryItem>& list = items ? *items : m_filteredItems;
    if (list.isEmpty()) {
        m_selectedID.reset();
        return;
    }
    const bool listed =
        m_selectedID &&
        (list.constData() == m_filteredItems.constData() && list.size() == m_filteredItems.size()
             ? positionOf(m_selectedID).has_value()
             : std::any_of(list.cbegin(), list.cend(),
                           [&](const LibraryItem& item) { return item.id() == *m_selectedID; }));
    if (!listed) {
        m_selectedID = list.first().id();
    }
}

void LibraryListState::refreshItemsAndSelection(bool selectFirst, bool resetRenderedItems) {
    ChangeNotice notice(*this);
    QList<LibraryItem> items = makeFilteredItems();
    installFilteredItems(items, resetRenderedItems, [&] {
        if (selectFirst) {
            selectFirstOf(items);
        } else {
            repairSelection(items);
        }
    });
}

void LibraryListState::refreshItemsAndSelectFirst(const LibraryOverlays& overlays) {
    ChangeNotice notice(*this);
    QList<LibraryItem> items = makeFilteredItems();
    const bool plain = isPlainState(overlays);
    installFilteredItems(items, false, [&] {
        if (plain) {
            selectFirstOf(items);
        } else {
            repairSelection(items);
        }
    });
}

void LibraryListState::rebuildDefaultItemsAndRefreshSelection(bool resetRenderedItems, bool selectFirst) {
    ChangeNotice notice(*this);
    rebuildDefaultItems();
    refreshItemsAndSelection(selectFirst, resetRenderedItems);
}

void LibraryListState::rebuildDefaultItemsAndRefreshSelectingFirst(const LibraryOverlays& overlays) {
    ChangeNotice notice(*this);
    rebuildDefaultItems();
    refreshItemsAndSelectFirst(overlays);
}

void LibraryListState::releaseFilteredItems() {
    ChangeNotice notice(*this);
    setFilteredItems(QList<LibraryItem>());
    m_renderedItemCount = 0;
    m_installedList = true;
    m_filteredListReleased = true;
}

void LibraryListState::followStoresWithoutList() {
    if (!m_filteredListReleased) {
        releaseFilteredItems();
    }
    rebuildDefaultItems();
}

std::optional<QUuid> LibraryListState::selectionAfterDeleting(const QUuid& deletedID) const {
    QList<QUuid> visibleIDs;
    visibleIDs.reserve(m_filteredItems.size());
    for (const LibraryItem& item : m_filteredItems) {
        visibleIDs.append(item.id());
    }
    return historySelectionAfterDeleting(deletedID, m_selectedID, visibleIDs);
}

void LibraryListState::rebuildAfterDeleting(const std::optional<QUuid>& nextSelection) {
    ChangeNotice notice(*this);
    rebuildDefaultItems();
    QList<LibraryItem> items = makeFilteredItems();
    installFilteredItems(items, false, [&] {
        m_selectedID = nextSelection;
        repairSelection(items);
    });
}

void LibraryListState::deleteItem(const QUuid& deletedID, const std::function<void()>& remove) {
    ChangeNotice notice(*this);
    const std::optional<QUuid> nextSelection = selectionAfterDeleting(deletedID);
    if (remove) {
        remove();
    }
    rebuildAfterDeleting(nextSelection);
}

void LibraryListState::moveSelection(int offset) {
    if (m_filteredItems.isEmpty()) {
        return;
    }
    {
        ChangeNotice notice(*this);
        m_delayedCopyMaySelectFirst = false;
        const qsizetype last = m_filteredItems.size() - 1;
        const qsizetype target =
            std::clamp<qsizetype>(positionOf(m_selectedID).value_or(0) + offset, 0, last);
        if (target >= m_renderedItemCount) {
            m_renderedItemCount =
                std::min(m_filteredItems.size(), std::max(m_renderedItemCount + pageSize, target + 1));
        }
        m_selectedID = m_filteredItems.at(target).id();
    }
    Q_EMIT inlineEditorCloseRequested();
}

void LibraryListState::loadMoreHistoryItemsIfNeeded(const QUuid& rowID) {
    if (m_renderedItemCount == 0 || m_filteredItems.at(m_renderedItemCount - 1).id() != rowID) {
        return;
    }
    if (m_renderedItemCount < m_filteredItems.size()) {
        ChangeNotice notice(*this);
        m_renderedItemCount = std::min(m_renderedItemCount + pageSize, m_filteredItems.size());
    }
}

void LibraryListState::rebuildDefaultItems() {
    if (m_updateDefaultItems) {
        // The shown list often is the default list itself: let go of it first, so that the
        // update changes the one list in place instead of copying every item. Every caller
        // installs a new list before the views hear of a change.
        setFilteredItems(QList<LibraryItem>());
        m_updateDefaultItems(m_search);
        return;
    }
    m_search.setItems(sortedByDefaultOrder(m_makeAllItems()));
}

void LibraryListState::setFilteredItems(QList<LibraryItem> items) {
    m_filteredItems = std::move(items);
    m_lastLookup.reset();
}

std::optional<qsizetype> LibraryListState::positionOf(const std::optional<QUuid>& id) const {
    if (!id) {
        return std::nullopt;
    }
    if (m_lastLookup && m_lastLookup->id == *id) {
        return m_lastLookup->position;
    }
    const auto found = std::find_if(m_filteredItems.cbegin(), m_filteredItems.cend(),
                                    [&](const LibraryItem& item) { return item.id() == *id; });
    const std::optional<qsizetype> position =
        found == m_filteredItems.cend() ? std::nullopt
                                        : std::optional<qsizetype>(found - m_filteredItems.cbegin());
    m_lastLookup = Lookup{*id, position};
    return position;
}

void LibraryListState::selectFirstOf(const QList<LibraryItem>& items) {
    m_selectedID = items.isEmpty() ? std::nullopt : std::optional<QUuid>(items.first().id());
}

std::optional<QUuid> historySelectionAfterDeleting(const QUuid& deletedID,
                                                   const std::optional<QUuid>& selectedID,
                                                   const QList<QUuid>& visibleIDs) {
    if (selectedID != deletedID) {
        return selectedID;
    }
    const qsizetype position = visibleIDs.indexOf(deletedID);
    if (position < 0) {
        return selectedID;
    }
    QList<QUuid> remaining = visibleIDs;
    remaining.removeAll(deletedID);
    if (remaining.isEmpty()) {
        return std::nullopt;
    }
    return remaining.at(std::min(position, remaining.size() - 1));
}

} // namespace corvalo
