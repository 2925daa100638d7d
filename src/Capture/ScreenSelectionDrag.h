#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>

namespace corvalo {

// The drag of one screen of the selection overlay, in that screen's own points (origin
// at its top-left corner). A drag belongs to the screen it began on: its corner is kept
// inside that screen, and a release reports a selection of at least 4 × 4 whole points,
// or resets so that the user may drag again.
class ScreenSelectionDrag {
public:
    static constexpr int minimumSide = 4;

    explicit ScreenSelectionDrag(const QRectF& bounds) : m_bounds(bounds) {}

    // Starts a drag at the point; false, and nothing changed, outside the bounds.
    bool press(const QPointF& point);
    // Moves the drag's corner; nothing without a drag or after a valid release.
    void move(const QPointF& point);
    // Ends the drag: the selection rounded outward to whole points and kept inside the
    // bounds, when it is large enough. A smaller one resets the drag. Nothing without a
    // drag or after a valid release.
    std::optional<QRect> release(const QPointF& point);
    // Forgets the drag.
    void reset();

    QRectF bounds() const { return m_bounds; }
    const std::optional<QPointF>& startPoint() const { return m_startPoint; }
    const std::optional<QPointF>& currentPoint() const { return m_currentPoint; }
    bool didEndDrag() const { return m_didEndDrag; }
    // The unrounded rectangle of the drag so far; empty without a drag.
    QRectF selectionRect() const;

private:
    QPointF clamped(const QPointF& point) const;

    QRectF m_bounds;
    std::optional<QPointF> m_startPoint;
    std::optional<QPointF> m_currentPoint;
    bool m_didEndDrag = false;
};

} // namespace corvalo
