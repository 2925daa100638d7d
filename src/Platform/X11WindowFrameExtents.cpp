#include "Platform/X11WindowFrameExtents.h"

#include "Platform/X11Connection.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

namespace corvalo {

namespace {
// A window manager that answers does so within milliseconds; fluxbox never does.
constexpr int askAgainMilliseconds = 1000;
constexpr int maximumAsks = 5;
} // namespace

struct X11WindowFrameExtents::Connection {
    std::unique_ptr<X11Connection> display;
    xcb_connection_t* connection = nullptr;
    xcb_atom_t frameExtents = XCB_NONE;
    xcb_atom_t request = XCB_NONE;
    xcb_atom_t supported = XCB_NONE;
    xcb_atom_t supportingCheck = XCB_NONE;
    // The window whose extents the window manager was asked for; none while not asked.
    xcb_window_t probe = XCB_NONE;

    ~Connection() { forgetProbe(); }

    // Opens the connection and watches the root window for window managers coming and
    // going; false when there is no display.
    bool open(const QByteArray& displayName) {
        display = X11Connection::open(displayName);
        if (!display) {
            return false;
        }
        connection = display->get();
        frameExtents = display->atom("_NET_FRAME_EXTENTS");
        request = display->atom("_NET_REQUEST_FRAME_EXTENTS");
        supported = display->atom("_NET_SUPPORTED");
        supportingCheck = display->atom("_NET_SUPPORTING_WM_CHECK");
        if (frameExtents == XCB_NONE || request == XCB_NONE || supported == XCB_NONE ||
            supportingCheck == XCB_NONE) {
            return false;
        }
        watch(display->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
        return true;
    }

    void watch(xcb_window_t window, uint32_t events) {
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection);
    }

    // The check window of the window manager that runs, named by the root window and by
    // itself; none when no window manager runs (one that ended without tidying up leaves
    // the root naming a window that is gone). The window's end is watched.
    xcb_window_t runningWindowManager() {
        const QList<quint32> named = display->cardinals(display->root(), supportingCheck, XCB_ATOM_WINDOW);
        if (named.size() != 1 || named[0] == XCB_NONE) {
            return XCB_NONE;
        }
        // Watched before it is read: a window that ends in between is seen to end.
        watch(named[0], XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        const QList<quint32> own = display->cardinals(named[0], supportingCheck, XCB_ATOM_WINDOW);
        return own.size() == 1 && own[0] == named[0] ? named[0] : XCB_NONE;
    }

    bool takesRequests() const {
        return display->cardinals(display->root(), supported, XCB_ATOM_ATOM).contains(request);
    }

    // Asks the window manager for the extents of a new window of its own.
    void ask() {
        forgetProbe();
        probe = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, display->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);

        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe;
        message.type = request;
        xcb_send_event(connection, false, display->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
    }

    void forgetProbe() {
        if (probe != XCB_NONE && !display->hasError()) {
            xcb_destroy_window(connection, probe);
            xcb_flush(connection);
        }
        probe = XCB_NONE;
    }

    // The child of the root that holds the window: the window manager's frame around it,
    // or the window itself.
    std::optional<xcb_window_t> topLevelOf(xcb_window_t window) const {
        for (int depth = 0; depth < 32; ++depth) {
            const XcbReply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
            if (!tree) {
                return std::nullopt;
            }
            if (tree->parent == tree->root || tree->parent == XCB_NONE) {
                return window;
            }
            window = tree->parent;
        }
        return std::nullopt;
    }

    std::optional<Landing> landing(xcb_window_t window) const {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, display->root(), 0, 0), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry || !origin) {
            return std::nullopt;
        }
        const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        const QList<quint32> extents = display->cardinals(window, frameExtents);
        if (extents.size() == 4) {
            return Landing{client, client.marginsAdded(QMargins(int(extents[0]), int(extents[2]),
                                                                int(extents[1]), int(extents[3])))};
        }
        const std::optional<xcb_window_t> topLevel = topLevelOf(window);
        if (!topLevel || *topLevel == window) {
            return Landing{client, client};
        }
        const XcbReply<xcb_get_geometry_reply_t> outer(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *topLevel), nullptr));
        if (!outer) {
            return std::nullopt;
        }
        const int border = outer->border_width;
        return Landing{client,
                       QRect(outer->x, outer->y, outer->width + 2 * border, outer->height + 2 * border)};
    }

    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    std::optional<QMargins> told() const {
        if (probe == XCB_NONE) {
            return std::nullopt;
        }
        const QList<quint32> values = display->cardinals(probe, frameExtents);
        if (values.size() != 4) {
            return std::nullopt;
        }
        return QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
    }
};

