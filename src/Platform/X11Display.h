#pragma once

#include <QByteArray>

#include <optional>

namespace corvalo::x11 {

// The name of the X display the program's windows are on, so that a layer can open
// a connection of its own to it (one it may use from any thread, and that no slow
// peer can hold up for Qt). Nothing when the program does not run on X11.
std::optional<QByteArray> displayName();

} // namespace corvalo::x11
