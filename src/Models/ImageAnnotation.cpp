#include "Models/ImageAnnotation.h"

#include "Models/ImageAnnotationGeometry.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace corvalo {

namespace {

double clampedComponent(double value) {
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    return std::min(value, 1.0);
}

bool finitePoint(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

QString rawValue(ImageAnnotationKind kind) {
    switch (kind) {
    case ImageAnnotationKind::text:
        return QStringLiteral("text");
    case ImageAnnotationKind::ellipse:
        return QStringLiteral("ellipse");
    case ImageAnnotationKind::rectangle:
        return QStringLiteral("rectangle");
    case ImageAnnotationKind::pen:
        return QStringLiteral("pen");
    case ImageAnnotationKind::line:
        return QStringLiteral("line");
    case ImageAnnotationKind::arrow:
        return QStringLiteral("arrow");
    case ImageAnnotationKind::doubleArrow:
        return QStringLiteral("doubleArrow");
    }
    return {};
}

std::optional<ImageAnnotationKind> imageAnnotationKind(const QString& value) {
    for (ImageAnnotationKind kind : allImageAnnotationKinds) {
        if (rawValue(kind) == value) {
            return kind;
        }
    }
    return std::nullopt;
}

bool isConnector(ImageAnnotationKind kind) {
    return kind == ImageAnnotationKind::line || kind == ImageAnnotationKind::arrow ||
           kind == ImageAnnotationKind::doubleArrow;
}

bool isPointBased(ImageAnnotationKind kind) {
    return kind == ImageAnnotationKind::pen || isConnector(kind);
}

ImageAnnotationColor::ImageAnnotationColor(double red, double green, double blue)
    : m_red(clampedComponent(red)), m_green(clampedComponent(green)), m_blue(clampedComponent(blue)) {}

std::optional<ImageAnnotation> ImageAnnotation::pen(const QList<QPointF>& points,
                                                    const ImageAnnotationColor& color, double lineWidth) {
    if (points.isEmpty() || points.size() > maximumPenPoints || !std::isfinite(lineWidth) ||
        !(lineWidth > 0)) {
        return std::nullopt;
    }
    if (!std::all_of(points.cbegin(), points.cend(), finitePoint)) {
        return std::nullopt;
    }
    qreal minX = points.first().x();
    qreal maxX = minX;
    qreal minY = points.first().y();
    qreal maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const qreal width = std::max(maxX - minX, 1.0);
    const qreal height = std::max(maxY - minY, 1.0);
    if (!std::isfinite(width) || !std::isfinite(height)) {
        return std::nullopt;
    }
    ImageAnnotation annotation;
    annotation.id = QUuid::createUuid();
    annotation.kind = ImageAnnotationKind::pen;
    annotation.rect = QRectF(minX, minY, width, height);
    annotation.color = color;
    annotation.filled = false;
    annotation.lineWidth = lineWidth;
    annotation.fontSize = 24;
    annotation.points.reserve(points.size());
    for (const QPointF& p : points) {
        annotation.points.append(QPointF((p.x() - minX) / width, (p.y() - minY) / height));
    }
    return annotation;
}

std::optional<QList<QPointF>> ImageAnnotation::nativePoints() const {
    if (!isPointBased(kind) || points.isEmpty() || points.size() > maximumPenPoints) {
        return std::nullopt;
    }
    const QRectF r = rect.normalized();
    if (!std::isfinite(r.left()) || !std::isfinite(r.right()) || !std::isfinite(r.top()) ||
        !std::isfinite(r.bottom()) || !std::isfinite(r.width()) || !std::isfinite(r.height()) ||
        !(r.width() > 0) || !(r.height() > 0)) {
        return std::nullopt;
    }
    QList<QPointF> result;
    result.reserve(points.size());
    for (const QPointF& p : points) {
        if (!finitePoint(p) || p.x() < 0 || p.x() > 1 || p.y() < 0 || p.y() > 1) {
            return std::nullopt;
        }
        result.append(QPointF(r.left() + p.x() * r.width(), r.top() + p.y() * r.height()));
    }
    return result;
}

std::optional<QRectF> ImageAnnotation::nativeContentBounds() const {
    const auto native = nativePoints();
    if (!native || native->isEmpty()) {
        return std::nullopt;
    }
    qreal minX = native->first().x();
    qreal maxX = minX;
    qreal minY = native->first().y();
    qreal maxY = minY;
    for (const QPointF& p : *native) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) {
        return std::nullopt;
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

std::optional<QPainterPath> ImageAnnotation::penPath() const {
    if (kind != ImageAnnotationKind::pen) {
        return std::nullopt;
    }
    const auto native = nativePoints();
    if (!native) {
        return std::nullopt;
    }
    QPainterPath path;
    path.reserve(native->size());
    path.moveTo(native->first());
    for (qsizetype i = 1; i < native->size(); ++i) {
        path.lineTo(native->at(i));
    }
    return path;
}

std::optional<QPainterPath> ImageAnnotation::connectorPath() const {
    if (!isConnector(kind) || !std::isfinite(lineWidth) || !(lineWidth > 0)) {
        return std::nullopt;
    }
    const auto native = nativePoints();
    if (!native || native->size() != 2) {
        return std::nullopt;
    }
    const QPointF S = native->at(0);
    const QPointF E = native->at(1);
    const qreal L = std::hypot(E.x() - S.x(), E.y() - S.y());
    if (!std::isfinite(L)) {
        return std::nullopt;
    }
    QPainterPath path;
    path.moveTo(S);
    path.lineTo(E);
    if (kind == ImageAnnotationKind::line || !(L > 0)) {
        return path;
    }
    const qreal k = kind == ImageAnnotationKind::arrow ? 0.5 : 0.35;
    const qreal h = std::min(L * k, std::max(8.0, 3 * lineWidth));
    const qreal w = 0.55 * h;
    const auto addHead = [&](QPointF tip, QPointF direction) {
        // `direction` points from the tip back along the shaft.
        const QPointF base = tip + h * direction;
        path.moveTo(base.x() - direction.y() * w, base.y() + direction.x() * w);
        path.lineTo(tip);
        path.lineTo(base.x() + direction.y() * w, base.y() - direction.x() * w);
    };
    addHead(E, QPointF((S.x() - E.x()) / L, (S.y() - E.y()) / L));
    if (kind == ImageAnnotationKind::doubleArrow) {
        addHead(S, QPointF((E.x() - S.x()) / L, (E.y() - S.y()) / L));
    }
    return path;
}

bool ImageAnnotation::containsConnectorPoint(QPointF point, double tolerance) const {
    if (!finitePoint(point) || !std::isfinite(tolerance) || !std::isfinite(lineWidth) || !(lineWidth > 0)) {
        return false;
    }
    const auto path = connectorPath();
    if (!path) {
        return false;
    }
    const double t = std::max(tolerance, 0.0);
    const auto native = nativePoints();
    const QPointF S = native->at(0);
    const QPointF E = native->at(1);
    if (ImageAnnotationGeometry::exactlyEqual(S, E)) {
        return std::hypot(point.x() - S.x(), point.y() - S.y()) <= t + lineWidth / 2;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(2 * t + lineWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    QPainterPath outline = stroker.createStroke(*path);
    outline.setFillRule(Qt::WindingFill);
    return outline.contains(point);
}

ImageAnnotation ImageAnnotation::moved(QPointF delta, QSizeF imageSize) const {
    const qreal W = imageSize.width();
    const qreal H = imageSize.height();
    const auto bounds = nativeContentBounds();
    if (bounds && std::isfinite(W) && std::isfinite(H) && W > 0 && H > 0 && bounds->width() <= W &&
        bounds->height() <= H && bounds->left() <= W && bounds->right() >= 0 && bounds->top() <= H &&
        bounds->bottom() >= 0) {
        qreal dx = std::isfinite(delta.x()) ? delta.x() : 0;
        dx = std::min(std::max(dx, -bounds->left()), W - bounds->right());
        qreal dy = std::isfinite(delta.y()) ? delta.y() : 0;
        dy = std::min(std::max(dy, -bounds->top()), H - bounds->bottom());
        ImageAnnotation result = *this;
        result.rect.translate(dx, dy);
        return result;
    }
    ImageAnnotation result = *this;
    result.rect = ImageAnnotationGeometry::moved(rect, delta, imageSize);
    return result;
}

QRectF ImageAnnotation::clampedRect(QSizeF imageSize) const {
    const qreal W = imageSize.width();
    const qreal H = imageSize.height();
    if (!std::isfinite(W) || !std::isfinite(H) || !(W > 0) || !(H > 0)) {
        return QRectF(0, 0, 0, 0);
    }
    const QRectF r = rect.normalized();
    qreal w = std::isfinite(r.width()) ? r.width() : 1;
    w = std::min(std::max(w, 1.0), W);
    qreal h = std::isfinite(r.height()) ? r.height() : 1;
    h = std::min(std::max(h, 1.0), H);
    qreal x = std::isfinite(r.left()) ? r.left() : 0;
    x = std::min(std::max(x, 0.0), W - w);
    qreal y = std::isfinite(r.top()) ? r.top() : 0;
    y = std::min(std::max(y, 0.0), H - h);
    return QRectF(x, y, w, h);
}

ImageAnnotation ImageAnnotation::clamped(QSizeF imageSize) const {
    if (!nativeContentBounds()) {
        ImageAnnotation result = *this;
        result.rect = clampedRect(imageSize);
        return result;
    }
    return moved(QPointF(0, 0), imageSize);
}

ImageAnnotation ImageAnnotation::penMapping(const QRectF& source, const QRectF& target) const {
    if (ImageAnnotationGeometry::exactlyEqual(source, target)) {
        return *this;
    }
    const auto native = nativePoints();
    if (!native) {
        return *this;
    }
    const QRectF s = source.normalized();
    const QRectF t = target.normalized();
    QList<QPointF> mapped;
    mapped.reserve(native->size());
    for (const QPointF& p : *native) {
        const qreal x = s.width() > 0 ? t.left() + (p.x() - s.left()) / s.width() * t.width() : p.x();
        const qreal y = s.height() > 0 ? t.top() + (p.y() - s.top()) / s.height() * t.height() : p.y();
        mapped.append(QPointF(x, y));
    }
    const auto rebuilt = pen(mapped, color, lineWidth);
    if (!rebuilt) {
        return *this;
    }
    ImageAnnotation result = *this;
    result.rect = rebuilt->rect;
    result.points = rebuilt->points;
    return result;
}

bool operator==(const ImageAnnotation& a, const ImageAnnotation& b) {
    if (a.id != b.id || a.kind != b.kind || !ImageAnnotationGeometry::exactlyEqual(a.rect, b.rect) ||
        a.text != b.text || !(a.color == b.color) || a.filled != b.filled || a.lineWidth != b.lineWidth ||
        a.fontSize != b.fontSize || a.points.size() != b.points.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.points.size(); ++i) {
        if (!ImageAnnotationGeometry::exactlyEqual(a.points.at(i), b.points.at(i))) {
            return false;
        }
    }
    return true;
}

} // namespace corvalo
