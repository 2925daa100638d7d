#include "Platform/WordBoxTable.h"

#include <QStringList>

#include <algorithm>

namespace corvalo {

namespace {

// A kept word with its place in the engine's reading.
struct PlacedWord {
    RecognizedWord word;
    qsizetype order = 0;        // its index in the engine's reading
    qsizetype engineLine = 0;   // the engine line it was read on
    bool followsInLine = false; // the word before it in the reading is kept and on its line
};

struct Cell {
    QList<qsizetype> words; // indices into the line's reading
    int left = 0;
    int right = 0;
};

struct VisualLine {
    QList<PlacedWord> words;
    int top = 0;
    int bottom = 0;
};

bool isGridNoise(const QString& text) {
    const QString trimmed = text.trimmed();
    return std::all_of(trimmed.cbegin(), trimmed.cend(),
                       [](QChar c) { return c == QLatin1Char('|') || c == QChar(0x2502) || c.isSpace(); });
}

// Words grouped into visual lines, top to bottom: a word whose vertical centre lies
// inside the current line's extent belongs to it.
QList<VisualLine> visualLines(QList<PlacedWord> words) {
    std::stable_sort(words.begin(), words.end(), [](const PlacedWord& a, const PlacedWord& b) {
        return a.word.box.top() < b.word.box.top();
    });
    QList<VisualLine> lines;
    for (const PlacedWord& placed : words) {
        const QRect& box = placed.word.box;
        const int centre = box.center().y();
        if (!lines.isEmpty() && centre >= lines.last().top && centre <= lines.last().bottom) {
            VisualLine& line = lines.last();
            line.words.append(placed);
            line.top = std::min(line.top, box.top());
            line.bottom = std::max(line.bottom, box.bottom());
        } else {
            lines.append(VisualLine{{placed}, box.top(), box.bottom()});
        }
    }
    return lines;
}

// The line's words in reading order: each engine line's words as the engine read them;
// several engine lines side by side stand left to right, or right to left when all of
// them are right-to-left text.
void putInReadingOrder(VisualLine& line) {
    QList<QList<PlacedWord>> engineLines;
    std::stable_sort(line.words.begin(), line.words.end(),
                     [](const PlacedWord& a, const PlacedWord& b) { return a.order < b.order; });
    for (const PlacedWord& placed : line.words) {
        if (engineLines.isEmpty() || engineLines.last().last().engineLine != placed.engineLine) {
            engineLines.append(QList<PlacedWord>{});
        }
        engineLines.last().append(placed);
    }
    if (engineLines.size() < 2) {
        return;
    }
    const auto textOf = [](const QList<PlacedWord>& words) {
        QString text;
        for (const PlacedWord& placed : words) {
            text += placed.word.text;
        }
        return text;
    };
    const bool rightToLeft = std::all_of(engineLines.cbegin(), engineLines.cend(), [&](const auto& words) {
        return WordBoxTable::isRightToLeft(textOf(words));
    });
    const auto extent = [](const QList<PlacedWord>& words) {
        QRect box;
        for (const PlacedWord& placed : words) {
            box |= placed.word.box;
        }
        return box;
    };
    std::stable_sort(engineLines.begin(), engineLines.end(), [&](const auto& a, const auto& b) {
        return rightToLeft ? extent(a).right() > extent(b).right() : extent(a).left() < extent(b).left();
    });
    line.words.clear();
    for (const QList<PlacedWord>& words : engineLines) {
        line.words.append(words);
    }
}

// The words as read: the engine's own spacing between words that follow each other on
// one of its lines, the gap between the boxes elsewhere.
QString readingText(const QList<PlacedWord>& words) {
    QString joined;
    const PlacedWord* previous = nullptr; // the last word joined
    bool skipped = false;                 // a blank word stands between it and the next
    for (const PlacedWord& placed : words) {
        const QString text = placed.word.text.simplified();
        if (text.isEmpty()) {
            skipped = true;
            continue;
        }
        if (previous) {
            const bool adjacent = !skipped && placed.followsInLine &&
                                  placed.engineLine == previous->engineLine &&
                                  placed.order == previous->order + 1;
            if (adjacent ? placed.word.spaceBefore
                         : WordBoxTable::gapShowsSpace(previous->word.box, placed.word.box)) {
                joined.append(QLatin1Char(' '));
            }
        }
        joined.append(text);
        previous = &placed;
        skipped = false;
    }
    return joined;
}

// The cells of a line whose words are in reading order, left to right.
QList<Cell> cells(const VisualLine& line) {
    const int height = std::max(1, line.bottom - line.top + 1);
    QList<qsizetype> byLeft;
    for (qsizetype index = 0; index < line.words.size(); ++index) {
        byLeft.append(index);
    }
    std::stable_sort(byLeft.begin(), byLeft.end(), [&](qsizetype a, qsizetype b) {
        return line.words.at(a).word.box.left() < line.words.at(b).word.box.left();
    });
    QList<Cell> result;
    for (qsizetype index : byLeft) {
        const QRect& box = line.words.at(index).word.box;
        if (result.isEmpty() || box.left() - result.last().right > height) {
            result.append(Cell{{}, box.left(), box.right()});
        }
        Cell& cell = result.last();
        cell.words.append(index);
        cell.right = std::max(cell.right, box.right());
    }
    return result;
}

QString cellText(const VisualLine& line, Cell cell) {
    std::sort(cell.words.begin(), cell.words.end());
    QList<PlacedWord> words;
    for (qsizetype index : cell.words) {
        words.append(line.words.at(index));
    }
    return readingText(words);
}

struct Column {
    int left = 0;
    int right = 0;
};

// The column of each cell, or absent when the cells do not fall one by one into
// distinct columns from left to right.
std::optional<QList<qsizetype>> columnsOf(const QList<Cell>& row, const QList<Column>& columns) {
    QList<qsizetype> assigned;
    qsizetype next = 0;
    for (const Cell& cell : row) {
        qsizetype found = -1;
        for (qsizetype index = next; index < columns.size(); ++index) {
            if (cell.left <= columns.at(index).right && cell.right >= columns.at(index).left) {
                found = index;
                break;
            }
        }
        if (found < 0) {
            return std::nullopt;
        }
        // A cell reaching into the next column as well is no aligned cell.
        if (found + 1 < columns.size() && cell.right >= columns.at(found + 1).left) {
            return std::nullopt;
        }
        assigned.append(found);
        next = found + 1;
    }
    return assigned;
}

} // namespace

WordBoxTable::Page WordBoxTable::page(const QList<RecognizedWord>& words) {
    QList<PlacedWord> kept;
    qsizetype engineLine = 0;
    bool previousKept = false;
    for (qsizetype index = 0; index < words.size(); ++index) {
        const RecognizedWord& word = words.at(index);
        if (index > 0 && word.startsLine) {
            ++engineLine;
            previousKept = false;
        }
        if (isGridNoise(word.text) || !word.box.isValid()) {
            previousKept = false;
            continue;
        }
        kept.append(PlacedWord{word, index, engineLine, previousKept});
        previousKept = true;
    }
    Page page;
    QList<VisualLine> lines = visualLines(kept);
    QList<QList<Cell>> rows;
    for (VisualLine& line : lines) {
        putInReadingOrder(line);
        Line pageLine;
        for (const PlacedWord& placed : line.words) {
            pageLine.box |= placed.word.box;
            pageLine.startsParagraph = pageLine.startsParagraph || placed.word.startsParagraph;
        }
        pageLine.text = readingText(line.words);
        page.lines.append(pageLine);
        rows.append(cells(line));
    }

    qsizetype start = 0;
    while (start < rows.size()) {
        if (rows.at(start).size() < 2) {
            ++start;
            continue;
        }
        QList<Column> columns;
        for (const Cell& cell : rows.at(start)) {
            columns.append(Column{cell.left, cell.right});
        }
        QList<QStringList> table{{}};
        for (const Cell& cell : rows.at(start)) {
            table.last().append(cellText(lines.at(start), cell));
        }
        for (qsizetype index = start + 1; index < rows.size(); ++index) {
            const QList<Cell>& row = rows.at(index);
            const auto assigned = row.size() >= 2 ? columnsOf(row, columns) : std::nullopt;
            if (!assigned) {
                break;
            }
            QStringList texts(columns.size());
            for (qsizetype cell = 0; cell < row.size(); ++cell) {
                Column& column = columns[assigned->at(cell)];
                texts[assigned->at(cell)] = cellText(lines.at(index), row.at(cell));
                column.left = std::min(column.left, row.at(cell).left);
                column.right = std::max(column.right, row.at(cell).right);
            }
            table.append(texts);
        }
        const bool hasText = std::any_of(table.cbegin(), table.cend(), [](const QStringList& row) {
            return std::any_of(row.cbegin(), row.cend(),
                               [](const QString& cell) { return !cell.trimmed().isEmpty(); });
        });
        if (table.size() < 2 || !hasText) {
            ++start;
            continue;
        }
        for (qsizetype row = 0; row < table.size(); ++row) {
            Line& line = page.lines[start + row];
            line.table = int(page.tables.size());
            line.cells = table.at(row);
        }
        page.tables.append(RecognizedTable{table});
        start += table.size();
    }
    return page;
}

std::optional<RecognizedTable> WordBoxTable::firstTable(const QList<RecognizedWord>& words) {
    Page found = page(words);
    if (found.tables.isEmpty()) {
        return std::nullopt;
    }
    return found.tables.first();
}

bool WordBoxTable::gapShowsSpace(const QRect& one, const QRect& other) {
    const int gap = std::max(other.left() - one.right(), one.left() - other.right()) - 1;
    return gap * 4 > std::min(one.height(), other.height());
}

bool WordBoxTable::isRightToLeft(const QString& text) {
    qsizetype rightToLeft = 0;
    qsizetype leftToRight = 0;
    for (uint codePoint : text.toUcs4()) {
        switch (QChar::direction(codePoint)) {
        case QChar::DirR:
        case QChar::DirAL:
            ++rightToLeft;
            break;
        case QChar::DirL:
            ++leftToRight;
            break;
        default:
            break;
        }
    }
    return rightToLeft > leftToRight;
}

} // namespace corvalo
