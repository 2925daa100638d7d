#include "UI/Library/LibrarySearchIndex.h"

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

QList<LibrarySearchIndex::Text> LibrarySearchIndex::prepare(const QList<LibraryItem>& items) {
    QList<Text> texts;
    texts.reserve(items.size());
    QHash<QUuid, Entry> kept;
    kept.reserve(items.size());
    for (const LibraryItem& item : items) {
        const auto previous = m_entries.constFind(item.id());
        const Text text = previous != m_entries.constEnd() && previous->revision == item.revision()
                              ? previous->text
                              : std::make_shared<const LibrarySearchText>(item);
        kept.insert(item.id(), Entry{item.revision(), text});
        texts.append(text);
    }
    m_entries.swap(kept);
    return texts;
}

} // namespace corvalo
