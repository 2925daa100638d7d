#pragma once

#include "Models/RecognizedTable.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace corvalo {

// One word the recognition engine read, with its box in image pixels.
struct RecognizedWord {
    QString text;
    QRect box;
};

// Finds the first table among the words of a page. Words on one visual line form a row;
// within a row, a horizontal gap wider than the row's height separates two cells (word
// spacing is a fraction of it). A table is two or more consecutive rows of at least two
// cells whose cells fall into the same columns; its rows list their cells column by
// column, an empty text where a row has no cell in a column. Words that are blank or only
// vertical bars (the engine's reading of grid lines) are ignored. Pure.
class WordBoxTable {
public:
    WordBoxTable() = delete;

    static std::optional<RecognizedTable> firstTable(const QList<RecognizedWord>& words);
};

} // namespace corvalo
