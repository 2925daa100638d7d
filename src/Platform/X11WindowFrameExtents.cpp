#include "Platform/X11WindowFrameExtents.h"

#include "Platform/X11Connection.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <poll.h>

#include <cmath>

namespace corvalo {

namespace {

// The window manager answers a request for extents at once; one that has not within this
// time (a stalled one) leaves the window with the program's own estimate.
constexpr int requestAnswerMilliseconds = 300;

// Lets every request the program's own connection (Qt's) has made reach the server, so
// that the window manager, asked about a window, sees its decorations hints as they are.
void settleProgramConnection() {
    const auto* x11 =
        qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    XcbReply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

struct X11WindowFrameExtents::Connection {
    std::unique_ptr<X11Connection> display;
    xcb_connection_t* connection = nullptr;
    xcb_atom_t frameExtents = XCB_NONE;
    // A window manager that let one request go unanswered is not asked again: every
    // window shown would otherwise wait out the whole answer time on the main thread.
    bool requestWentUnanswered = false;
    xcb_atom_t requestFrameExtents = XCB_NONE;
    xcb_atom_t supported = XCB_NONE;

    bool open(const QByteArray& displayName) {
        display = X11Connection::open(displayName);
        if (!display) {
            return false;
        }
        connection = display->get();
        frameExtents = display->atom("_NET_FRAME_EXTENTS");
        requestFrameExtents = display->atom("_NET_REQUEST_FRAME_EXTENTS");
        supported = display->atom("_NET_SUPPORTED");
        return frameExtents != XCB_NONE && requestFrameExtents != XCB_NONE && supported != XCB_NONE;
    }

    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    std::optional<QMargins> current(xcb_window_t window) const {
        const QList<quint32> values = display->cardinals(window, frameExtents);
        if (values.size() != 4) {
            return std::nullopt;
        }
        return QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
    }

    // Whether the window manager running now says it answers requests for extents.
    bool answersRequests() const {
        return display->cardinals(display->root(), supported, XCB_ATOM_ATOM).contains(requestFrameExtents);
    }

    bool watchProperties(xcb_window_t window, bool watch) const {
        const uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)));
        return error == nullptr;
    }

    void sendRequest(xcb_window_t window) const {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = requestFrameExtents;
        xcb_send_event(connection, false, display->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
    }

    // Waits for the window's extents to be set; false when the time ran out first.
    bool waitForExtents(xcb_window_t window, QDeadlineTimer deadline) const {
        while (true) {
            while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                    if (notify->window == window && notify->atom == frameExtents) {
                        return true;
                    }
                }
            }
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0 || xcb_connection_has_error(connection)) {
                return false;
            }
            pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&readable, 1, int(remaining));
        }
    }

    std::optional<QMargins> requested(xcb_window_t window) {
        if (requestWentUnanswered || !answersRequests() || !watchProperties(window, true)) {
            return std::nullopt;
        }
        // Set meanwhile (the window was just mapped): no need to ask.
        std::optional<QMargins> extents = current(window);
        if (!extents) {
            settleProgramConnection();
            sendRequest(window);
            if (waitForExtents(window, QDeadlineTimer(requestAnswerMilliseconds))) {
                extents = current(window);
            } else {
                requestWentUnanswered = !xcb_connection_has_error(connection);
            }
        }
        watchProperties(window, false);
        return extents;
    }
};

X11WindowFrameExtents::X11WindowFrameExtents(QByteArray displayName)
    : m_displayName(std::move(displayName)) {}

X11WindowFrameExtents::~X11WindowFrameExtents() = default;

std::optional<QMargins> X11WindowFrameExtents::nativeExtentsOf(quint32 window) {
    Connection* state = openedState(m_connection, m_displayName);
    if (state == nullptr || window == XCB_NONE) {
        return std::nullopt;
    }
    if (std::optional<QMargins> extents = state->current(window)) {
        return extents;
    }
    return state->requested(window);
}

std::optional<QMargins> X11WindowFrameExtents::extentsOf(QWindow* window) {
    // A window with no native window yet is not asked about: asking would create one.
    if (window == nullptr || window->handle() == nullptr) {
        return std::nullopt;
    }
    const std::optional<QMargins> pixels = nativeExtentsOf(quint32(window->winId()));
    if (!pixels) {
        return std::nullopt;
    }
    // Rounded up: the room left for the frame is never less than the frame.
    const qreal scale = window->devicePixelRatio();
    const auto points = [scale](int pixels) { return int(std::ceil(pixels / scale - 1e-9)); };
    return QMargins(points(pixels->left()), points(pixels->top()), points(pixels->right()),
                    points(pixels->bottom()));
}

} // namespace corvalo
