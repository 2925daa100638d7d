#pragma once

#include "Models/RecognizedTable.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// One word the recognition engine read, with its box in image pixels; `startsParagraph`
// when the engine began a new block or paragraph with it.
struct RecognizedWord {
    QString text;
    QRect box;
    bool startsParagraph = false;
};

// Finds the tables among the words of a page. Words on one visual line form a row;
// within a row, a horizontal gap wider than the row's height separates two cells (word
// spacing is a fraction of it). A table is two or more consecutive rows of at least two
// cells whose cells fall into the same columns; its rows list their cells column by
// column, an empty text where a row has no cell in a column. Words that are blank or only
// vertical bars (the engine's reading of grid lines) are ignored. Pure.
class WordBoxTable {
public:
    // One visual line of the page, top to bottom.
    struct Line {
        QRect box;
        QStringList words; // left to right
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

    // Whether a character belongs to a script written without spaces between words.
    static bool isUnspacedScript(uint codePoint);
    // Words joined by one space, or by none between two characters of a script written
    // without spaces (Japanese, Chinese); blank words are left out.
    static QString joinedWords(const QStringList& words);
};

} // namespace corvalo
