#pragma once

#include "Platform/WindowFrameExtents.h"

#include <QByteArray>

#include <memory>

class QSocketNotifier;

namespace corvalo {

// The frame extents an EWMH window manager gives a window (_NET_FRAME_EXTENTS), learnt
// without waiting for it: a small window of its own, never shown, is made at once and the
// window manager asked for its extents (_NET_REQUEST_FRAME_EXTENTS); the window manager
// answers by setting them on that window, and the change is read when the event loop sees
// it arrive. Spoken over a connection of its own. Main thread only.
class X11WindowFrameExtents : public WindowFrameExtents {
public:
    explicit X11WindowFrameExtents(const QByteArray& displayName);
    ~X11WindowFrameExtents() override;

    std::optional<QMargins> nativeExtents() const override { return m_extents; }

private:
    struct Connection;

    // Takes in what has arrived on the connection.
    void readEvents();

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::optional<QMargins> m_extents;
};

} // namespace corvalo
