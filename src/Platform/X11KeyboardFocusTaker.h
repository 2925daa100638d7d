#pragma once

#include "Platform/KeyboardFocusTaking.h"

#include <QByteArray>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace corvalo {

// Asks the window manager to make a window of the program active once the X server reports
// it mapped (MapNotify, watched over a connection of its own), as a direct action of the
// user: the user's key opened it, at the server's time of the request. Where the manager
// then names the window active but the keyboard stays in no application's window (awesome,
// after another window of the program closed, keeps it in its own window for "no client"
// and thinks the window has the keys), the window takes the keyboard itself.
// Main thread only.
class X11KeyboardFocusTaker : public KeyboardFocusTaking {
public:
    explicit X11KeyboardFocusTaker(const QByteArray& displayName);
    ~X11KeyboardFocusTaker() override;

    void takeFocusWhenMapped(quint64 window) override;
    void takeFocusWhenMappedUnlessItMoved(quint64 window) override;

private:
    struct Connection;

    void watch(quint32 window);
    void activateAtTheServersTime(quint32 window);
    void readEvents();
    void handle(const void* event);
    // Asks for the window mapped and timed, unless the keyboard moved since it was asked for.
    void activate(quint32 window, quint32 time);
    // Sets the keyboard on the window asked for when the manager names it active but the
    // keyboard is in no application's window.
    void checkKeyboardKept();

    static constexpr int maximumFocusSetDirectly = 3;

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // The window waiting to be mapped; 0 for none.
    quint32 m_waiting = 0;
    // The mapped window asked for once the server has told its time; 0 for none.
    quint32 m_activating = 0;
    // Where the keyboard was when a window was asked for on that condition; none: asked for
    // whatever holds it.
    std::optional<quint32> m_keyboardWhenAsked;
    // Whether the window waited for has had the keyboard since it was asked for.
    bool m_focusedMeanwhile = false;
    // The server's time told for the window activated, once the events before it are read.
    std::optional<quint32> m_timeTold;
    // The window last asked for, whose keyboard is checked as the manager names windows
    // active; 0 for none.
    quint32 m_keeping = 0;
    // Waiting for the server's time to set the keyboard on m_keeping.
    bool m_settingFocus = false;
    int m_focusSetDirectly = 0;
};

} // namespace corvalo
