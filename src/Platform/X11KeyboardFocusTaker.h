#pragma once

#include "Platform/KeyboardFocusTaking.h"

#include <QByteArray>

#include <memory>

class QSocketNotifier;

namespace corvalo {

// Asks the window manager to make a window of the program active once the X server reports
// it mapped (MapNotify, watched over a connection of its own), as a direct action of the
// user: the user's key opened it, at the server's time of the request. Main thread only.
class X11KeyboardFocusTaker : public KeyboardFocusTaking {
public:
    explicit X11KeyboardFocusTaker(const QByteArray& displayName);
    ~X11KeyboardFocusTaker() override;

    void takeFocusWhenMapped(quint64 window) override;

private:
    struct Connection;

    void activateAtTheServersTime(quint32 window);
    void readEvents();

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // The window waiting to be mapped; 0 for none.
    quint32 m_waiting = 0;
    // The mapped window asked for once the server has told its time; 0 for none.
    quint32 m_activating = 0;
};

} // namespace corvalo
