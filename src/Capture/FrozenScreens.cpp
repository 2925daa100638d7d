#include "Capture/FrozenScreens.h"

#include <cmath>

namespace corvalo {

std::shared_ptr<FrozenScreens> FrozenScreens::take(ScreenGrabbing& live) {
    QList<Display> displays;
    const QList<CaptureDisplay> liveDisplays = live.displays();
    for (qsizetype index = 0; index < liveDisplays.size(); ++index) {
        const CaptureDisplay& display = liveDisplays.at(index);
        QImage image = live.grab(index, QRect(QPoint(0, 0), display.frame.size()));
        const QSize pixels(static_cast<int>(std::lround(display.frame.width() * display.scale)),
                           static_cast<int>(std::lround(display.frame.height() * display.scale)));
        if (!image.isNull() && image.size() != pixels) {
            // A grab at another density than the display reports: brought to its pixels.
            image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    const qreal scale = m_displays.at(displayIndex).display.scale;
    const auto pixels = [scale](int points) { return static_cast<int>(std::lround(points * scale)); };
    const QRect pixelRect(pixels(localRect.x()), pixels(localRect.y()), pixels(localRect.width()),
                          pixels(localRect.height()));
    if (!whole.rect().contains(pixelRect)) {
        return {};
    }
    QImage part = whole.copy(pixelRect);
    part.setDevicePixelRatio(1.0);
    return part;
}

} // namespace corvalo
