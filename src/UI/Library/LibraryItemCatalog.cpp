#include "UI/Library/LibraryItemCatalog.h"

namespace corvalo {

namespace {

template <typename Record> const Record* recordOf(const LibraryItem& item);
template <> const ClipboardEntry* recordOf(const LibraryItem& item) {
    return item.clipboardEntry();
}
template <> const ScreenshotEntry* recordOf(const LibraryItem& item) {
    return item.screenshot();
}
template <> const SnippetEntry* recordOf(const LibraryItem& item) {
    return item.snippet();
}

} // namespace

QList<LibraryItem> LibraryItemCatalog::makeAllItems(const QList<ClipboardEntry>& clipboardEntries,
                                                    const QList<ScreenshotEntry>& screenshots,
                                                    const QList<SnippetEntry>& snippets) {
    QList<LibraryItem> items;
    items.reserve(clipboardEntries.size() + screenshots.size() + snippets.size());
    QHash<QUuid, LibraryItem> built;
    built.reserve(items.capacity());
    appendItems(clipboardEntries, items, built);
    appendItems(screenshots, items, built);
    appendItems(snippets, items, built);
    // Only this build's snapshots are kept: a record that left its store is forgotten.
    m_previous.swap(built);
    return items;
}

template <typename Record>
void LibraryItemCatalog::appendItems(const QList<Record>& records, QList<LibraryItem>& items,
                                     QHash<QUuid, LibraryItem>& built) const {
    for (const Record& record : records) {
        const auto previous = m_previous.constFind(record.id);
        const Record* previousRecord =
            previous != m_previous.constEnd() ? recordOf<Record>(*previous) : nullptr;
        LibraryItem item = previousRecord && *previousRecord == record ? *previous : LibraryItem(record);
        built.insert(record.id, item);
        items.append(std::move(item));
    }
}

} // namespace corvalo
