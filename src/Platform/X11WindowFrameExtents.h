#pragma once

#include "Platform/WindowFrameExtents.h"

#include <QByteArray>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace corvalo {

// The frame extents an EWMH window manager gives a window (_NET_FRAME_EXTENTS), learnt
// without waiting for it: a small window of its own, never shown, is made and the window
// manager asked for its extents (_NET_REQUEST_FRAME_EXTENTS); the window manager answers
// by setting them on that window, and the change is read when the event loop sees it
// arrive. A window manager may start after the program, or be replaced, or end: the root
// window's _NET_SUPPORTING_WM_CHECK is watched, and each new window manager asked again.
// One that never answers (or does not take the request) is taken at the frame it gives
// the first window of the program it frames. Spoken over a connection of its own. Main
// thread only.
class X11WindowFrameExtents : public WindowFrameExtents {
public:
    explicit X11WindowFrameExtents(const QByteArray& displayName);
    ~X11WindowFrameExtents() override;

    std::optional<QMargins> nativeExtents() const override;
    void noteFramedWindow(const QMargins& frame) override;
    std::optional<Landing> landing(quint64 window) const override;
    void moveWindowTo(quint64 window, const QPoint& place) override;

private:
    struct Connection;

    // Takes in what has arrived on the connection.
    void readEvents();
    // Finds which window manager runs now, and asks a new one for its frame.
    void checkWindowManager();
    // Asks the window manager again while it has not answered: one still starting when it
    // announced the request can let the first go (openbox does under load).
    void askAgainUnlessAnswered();

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer* m_askAgain = nullptr; // owned by the notifier
    int m_asked = 0;
    // The check window of the window manager that runs; 0 when none does.
    quint32 m_windowManager = 0;
    // What it told when asked, and the frame it gave a window of the program.
    std::optional<QMargins> m_told;
    std::optional<QMargins> m_seen;
};

} // namespace corvalo
