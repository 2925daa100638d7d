#include "Platform/X11Connection.h"

#include <xcb/xcb.h>

namespace corvalo {

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(connection, screens.data->root));
}

X11Connection::~X11Connection() {
    xcb_disconnect(m_connection);
}

bool X11Connection::hasError() const {
    return xcb_connection_has_error(m_connection) != 0;
}

void X11Connection::requestActivation(quint32 activeWindowAtom, quint32 window, quint32 time,
                                      quint32 current) const {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindowAtom;
    message.data.data32[0] = 2;
    message.data.data32[1] = time;
    message.data.data32[2] = current;
    xcb_send_event(m_connection, false, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

quint32 X11Connection::atom(const QByteArray& name, bool onlyIfExists) const {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, onlyIfExists, uint16_t(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::optional<QByteArray> X11Connection::property(quint32 window, quint32 name, quint32 type) const {
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, false, window, name, type, 0, 64 * 1024), nullptr));
    if (!reply || reply->type == XCB_NONE || (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type)) {
        return std::nullopt;
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<quint32> X11Connection::cardinals(quint32 window, quint32 name, quint32 type) const {
    static_assert(cardinalType == XCB_ATOM_CARDINAL);
    QList<quint32> values;
    if (const std::optional<QByteArray> bytes = property(window, name, type)) {
        const auto* numbers = reinterpret_cast<const quint32*>(bytes->constData());
        for (qsizetype i = 0; i < bytes->size() / 4; ++i) {
            values.append(numbers[i]);
        }
    }
    return values;
}

} // namespace corvalo
