#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>

namespace corvalo {

// Where the selection overlay draws its parts on one screen, in the screen's own points
// (origin at its top-left corner, y growing downward).
namespace SelectionOverlayLayout {

// Darkening of everything outside the selection.
constexpr qreal dimmingAlpha = 0.42;

// The instruction banner, centred, its top edge 28 points below the top of the
// screen's safe area (a negative inset counts as none), and never reaching below the
// screen's bottom. `textSize` is the instruction's measured size.
QRectF bannerRect(const QRectF& bounds, const QSizeF& textSize, qreal topSafeAreaInset);

// "320 × 200": the selection's width and height truncated to whole points.
QString sizeLabelText(const QRectF& selection);
// The size label's top-left corner: 6 points below the selection, but never closer
// than 4 points to the bottom of the screen.
QPointF sizeLabelOrigin(const QRectF& selection, qreal textHeight, const QRectF& bounds);

// The caption box of a highlighted area: at its top-left, its top 16 points below the
// area's top, unless the area is too low for it, then 10 points above its bottom.
QRectF highlightCaptionBox(const QRectF& area, const QSizeF& textSize);

// The crosshair's horizontal and vertical line through the point, on pixel centres.
qreal crosshairLineCoordinate(qreal value);
// The two 5-point bands the crosshair at the point covers: horizontal, then vertical.
std::array<QRectF, 2> crosshairBands(const QPointF& point, const QRectF& bounds);

} // namespace SelectionOverlayLayout

} // namespace corvalo
