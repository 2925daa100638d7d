#pragma once

#include "Platform/ScreenReservedArea.h"

#include <QByteArray>

#include <memory>

namespace corvalo {

// Reads the struts (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT) of the root window's mapped
// children, over a connection of its own. Main thread only.
class X11ScreenReservedArea : public ScreenReservedArea {
public:
    explicit X11ScreenReservedArea(const QByteArray& displayName);
    ~X11ScreenReservedArea() override;

    QRect unreservedPartOf(const QRect& screen) const override;

private:
    struct Connection;

    QByteArray m_displayName;
    mutable std::unique_ptr<Connection> m_connection;
};

} // namespace corvalo
