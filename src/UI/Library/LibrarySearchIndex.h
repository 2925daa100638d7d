#pragma once

#include "UI/Library/LibraryItem.h"
#include "UI/Library/SearchFolding.h"
#include "UI/Library/SemanticCategoryMask.h"

#include <QList>

namespace corvalo {

// What the search needs of one item, worked out once per snapshot: its search fields
// folded, the field whose beginning raises the score (a snippet's name, a clipboard
// entry's text), and the categories of its usable semantic values.
struct LibrarySearchText {
    explicit LibrarySearchText(const LibraryItem& item);

    // Lets the mask take the folded texts' trailing padding: one is kept per item.
    [[no_unique_address]] FoldedSearchText fields;
    SemanticCategoryMask semanticCategories;
};
static_assert(sizeof(LibrarySearchText) == sizeof(FoldedSearchText));

// Prepares search texts away from the main thread, so that the library stays at hand
// while a large copy or a whole history is folded. A search that needs a text before it
// is ready waits for it (see LibraryItem::searchText), so results never miss an item.
class LibrarySearchIndex {
public:
    // Texts longer than this are folded in the background when an item is added; shorter
    // ones take well under a millisecond and are folded at once.
    static constexpr qsizetype backgroundLength = 32 * 1024;

    // Folds the texts of those items that are not prepared yet, one after another on a
    // pool thread. The items are kept alive until then.
    static void prepareInBackground(QList<LibraryItem> items);
};

} // namespace corvalo
