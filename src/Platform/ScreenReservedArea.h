#pragma once

#include <QRect>

namespace corvalo {

// The room bars and docks keep at the screen's edges (their struts), for a window manager
// that tells no work area of its own (awesome) but still places windows off that room.
class ScreenReservedArea {
public:
    virtual ~ScreenReservedArea() = default;

    // The part of a screen (in the X server's pixels) that no mapped bar keeps; the screen
    // itself when none does, or there is no display.
    virtual QRect unreservedPartOf(const QRect& screen) const = 0;
};

} // namespace corvalo
