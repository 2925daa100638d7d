#pragma once

#include "Models/SemanticCatalog.h"
#include "UI/Library/LibraryItem.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

class ClipboardStore;
class ScreenshotStore;

// What one row of the library list shows, read off the item's snapshot: a symbol for its
// kind, the kind or source application, the title (with the user's name above it when
// the item has one), the recognised values that matched the query, whether it carries
// recognised text, and when it was last active. The image of a copied image or a
// screenshot replaces the symbol tile when it can be read.
struct LibraryRowContent {
    // Characters of a row's title and name.
    static constexpr qsizetype previewLimit = 240;
    // Between the recognised values of the semantic line.
    static QString semanticSeparator() { return QStringLiteral(" · "); }

    QString symbol;
    QString kindLabel;
    QString title;
    // Clipboard entries and screenshots only: a snippet's name is its title.
    std::optional<QString> name;
    // At most two, for a clipboard entry whose semantic values matched the query's
    // categories; empty for every other row.
    QStringList semanticValues;
    bool hasOCRText = false;
    QDateTime activityDate;
    // The file of a copied image or a screenshot; the file may be missing or unreadable.
    std::optional<QString> imagePath;

    // `semanticCategories` are the categories the query names.
    static LibraryRowContent make(const LibraryItem& item, const QSet<SemanticCategoryID>& semanticCategories,
                                  const ClipboardStore& clipboardStore,
                                  const ScreenshotStore& screenshotStore);

    QString semanticLine() const { return semanticValues.join(semanticSeparator()); }

    friend bool operator==(const LibraryRowContent&, const LibraryRowContent&) = default;
};

// What decides a row's height, read off the item without laying out any text: whether
// it has a name line and a semantic line, and how many characters its title has (at
// most the preview's limit). A long history's rows are placed by it until they are drawn.
struct LibraryRowShape {
    bool named = false;
    bool semanticLine = false;
    qsizetype titleLength = 0;

    // `semanticCategoriesActive`: the query names semantic categories, so that the
    // clipboard entries it lists show the values it found.
    static LibraryRowShape estimate(const LibraryItem& item, bool semanticCategoriesActive);
};

// The symbol that stands for the item's kind: a text, an image or files copied, a
// screenshot or a snippet.
QString librarySymbol(const LibraryItem& item);
// The symbol of a clipboard entry's kind, as its row and its detail pane show it.
QString clipboardKindSymbol(ClipboardEntryKind kind);

// The local file of a copied image or a screenshot, as its store names it; absent for
// every other item and when the store has no image folder.
std::optional<QString> libraryImagePath(const LibraryItem& item, const ClipboardStore& clipboardStore,
                                        const ScreenshotStore& screenshotStore);

} // namespace corvalo
