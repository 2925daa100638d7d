#pragma once

#include <QRect>
#include <QtGlobal>

namespace corvalo {

// Puts a window of the program that no window manager places (an override-redirect one)
// exactly on a rectangle of the X server's pixels. Qt places windows in whole points, and
// at a fractional scale no whole number of points may fit a screen: its 1024 pixels at 1.5
// are 682⅔ points, and a window of 683 points is 1025 pixels wide. Main thread only.
class WindowPixelPlacing {
public:
    virtual ~WindowPixelPlacing() = default;

    // Moves and sizes the window to `pixels`; nothing without a display.
    virtual void place(quint64 window, const QRect& pixels) = 0;
};

} // namespace corvalo