X11WindowFrameExtents::X11WindowFrameExtents(const QByteArray& displayName)
    : m_connection(std::make_unique<Connection>()) {
    if (!m_connection->open(displayName)) {
        m_connection.reset();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection->connection),
                                                   QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
    m_askAgain = new QTimer(m_notifier.get());
    m_askAgain->setSingleShot(true);
    m_askAgain->setInterval(askAgainMilliseconds);
    QObject::connect(m_askAgain, &QTimer::timeout, m_notifier.get(), [this] { askAgainUnlessAnswered(); });
    checkWindowManager();
    // Answered before the notifier was watching: read now.
    readEvents();
}

X11WindowFrameExtents::~X11WindowFrameExtents() = default;

std::optional<QMargins> X11WindowFrameExtents::nativeExtents() const {
    if (!m_connection) {
        return std::nullopt;
    }
    if (m_windowManager == XCB_NONE) {
        return QMargins();
    }
    return m_told ? m_told : m_seen;
}

void X11WindowFrameExtents::noteFramedWindow(const QMargins& frame) {
    if (m_connection && m_windowManager != XCB_NONE) {
        m_seen = frame;
    }
}

std::optional<WindowFrameExtents::Landing> X11WindowFrameExtents::landing(quint64 window) const {
    if (!m_connection || window == 0) {
        return std::nullopt;
    }
    return m_connection->landing(xcb_window_t(window));
}

void X11WindowFrameExtents::moveWindowTo(quint64 window, const QPoint& place) {
    if (!m_connection || window == 0) {
        return;
    }
    const uint32_t values[] = {uint32_t(int32_t(place.x())), uint32_t(int32_t(place.y()))};
    xcb_configure_window(m_connection->connection, xcb_window_t(window),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(m_connection->connection);
}

void X11WindowFrameExtents::checkWindowManager() {
    const xcb_window_t running = m_connection->runningWindowManager();
    if (running != m_windowManager) {
        // Another window manager (or none): what the last one drew says nothing of it.
        m_windowManager = running;
        m_told.reset();
        m_seen.reset();
        m_connection->forgetProbe();
    }
    // A window manager sets what it supports a moment after it names itself.
    if (running != XCB_NONE && m_connection->probe == XCB_NONE && m_connection->takesRequests()) {
        m_connection->ask();
        m_asked = 1;
        m_askAgain->start();
    }
}

void X11WindowFrameExtents::askAgainUnlessAnswered() {
    if (m_told || m_windowManager == XCB_NONE || m_connection->probe == XCB_NONE || m_asked >= maximumAsks) {
        return;
    }
    m_connection->ask();
    ++m_asked;
    m_askAgain->start();
}

void X11WindowFrameExtents::readEvents() {
    // The round trips made below read what arrives meanwhile into xcb's queue, where the
    // socket notifier does not see it: the queue is read until it is empty.
    for (;;) {
        bool any = false;
        bool extentsChanged = false;
        bool windowManagerChanged = false;
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection->connection)}) {
            any = true;
            switch (event->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (notify->window == m_connection->probe) {
                    extentsChanged = extentsChanged || notify->atom == m_connection->frameExtents;
                } else if (notify->window == m_connection->display->root()) {
                    windowManagerChanged = windowManagerChanged ||
                                           notify->atom == m_connection->supportingCheck ||
                                           notify->atom == m_connection->supported;
                }
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                const auto* notify = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get());
                windowManagerChanged = windowManagerChanged || notify->window == m_windowManager;
                break;
            }
            default:
                // Errors (a window manager's check window gone before it was watched) and
                // everything else: what matters is read afresh below.
                break;
            }
        }
        if (!any) {
            break;
        }
        if (windowManagerChanged) {
            checkWindowManager();
        }
        if (extentsChanged) {
            if (const std::optional<QMargins> told = m_connection->told()) {
                m_told = told;
            }
        }
    }
    if (xcb_connection_has_error(m_connection->connection)) {
        // The display has gone: nothing more will come.
        m_notifier->setEnabled(false);
    }
}

} // namespace corvalo
