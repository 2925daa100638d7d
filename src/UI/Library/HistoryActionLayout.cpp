#include "UI/Library/HistoryActionLayout.h"

#include <algorithm>
#include <cmath>

namespace corvalo {

QList<QSizeF> HistoryActionLayout::measuredSizes(const QList<Child>& children, qreal width) {
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (const Child& child : children) {
        sizes.append(child.sizeForWidth(std::min(child.idealSize().width(), width)));
    }
    return sizes;
}

QList<QRectF> HistoryActionLayout::frames(const QList<QSizeF>& sizes, qreal width) const {
    QList<QRectF> frames;
    frames.reserve(sizes.size());
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        const QSizeF& size = sizes.at(index);
        // An item that ends exactly at the width still fits.
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + m_spacing;
            x = 0;
            rowHeight = 0;
        }
        const bool isLast = index == sizes.size() - 1;
        if (isLast && m_trailingLastAction && x <= width - size.width()) {
            x = width - size.width();
        }
        frames.append(QRectF(QPointF(x, y), size));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + m_spacing;
    }
    return frames;
}

QSizeF HistoryActionLayout::sizeThatFits(std::optional<qreal> proposedWidth,
                                         const QList<Child>& children) const {
    qreal width = 0;
    if (proposedWidth && std::isfinite(*proposedWidth)) {
        width = std::max<qreal>(0, *proposedWidth);
    } else if (!children.isEmpty()) {
        for (const Child& child : children) {
            width += child.idealSize().width();
        }
        width += m_spacing * qreal(children.size() - 1);
    }
    qreal height = 0;
    for (const QRectF& frame : frames(measuredSizes(children, width), width)) {
        height = std::max(height, frame.bottom());
    }
    return QSizeF(width, height);
}

QList<QRectF> HistoryActionLayout::placements(const QRectF& bounds, const QList<Child>& children) const {
    QList<QRectF> placed = frames(measuredSizes(children, bounds.width()), bounds.width());
    for (QRectF& frame : placed) {
        frame.translate(bounds.topLeft());
    }
    return placed;
}

} // namespace corvalo
