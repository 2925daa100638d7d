#pragma once

#include "Platform/ApplicationWorkspace.h"
#include "Platform/DesktopEntryIndex.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

namespace corvalo {

// The applications on an X11 desktop through EWMH: the active window
// (_NET_ACTIVE_WINDOW, which needs a window manager), its process (_NET_WM_PID, trusted
// only when WM_CLIENT_MACHINE is this machine), WM_CLASS and title (_NET_WM_NAME, else
// WM_NAME); the application's name and id from its .desktop file. Activation asks the
// window manager with a _NET_ACTIVE_WINDOW message, as a pager does. Where the window
// manager keeps no _NET_ACTIVE_WINDOW (twm, xmonad's default, none at all) the window in
// front is the top-level window with the X input focus, and activation gives it the
// input focus directly. Uses a connection
// of its own and may be used from any thread.
class X11ApplicationWorkspace final : public ApplicationWorkspace {
public:
    // The display the program's windows are on.
    X11ApplicationWorkspace();
    explicit X11ApplicationWorkspace(QByteArray displayName);
    ~X11ApplicationWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> frontWindowOfProcess(qint32 processIdentifier) override;
    bool holdsKeyboard(const RunningApplication& application) override;
    bool activate(const RunningApplication& application) override;
    bool isTerminated(const RunningApplication& application) override;
    bool holdsPrimarySelection(const RunningApplication& application) override;
    std::optional<QRect> windowFrame(const RunningApplication& application) override;
    // A compositing manager owns the selection _NET_WM_CM_S<screen> (EWMH).
    bool hasCompositingManager() override;

private:
    struct Connection;
    Connection* connection();
    std::optional<RunningApplication> describe(Connection& c, quint32 window);

    const QByteArray m_displayName;
    QMutex m_mutex;
    std::unique_ptr<Connection> m_connection;
    DesktopEntryIndex m_desktopEntries;
};

} // namespace corvalo
