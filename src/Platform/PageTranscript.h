#pragma once

#include "Platform/WordBoxTable.h"

#include <QString>

namespace corvalo {

// The text of a recognised page as the user copies it. Lines run top to bottom. Words are
// joined by one space, or by none between two characters of scripts written without
// spaces (Japanese, Chinese); a gap on the screen never becomes a run of spaces. The rows
// of a table join their cells with a tab, column by column, so a paste into a spreadsheet
// keeps the columns. A blank line stands before a line that begins a new paragraph: the
// engine began a block or paragraph there, the line is not the next row of a table, and
// the gap above it is clearly wider than the page's narrowest gap between lines. Trimmed. Pure.
class PageTranscript {
public:
    PageTranscript() = delete;

    static QString text(const WordBoxTable::Page& page);
};

} // namespace corvalo
