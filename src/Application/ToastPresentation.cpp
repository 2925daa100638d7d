#include "Application/ToastPresentation.h"

namespace corvalo {

ToastStyleMetrics ToastStyleMetrics::of(ToastPresentationStyle style) {
    switch (style) {
    case ToastPresentationStyle::standard:
        return {1800, QSize(300, 52), 2};
    case ToastPresentationStyle::emphasized:
        return {2800, QSize(420, 64), 2};
    case ToastPresentationStyle::extended:
        return {5000, QSize(600, 140), 6};
    }
    return {1800, QSize(300, 52), 2};
}

QRect toastFrame(const QRect& availableGeometry, const QSize& size) {
    constexpr int distanceFromTop = 48;
    const int centreX = availableGeometry.x() + availableGeometry.width() / 2;
    return {QPoint(centreX - size.width() / 2, availableGeometry.y() + distanceFromTop), size};
}

ToastTimeline::Shown ToastTimeline::show() {
    const Shown shown{m_next++, m_current};
    m_current = shown.id;
    return shown;
}

bool ToastTimeline::expire(ToastID id) {
    if (m_current != id) {
        return false;
    }
    m_current.reset();
    return true;
}

} // namespace corvalo
