#pragma once

#include <QMargins>

#include <optional>

namespace corvalo {

// The frame a window manager draws around the program's framed windows (title bar and
// borders), as the window manager itself tells it: a window that must lie wholly on its
// screen needs the room its frame takes before it is first shown, when Qt does not know
// its frame yet.
class WindowFrameExtents {
public:
    virtual ~WindowFrameExtents() = default;

    // The frame, in the X server's pixels; nothing while the window manager has not told
    // it (or when none runs). Never waits for the window manager.
    virtual std::optional<QMargins> nativeExtents() const = 0;
};

} // namespace corvalo
