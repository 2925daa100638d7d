#pragma once

#include "Platform/WordBoxTable.h"

#include <QString>

namespace corvalo {

// The text of a recognised page as the user copies it. Lines run top to bottom, each as
// the engine read it (its word order and spacing). The rows of a table join their cells
// with a tab, column by column, so a paste into a spreadsheet keeps the columns; an empty
// cell keeps its tab, at the end of the page too. A blank line stands before a line that
// begins a new paragraph: the engine began a block or paragraph there, the line is not the
// next row of a table, and the gap above it is clearly wider than the page's narrowest gap
// between lines. No blank line at either end. Pure.
class PageTranscript {
public:
    PageTranscript() = delete;

    static QString text(const WordBoxTable::Page& page);
    // The transcript of words in the engine's reading order.
    static QString text(const QList<RecognizedWord>& words) { return text(WordBoxTable::page(words)); }
};

} // namespace corvalo
