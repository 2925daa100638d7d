#include "Platform/X11WindowPixelPlacing.h"

#include "Platform/X11KeyboardMap.h"

#include <xcb/xcb.h>

#include <cstdint>

namespace corvalo {

void X11WindowPixelPlacing::place(quint64 window, const QRect& pixels) {
    xcb_connection_t* connection = qtX11Connection();
    if (connection == nullptr || window == 0 || pixels.isEmpty()) {
        return;
    }
    const uint32_t values[] = {uint32_t(int32_t(pixels.x())), uint32_t(int32_t(pixels.y())),
                               uint32_t(pixels.width()), uint32_t(pixels.height())};
    xcb_configure_window(connection, xcb_window_t(window),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

} // namespace corvalo
