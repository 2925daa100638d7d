#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace corvalo {

// What stands in for a picture that is not shown (still being read, unreadable, or too
// large to preview): a rounded box faintly filled with the tint, the symbol in its
// centre in the tint.
struct SymbolTile {
    QString symbol;
    QColor tint;
    qreal cornerRadius = 8;
    int symbolSize = 20;

    void paint(QPainter& painter, const QRect& frame) const;
};

} // namespace corvalo
