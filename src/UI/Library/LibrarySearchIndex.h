#pragma once

#include "UI/Library/LibraryItem.h"
#include "UI/Library/SearchFolding.h"
#include "UI/Library/SemanticCategoryMask.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <memory>

namespace corvalo {

// What the search needs of one item, worked out once per snapshot: its search fields
// folded, the field whose beginning raises the score (a snippet's name, a clipboard
// entry's text), and the categories of its usable semantic values.
struct LibrarySearchText {
    explicit LibrarySearchText(const LibraryItem& item);

    FoldedSearchText fields;
    SemanticCategoryMask semanticCategories;
};

// The prepared search texts of the library's items, kept by item identity and snapshot
// revision across rebuilds: a rebuild prepares only the records that are new or changed,
// and typing a query prepares nothing. Main thread only.
class LibrarySearchIndex {
public:
    using Text = std::shared_ptr<const LibrarySearchText>;

    // The texts of these items, position for position; the texts of items no longer
    // listed are forgotten.
    QList<Text> prepare(const QList<LibraryItem>& items);

private:
    struct Entry {
        quint64 revision;
        Text text;
    };
    QHash<QUuid, Entry> m_entries;
};

} // namespace corvalo
