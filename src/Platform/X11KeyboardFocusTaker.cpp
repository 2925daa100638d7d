#include "Platform/X11KeyboardFocusTaker.h"

#include "Platform/X11Connection.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <utility>

namespace corvalo {

struct X11KeyboardFocusTaker::Connection {
    std::unique_ptr<X11Connection> display;
    xcb_atom_t activeWindow = XCB_NONE;
    // A window of its own, never mapped, whose property changes tell the server's time.
    xcb_window_t clock = XCB_NONE;

    bool open(const QByteArray& displayName) {
        display = X11Connection::open(displayName);
        if (!display) {
            return false;
        }
        activeWindow = display->atom("_NET_ACTIVE_WINDOW");
        if (activeWindow == XCB_NONE) {
            return false;
        }
        clock = xcb_generate_id(display->get());
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(display->get(), 0, clock, display->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        return true;
    }

    // Asks the X server for its time: it answers with a PropertyNotify on the clock window.
    void askForTime() const {
        xcb_change_property(display->get(), XCB_PROP_MODE_APPEND, clock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(display->get());
    }

    bool isViewable(xcb_window_t window) const {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            display->get(), xcb_get_window_attributes(display->get(), window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Asks the window manager to make the window active as for a direct action of the user,
    // which it does not weigh against the window that has the keyboard, as it does the
    // application's request that Qt makes. Without a window manager Qt has set the input
    // focus itself. The time is the server's own: a window manager
    // that sets the focus at the last time it saw itself (xfwm4 does for CurrentTime) can be
    // older than the focus the program was given, and the server then ignores it.
    void focus(xcb_window_t window, xcb_timestamp_t time) const {
        display->requestActivation(activeWindow, window, time);
    }
};

X11KeyboardFocusTaker::X11KeyboardFocusTaker(const QByteArray& displayName)
    : m_connection(std::make_unique<Connection>()) {
    if (!m_connection->open(displayName)) {
        m_connection.reset();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->display->get()),
                                                   QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
}

X11KeyboardFocusTaker::~X11KeyboardFocusTaker() = default;

void X11KeyboardFocusTaker::takeFocusWhenMapped(quint64 window) {
    if (!m_connection) {
        return;
    }
    const auto id = xcb_window_t(window);
    // Watched before it is asked about: a map in between is seen.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection->display->get(), id, XCB_CW_EVENT_MASK, &events);
    if (m_connection->isViewable(id)) {
        m_waiting = 0;
        activateAtTheServersTime(id);
    } else {
        m_waiting = id;
    }
    readEvents();
}

void X11KeyboardFocusTaker::activateAtTheServersTime(quint32 window) {
    m_activating = window;
    m_connection->askForTime();
}

void X11KeyboardFocusTaker::readEvents() {
    xcb_connection_t* connection = m_connection->display->get();
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (m_activating != 0 && changed->window == m_connection->clock) {
                m_connection->focus(std::exchange(m_activating, 0), changed->time);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (m_waiting != 0 && mapped->window == m_waiting) {
                m_waiting = 0;
                activateAtTheServersTime(mapped->window);
            }
        } // errors (a window gone before it was mapped) and other changes are of no interest
    }
    if (xcb_connection_has_error(connection)) {
        m_notifier->setEnabled(false);
    }
}

} // namespace corvalo
