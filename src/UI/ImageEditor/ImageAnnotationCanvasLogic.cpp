#include "UI/ImageEditor/ImageAnnotationCanvasLogic.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace corvalo::ImageAnnotationCanvasLogic {

namespace Geometry = ImageAnnotationGeometry;
using Handle = ImageAnnotationResizeHandle;

namespace {

// Left and top edges included, right and bottom excluded.
bool inSquare(QPointF p, QPointF centre) {
    const qreal half = handleSize / 2;
    return p.x() >= centre.x() - half && p.x() < centre.x() + half && p.y() >= centre.y() - half &&
           p.y() < centre.y() + half;
}

QRectF viewBox(const QRectF& rect, const QRectF& fitted, QSizeF imageSize) {
    return Geometry::viewRect(rect, fitted, imageSize);
}

} // namespace

QRectF fittedRect(QSizeF imageSize, const QRectF& bounds) {
    const qreal W = imageSize.width();
    const qreal H = imageSize.height();
    if (!(W > 0) || !(H > 0) || !(bounds.width() > 0) || !(bounds.height() > 0)) {
        return QRectF(0, 0, 0, 0);
    }
    const qreal scale = std::min(bounds.width() / W, bounds.height() / H);
    QRectF fitted(0, 0, W * scale, H * scale);
    fitted.moveCenter(bounds.center());
    return fitted;
}

QPointF imagePoint(QPointF p, const QRectF& fitted, QSizeF imageSize, bool clamp) {
    if (!(fitted.width() > 0) || !(fitted.height() > 0)) {
        return QPointF(0, 0);
    }
    qreal x = imageSize.width() * (p.x() - fitted.left()) / fitted.width();
    qreal y = imageSize.height() * (p.y() - fitted.top()) / fitted.height();
    if (clamp) {
        x = std::clamp(x, 0.0, imageSize.width());
        y = std::clamp(y, 0.0, imageSize.height());
    }
    return QPointF(x, y);
}

QPointF viewPoint(QPointF p, const QRectF& fitted, QSizeF imageSize) {
    return Geometry::viewRect(QRectF(p, QSizeF(0, 0)), fitted, imageSize).topLeft();
}

QList<Handle> resizeHandles(const ImageAnnotation& annotation) {
    const QList<Handle> all(allResizeHandles.begin(), allResizeHandles.end());
    if (annotation.kind != ImageAnnotationKind::pen) {
        return all;
    }
    const auto bounds = annotation.nativeContentBounds();
    if (!bounds) {
        return all;
    }
    if (bounds->width() == 0 && bounds->height() == 0) {
        return {};
    }
    if (bounds->width() == 0) {
        return {Handle::top, Handle::bottom};
    }
    if (bounds->height() == 0) {
        return {Handle::left, Handle::right};
    }
    return all;
}

QRectF selectionBounds(const ImageAnnotation& annotation) {
    return annotation.nativeContentBounds().value_or(annotation.rect);
}

std::optional<std::pair<QPointF, QPointF>> connectorEnds(const ImageAnnotation& annotation) {
    if (!isConnector(annotation.kind)) {
        return std::nullopt;
    }
    const auto points = annotation.nativePoints();
    if (!points || points->size() != 2) {
        return std::nullopt;
    }
    return std::make_pair(points->at(0), points->at(1));
}

std::optional<int> hitEndpoint(QPointF p, const ImageAnnotation& annotation, const QRectF& fitted,
                               QSizeF imageSize) {
    const auto ends = connectorEnds(annotation);
    if (!ends) {
        return std::nullopt;
    }
    if (inSquare(p, viewPoint(ends->second, fitted, imageSize))) {
        return 1;
    }
    if (inSquare(p, viewPoint(ends->first, fitted, imageSize))) {
        return 0;
    }
    return std::nullopt;
}

