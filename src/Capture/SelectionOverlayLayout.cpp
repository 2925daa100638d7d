#include "Capture/SelectionOverlayLayout.h"

#include <algorithm>
#include <cmath>

namespace corvalo::SelectionOverlayLayout {

QRectF bannerRect(const QRectF& bounds, const QSizeF& textSize, qreal topSafeAreaInset) {
    const qreal width = textSize.width() + 28;
    const qreal height = textSize.height() + 14;
    const qreal topOffset = topSafeAreaInset >= 0 ? topSafeAreaInset + 28 : 28;
    const qreal top = std::min(bounds.top() + topOffset, bounds.top() + bounds.height() - height);
    return QRectF(bounds.center().x() - width / 2, top, width, height);
}

QString sizeLabelText(const QRectF& selection) {
    return QStringLiteral("%1 \u00D7 %2")
        .arg(static_cast<qint64>(std::trunc(selection.width())))
        .arg(static_cast<qint64>(std::trunc(selection.height())));
}

QPointF sizeLabelOrigin(const QRectF& selection, qreal textHeight, const QRectF& bounds) {
    const qreal below = selection.top() + selection.height() + 6;
    const qreal lowest = bounds.top() + bounds.height() - 4 - textHeight;
    return QPointF(selection.left(), std::min(below, lowest));
}

QRectF highlightCaptionBox(const QRectF& area, const QSizeF& textSize) {
    const qreal width = textSize.width() + 24;
    const qreal height = textSize.height() + 14;
    const qreal areaBottom = area.top() + area.height();
    // The box's bottom: the higher of 10 points above the area's bottom and where a box
    // whose top is 16 points below the area's top ends.
    const qreal bottom = std::min(areaBottom - 10, area.top() + 16 + height);
    return QRectF(area.left() + 14, bottom - height, width, height);
}

qreal crosshairLineCoordinate(qreal value) {
    return std::round(value) + 0.5;
}

std::array<QRectF, 2> crosshairBands(const QPointF& point, const QRectF& bounds) {
    return {QRectF(bounds.left(), std::round(point.y()) - 2, bounds.width(), 5),
            QRectF(std::round(point.x()) - 2, bounds.top(), 5, bounds.height())};
}

} // namespace corvalo::SelectionOverlayLayout
