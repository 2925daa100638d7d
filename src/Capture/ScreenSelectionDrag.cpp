#include "Capture/ScreenSelectionDrag.h"

#include "Capture/CaptureGeometry.h"

#include <algorithm>

namespace corvalo {

bool ScreenSelectionDrag::press(const QPointF& point) {
    if (!m_bounds.contains(point)) {
        return false;
    }
    m_startPoint = point;
    m_currentPoint = point;
    m_didEndDrag = false;
    return true;
}

void ScreenSelectionDrag::move(const QPointF& point) {
    if (!m_startPoint || m_didEndDrag) {
        return;
    }
    m_currentPoint = clamped(point);
}

std::optional<QRect> ScreenSelectionDrag::release(const QPointF& point) {
    if (!m_startPoint || m_didEndDrag) {
        return std::nullopt;
    }
    m_didEndDrag = true;
    m_currentPoint = clamped(point);
    const QRect selection =
        roundedOutward(spannedRect(*m_startPoint, *m_currentPoint)).intersected(roundedOutward(m_bounds));
    if (selection.width() >= minimumSide && selection.height() >= minimumSide) {
        return selection;
    }
    reset();
    return std::nullopt;
}

void ScreenSelectionDrag::reset() {
    m_startPoint.reset();
    m_currentPoint.reset();
    m_didEndDrag = false;
}

QRectF ScreenSelectionDrag::selectionRect() const {
    if (!m_startPoint || !m_currentPoint) {
        return {};
    }
    return spannedRect(*m_startPoint, *m_currentPoint);
}

QPointF ScreenSelectionDrag::clamped(const QPointF& point) const {
    return QPointF(std::clamp(point.x(), m_bounds.left(), m_bounds.left() + m_bounds.width()),
                   std::clamp(point.y(), m_bounds.top(), m_bounds.top() + m_bounds.height()));
}

} // namespace corvalo
