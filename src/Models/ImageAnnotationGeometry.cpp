#include "Models/ImageAnnotationGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvalo::ImageAnnotationGeometry {

namespace {

bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

QRectF moved(const QRectF& rect, QPointF delta, QSizeF imageSize) {
    const QRectF r = rect.normalized();
    const qreal W = imageSize.width();
    const qreal H = imageSize.height();
    const qreal w = std::min(r.width(), W);
    const qreal h = std::min(r.height(), H);
    qreal x = r.left() + delta.x();
    if (x <= 0) {
        x = 0;
    }
    x = std::min(x, std::max(W - w, 0.0));
    qreal y = r.top() + delta.y();
    if (y <= 0) {
        y = 0;
    }
    y = std::min(y, std::max(H - h, 0.0));
    return QRectF(x, y, w, h);
}

QRectF viewRect(const QRectF& rect, const QRectF& fitted, QSizeF sourceSize) {
    const qreal W = sourceSize.width();
    const qreal H = sourceSize.height();
    if (!(W > 0) || !(H > 0)) {
        return QRectF(0, 0, 0, 0);
    }
    return QRectF(fitted.left() + rect.left() / W * fitted.width(),
                  fitted.top() + rect.top() / H * fitted.height(), rect.width() / W * fitted.width(),
                  rect.height() / H * fitted.height());
}

QPointF handlePoint(ImageAnnotationResizeHandle handle, const QRectF& rect) {
    const QRectF r = rect.normalized();
    const qreal midX = r.left() + r.width() / 2;
    const qreal midY = r.top() + r.height() / 2;
    switch (handle) {
    case ImageAnnotationResizeHandle::topLeft:
        return {r.left(), r.top()};
    case ImageAnnotationResizeHandle::top:
        return {midX, r.top()};
    case ImageAnnotationResizeHandle::topRight:
        return {r.right(), r.top()};
    case ImageAnnotationResizeHandle::right:
        return {r.right(), midY};
    case ImageAnnotationResizeHandle::bottomRight:
        return {r.right(), r.bottom()};
    case ImageAnnotationResizeHandle::bottom:
        return {midX, r.bottom()};
    case ImageAnnotationResizeHandle::bottomLeft:
        return {r.left(), r.bottom()};
    case ImageAnnotationResizeHandle::left:
        return {r.left(), midY};
    }
    return r.topLeft();
}

QPointF anchorPoint(ImageAnnotationResizeHandle handle, const QRectF& rect) {
    switch (handle) {
    case ImageAnnotationResizeHandle::topLeft:
        return handlePoint(ImageAnnotationResizeHandle::bottomRight, rect);
    case ImageAnnotationResizeHandle::top:
        return handlePoint(ImageAnnotationResizeHandle::bottom, rect);
    case ImageAnnotationResizeHandle::topRight:
        return handlePoint(ImageAnnotationResizeHandle::bottomLeft, rect);
    case ImageAnnotationResizeHandle::right:
        return handlePoint(ImageAnnotationResizeHandle::left, rect);
    case ImageAnnotationResizeHandle::bottomRight:
        return handlePoint(ImageAnnotationResizeHandle::topLeft, rect);
    case ImageAnnotationResizeHandle::bottom:
        return handlePoint(ImageAnnotationResizeHandle::top, rect);
    case ImageAnnotationResizeHandle::bottomLeft:
        return handlePoint(ImageAnnotationResizeHandle::topRight, rect);
    case ImageAnnotationResizeHandle::left:
        return handlePoint(ImageAnnotationResizeHandle::right, rect);
    }
    return rect.normalized().center();
}

QRectF aspectResized(const QRectF& rect, ImageAnnotationResizeHandle handle, QPointF pointer,
                     QSizeF imageSize, qreal minimumLength) {
    const QRectF u = rect.normalized();
    const qreal W = imageSize.width();
    const qreal H = imageSize.height();
    if (!finite(pointer) || !std::isfinite(W) || !std::isfinite(H) || !(W > 0) || !(H > 0) ||
        !std::isfinite(u.left()) || !std::isfinite(u.right()) || !std::isfinite(u.top()) ||
        !std::isfinite(u.bottom()) || !(u.width() > 0) || !(u.height() > 0)) {
        return u;
    }
    const QPointF A = anchorPoint(handle, u);
    if (!(A.x() >= 0 && A.x() <= W && A.y() >= 0 && A.y() <= H)) {
        return u;
    }
    const QPointF D = handlePoint(handle, u) - A;
    const qreal q = D.x() * D.x() + D.y() * D.y();
    if (!std::isfinite(q) || !(q > 0)) {
        return u;
    }
    const qreal sMin = std::max(minimumLength / u.width(), minimumLength / u.height());
    qreal sMax = std::numeric_limits<qreal>::infinity();
    const std::array<QPointF, 4> corners = {u.topLeft(), u.topRight(), u.bottomRight(), u.bottomLeft()};
    for (const QPointF& corner : corners) {
        const QPointF c = corner - A;
        if (c.x() > 0) {
            sMax = std::min(sMax, (W - A.x()) / c.x());
        } else if (c.x() < 0) {
            sMax = std::min(sMax, -A.x() / c.x());
        }
        if (c.y() > 0) {
            sMax = std::min(sMax, (H - A.y()) / c.y());
        } else if (c.y() < 0) {
            sMax = std::min(sMax, -A.y() / c.y());
        }
    }
    const qreal s = ((pointer.x() - A.x()) * D.x() + (pointer.y() - A.y()) * D.y()) / q;
    if (!std::isfinite(s) || !std::isfinite(sMin) || !std::isfinite(sMax) || sMin > sMax) {
        return u;
    }
    const qreal scale = std::min(std::max(s, sMin), sMax);
    qreal minX = std::numeric_limits<qreal>::infinity();
    qreal minY = minX;
    qreal maxX = -minX;
    qreal maxY = -minX;
    for (const QPointF& corner : corners) {
        const QPointF p = A + scale * (corner - A);
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QPointF snappedEndpoint(QPointF pointer, QPointF anchor, QSizeF imageSize) {
    if (!finite(anchor)) {
        return QPointF(0, 0);
    }
    const qreal W = imageSize.width();
    const qreal H = imageSize.height();
    if (!finite(pointer) || !std::isfinite(W) || !std::isfinite(H) || !(W > 0) || !(H > 0) ||
        anchor.x() < 0 || anchor.x() > W || anchor.y() < 0 || anchor.y() > H) {
        return anchor;
    }
    const QPointF d = pointer - anchor;
    if (!finite(d) || (d.x() == 0 && d.y() == 0)) {
        return anchor;
    }
    const qreal step = M_PI / 4;
    const qreal theta = std::round(std::atan2(d.y(), d.x()) / step) * step; // halves away from zero
    qreal c = std::cos(theta);
    qreal s = std::sin(theta);
    if (std::abs(c) < 1e-12) {
        c = 0;
    }
    if (std::abs(s) < 1e-12) {
        s = 0;
    }
    qreal length = d.x() * c + d.y() * s;
    if (length < 0) {
        length = 0;
    }
    if (!std::isfinite(length)) {
        return anchor;
    }
    qreal limit = std::numeric_limits<qreal>::infinity();
    if (c > 0) {
        limit = std::min(limit, (W - anchor.x()) / c);
    } else if (c < 0) {
        limit = std::min(limit, -anchor.x() / c);
    }
    if (s > 0) {
        limit = std::min(limit, (H - anchor.y()) / s);
    } else if (s < 0) {
        limit = std::min(limit, -anchor.y() / s);
    }
    length = std::max(std::min(length, limit), 0.0);
    return anchor + length * QPointF(c, s);
}

} // namespace corvalo::ImageAnnotationGeometry
