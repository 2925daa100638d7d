#pragma once

#include "Models/SharedRecordList.h"
#include "UI/Library/LibraryItem.h"

#include <QList>
#include <QUuid>

#include <vector>

namespace corvalo {

// What one store's new list changed in the library, for a default list to follow.
struct LibraryItemChanges {
    // Items to take out of the default list: records that left the store, and items that
    // are placed anew (moved in the store or with a new activity date).
    QList<QUuid> removed;
    // Items to insert where the default order puts them: new records, and the new
    // snapshots of the moved or redated ones.
    QList<LibraryItem> placed;
    // New snapshots of changed records that keep their place.
    QList<LibraryItem> replaced;

    bool isEmpty() const { return removed.isEmpty() && placed.isEmpty() && replaced.isEmpty(); }
};

// The items of one kind, in store order, each with the store record it shares (null for
// an item that holds a copy of its record).
struct LibraryKindItems {
    QList<LibraryItem> items;
    std::vector<const void*> sharedRecords;
};

// Brings the items of one kind, in store order, up to a store's new list of records and
// says what changed. Records are matched by identity, so a record that is unchanged keeps
// its snapshot (and with it its revision and prepared search texts). From a list of
// shared records the items share the store's records, and a record the item already
// holds is known unchanged without comparing its fields. The common ends of
// the two lists are compared in place; only the part between them is looked up, so a
// copy, a delete or a prune costs one pass of identity and field comparisons and no
// lookup table over the history.
template <typename Records> LibraryItemChanges syncStoreItems(LibraryKindItems& kind, const Records& records);

// Builds the library's items from the three stores' published lists. A record that is
// unchanged since the previous build keeps its snapshot, and with it its revision, so
// whatever was prepared for it (its search texts) stays valid.
class LibraryItemCatalog {
public:
    // Every clipboard entry, then every screenshot, then every snippet, each in its
    // store's order (newest first).
    // The clipboard entries as a list of records or as the store's shared records.
    template <typename ClipboardEntries = QList<ClipboardEntry>>
    QList<LibraryItem> makeAllItems(const ClipboardEntries& clipboardEntries,
                                    const QList<ScreenshotEntry>& screenshots,
                                    const QList<SnippetEntry>& snippets) {
        update(clipboardEntries);
        update(screenshots);
        update(snippets);
        return allItems();
    }

    // One store's new list: the catalog's items of that kind follow it.
    LibraryItemChanges update(const QList<ClipboardEntry>& records);
    LibraryItemChanges update(const SharedRecordList<ClipboardEntry>& records);
    LibraryItemChanges update(const QList<ScreenshotEntry>& records);
    LibraryItemChanges update(const QList<SnippetEntry>& records);

    // The items as makeAllItems lists them, from the last updates.
    QList<LibraryItem> allItems() const;
    // The position of an item in its store's list, -1 when it is not there.
    qsizetype storePosition(const LibraryItem& item) const;

private:
    LibraryKindItems m_kinds[3]; // by LibraryItemKind
};

} // namespace corvalo
