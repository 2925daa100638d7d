#include "Platform/X11WindowFrameExtents.h"

#include "Platform/X11Connection.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

namespace corvalo {

struct X11WindowFrameExtents::Connection {
    std::unique_ptr<X11Connection> display;
    xcb_connection_t* connection = nullptr;
    xcb_atom_t frameExtents = XCB_NONE;
    xcb_window_t probe = XCB_NONE;

    ~Connection() {
        if (probe != XCB_NONE && !display->hasError()) {
            xcb_destroy_window(connection, probe);
            xcb_flush(connection);
        }
    }

    // Opens the connection and asks the window manager for the extents of a window of its
    // own; false when there is no display or no window manager that answers such requests.
    bool open(const QByteArray& displayName) {
        display = X11Connection::open(displayName);
        if (!display) {
            return false;
        }
        connection = display->get();
        frameExtents = display->atom("_NET_FRAME_EXTENTS");
        const xcb_atom_t request = display->atom("_NET_REQUEST_FRAME_EXTENTS");
        const xcb_atom_t supported = display->atom("_NET_SUPPORTED");
        if (frameExtents == XCB_NONE || request == XCB_NONE || supported == XCB_NONE ||
            !display->cardinals(display->root(), supported, XCB_ATOM_ATOM).contains(request)) {
            return false;
        }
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
        return true;
    }

    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    std::optional<QMargins> current() const {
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
    // Answered before the notifier was watching: read now.
    readEvents();
}

X11WindowFrameExtents::~X11WindowFrameExtents() = default;

void X11WindowFrameExtents::readEvents() {
    bool changed = false;
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection->connection)}) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            changed = changed || notify->atom == m_connection->frameExtents;
        }
    }
    if (changed) {
        m_extents = m_connection->current();
    }
    if (xcb_connection_has_error(m_connection->connection)) {
        // The display has gone: nothing more will come.
        m_notifier->setEnabled(false);
    }
}

} // namespace corvalo
