#include "Platform/X11KeySymbols.h"

#include "Models/VirtualKeyCodes.h"

#include <Qt>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace corvalo {

namespace {

constexpr std::array keypadKeys{
    std::pair{Qt::Key_0, XK_KP_0},
    std::pair{Qt::Key_1, XK_KP_1},
    std::pair{Qt::Key_2, XK_KP_2},
    std::pair{Qt::Key_3, XK_KP_3},
    std::pair{Qt::Key_4, XK_KP_4},
    std::pair{Qt::Key_5, XK_KP_5},
    std::pair{Qt::Key_6, XK_KP_6},
    std::pair{Qt::Key_7, XK_KP_7},
    std::pair{Qt::Key_8, XK_KP_8},
    std::pair{Qt::Key_9, XK_KP_9},
    std::pair{Qt::Key_Period, XK_KP_Decimal},
    std::pair{Qt::Key_Asterisk, XK_KP_Multiply},
    std::pair{Qt::Key_Plus, XK_KP_Add},
    std::pair{Qt::Key_Minus, XK_KP_Subtract},
    std::pair{Qt::Key_Slash, XK_KP_Divide},
    std::pair{Qt::Key_Equal, XK_KP_Equal},
    std::pair{Qt::Key_Enter, XK_KP_Enter},
};

constexpr std::array functionKeys{
    std::pair{Qt::Key_Return, XK_Return},
    std::pair{Qt::Key_Tab, XK_Tab},
    std::pair{Qt::Key_Escape, XK_Escape},
    std::pair{Qt::Key_Backspace, XK_BackSpace},
    std::pair{Qt::Key_Insert, XK_Insert},
    std::pair{Qt::Key_Delete, XK_Delete},
    std::pair{Qt::Key_Home, XK_Home},
    std::pair{Qt::Key_End, XK_End},
    std::pair{Qt::Key_PageUp, XK_Prior},
    std::pair{Qt::Key_PageDown, XK_Next},
    std::pair{Qt::Key_Left, XK_Left},
    std::pair{Qt::Key_Right, XK_Right},
    std::pair{Qt::Key_Up, XK_Up},
    std::pair{Qt::Key_Down, XK_Down},
    std::pair{Qt::Key_VolumeUp, XF86XK_AudioRaiseVolume},
    std::pair{Qt::Key_VolumeDown, XF86XK_AudioLowerVolume},
    std::pair{Qt::Key_VolumeMute, XF86XK_AudioMute},
};

template <typename Table> std::optional<quint32> find(const Table& table, int qtKey) {
    for (const auto& [key, symbol] : table) {
        if (key == qtKey) {
            return static_cast<quint32>(symbol);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<quint32> X11KeySymbols::keysym(quint32 virtualKeyCode) {
    const auto position = VirtualKeyCodes::toQtKey(virtualKeyCode);
    if (!position) {
        return std::nullopt;
    }
    const int key = position->key;
    if (position->keypad) {
        return find(keypadKeys, key);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Letter keys carry the lower-case keysym unshifted.
        return static_cast<quint32>(XK_a + (key - Qt::Key_A));
    }
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        // Printable ASCII: Qt's key value is the character's code, and so is its keysym.
        return static_cast<quint32>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20) {
        return static_cast<quint32>(XK_F1 + (key - Qt::Key_F1));
    }
    return find(functionKeys, key);
}

} // namespace corvalo
