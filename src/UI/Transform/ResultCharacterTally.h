#pragma once

#include <QString>

#include <optional>

namespace corvalo {

// The number of characters (grapheme clusters) of the transform's result, kept up to date
// at a cost that follows the change, not the text: a streamed answer is counted again
// only from where it changed, an edit only around the edited stretch.
class ResultCharacterTally {
public:
    // unchanged: how many units at the start are as they were at the last count; -1 for
    // none known.
    qsizetype count(const QString& text, qsizetype unchanged);
    // The text after an edit of the text last counted: `removed` units at `at` replaced by
    // `added`. Counted whole when the edit does not fit that text.
    qsizetype countAfterEdit(const QString& text, qsizetype at, qsizetype removed, qsizetype added);

private:
    // The characters an edit adds (or, negative, takes away); none when no boundary around
    // the edit is one of both texts.
    std::optional<qsizetype> editDifference(const QString& text, qsizetype at, qsizetype removed,
                                            qsizetype added) const;

    QString m_text;              // the text last counted
    qsizetype m_total = 0;       // its characters
    qsizetype m_countedUpTo = 0; // a character boundary
    qsizetype m_characters = 0;  // the characters before it
};

} // namespace corvalo
