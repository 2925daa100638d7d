#pragma once

#include "Models/ImageAnnotation.h"
#include "Models/ImageAnnotationGeometry.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace corvalo {

// The canvas's rules without the widget: where the image is shown in the view, how view
// points map to image pixels, what lies under the pointer, and how a drag or a pen stroke
// reshapes an annotation. View points and image pixels both grow rightwards and down.
namespace ImageAnnotationCanvasLogic {

inline constexpr qreal handleSize = 8; // view points: every handle square and endpoint circle

// The image aspect-fitted and centred in the view's bounds; empty without an image.
QRectF fittedRect(QSizeF imageSize, const QRectF& bounds);
// A view point in image pixels, limited to the image when `clamp` is set.
QPointF imagePoint(QPointF viewPoint, const QRectF& fitted, QSizeF imageSize, bool clamp);
QPointF viewPoint(QPointF imagePoint, const QRectF& fitted, QSizeF imageSize);

// The handles a selected annotation shows: all eight, fewer for a straight pen stroke.
QList<ImageAnnotationResizeHandle> resizeHandles(const ImageAnnotation& annotation);
// The box the selection outline and handles go round, in image pixels.
QRectF selectionBounds(const ImageAnnotation& annotation);
// The two endpoints of a connector in image pixels, when it has exactly two valid ones.
std::optional<std::pair<QPointF, QPointF>> connectorEnds(const ImageAnnotation& annotation);

// The endpoint (1, the end, before 0, the start) under a view point.
std::optional<int> hitEndpoint(QPointF viewPoint, const ImageAnnotation& annotation, const QRectF& fitted,
                               QSizeF imageSize);
// The handle under a view point; the nearest one where squares overlap.
std::optional<ImageAnnotationResizeHandle> hitHandle(QPointF viewPoint, const ImageAnnotation& annotation,
                                                     const QRectF& fitted, QSizeF imageSize);
// The topmost annotation under an image point, with 5 view points of tolerance for strokes.
std::optional<ImageAnnotation> hitAnnotation(QPointF imagePoint, const QList<ImageAnnotation>& annotations,
                                             const QRectF& fitted, QSizeF imageSize);

// A box resized by one handle to a point: the dragged edges follow, stop at the image's
// border and never come closer than `minimum` to the opposite edge.
QRectF freeResize(const QRectF& rect, ImageAnnotationResizeHandle handle, QPointF target, QSizeF imageSize,
                  qreal minimum);

// Adds a point to a pen stroke: repeated points and (unless final) moves shorter than
// `minimumDistance` are skipped; a stroke at 4096 points is thinned to half first.
void appendStrokePoint(QList<QPointF>& stroke, QPointF point, bool final, qreal minimumDistance);

// One mouse drag on an existing annotation.
struct Drag {
    enum class Kind { move, resize, endpoint };

    QUuid id;
    ImageAnnotation original;
    QPointF start; // image pixels
    Kind kind = Kind::move;
    ImageAnnotationResizeHandle handle = ImageAnnotationResizeHandle::bottomRight;
    int endpoint = 0;
    ImageAnnotation preview;
    std::optional<QPointF> lastPoint;

    // The preview for the pointer at `point` (image pixels, not clamped), recomputed
    // from the original each time; Shift keeps proportions or 45° directions.
    void update(QPointF point, bool shift, QSizeF imageSize);
};

} // namespace ImageAnnotationCanvasLogic
} // namespace corvalo
