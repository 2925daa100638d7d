#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

namespace corvalo {

// The frame a window manager draws around the program's framed windows (title bar and
// borders), as the window manager itself tells it: a window that must lie wholly on its
// screen needs the room its frame takes before it is first shown, when Qt does not know
// its frame yet.
class WindowFrameExtents {
public:
    virtual ~WindowFrameExtents() = default;

    // The frame, in the X server's pixels: none when no window manager runs; nothing while
    // the one that runs has not told it. Never waits for the window manager.
    virtual std::optional<QMargins> nativeExtents() const = 0;

    // The frame (in the X server's pixels) the window manager gave a window of the program
    // it has framed on screen; the frame told from then on when the window manager does not
    // tell it when asked.
    virtual void noteFramedWindow(const QMargins& /*frame*/) {}

    // Where a window of the program landed, as the X server tells it now, in its pixels:
    // the window itself on the root window, and its frame (the window grown by the
    // _NET_FRAME_EXTENTS set on it, else the window manager's frame window around it).
    struct Landing {
        QRect window;
        QRect frame;
    };
    // Nothing when the window is not on screen, or there is no display.
    virtual std::optional<Landing> landing(quint64 /*window*/) const { return std::nullopt; }
    // Asks for the window (without its frame) at a place in the X server's pixels.
    virtual void moveWindowTo(quint64 /*window*/, const QPoint& /*place*/) {}
};

} // namespace corvalo
