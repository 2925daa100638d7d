#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <string>

namespace corvalo::testing {

// Images for the recognition tests, drawn as a screen would show them: dark text on
// white at screen resolution. Drawing text needs a GUI application (the widgets test main).

inline QFont screenFont(int pixelSize, const QString& family = QStringLiteral("DejaVu Sans")) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

inline QImage blankImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Each line at its own baseline, `lineHeight` apart, from (left, top).
inline QImage textImage(const QStringList& lines, const QFont& font, int width, int height, int left = 30,
                        int top = 40, int lineHeight = 50) {
    QImage image = blankImage(width, height);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        painter.drawText(QPoint(left, top + int(index) * lineHeight), lines.at(index));
    }
    return image;
}

// A table: each cell at its column's left edge, rows `rowHeight` apart.
inline QImage tableImage(const QList<QStringList>& rows, const QFont& font, int columnWidth, int rowHeight) {
    const int columns = rows.isEmpty() ? 0 : int(rows.first().size());
    QImage image = blankImage(40 + columns * columnWidth, 40 + int(rows.size()) * rowHeight);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    for (qsizetype row = 0; row < rows.size(); ++row) {
        for (qsizetype column = 0; column < rows.at(row).size(); ++column) {
            painter.drawText(
                QPoint(20 + int(column) * columnWidth, 20 + int(row + 1) * rowHeight - rowHeight / 3),
                rows.at(row).at(column));
        }
    }
    return image;
}

// An English application window of 1200×700 pixels at scale 1: a toolbar of icons with
// labels, a list of folders, a list of messages and a button, in the sizes and greys of a
// desktop.
inline QImage applicationWindowImage() {
    QImage image(1200, 700, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 246));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Toolbar: icons of simple shapes, each with a label below.
    painter.fillRect(QRect(0, 0, 1200, 76), QColor(232, 232, 236));
    const QStringList tools{"New", "Reply", "Forward", "Archive", "Delete", "Move", "Search", "Settings"};
    painter.setFont(screenFont(12));
    for (qsizetype index = 0; index < tools.size(); ++index) {
        const int x = 24 + int(index) * 84;
        painter.setPen(QPen(QColor(60, 60, 70), 2));
        painter.setBrush(Qt::NoBrush);
        switch (index % 4) {
        case 0:
            painter.drawRoundedRect(QRect(x + 8, 10, 26, 26), 4, 4);
            painter.drawLine(x + 14, 18, x + 28, 18);
            painter.drawLine(x + 14, 24, x + 28, 24);
            break;
        case 1:
            painter.drawEllipse(QRect(x + 8, 10, 26, 26));
            painter.drawLine(x + 21, 14, x + 21, 32);
            break;
        case 2:
            painter.drawRect(QRect(x + 8, 12, 26, 20));
            painter.drawLine(x + 8, 12, x + 21, 24);
            painter.drawLine(x + 34, 12, x + 21, 24);
            break;
        default:
            painter.setBrush(QColor(90, 120, 200));
            painter.drawRoundedRect(QRect(x + 10, 10, 22, 26), 3, 3);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(QRect(x - 10, 42, 62, 20), Qt::AlignCenter, tools.at(index));
    }
    // Folder list on the left, each folder with a small icon.
    painter.fillRect(QRect(0, 76, 220, 624), QColor(238, 238, 242));
    const QStringList folders{"Inbox (12)", "Drafts", "Sent", "Archive 2024", "Spam", "Trash"};
    painter.setFont(screenFont(14));
    for (qsizetype index = 0; index < folders.size(); ++index) {
        const int y = 100 + int(index) * 34;
        painter.setPen(QPen(QColor(80, 80, 90), 1.5));
        painter.drawRect(QRect(18, y - 12, 14, 12));
        painter.setPen(QColor(25, 25, 25));
        painter.drawText(QPoint(42, y), folders.at(index));
    }
    // Messages: sender, subject and date in three columns.
    const QList<QStringList> messages{
        {"Alice Martin", "Quarterly report for review", "Mar 14"},
        {"Build server", "Nightly build 4711 passed", "Mar 14"},
        {"Bob Chen", "Lunch on Friday at 12:30?", "Mar 13"},
        {"Finance", "Invoice 2024-118 is due on April 1", "Mar 12"},
        {"Carol Diaz", "Slides for the team meeting", "Mar 11"},
        {"Support", "Ticket #5521 has been closed", "Mar 10"},
        {"Dan Evans", "Re: travel plans for May", "Mar 9"},
    };
    painter.setFont(screenFont(14));
    for (qsizetype index = 0; index < messages.size(); ++index) {
        const int y = 110 + int(index) * 40;
        if (index % 2 == 1) {
            painter.fillRect(QRect(221, y - 24, 979, 40), QColor(252, 252, 252));
        }
        painter.setPen(QPen(QColor(120, 120, 130), 1.5));
        painter.drawEllipse(QRect(236, y - 14, 16, 16));
        painter.setPen(QColor(25, 25, 25));
        painter.drawText(QPoint(266, y), messages.at(index).at(0));
        painter.drawText(QPoint(450, y), messages.at(index).at(1));
        painter.drawText(QPoint(1080, y), messages.at(index).at(2));
    }
    // A labelled field and a button at the bottom.
    painter.setPen(QColor(25, 25, 25));
    painter.drawText(QPoint(250, 440), QStringLiteral("To:"));
    painter.setPen(QColor(170, 170, 180));
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(290, 420, 560, 28));
    painter.setPen(QColor(25, 25, 25));
    painter.drawText(QPoint(298, 440), QStringLiteral("team@example.org"));
    painter.setBrush(QColor(52, 120, 246));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(1040, 640, 120, 34), 6, 6);
    painter.setPen(Qt::white);
    painter.drawText(QRect(1040, 640, 120, 34), Qt::AlignCenter, QStringLiteral("Send"));
    return image;
}

