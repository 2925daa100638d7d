#include "UI/SymbolTile.h"

#include "UI/Library/TintedSymbol.h"
#include "UI/SemanticColors.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace corvalo {

void SymbolTile::paint(QPainter& painter, const QRect& frame) const {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(frame), cornerRadius, cornerRadius);
    painter.fillPath(clip, SemanticColors::withAlpha(tint, 0.10));
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = tintedSymbol(symbol, symbolSize, tint, ratio);
    painter.drawPixmap(
        QPoint(frame.center().x() - symbolSize / 2 + 1, frame.center().y() - symbolSize / 2 + 1), pixmap);
}

} // namespace corvalo
