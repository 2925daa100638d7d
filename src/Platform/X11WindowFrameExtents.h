#pragma once

#include "Platform/WindowFrameExtents.h"

#include <QByteArray>

#include <memory>

namespace corvalo {

// The frame extents an EWMH window manager gives a window (_NET_FRAME_EXTENTS). Before a
// window is first mapped it has none yet: the window manager is asked for them
// (_NET_REQUEST_FRAME_EXTENTS), which it answers by setting them on the unmapped window.
// Spoken over a connection of its own; the wait for an answer is bounded.
class X11WindowFrameExtents : public WindowFrameExtents {
public:
    explicit X11WindowFrameExtents(QByteArray displayName);
    ~X11WindowFrameExtents() override;

    std::optional<QMargins> extentsOf(QWindow* window) override;

    // The extents, in the X server's pixels; nothing when the window manager gives none.
    std::optional<QMargins> nativeExtentsOf(quint32 window);

private:
    struct Connection;

    QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
};

} // namespace corvalo
