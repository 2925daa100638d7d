#pragma once

#include "Capture/ScreenCaptureError.h"
#include "Models/Expected.h"
#include "Platform/ScreenGrabbing.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>

namespace corvalo {

// The smallest rectangle with whole-point origin and size that contains `rect`.
QRect roundedOutward(const QRectF& rect);

// The rectangle spanned by two points: origin at the smaller coordinates, size their
// distances.
QRectF spannedRect(const QPointF& a, const QPointF& b);

// Which display a capture is taken from: the one the rectangle overlaps most (positive
// width and height), the earlier one on equal areas; none when it overlaps none.
std::optional<qsizetype> captureDisplayIndex(const QRectF& rect, const QList<QRect>& frames);

// Screens of different scales meet at their pixels: a display's frame keeps its
// top-left corner where its pixels begin and has its size in points, so a point of one
// display is found on another through the pixel it falls on, not through the points.

// The desktop pixel of a point given in the display's own points (origin at its
// top-left corner).
QPointF desktopPixel(const CaptureDisplay& display, const QPointF& localPoint);
// The point, in the display's own points, that a desktop pixel position falls on.
QPointF displayLocalPoint(const CaptureDisplay& display, const QPointF& pixel);
// The display's size in its own pixels.
QSize displayPixelSize(const CaptureDisplay& display);
// The pixels a rectangle of the display's own whole points covers: each edge at the
// nearest pixel, kept within the display's pixels (its last point may end past its last
// pixel: 1024 pixels at scale 1.5 are 682⅔ points).
QRect displayPixelRect(const CaptureDisplay& display, const QRect& localRect);
// The pointer cannot go past a display's last pixel column or row: a desktop pixel
// position on it stands for the display's far edge, so that a drag reaches that edge and
// the whole display can be selected. Any other position is returned as it is.
QPointF reachingFarEdges(const CaptureDisplay& display, const QPointF& pixel);
// The display whose pixels hold the pixel position; none between or beyond them.
std::optional<qsizetype> displayIndexHolding(const QPointF& pixel, const QList<CaptureDisplay>& displays);

// How one rectangle is captured: from which display, the part on that display rounded
// outward to whole points (global and relative to the display), and the image's size:
// the display's pixels that part covers.
struct CapturePlan {
    qsizetype displayIndex = 0;
    QRect clippedRect;
    QRect localRect;
    QSize outputSize;

    friend bool operator==(const CapturePlan&, const CapturePlan&) = default;
};

// noDisplay when the rectangle overlaps no display, or its part on the chosen one is
// narrower or lower than a point.
Expected<CapturePlan, ScreenCaptureError> capturePlan(const QRectF& rect,
                                                      const QList<CaptureDisplay>& displays);

} // namespace corvalo