// A terminal of 1200×700 pixels at scale 1: a shell prompt, a listing and a page of C++
// code in a monospace font, light text on a dark ground with coloured keywords.
inline QImage terminalWithCodeImage() {
    QImage image(1200, 700, QImage::Format_RGB32);
    image.fill(QColor(30, 32, 36));
    QPainter painter(&image);
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(14);
    painter.setFont(font);
    const QStringList lines{
        "user@desk:~/src/atlas$ git status --short",
        " M src/core/Parser.cpp",
        "?? notes/todo.txt",
        "user@desk:~/src/atlas$ cat src/core/Parser.cpp | head -24",
        "#include \"core/Parser.h\"",
        "",
        "namespace atlas {",
        "",
        "// Splits a line into its fields; quoted fields keep their commas.",
        "std::vector<std::string> Parser::fields(const std::string& line) const {",
        "    std::vector<std::string> result;",
        "    std::string current;",
        "    bool quoted = false;",
        "    for (char c : line) {",
        "        if (c == '\"') {",
        "            quoted = !quoted;",
        "        } else if (c == ',' && !quoted) {",
        "            result.push_back(current);",
        "            current.clear();",
        "        } else {",
        "            current += c;",
        "        }",
        "    }",
        "    result.push_back(current);",
        "    return result;",
        "}",
        "",
        "} // namespace atlas",
        "user@desk:~/src/atlas$ make -j8 2>&1 | tail -2",
        "[ 98%] Linking CXX executable atlas",
        "[100%] Built target atlas",
    };
    const QFontMetrics metrics(font);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString& line = lines.at(index);
        const bool prompt = line.startsWith(QLatin1String("user@"));
        const bool comment = line.trimmed().startsWith(QLatin1String("//"));
        painter.setPen(prompt    ? QColor(120, 220, 120)
                       : comment ? QColor(140, 150, 160)
                                 : QColor(220, 220, 215));
        painter.drawText(QPoint(12, 20 + int(index) * (metrics.lineSpacing() + 2)), line);
    }
    return image;
}

} // namespace corvalo::testing
