#include "UI/Library/LibraryQuery.h"

#include "Models/CanonicalText.h"
#include "Models/TextRules.h"

#include <optional>

namespace corvalo {

namespace {

// The pieces of a text between white-space characters, empty pieces dropped. A
// character is white space when its first scalar is (a space with a combining accent
// still separates); white space lies in the Basic Multilingual Plane, so the first code
// unit decides.
QStringList piecesBetweenWhitespace(const QString& text) {
    QStringList pieces;
    QString piece;
    for (const QString& character : text::characters(text)) {
        if (text::isWhitespaceOrNewline(character.at(0).unicode())) {
            if (!piece.isEmpty()) {
                pieces.append(piece);
                piece.clear();
            }
        } else {
            piece.append(character);
        }
    }
    if (!piece.isEmpty()) {
        pieces.append(piece);
    }
    return pieces;
}

bool isFilterToken(const QString& piece) {
    return piece.startsWith(QLatin1Char('@'));
}

} // namespace

LibraryQuery::LibraryQuery(const QString& text) : m_text(text) {
    const QStringList pieces = piecesBetweenWhitespace(text);
    QStringList phraseWords; // the words as typed, filters left out
    for (const QString& piece : pieces) {
        const QString token = piece.toLower();
        if (isFilterToken(token)) {
            m_hasFilterTokens = true;
            if (const std::optional<LibraryFilter> filter =
                    fromRawValue<LibraryFilter>(QStringView(token).mid(1))) {
                m_filters |= bit(*filter);
            }
            continue;
        }
        m_terms.append(token);
        // Searched for as typed: folding takes care of case, and in the user's locale
        // ("İ" is the capital of "i" in Turkish, not of "i" with a dot above).
        m_termNeedles.append(SearchNeedle(piece));
        // The semantic phrase keeps the letters as typed; the catalogue folds them.
        phraseWords.append(piece);
    }
    m_searchTerm = m_terms.join(QLatin1Char(' '));
    const QString phrase = phraseWords.join(QLatin1Char(' '));
    m_foldedSearchTerm = searchFolded(phrase);
    m_semanticCategoryIDs = SemanticCatalog::categoryIDs(phrase);
    m_semanticCategoryMask = SemanticCategoryMask(m_semanticCategoryIDs);
}

} // namespace corvalo
