#pragma once

#include "UI/Library/LibraryItemCatalog.h"
#include "UI/Library/LibrarySearch.h"

#include <QList>

namespace corvalo {

// Keeps a search's default list (the whole library, latest activity first) in step with
// the three stores' lists, one store change at a time: only the records that changed
// are inserted, moved, replaced or taken out, so a new copy costs the same with 500 or
// 50,000 items listed. The list is always the one a full sort of every item would give.
class LibraryDefaultItems {
public:
    // Lists every record anew (snapshots of unchanged records are kept).
    // The clipboard entries as a list of records or as the store's shared records.
    template <typename ClipboardEntries = QList<ClipboardEntry>>
    void rebuild(LibrarySearch& search, const ClipboardEntries& clipboardEntries,
                 const QList<ScreenshotEntry>& screenshots, const QList<SnippetEntry>& snippets) {
        search.setItems(
            sortedByDefaultOrder(m_catalog.makeAllItems(clipboardEntries, screenshots, snippets)));
    }

    // One store's new list.
    void update(LibrarySearch& search, const QList<ClipboardEntry>& records);
    void update(LibrarySearch& search, const SharedRecordList<ClipboardEntry>& records);
    void update(LibrarySearch& search, const QList<ScreenshotEntry>& records);
    void update(LibrarySearch& search, const QList<SnippetEntry>& records);

    // Every item in store order, as LibraryItemCatalog::makeAllItems lists them.
    QList<LibraryItem> allItems() const { return m_catalog.allItems(); }

private:
    void apply(LibrarySearch& search, const LibraryItemChanges& changes);

    LibraryItemCatalog m_catalog;
};

} // namespace corvalo
