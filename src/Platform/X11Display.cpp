#include "Platform/X11Display.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace corvalo::x11 {

std::optional<QByteArray> displayName() {
    if (qGuiApp == nullptr) {
        return std::nullopt;
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) {
        return std::nullopt;
    }
    return QByteArray(DisplayString(x11->display()));
}

} // namespace corvalo::x11
