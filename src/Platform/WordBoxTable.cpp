#include "Platform/WordBoxTable.h"

#include <QStringList>

#include <algorithm>

namespace corvalo {

namespace {

struct Cell {
    QStringList words;
    int left = 0;
    int right = 0;
};

struct VisualLine {
    QList<RecognizedWord> words;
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
QList<VisualLine> visualLines(QList<RecognizedWord> words) {
    std::stable_sort(words.begin(), words.end(), [](const RecognizedWord& a, const RecognizedWord& b) {
        return a.box.top() < b.box.top();
    });
    QList<VisualLine> lines;
    for (const RecognizedWord& word : words) {
        const int centre = word.box.center().y();
        if (!lines.isEmpty() && centre >= lines.last().top && centre <= lines.last().bottom) {
            VisualLine& line = lines.last();
            line.words.append(word);
            line.top = std::min(line.top, word.box.top());
            line.bottom = std::max(line.bottom, word.box.bottom());
        } else {
            lines.append(VisualLine{{word}, word.box.top(), word.box.bottom()});
        }
    }
    return lines;
}

// The line's words are sorted left to right.
QList<Cell> cells(const VisualLine& line) {
    const int height = std::max(1, line.bottom - line.top + 1);
    QList<Cell> result;
    for (const RecognizedWord& word : line.words) {
        if (result.isEmpty() || word.box.left() - result.last().right > height) {
            result.append(Cell{{}, word.box.left(), word.box.right()});
        }
        Cell& cell = result.last();
        cell.words.append(word.text.trimmed());
        cell.right = std::max(cell.right, word.box.right());
    }
    return result;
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
    QList<RecognizedWord> kept;
    for (const RecognizedWord& word : words) {
        if (!isGridNoise(word.text) && word.box.isValid()) {
            kept.append(word);
        }
    }
    Page page;
    QList<QList<Cell>> rows;
    for (VisualLine& line : visualLines(kept)) {
        std::stable_sort(
            line.words.begin(), line.words.end(),
            [](const RecognizedWord& a, const RecognizedWord& b) { return a.box.left() < b.box.left(); });
        Line pageLine;
        for (const RecognizedWord& word : line.words) {
            pageLine.box |= word.box;
            pageLine.words.append(word.text.trimmed());
            pageLine.startsParagraph = pageLine.startsParagraph || word.startsParagraph;
        }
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
            table.last().append(joinedWords(cell.words));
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
                texts[assigned->at(cell)] = joinedWords(row.at(cell).words);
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

bool WordBoxTable::isUnspacedScript(uint codePoint) {
    return (codePoint >= 0x3000 && codePoint <= 0x30FF) || // CJK punctuation, kana
           (codePoint >= 0x3400 && codePoint <= 0x4DBF) || // CJK extension A
           (codePoint >= 0x4E00 && codePoint <= 0x9FFF) || // CJK unified ideographs
           (codePoint >= 0xF900 && codePoint <= 0xFAFF) || // CJK compatibility ideographs
           (codePoint >= 0xFF00 && codePoint <= 0xFFEF) || // full-width forms
           (codePoint >= 0x20000 && codePoint <= 0x2FFFF); // CJK supplementary planes
}

QString WordBoxTable::joinedWords(const QStringList& words) {
    QString joined;
    for (const QString& word : words) {
        const QString trimmed = word.simplified();
        if (trimmed.isEmpty()) {
            continue;
        }
        if (!joined.isEmpty()) {
            const uint before = QStringView(joined).toUcs4().last();
            const uint after = QStringView(trimmed).toUcs4().first();
            if (!(isUnspacedScript(before) && isUnspacedScript(after))) {
                joined.append(QLatin1Char(' '));
            }
        }
        joined.append(trimmed);
    }
    return joined;
}

} // namespace corvalo
