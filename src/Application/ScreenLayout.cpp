#include "Application/ScreenLayout.h"

#include <cmath>

namespace corvalo {

QRect ScreenLayout::Screen::nativeGeometry() const {
    return {geometry.topLeft(), QSize(static_cast<int>(std::lround(geometry.width() * scale)),
                                      static_cast<int>(std::lround(geometry.height() * scale)))};
}

QPoint ScreenLayout::Screen::centredOrigin(const QSize& size) const {
    return {available.x() + (available.width() - size.width()) / 2,
            available.y() + (available.height() - size.height()) / 2};
}

std::optional<ScreenLayout::Screen> ScreenLayout::pointerScreen() const {
    for (const Screen& screen : screens) {
        if (screen.geometry.contains(pointer)) {
            return screen;
        }
    }
    if (screens.isEmpty()) {
        return std::nullopt;
    }
    return screens.constFirst();
}

std::optional<ScreenLayout::Screen>
ScreenLayout::mainScreen(const std::optional<QRect>& activeWindowNativeFrame) const {
    if (activeWindowNativeFrame && activeWindowNativeFrame->isValid()) {
        const QPoint centre = activeWindowNativeFrame->center();
        for (const Screen& screen : screens) {
            if (screen.nativeGeometry().contains(centre)) {
                return screen;
            }
        }
    }
    return pointerScreen();
}

bool ScreenLayout::holds(const QRect& frame) const {
    for (const Screen& screen : screens) {
        if (screen.geometry.contains(frame.center())) {
            return true;
        }
    }
    return false;
}

std::optional<QPoint> ScreenLayout::centredOnPointerScreen(const QSize& size) const {
    const std::optional<Screen> screen = pointerScreen();
    if (!screen) {
        return std::nullopt;
    }
    return screen->centredOrigin(size);
}

} // namespace corvalo