std::optional<Handle> hitHandle(QPointF p, const ImageAnnotation& annotation, const QRectF& fitted,
                                QSizeF imageSize) {
    const QRectF r = viewBox(selectionBounds(annotation), fitted, imageSize);
    std::optional<Handle> best;
    qreal bestDistance = 0;
    for (Handle handle : resizeHandles(annotation)) {
        const QPointF point = Geometry::handlePoint(handle, r);
        if (!inSquare(p, point)) {
            continue;
        }
        const qreal distance = std::hypot(p.x() - point.x(), p.y() - point.y());
        if (!best || distance < bestDistance) {
            best = handle;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<ImageAnnotation> hitAnnotation(QPointF q, const QList<ImageAnnotation>& annotations,
                                             const QRectF& fitted, QSizeF imageSize) {
    const qreal tolerance = imageSize.width() > 0 ? 5 * imageSize.width() / std::max(fitted.width(), 1.0) : 0;
    for (auto it = annotations.crbegin(); it != annotations.crend(); ++it) {
        const ImageAnnotation& a = *it;
        if (isConnector(a.kind)) {
            if (a.containsConnectorPoint(q, tolerance)) {
                return a;
            }
            continue;
        }
        if (a.kind == ImageAnnotationKind::pen) {
            const auto points = a.nativePoints();
            if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || !std::isfinite(tolerance) ||
                !std::isfinite(a.lineWidth) || !(a.lineWidth > 0) || !points) {
                continue;
            }
            const qreal radius = std::max(tolerance, 0.0) + a.lineWidth / 2;
            if (a.points.size() == 1) {
                if (std::hypot(q.x() - points->first().x(), q.y() - points->first().y()) <= radius) {
                    return a;
                }
                continue;
            }
            QPainterPath path;
            path.moveTo(points->first());
            for (qsizetype i = 1; i < points->size(); ++i) {
                path.lineTo(points->at(i));
            }
            QPainterPathStroker stroker;
            stroker.setWidth(2 * radius);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setMiterLimit(10);
            QPainterPath outline = stroker.createStroke(path);
            outline.setFillRule(Qt::WindingFill);
            if (outline.contains(q)) {
                return a;
            }
            continue;
        }
        const QRectF r = a.rect.normalized();
        if (q.x() >= r.left() && q.x() < r.right() && q.y() >= r.top() && q.y() < r.bottom()) {
            return a;
        }
    }
    return std::nullopt;
}

QRectF freeResize(const QRectF& rect, Handle handle, QPointF target, QSizeF imageSize, qreal minimum) {
    const QRectF r = rect.normalized();
    qreal minX = r.left();
    qreal maxX = r.right();
    qreal minY = r.top();
    qreal maxY = r.bottom();
    const qreal W = imageSize.width();
    const qreal H = imageSize.height();
    const qreal cx = std::clamp(target.x(), 0.0, W);
    const qreal cy = std::clamp(target.y(), 0.0, H);
    if (handle == Handle::topRight || handle == Handle::right || handle == Handle::bottomRight) {
        maxX = std::max(minX + minimum, cx);
    }
    if (handle == Handle::topLeft || handle == Handle::bottomLeft || handle == Handle::left) {
        minX = std::min(maxX - minimum, cx);
    }
    if (handle == Handle::topLeft || handle == Handle::top || handle == Handle::topRight) {
        minY = std::min(maxY - minimum, cy);
    }
    if (handle == Handle::bottomRight || handle == Handle::bottom || handle == Handle::bottomLeft) {
        maxY = std::max(minY + minimum, cy);
    }
    const qreal x0 = std::max(minX, 0.0);
    const qreal y0 = std::max(minY, 0.0);
    return QRectF(x0, y0, std::min(maxX, W) - x0, std::min(maxY, H) - y0);
}

void appendStrokePoint(QList<QPointF>& stroke, QPointF q, bool final, qreal minimumDistance) {
    if (stroke.isEmpty()) {
        return;
    }
    const QPointF last = stroke.last();
    if (Geometry::exactlyEqual(last, q)) {
        return;
    }
    if (!final && std::hypot(q.x() - last.x(), q.y() - last.y()) < minimumDistance) {
        return;
    }
    if (stroke.size() >= ImageAnnotation::maximumPenPoints) {
        QList<QPointF> thinned;
        thinned.reserve(stroke.size() / 2 + 2);
        for (qsizetype i = 0; i < stroke.size() - 1; i += 2) {
            thinned.append(stroke.at(i));
        }
        thinned.append(stroke.last());
        stroke = thinned;
    }
    stroke.append(q);
}

void Drag::update(QPointF p, bool shift, QSizeF imageSize) {
    const qreal W = imageSize.width();
    const qreal H = imageSize.height();
    const QPointF c(std::clamp(p.x(), 0.0, W), std::clamp(p.y(), 0.0, H));
    const ImageAnnotation& A = original;
    switch (kind) {
    case Kind::move:
        preview = A.moved(c - start, imageSize);
        break;
    case Kind::endpoint: {
        const auto ends = connectorEnds(A);
        if (!ends) {
            return; // left exactly as it was
        }
        const QPointF fixed = endpoint == 0 ? ends->second : ends->first;
        const QPointF moved = shift ? Geometry::snappedEndpoint(p, fixed, imageSize) : c;
        const QPointF s = endpoint == 0 ? moved : ends->first;
        const QPointF e = endpoint == 1 ? moved : ends->second;
        preview = A;
        if (std::isfinite(std::hypot(e.x() - s.x(), e.y() - s.y()))) {
            if (auto rebuilt = ImageAnnotation::pen({s, e}, A.color, A.lineWidth)) {
                rebuilt->kind = A.kind;
                rebuilt->id = id;
                preview = *rebuilt;
            }
        }
        break;
    }
    case Kind::resize: {
        const QRectF b = selectionBounds(A);
        const QPointF t = p + Geometry::handlePoint(handle, b) - start;
        if (A.kind == ImageAnnotationKind::pen) {
            const auto cb = A.nativeContentBounds();
            if (!cb || (cb->width() <= 0 && cb->height() <= 0)) {
                preview = A;
                break;
            }
            const QRectF n = shift && cb->width() > 0 && cb->height() > 0
                                 ? Geometry::aspectResized(*cb, handle, t, imageSize, 0)
                                 : freeResize(*cb, handle, t, imageSize, 0);
            preview = A.penMapping(*cb, n);
        } else {
            preview = A;
            preview.rect = shift ? Geometry::aspectResized(A.rect, handle, t, imageSize, 1.0)
                                 : freeResize(A.rect, handle, t, imageSize, 1);
        }
        break;
    }
    }
    lastPoint = p;
}

} // namespace corvalo::ImageAnnotationCanvasLogic
