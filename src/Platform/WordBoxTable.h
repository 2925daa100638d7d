#pragma once

#include "Models/RecognizedTable.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// One word the recognition engine read, with its box in image pixels, in the engine's
// reading order (logical order on right-to-left lines). `startsLine` when the engine began
// a line with it, `startsParagraph` when it began a new block or paragraph there, and
// `spaceBefore` when the engine wrote a space between it and the word before it on its
// line (none between Japanese characters and digits, none inside a Thai phrase).
struct RecognizedWord {
    QString text;
    QRect box;
    bool startsParagraph = false;
    bool startsLine = false;
    bool spaceBefore = true;
};

// Finds the tables among the words of a page. Words on one visual line form a row;
// within a row, a horizontal gap wider than the row's height separates two cells (word
// spacing is a fraction of it). A table is two or more consecutive rows of at least two
// cells whose cells fall into the same columns; its rows list their cells column by
// column, an empty text where a row has no cell in a column. Words that are blank or only
// vertical bars (the engine's reading of grid lines) are ignored.
//
// A line's text, and a cell's, keep the engine's reading: its word order and its spacing
// between words that follow each other on one of its lines. Where words of different
// engine lines meet on one visual line, the gap between their boxes decides the space;
// those lines stand left to right, or right to left when all of them are right-to-left
// text. Pure: any list of words, in any order, gives a page.
class WordBoxTable {
public:
    // One visual line of the page, top to bottom.
    struct Line {
        QRect box;
        QString text; // the words as read
        bool startsParagraph = false;
        int table = -1;    // the index of the table the line is a row of, else -1
        QStringList cells; // a table row's cells, column by column
    };

    struct Page {
        QList<Line> lines;
        QList<RecognizedTable> tables; // every table with a non-blank cell, top to bottom
    };

    WordBoxTable() = delete;

    static Page page(const QList<RecognizedWord>& words);
    static std::optional<RecognizedTable> firstTable(const QList<RecognizedWord>& words);

    // Whether the gap between two word boxes on one line shows a space: wider than a
    // quarter of the lower word's height (glyphs of one word, or of Japanese text, stand
    // closer).
    static bool gapShowsSpace(const QRect& one, const QRect& other);
    // Whether a text is mostly written right to left (Arabic, Hebrew).
    static bool isRightToLeft(const QString& text);
};

} // namespace corvalo
