#include "Capture/DocumentFormatter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace corvalo {

namespace {

const QString lineFeed = QStringLiteral("\n");

QString joinLines(const QStringList& lines) {
    return lines.join(lineFeed);
}

// Every row's cells through `cell`, joined with `separator`, one line per row.
template <typename CellFunction>
QString delimited(const QList<QStringList>& rows, const QString& separator, CellFunction cell) {
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& text : row) {
            cells.append(cell(text));
        }
        lines.append(cells.join(separator));
    }
    return joinLines(lines);
}

// The five replacements HTML and XML share; the ampersand goes first so that the
// entities written after it stay intact.
QString escapedMarkup(QString text) {
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    text.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return text;
}

// Foundation's white-space-and-newline set: the Unicode space separators, tab, line feed,
// vertical tab, form feed, carriage return, next line, line and paragraph separators.
bool isBlank(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 0x09 && u <= 0x0D) || u == 0x85 || c.category() == QChar::Separator_Space ||
               c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
    });
}

bool hasObjectHeader(const QList<QStringList>& rows) {
    if (rows.size() < 2) {
        return false;
    }
    const QStringList& header = rows.first();
    QSet<QString> seen;
    for (const QString& cell : header) {
        if (isBlank(cell) || seen.contains(cell)) {
            return false;
        }
        seen.insert(cell);
    }
    return true;
}

} // namespace

QString DocumentFormatter::format(const RecognizedTable& table, DocumentOutputFormat format) {
    switch (format) {
    case DocumentOutputFormat::plainText:
        return plainText(table.rows);
    case DocumentOutputFormat::tsv:
        return tsv(table.rows);
    case DocumentOutputFormat::csv:
        return csv(table.rows);
    case DocumentOutputFormat::markdown:
        return markdown(table.rows);
    case DocumentOutputFormat::json:
        return json(table.rows);
    case DocumentOutputFormat::html:
        return html(table.rows);
    case DocumentOutputFormat::xml:
        return xml(table.rows);
    }
    return {};
}

QString DocumentFormatter::plainText(const Rows& rows) {
    return delimited(rows, QStringLiteral(" "), [](const QString& cell) { return cell; });
}

QString DocumentFormatter::tsv(const Rows& rows) {
    // A tab or a line break inside a cell would split the cell: each becomes a space.
    return delimited(rows, QStringLiteral("\t"), [](QString cell) {
        cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
        cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
        cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return cell;
    });
}

QString DocumentFormatter::csv(const Rows& rows) {
    return delimited(rows, QStringLiteral(","), [](QString cell) {
        cell.replace(QStringLiteral("\r\n"), lineFeed);
        if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) &&
            !cell.contains(QLatin1Char('\n'))) {
            return cell;
        }
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('"') + cell + QLatin1Char('"');
    });
}

QString DocumentFormatter::markdown(const Rows& rows) {
    if (rows.isEmpty() || rows.first().isEmpty()) {
        return {};
    }
    qsizetype columns = 0;
    for (const QStringList& row : rows) {
        columns = std::max(columns, row.size());
    }
    const auto line = [](const QStringList& cells) {
        return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    };
    const auto escapedRow = [columns](QStringList row) {
        while (row.size() < columns) {
            row.append(QString());
        }
        for (QString& cell : row) {
            // Backslashes are doubled first, so the one added before a pipe stays single.
            cell.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
            cell.replace(QStringLiteral("|"), QStringLiteral("\\|"));
            cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
            cell.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
        }
        return row;
    };
    QStringList lines{line(escapedRow(rows.first()))};
    lines.append(line(QStringList(columns, QStringLiteral("---"))));
    for (qsizetype index = 1; index < rows.size(); ++index) {
        lines.append(line(escapedRow(rows.at(index))));
    }
    return joinLines(lines);
}

QString DocumentFormatter::json(const Rows& rows) {
    QJsonArray list;
    if (hasObjectHeader(rows)) {
        const QStringList& header = rows.first();
        for (qsizetype index = 1; index < rows.size(); ++index) {
            const QStringList& row = rows.at(index);
            QJsonObject object;
            for (qsizetype column = 0; column < header.size(); ++column) {
                object.insert(header.at(column), column < row.size() ? row.at(column) : QString());
            }
            list.append(object);
        }
    } else {
        for (const QStringList& row : rows) {
            list.append(QJsonArray::fromStringList(row));
        }
    }
    // Pretty-printed; an object's members come in ascending key order and non-ASCII text
    // is written as UTF-8.
    QByteArray text =
        QJsonDocument(QJsonObject{{QStringLiteral("rows"), list}}).toJson(QJsonDocument::Indented);
    while (text.endsWith('\n')) {
        text.chop(1);
    }
    return QString::fromUtf8(text);
}

QString DocumentFormatter::html(const Rows& rows) {
    QStringList rowTexts;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const QString tag = index == 0 ? QStringLiteral("th") : QStringLiteral("td");
        QStringList cells;
        for (const QString& cell : rows.at(index)) {
            cells.append(QStringLiteral("    <%1>%2</%1>").arg(tag, escapedMarkup(cell)));
        }
        rowTexts.append(QStringLiteral("  <tr>\n") + joinLines(cells) + QStringLiteral("\n  </tr>"));
    }
    return QStringLiteral("<table>\n") + joinLines(rowTexts) + QStringLiteral("\n</table>");
}

QString DocumentFormatter::xml(const Rows& rows) {
    QStringList rowTexts;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row) {
            cells.append(QStringLiteral("    <cell>") + escapedMarkup(cell) + QStringLiteral("</cell>"));
        }
        rowTexts.append(QStringLiteral("  <row>\n") + joinLines(cells) + QStringLiteral("\n  </row>"));
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n") + joinLines(rowTexts) +
           QStringLiteral("\n</table>");
}

} // namespace corvalo
