#include "Platform/PageTranscript.h"

#include <algorithm>

namespace corvalo {

namespace {

// A paragraph's gap is this much wider than the usual gap between lines.
constexpr double paragraphGapRatio = 1.5;

QList<int> gapsBetweenLines(const QList<WordBoxTable::Line>& lines) {
    QList<int> gaps;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        gaps.append(lines.at(index).box.top() - lines.at(index - 1).box.bottom());
    }
    return gaps;
}

// The narrowest gap: the lines of one paragraph stand closest.
int usualGap(const QList<int>& gaps) {
    return std::max(1, *std::min_element(gaps.cbegin(), gaps.cend()));
}

} // namespace

QString PageTranscript::text(const WordBoxTable::Page& page) {
    const QList<int> gaps = gapsBetweenLines(page.lines);
    const int usual = gaps.size() >= 2 ? usualGap(gaps) : 0;
    QStringList lines;
    for (qsizetype index = 0; index < page.lines.size(); ++index) {
        const WordBoxTable::Line& line = page.lines.at(index);
        if (index > 0) {
            const bool nextRow = line.table >= 0 && line.table == page.lines.at(index - 1).table;
            const int gap = gaps.at(index - 1);
            // A gap of half a line at least, whatever the usual gap.
            const bool wide =
                gap > line.box.height() / 2 && (gaps.size() < 2 || gap > usual * paragraphGapRatio);
            if (line.startsParagraph && !nextRow && wide) {
                lines.append(QString());
            }
        }
        if (line.table >= 0) {
            lines.append(line.cells.join(QLatin1Char('\t')));
        } else {
            lines.append(line.text);
        }
    }
    // Lines are never blank at either end; a table row's leading or trailing tab is an
    // empty cell, not white space to trim.
    return lines.join(QLatin1Char('\n'));
}

} // namespace corvalo
