#pragma once

#include "Models/RawValue.h"
#include "Models/SemanticCatalog.h"
#include "UI/Library/SearchFolding.h"
#include "UI/Library/SemanticCategoryMask.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>

namespace corvalo {

// The words of "@" that narrow the library to one sort of item.
enum class LibraryFilter {
    snippet, // "@snippet": snippets only
    image,   // "@image": copied images and screenshots
    ocr,     // "@ocr": items with recognised text
    text,    // "@text": items with a text to act on
};

// The words after the "@".
template <> struct RawValues<LibraryFilter> {
    static constexpr std::array cases{
        std::pair{LibraryFilter::snippet, "snippet"}, std::pair{LibraryFilter::image, "image"},
        std::pair{LibraryFilter::ocr, "ocr"}, std::pair{LibraryFilter::text, "text"}};
};

// The search field's text taken apart. The text is cut at white space into tokens, each
// lower-cased; the tokens that begin with "@" are filter tokens, the others the terms to
// look for. An unknown filter token ("@", "@foo") narrows nothing but still counts as a
// filter token. The text without its filter tokens may also name semantic categories
// ("phone", "電話番号"), compared without regard to case, diacritics and width.
class LibraryQuery {
public:
    LibraryQuery() = default;
    explicit LibraryQuery(const QString& text);

    const QString& text() const { return m_text; }

    bool hasFilterTokens() const { return m_hasFilterTokens; }
    bool hasFilter(LibraryFilter filter) const { return m_filters & bit(filter); }
    // The terms in query order, repeats kept.
    const QStringList& terms() const { return m_terms; }
    // The terms joined by single spaces: what a snippet's name or an entry's text may
    // begin with for a higher score.
    const QString& searchTerm() const { return m_searchTerm; }
    // No filter token and no term: the query leaves the list as it is.
    bool isBlank() const { return !m_hasFilterTokens && m_terms.isEmpty(); }

    const QSet<SemanticCategoryID>& semanticCategoryIDs() const { return m_semanticCategoryIDs; }
    SemanticCategoryMask semanticCategoryMask() const { return m_semanticCategoryMask; }

    // The terms and the search term folded for comparison with prepared item texts.
    const QList<SearchNeedle>& termNeedles() const { return m_termNeedles; }
    const QString& foldedSearchTerm() const { return m_foldedSearchTerm; }

private:
    static constexpr unsigned bit(LibraryFilter filter) { return 1u << static_cast<unsigned>(filter); }

    QString m_text;
    bool m_hasFilterTokens = false;
    unsigned m_filters = 0;
    QStringList m_terms;
    QString m_searchTerm;
    QSet<SemanticCategoryID> m_semanticCategoryIDs;
    SemanticCategoryMask m_semanticCategoryMask;
    QList<SearchNeedle> m_termNeedles;
    QString m_foldedSearchTerm;
};

} // namespace corvalo
