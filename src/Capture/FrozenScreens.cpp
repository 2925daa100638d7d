#include "Capture/FrozenScreens.h"

#include "Capture/CaptureGeometry.h"

#include <QtMath>

namespace corvalo {

std::shared_ptr<FrozenScreens> FrozenScreens::take(ScreenGrabbing& live) {
    QList<Display> displays;
    const QList<CaptureDisplay> liveDisplays = live.displays();
    for (qsizetype index = 0; index < liveDisplays.size(); ++index) {
        CaptureDisplay display = liveDisplays.at(index);
        QImage image = live.grab(index, QRect(QPoint(0, 0), display.frame.size()));
        // The display's own pixels are those whose number Qt rounds to its points.
        const auto atItsScale = [&display](const QSize& pixels) {
            return qRound(pixels.width() / display.scale) == display.frame.width() &&
                   qRound(pixels.height() / display.scale) == display.frame.height();
        };
        if (!image.isNull() && !atItsScale(image.size())) {
            // A grab at another density than the display reports: brought to its pixels.
            image = image.scaled(displayPixelSize(display), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (!image.isNull()) {
            display.pixels = image.size();
        }
        displays.append({display, std::move(image)});
    }
    return std::make_shared<FrozenScreens>(std::move(displays));
}

QList<CaptureDisplay> FrozenScreens::displays() const {
    QList<CaptureDisplay> displays;
    for (const Display& display : m_displays) {
        displays.append(display.display);
    }
    return displays;
}

QImage FrozenScreens::image(qsizetype displayIndex) const {
    if (displayIndex < 0 || displayIndex >= m_displays.size()) {
        return {};
    }
    return m_displays.at(displayIndex).image;
}

QImage FrozenScreens::grab(qsizetype displayIndex, const QRect& localRect) {
    const QImage whole = image(displayIndex);
    if (whole.isNull() || localRect.isEmpty()) {
        return {};
    }
    const CaptureDisplay& display = m_displays.at(displayIndex).display;
    if (!QRect(QPoint(0, 0), display.frame.size()).contains(localRect)) {
        return {};
    }
    const QRect pixelRect = displayPixelRect(display, localRect);
    if (pixelRect.isEmpty() || !whole.rect().contains(pixelRect)) {
        return {};
    }
    QImage part = whole.copy(pixelRect);
    part.setDevicePixelRatio(1.0);
    return part;
}

} // namespace corvalo
