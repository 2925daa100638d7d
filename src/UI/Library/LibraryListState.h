#pragma once

#include "UI/Library/HistoryPresentationScope.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryQuery.h"
#include "UI/Library/LibrarySearch.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

namespace corvalo {

// The panel's open editors and popovers that take the newest item's automatic selection
// away: while any is open, a refresh keeps the user's selection.
struct LibraryOverlays {
    bool inlineEditorOpen = false;
    bool noteEditorOpen = false;
    bool paletteOpen = false;
};

// The library list as the panel shows it: the whole library in default order, the list
// after search and scope, the rendered prefix of that list (it grows in pages of 80 rows
// so that a long history opens at once) and the one selected row.
//
// The selection is kept by identifier and may be absent or name an item that is not
// listed; the row shown as selected is then the first (`selectedItem`). Views observe the
// signals, which are sent after an operation has finished, so the state they read is
// whole. Main thread only.
class LibraryListState : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype pageSize = 80;

    // Reads the stores' current records (see LibraryItemCatalog), in store order.
    using ItemSource = std::function<QList<LibraryItem>()>;

    explicit LibraryListState(ItemSource makeAllItems, QObject* parent = nullptr);
    // Brings the given search's default list up to the stores itself, changing only what
    // changed (see LibraryStoreItems::updateDefaultItems).
    struct DefaultItemsUpdater {
        std::function<void(LibrarySearch&)> update;
    };
    explicit LibraryListState(DefaultItemsUpdater updater, QObject* parent = nullptr);

    const QList<LibraryItem>& defaultItems() const { return m_search.items(); }
    const QList<LibraryItem>& filteredItems() const { return m_filteredItems; }
    qsizetype renderedItemCount() const { return m_renderedItemCount; }
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    // The listed item with the selected identifier, else the first listed item; absent
    // only for an empty list.
    std::optional<LibraryItem> selectedItem() const;
    // Where selectedItem() is in the filtered list.
    std::optional<qsizetype> selectedPosition() const;
    // While true, a refresh in the plain state may select the newest item (a copy that
    // arrives after the panel opened). Cleared when the user moves the selection.
    bool delayedCopyMaySelectFirst() const { return m_delayedCopyMaySelectFirst; }
    const LibraryQuery& query() const { return m_query; }
    HistoryPresentationScope scope() const { return m_scope; }

    // These record the new value only; the panel decides when to refresh.
    void setQuery(const QString& text);
    void setScope(HistoryPresentationScope scope);
    void setSelectedID(const std::optional<QUuid>& id);
    void setDelayedCopyMaySelectFirst(bool maySelectFirst);

    // The list to show for the current query and scope.
    QList<LibraryItem> makeFilteredItems();
    // No query typed (white space counts), the whole library in scope, no overlay open,
    // and the user has not taken the selection over.
    bool isPlainState(const LibraryOverlays& overlays) const;

    // Installs a new list, lets `updateSelection` change the selection, then fits the
    // rendered prefix: a fresh prefix (on request, or when nothing was rendered) shows
    // the first page, or reaches down to a selection beyond it; otherwise the prefix
    // keeps its size, grows to reach the selection and shrinks only to the list's length.
    void installFilteredItems(QList<LibraryItem> items, bool resetRenderedItems,
                              const std::function<void()>& updateSelection);
    // Keeps the selection when its item is in `items` (the shown list when absent), else
    // selects the first item, or nothing for an empty list.
    void repairSelection(const std::optional<QList<LibraryItem>>& items = std::nullopt);
    void refreshItemsAndSelection(bool selectFirst, bool resetRenderedItems);
    // Selects the newest item in the plain state, else repairs; never resets the prefix.
    void refreshItemsAndSelectFirst(const LibraryOverlays& overlays);
    void rebuildDefaultItemsAndRefreshSelection(bool resetRenderedItems, bool selectFirst = false);
    void rebuildDefaultItemsAndRefreshSelectingFirst(const LibraryOverlays& overlays);

    // While the panel is off screen: the shown list is emptied (the views hear of it), so
    // that it keeps no item alive, and the default list follows the stores by itself,
    // dropping the items of removed records at once. The selection identifier stays; the
    // next install lists items again.
    void releaseFilteredItems();
    void followStoresWithoutList();
    bool isFilteredListReleased() const { return m_filteredListReleased; }

    // Deleting an item: ask for the next selection while the item is still listed, then,
    // once its store has dropped it, rebuild with that selection (repaired should it be
    // gone as well). The rendered prefix keeps its size.
    std::optional<QUuid> selectionAfterDeleting(const QUuid& deletedID) const;
    void rebuildAfterDeleting(const std::optional<QUuid>& nextSelection);
    // The whole deletion in one step: `remove` takes the item out of its store, and
    // whatever the store's change refreshes meanwhile, the views hear of one new list
    // with the next selection already in place (never the first row on the way).
    void deleteItem(const QUuid& deletedID, const std::function<void()>& remove);

    // Moves the selection by `offset` rows, stopping at either end (no wrap), and grows
    // the rendered prefix by a page when the new row lies beyond it. Closes the inline
    // editor. Does nothing at all on an empty list.
    void moveSelection(int offset);
    // Called when a row comes on screen: renders the next page when it is the last
    // rendered row.
    void loadMoreHistoryItemsIfNeeded(const QUuid& rowID);

Q_SIGNALS:
    // A new list was installed, with its selection and rendered prefix.
    void filteredItemsChanged();
    void renderedItemCountChanged(qsizetype count);
    void selectedIDChanged(const std::optional<QUuid>& id);
    // Moving the selection closes the inline editor without saving.
    void inlineEditorCloseRequested();

private:
    class ChangeNotice;

    void rebuildDefaultItems();
    void setFilteredItems(QList<LibraryItem> items);
    std::optional<qsizetype> positionOf(const std::optional<QUuid>& id) const;
    void selectFirstOf(const QList<LibraryItem>& items);

    ItemSource m_makeAllItems;
    std::function<void(LibrarySearch&)> m_updateDefaultItems;
    LibrarySearch m_search;
    QList<LibraryItem> m_filteredItems;
    // The last position looked up in the filtered list: each keystroke asks for the
    // selection's several times, and a long list takes a while to scan.
    struct Lookup {
        QUuid id;
        std::optional<qsizetype> position;
    };
    mutable std::optional<Lookup> m_lastLookup;
    qsizetype m_renderedItemCount = 0;
    std::optional<QUuid> m_selectedID;
    bool m_delayedCopyMaySelectFirst = true;
    LibraryQuery m_query;
    HistoryPresentationScope m_scope = HistoryPresentationScope::all;
    // Signals wait until the outermost operation has finished.
    int m_openNotices = 0;
    bool m_installedList = false;
    bool m_filteredListReleased = false;
};

// The selection to keep after an item is deleted, given the identifiers of the shown list
// as they were before the delete: unchanged unless the selected item was deleted; then
// the row that moves up into its place, or the new last row, or none when nothing is left.
std::optional<QUuid> historySelectionAfterDeleting(const QUuid& deletedID,
                                                   const std::optional<QUuid>& selectedID,
                                                   const QList<QUuid>& visibleIDs);

} // namespace corvalo
