#include "UI/Library/LibrarySearchIndex.h"

#include <QThreadPool>

#include <algorithm>

namespace corvalo {

namespace {

// The position in ClipboardEntry::searchFields of the entry's text: after the name and
// the note, each listed only when present.
qsizetype clipboardTextField(const ClipboardEntry& entry) {
    if (!entry.text) {
        return -1;
    }
    return (entry.name ? 1 : 0) + (entry.note ? 1 : 0);
}

qsizetype prefixField(const LibraryItem& item) {
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        return clipboardTextField(*entry);
    }
    // A snippet's search fields begin with its name; a screenshot has no prefix field.
    return item.snippet() ? 0 : -1;
}

SemanticCategoryMask semanticCategoriesOf(const LibraryItem& item) {
    SemanticCategoryMask mask;
    const ClipboardEntry* entry = item.clipboardEntry();
    if (!entry || !entry->semanticMetadata) {
        return mask;
    }
    // Asking for every category gives every usable entity: none when the metadata is of
    // another version or inconsistent.
    static const QSet<SemanticCategoryID> everyCategory = [] {
        QSet<SemanticCategoryID> all;
        for (const SemanticCategory& category : SemanticCatalog::categories()) {
            all.insert(category.id);
        }
        return all;
    }();
    for (const ClipboardSemanticEntity& entity : entry->semanticSearchEntities(everyCategory)) {
        mask.insert(entity.categoryID);
    }
    return mask;
}

} // namespace

LibrarySearchText::LibrarySearchText(const LibraryItem& item)
    : fields(item.searchFields(), prefixField(item)), semanticCategories(semanticCategoriesOf(item)) {}

void LibrarySearchIndex::prepareInBackground(QList<LibraryItem> items) {
    if (std::all_of(items.cbegin(), items.cend(),
                    [](const LibraryItem& item) { return item.hasSearchText(); })) {
        return;
    }
    QThreadPool::globalInstance()->start([items = std::move(items)] {
        for (const LibraryItem& item : items) {
            item.searchText();
        }
    });
}

} // namespace corvalo
