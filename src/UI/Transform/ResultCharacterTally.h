#pragma once

#include <QStringView>

#include <optional>
#include <vector>

namespace corvalo {

// The number of characters (grapheme clusters) of the transform's result, kept up to date
// at a cost that follows the change, not the text: a streamed answer is counted only from
// where it changed, an edit only around the edited stretch.
class ResultCharacterTally {
public:
    // The characters of a text, counted whole.
    static qsizetype charactersIn(QStringView text);

    // unchanged: how many units at the start are as they were at the last count; -1 for
    // none known.
    qsizetype count(QStringView text, qsizetype unchanged);
    // The text after an edit of the text last counted: the units `removedText` at `at`
    // replaced by the `added` units there. Counted whole when the edit does not fit the text.
    qsizetype countAfterEdit(QStringView text, qsizetype at, QStringView removedText, qsizetype added);

private:
    // A character boundary and the characters before it.
    struct Mark {
        qsizetype at = 0;
        qsizetype characters = 0;
    };
    // Keeps the mark as the last one, and the one before it when it lies far enough back.
    void mark(Mark boundary);
    // Forgets the marks whose boundary is no longer known to be one, the text having
    // changed from `changedAt` on: a boundary depends on the text up to the character after
    // it only.
    void forgetFrom(QStringView text, qsizetype changedAt);

    // The marks, ascending; the first is the text's start, the last where counting goes on
    // (the start of the last character, which may still grow by a combining mark or a
    // joiner). Those between stay every few thousand units, for a change before the end.
    std::vector<Mark> m_marks{Mark{}};
    qsizetype m_total = 0; // the characters of the text last counted
};

} // namespace corvalo
