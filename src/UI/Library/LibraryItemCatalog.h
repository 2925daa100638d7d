#pragma once

#include "UI/Library/LibraryItem.h"

#include <QHash>
#include <QList>
#include <QUuid>

namespace corvalo {

// Builds the library's items from the three stores' published lists. A record that is
// unchanged since the previous build keeps its snapshot, and with it its revision, so
// whatever was prepared for it (its search texts) stays valid.
class LibraryItemCatalog {
public:
    // Every clipboard entry, then every screenshot, then every snippet, each in its
    // store's order (newest first).
    QList<LibraryItem> makeAllItems(const QList<ClipboardEntry>& clipboardEntries,
                                    const QList<ScreenshotEntry>& screenshots,
                                    const QList<SnippetEntry>& snippets);

private:
    // Appends the records' items, reusing the previous build's snapshots, and notes them
    // in `built` for the next build.
    template <typename Record>
    void appendItems(const QList<Record>& records, QList<LibraryItem>& items,
                     QHash<QUuid, LibraryItem>& built) const;

    QHash<QUuid, LibraryItem> m_previous;
};

} // namespace corvalo
