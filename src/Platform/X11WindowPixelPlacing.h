#pragma once

#include "Platform/WindowPixelPlacing.h"

namespace corvalo {

// Places the window through Qt's own X connection, so that the request reaches the server
// in order with Qt's own for the same window.
class X11WindowPixelPlacing final : public WindowPixelPlacing {
public:
    void place(quint64 window, const QRect& pixels) override;
};

} // namespace corvalo
