#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace corvalo {

// The eight handles of a selected box, in drawing order round the box.
enum class ImageAnnotationResizeHandle {
    topLeft,
    top,
    topRight,
    right,
    bottomRight,
    bottom,
    bottomLeft,
    left
};

inline constexpr std::array<ImageAnnotationResizeHandle, 8> allResizeHandles = {
    ImageAnnotationResizeHandle::topLeft,     ImageAnnotationResizeHandle::top,
    ImageAnnotationResizeHandle::topRight,    ImageAnnotationResizeHandle::right,
    ImageAnnotationResizeHandle::bottomRight, ImageAnnotationResizeHandle::bottom,
    ImageAnnotationResizeHandle::bottomLeft,  ImageAnnotationResizeHandle::left};

// Pure placement rules of the image editor. Rectangles, points and sizes are image pixels,
// origin top left, y downwards; every rectangle is read in its normalised form.
namespace ImageAnnotationGeometry {

// The box moved by the delta and kept within the image; a box larger than the image
// shrinks to the image's side.
QRectF moved(const QRectF& rect, QPointF delta, QSizeF imageSize);

// A box in image pixels mapped into the view rectangle where the whole image is drawn.
QRectF viewRect(const QRectF& rect, const QRectF& fittedRect, QSizeF sourceSize);

QPointF handlePoint(ImageAnnotationResizeHandle handle, const QRectF& rect);
// The point that stays fixed while the handle is dragged proportionally.
QPointF anchorPoint(ImageAnnotationResizeHandle handle, const QRectF& rect);

// The box scaled about the handle's opposite point so that its handle follows the
// pointer as far as the image border allows, never below the minimum side, never mirrored.
QRectF aspectResized(const QRectF& rect, ImageAnnotationResizeHandle handle, QPointF pointer,
                     QSizeF imageSize, qreal minimumLength);

// The pointer projected onto the nearest 45-degree ray from the fixed endpoint, never
// beyond the image border.
QPointF snappedEndpoint(QPointF pointer, QPointF anchor, QSizeF imageSize);

// Exact comparisons: Qt's own operators compare with a tolerance.
inline bool exactlyEqual(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}
inline bool exactlyEqual(QPointF a, QPointF b) {
    return a.x() == b.x() && a.y() == b.y();
}

} // namespace ImageAnnotationGeometry
} // namespace corvalo
