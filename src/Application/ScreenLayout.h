#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace corvalo {

// The screens of the desktop at one moment and where the pointer is, in the program's
// (logical) coordinates, with what each screen's pixels are: enough to place a panel
// without asking the windowing system again. Knows nothing of windows.
struct ScreenLayout {
    struct Screen {
        QRect geometry;
        // Without the desktop's own panels and docks.
        QRect available;
        // Physical pixels per logical one.
        qreal scale = 1;

        // The screen in the X server's pixels: its origin is the same in both spaces.
        QRect nativeGeometry() const;
        // The origin that centres a window of the size on the available area.
        QPoint centredOrigin(const QSize& size) const;
    };

    QList<Screen> screens;
    QPoint pointer;

    // The screen under the pointer; else the first; absent when there is no screen.
    std::optional<Screen> pointerScreen() const;
    // The screen the user works on: the one holding the centre of the active window's
    // frame (in the X server's pixels), else the pointer's.
    std::optional<Screen> mainScreen(const std::optional<QRect>& activeWindowNativeFrame) const;
    // Whether a panel's frame is still on a screen: its centre lies on one. A frame
    // mostly off every screen (a screen switched off, or unplugged, with the panel on
    // it) does not.
    bool holds(const QRect& frame) const;
    // The origin that centres a panel of the size on the pointer's screen; absent when
    // there is no screen.
    std::optional<QPoint> centredOnPointerScreen(const QSize& size) const;
};

} // namespace corvalo
