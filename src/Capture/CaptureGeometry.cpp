#include "Capture/CaptureGeometry.h"

#include <cmath>

namespace corvalo {

QRect roundedOutward(const QRectF& rect) {
    const QRectF normalized = rect.normalized();
    const auto left = static_cast<int>(std::floor(normalized.left()));
    const auto top = static_cast<int>(std::floor(normalized.top()));
    const auto right = static_cast<int>(std::ceil(normalized.left() + normalized.width()));
    const auto bottom = static_cast<int>(std::ceil(normalized.top() + normalized.height()));
    return QRect(left, top, right - left, bottom - top);
}

QRectF spannedRect(const QPointF& a, const QPointF& b) {
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                  std::abs(a.y() - b.y()));
}

QPointF desktopPixel(const CaptureDisplay& display, const QPointF& localPoint) {
    return QPointF(display.frame.topLeft()) + localPoint * display.scale;
}

QPointF displayLocalPoint(const CaptureDisplay& display, const QPointF& pixel) {
    return (pixel - QPointF(display.frame.topLeft())) / display.scale;
}

std::optional<qsizetype> displayIndexHolding(const QPointF& pixel, const QList<CaptureDisplay>& displays) {
    for (qsizetype index = 0; index < displays.size(); ++index) {
        const CaptureDisplay& display = displays.at(index);
        const QPointF local = displayLocalPoint(display, pixel);
        if (local.x() >= 0 && local.y() >= 0 && local.x() < display.frame.width() &&
            local.y() < display.frame.height()) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<qsizetype> captureDisplayIndex(const QRectF& rect, const QList<QRect>& frames) {
    std::optional<qsizetype> candidate;
    qreal candidateArea = 0;
    for (qsizetype index = 0; index < frames.size(); ++index) {
        const QRectF overlap = rect.intersected(QRectF(frames.at(index)));
        if (!(overlap.width() > 0) || !(overlap.height() > 0)) {
            continue;
        }
        const qreal area = overlap.width() * overlap.height();
        if (!candidate || area > candidateArea) {
            candidate = index;
            candidateArea = area;
        }
    }
    return candidate;
}

Expected<CapturePlan, ScreenCaptureError> capturePlan(const QRectF& rect,
                                                      const QList<CaptureDisplay>& displays) {
    QList<QRect> frames;
    for (const CaptureDisplay& display : displays) {
        frames.append(display.frame);
    }
    const std::optional<qsizetype> index = captureDisplayIndex(rect, frames);
    if (!index) {
        return ScreenCaptureError::noDisplay;
    }
    const CaptureDisplay& display = displays.at(*index);
    const QRect clipped = roundedOutward(rect.intersected(QRectF(display.frame)));
    if (clipped.width() < 1 || clipped.height() < 1) {
        return ScreenCaptureError::noDisplay;
    }
    const QSize output(static_cast<int>(std::lround(clipped.width() * display.scale)),
                       static_cast<int>(std::lround(clipped.height() * display.scale)));
    return CapturePlan{*index, clipped, clipped.translated(-display.frame.topLeft()), output};
}

} // namespace corvalo
