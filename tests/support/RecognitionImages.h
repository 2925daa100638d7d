#pragma once

#include <QColor>
#include <QFont>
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

} // namespace corvalo::testing
