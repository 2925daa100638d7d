#pragma once

#include <QtGlobal>

#include <optional>

namespace corvalo {

// The X keysym of a stored virtual key code: the symbol the key at that US position
// types without modifiers ("c" for C, "semicolon", "KP_1" for keypad 1). The hot-key
// layer looks the keysym up in the keyboard map to find the key to grab.
class X11KeySymbols {
public:
    X11KeySymbols() = delete;

    // None for a code without a key position.
    static std::optional<quint32> keysym(quint32 virtualKeyCode);
};

} // namespace corvalo
