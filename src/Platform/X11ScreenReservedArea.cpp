#include "Platform/X11ScreenReservedArea.h"

#include "Platform/X11Connection.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace corvalo {

namespace {

// A strut as _NET_WM_STRUT_PARTIAL tells it: the rows or columns kept at each edge of the
// root window, and the span of the edge they are kept along.
struct Strut {
    int left = 0, right = 0, top = 0, bottom = 0;
    int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

bool spans(int start, int end, int from, int to) {
    return start <= to && end >= from;
}

} // namespace

struct X11ScreenReservedArea::Connection {
    std::unique_ptr<X11Connection> display;
    xcb_atom_t strutPartial = XCB_NONE;
    xcb_atom_t strut = XCB_NONE;

    bool open(const QByteArray& displayName) {
        display = X11Connection::open(displayName);
        if (!display) {
            return false;
        }
        strutPartial = display->atom("_NET_WM_STRUT_PARTIAL");
        strut = display->atom("_NET_WM_STRUT");
        return true;
    }

    QSize rootSize() const {
        const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
            display->get(), xcb_get_geometry(display->get(), display->root()), nullptr));
        return geometry ? QSize(geometry->width, geometry->height) : QSize();
    }

    // The struts of the mapped top-level windows; every request is sent before the answers
    // are read.
    std::vector<Strut> struts() const {
        xcb_connection_t* connection = display->get();
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, display->root()), nullptr));
        if (!tree) {
            return {};
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        struct Asked {
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t partial;
            xcb_get_property_cookie_t whole;
        };
        std::vector<Asked> asked;
        asked.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            asked.push_back(
                {xcb_get_window_attributes(connection, children[i]),
                 xcb_get_property(connection, false, children[i], strutPartial, XCB_ATOM_CARDINAL, 0, 12),
                 xcb_get_property(connection, false, children[i], strut, XCB_ATOM_CARDINAL, 0, 4)});
        }
        std::vector<Strut> found;
        for (const Asked& one : asked) {
            const XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection, one.attributes, nullptr));
            const XcbReply<xcb_get_property_reply_t> partial(
                xcb_get_property_reply(connection, one.partial, nullptr));
            const XcbReply<xcb_get_property_reply_t> whole(
                xcb_get_property_reply(connection, one.whole, nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
                continue;
            }
            if (const std::optional<Strut> strut = strutOf(partial.get(), whole.get())) {
                found.push_back(*strut);
            }
        }
        return found;
    }

    // A whole-edge _NET_WM_STRUT spans its edge from end to end.
    static std::optional<Strut> strutOf(xcb_get_property_reply_t* partial, xcb_get_property_reply_t* whole) {
        const auto values = [](xcb_get_property_reply_t* reply, int wanted) {
            std::vector<int> read;
            if (reply != nullptr && reply->format == 32 &&
                xcb_get_property_value_length(reply) >= wanted * 4) {
                const auto* cardinals = static_cast<const uint32_t*>(xcb_get_property_value(reply));
                read.assign(cardinals, cardinals + wanted);
            }
            return read;
        };
        if (const std::vector<int> v = values(partial, 12); !v.empty()) {
            return Strut{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
        }
        if (const std::vector<int> v = values(whole, 4); !v.empty()) {
            constexpr int everywhere = 1 << 30;
            return Strut{v[0], v[1], v[2], v[3], 0, everywhere, 0, everywhere, 0, everywhere, 0, everywhere};
        }
        return std::nullopt;
    }
};

X11ScreenReservedArea::X11ScreenReservedArea(const QByteArray& displayName) : m_displayName(displayName) {}

X11ScreenReservedArea::~X11ScreenReservedArea() = default;

QRect X11ScreenReservedArea::unreservedPartOf(const QRect& screen) const {
    const Connection* state = openedState(m_connection, m_displayName);
    if (state == nullptr) {
        return screen;
    }
    const QSize root = state->rootSize();
    int left = screen.left();
    int top = screen.top();
    int right = screen.right();
    int bottom = screen.bottom();
    for (const Strut& strut : state->struts()) {
        // Each kept edge counts for the screen it reaches into along the span it is kept on.
        if (strut.top > 0 && spans(strut.topStartX, strut.topEndX, screen.left(), screen.right())) {
            top = std::max(top, strut.top);
        }
        if (strut.bottom > 0 && spans(strut.bottomStartX, strut.bottomEndX, screen.left(), screen.right())) {
            bottom = std::min(bottom, root.height() - strut.bottom - 1);
        }
        if (strut.left > 0 && spans(strut.leftStartY, strut.leftEndY, screen.top(), screen.bottom())) {
            left = std::max(left, strut.left);
        }
        if (strut.right > 0 && spans(strut.rightStartY, strut.rightEndY, screen.top(), screen.bottom())) {
            right = std::min(right, root.width() - strut.right - 1);
        }
    }
    const QRect unreserved(QPoint(left, top), QPoint(right, bottom));
    // Bars that would leave nothing are not believed.
    return unreserved.isValid() ? unreserved : screen;
}

} // namespace corvalo
