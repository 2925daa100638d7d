#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace corvalo {

// A symbol's icon drawn in one colour (the tint, or the text colour of a button), at a
// size in device-independent pixels for a screen of the given pixel ratio. The recent
// few are kept, since rows and buttons draw the same symbols again and again. A null
// pixmap for an unknown symbol. Main thread only.
QPixmap tintedSymbol(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio);

} // namespace corvalo
