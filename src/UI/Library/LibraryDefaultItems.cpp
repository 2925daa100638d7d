#include "UI/Library/LibraryDefaultItems.h"

namespace corvalo {

namespace {

// Beyond this many placements one sort of the whole list is cheaper than inserting each.
constexpr qsizetype largestIncrementalChange = 64;

} // namespace

void LibraryDefaultItems::update(LibrarySearch& search, const QList<ClipboardEntry>& records) {
    apply(search, m_catalog.update(records));
}

void LibraryDefaultItems::update(LibrarySearch& search, const SharedRecordList<ClipboardEntry>& records) {
    apply(search, m_catalog.update(records));
}

void LibraryDefaultItems::update(LibrarySearch& search, const QList<ScreenshotEntry>& records) {
    apply(search, m_catalog.update(records));
}

void LibraryDefaultItems::update(LibrarySearch& search, const QList<SnippetEntry>& records) {
    apply(search, m_catalog.update(records));
}

void LibraryDefaultItems::apply(LibrarySearch& search, const LibraryItemChanges& changes) {
    if (changes.isEmpty()) {
        return;
    }
    if (changes.placed.size() > largestIncrementalChange) {
        search.setItems(sortedByDefaultOrder(m_catalog.allItems()));
        return;
    }
    search.removeItems(changes.removed);
    for (const LibraryItem& item : changes.replaced) {
        if (!search.replaceItem(item)) {
            // The search was given another list meanwhile: list everything anew.
            search.setItems(sortedByDefaultOrder(m_catalog.allItems()));
            return;
        }
    }
    for (const LibraryItem& item : changes.placed) {
        search.insertItem(item,
                          [this](const LibraryItem& listed) { return m_catalog.storePosition(listed); });
    }
}

} // namespace corvalo
