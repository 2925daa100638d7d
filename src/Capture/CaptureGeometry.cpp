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

QSize displayPixelSize(const CaptureDisplay& display) {
    if (!display.pixels.isEmpty()) {
        return display.pixels;
    }
    return QSize(static_cast<int>(std::lround(display.frame.width() * display.scale)),
                 static_cast<int>(std::lround(display.frame.height() * display.scale)));
}

QRect displayPixelRect(const CaptureDisplay& display, const QRect& localRect) {
    const auto pixel = [scale = display.scale](int points) {
        return static_cast<int>(std::lround(points * scale));
    };
    const QPoint topLeft(pixel(localRect.left()), pixel(localRect.top()));
    const QPoint end(pixel(localRect.left() + localRect.width()),
                     pixel(localRect.top() + localRect.height()));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()))
        .intersected(QRect(QPoint(0, 0), displayPixelSize(display)));
}

QPointF reachingFarEdges(const CaptureDisplay& display, const QPointF& pixel) {
    const QPoint end = display.frame.topLeft() +
                       QPoint(displayPixelSize(display).width(), displayPixelSize(display).height());
    // Positions come as points times the scale: a hair below the pixel they stand on.
    constexpr qreal tolerance = 1e-6;
    const auto reaching = [tolerance](qreal position, int edge) {
        const bool onLastPixel = position >= edge - 1 - tolerance && position < edge;
        return onLastPixel ? qreal(edge) : position;
    };
    return QPointF(reaching(pixel.x(), end.x()), reaching(pixel.y(), end.y()));
}

std::optional<qsizetype> displayIndexHolding(const QPointF& pixel, const QList<CaptureDisplay>& displays) {
    for (qsizetype index = 0; index < displays.size(); ++index) {
        const CaptureDisplay& display = displays.at(index);
        const QPointF local = pixel - QPointF(display.frame.topLeft());
        const QSize pixels = displayPixelSize(display);
        if (local.x() >= 0 && local.y() >= 0 && local.x() < pixels.width() && local.y() < pixels.height()) {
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
    const QRect local = clipped.translated(-display.frame.topLeft());
    return CapturePlan{*index, clipped, local, displayPixelRect(display, local).size()};
}

} // namespace corvalo
