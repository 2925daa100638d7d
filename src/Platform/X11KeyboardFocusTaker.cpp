#include "Platform/X11KeyboardFocusTaker.h"

#include "Platform/X11Connection.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

namespace corvalo {

struct X11KeyboardFocusTaker::Connection {
    std::unique_ptr<X11Connection> display;
    xcb_atom_t activeWindow = XCB_NONE;
    xcb_atom_t wmState = XCB_NONE;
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
        wmState = display->atom("WM_STATE");
        clock = xcb_generate_id(display->get());
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(display->get(), 0, clock, display->root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        // The root's property changes tell when the window manager names another window active.
        xcb_change_window_attributes(display->get(), display->root(), XCB_CW_EVENT_MASK, &events);
        return true;
    }

    // Asks the X server for its time: it answers with a PropertyNotify on the clock window.
    void askForTime() const {
        xcb_change_property(display->get(), XCB_PROP_MODE_APPEND, clock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            0, nullptr);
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

    // The window that has the keyboard; XCB_NONE or PointerRoot (1) when none has.
    xcb_window_t inputFocus() const {
        const XcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(display->get(), xcb_get_input_focus(display->get()), nullptr));
        return focus ? focus->focus : XCB_NONE;
    }

    bool isNamedActive(xcb_window_t window) const {
        const QList<quint32> active = display->cardinals(display->root(), activeWindow, XCB_ATOM_WINDOW);
        return !active.isEmpty() && active.first() == window;
    }

    // Whether the keyboard is in no application's window: not in `window`, nor in a window
    // the window manager made a client (WM_STATE) of, such as another application's. A
    // manager's own window that holds the keyboard while no client has it counts as none.
    bool keyboardIsInNoWindowBut(xcb_window_t window) const {
        xcb_window_t focused = inputFocus();
        for (int depth = 0; focused != XCB_NONE && focused != XCB_INPUT_FOCUS_POINTER_ROOT &&
                            focused != display->root() && depth < 32;
             ++depth) {
            if (focused == window || display->property(focused, wmState, XCB_GET_PROPERTY_TYPE_ANY)) {
                return false;
            }
            const XcbReply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(display->get(), xcb_query_tree(display->get(), focused), nullptr));
            focused = tree ? tree->parent : XCB_NONE;
        }
        return true;
    }

    void setInputFocus(xcb_window_t window, xcb_timestamp_t time) const {
        xcb_set_input_focus(display->get(), XCB_INPUT_FOCUS_PARENT, window, time);
        xcb_flush(display->get());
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
    m_keyboardWhenAsked.reset();
    watch(xcb_window_t(window));
    readEvents();
}

void X11KeyboardFocusTaker::takeFocusWhenMappedUnlessItMoved(quint64 window) {
    if (!m_connection) {
        return;
    }
    const auto id = xcb_window_t(window);
    watch(id);
    // Read after the window is watched: a focus change in between is seen.
    const xcb_window_t keyboard = m_connection->inputFocus();
    m_keyboardWhenAsked = keyboard;
    if (keyboard == id) {
        m_waiting = 0;
        m_activating = 0;
    }
    readEvents();
}

void X11KeyboardFocusTaker::watch(quint32 window) {
    m_focusedMeanwhile = false;
    m_timeTold.reset();
    m_activating = 0;
    m_keeping = 0;
    m_settingFocus = false;
    // Watched before it is asked about: a map in between is seen.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(m_connection->display->get(), window, XCB_CW_EVENT_MASK, &events);
    if (m_connection->isViewable(window)) {
        m_waiting = 0;
        activateAtTheServersTime(window);
    } else {
        m_waiting = window;
    }
}

void X11KeyboardFocusTaker::activateAtTheServersTime(quint32 window) {
    m_activating = window;
    m_connection->askForTime();
}

void X11KeyboardFocusTaker::readEvents() {
    xcb_connection_t* connection = m_connection->display->get();
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
        handle(event.get());
    }
    if (m_activating != 0 && m_timeTold) {
        // Still the window waited for while the last events are read: its focus counts.
        const quint32 window = m_activating;
        m_activating = 0;
        activate(window, *m_timeTold);
        m_timeTold.reset();
    } else if (m_settingFocus && m_timeTold) {
        m_settingFocus = false;
        if (m_keeping != 0 && m_connection->isNamedActive(m_keeping) &&
            m_connection->keyboardIsInNoWindowBut(m_keeping)) {
            m_connection->setInputFocus(m_keeping, *m_timeTold);
            ++m_focusSetDirectly;
        }
        m_timeTold.reset();
    }
    if (xcb_connection_has_error(connection)) {
        m_notifier->setEnabled(false);
    }
}

void X11KeyboardFocusTaker::handle(const void* event) {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    const uint8_t type = generic->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* changed = static_cast<const xcb_property_notify_event_t*>(event);
        if ((m_activating != 0 || m_settingFocus) && changed->window == m_connection->clock) {
            m_timeTold = changed->time;
        } else if (changed->window == m_connection->display->root() &&
                   changed->atom == m_connection->activeWindow) {
            checkKeyboardKept();
        }
    } else if (type == XCB_MAP_NOTIFY) {
        const auto* mapped = static_cast<const xcb_map_notify_event_t*>(event);
        if (m_waiting != 0 && mapped->window == m_waiting) {
            m_waiting = 0;
            activateAtTheServersTime(mapped->window);
        }
    } else if (type == XCB_FOCUS_IN) {
        const auto* focused = static_cast<const xcb_focus_in_event_t*>(event);
        // A pointer's focus is no keyboard of the window's own.
        if (focused->detail != XCB_NOTIFY_DETAIL_POINTER &&
            (focused->event == m_waiting || focused->event == m_activating)) {
            m_focusedMeanwhile = true;
        }
    } // errors (a window gone before it was mapped) and other changes are of no interest
}

void X11KeyboardFocusTaker::activate(quint32 window, quint32 time) {
    if (m_keyboardWhenAsked) {
        // The keyboard now, and every event the server sent before telling it.
        const xcb_window_t keyboard = m_connection->inputFocus();
        while (const XcbReply<xcb_generic_event_t> event{
            xcb_poll_for_queued_event(m_connection->display->get())}) {
            handle(event.get());
        }
        if (m_focusedMeanwhile || keyboard != *m_keyboardWhenAsked) {
            return;
        }
    }
    m_connection->focus(window, time);
    m_keeping = window;
    m_focusSetDirectly = 0;
    checkKeyboardKept();
}

void X11KeyboardFocusTaker::checkKeyboardKept() {
    // Set at most a few times per request: a manager that moves the keyboard away again on
    // purpose is not fought.
    if (m_keeping == 0 || m_settingFocus || m_focusSetDirectly >= maximumFocusSetDirectly ||
        !m_connection->isNamedActive(m_keeping) || !m_connection->keyboardIsInNoWindowBut(m_keeping)) {
        return;
    }
    // At the server's time, read afresh: the keyboard's last move may be later than the
    // time the activation carried.
    m_settingFocus = true;
    m_connection->askForTime();
}

} // namespace corvalo
