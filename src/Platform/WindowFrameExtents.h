#pragma once

#include <QMargins>

#include <optional>

class QWindow;

namespace corvalo {

// The frame a window manager draws around a top-level window (title bar and borders), as
// the window manager itself tells it: a window that must lie wholly on its screen needs
// the room its frame takes, also before the window is first shown.
class WindowFrameExtents {
public:
    virtual ~WindowFrameExtents() = default;

    // The frame around the window, in the window's (logical) coordinates, rounded up to
    // whole points; nothing when the window manager does not tell it (or the window has
    // no native window yet). May ask the window manager and wait a moment for its answer.
    virtual std::optional<QMargins> extentsOf(QWindow* window) = 0;
};

} // namespace corvalo
