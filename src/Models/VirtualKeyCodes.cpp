#include "Models/VirtualKeyCodes.h"

#include <Qt>

#include <array>

namespace corvalo {

namespace {

struct KeyPosition {
    VirtualKey virtualKey;
    Qt::Key qtKey;
    bool keypad;
};

// One row per key position: the code and the Qt key its unshifted press gives.
constexpr std::array positions{
    KeyPosition{VirtualKey::A, Qt::Key_A, false},
    KeyPosition{VirtualKey::S, Qt::Key_S, false},
    KeyPosition{VirtualKey::D, Qt::Key_D, false},
    KeyPosition{VirtualKey::F, Qt::Key_F, false},
    KeyPosition{VirtualKey::H, Qt::Key_H, false},
    KeyPosition{VirtualKey::G, Qt::Key_G, false},
    KeyPosition{VirtualKey::Z, Qt::Key_Z, false},
    KeyPosition{VirtualKey::X, Qt::Key_X, false},
    KeyPosition{VirtualKey::C, Qt::Key_C, false},
    KeyPosition{VirtualKey::V, Qt::Key_V, false},
    KeyPosition{VirtualKey::B, Qt::Key_B, false},
    KeyPosition{VirtualKey::Q, Qt::Key_Q, false},
    KeyPosition{VirtualKey::W, Qt::Key_W, false},
    KeyPosition{VirtualKey::E, Qt::Key_E, false},
    KeyPosition{VirtualKey::R, Qt::Key_R, false},
    KeyPosition{VirtualKey::Y, Qt::Key_Y, false},
    KeyPosition{VirtualKey::T, Qt::Key_T, false},
    KeyPosition{VirtualKey::Digit1, Qt::Key_1, false},
    KeyPosition{VirtualKey::Digit2, Qt::Key_2, false},
    KeyPosition{VirtualKey::Digit3, Qt::Key_3, false},
    KeyPosition{VirtualKey::Digit4, Qt::Key_4, false},
    KeyPosition{VirtualKey::Digit6, Qt::Key_6, false},
    KeyPosition{VirtualKey::Digit5, Qt::Key_5, false},
    KeyPosition{VirtualKey::Equal, Qt::Key_Equal, false},
    KeyPosition{VirtualKey::Digit9, Qt::Key_9, false},
    KeyPosition{VirtualKey::Digit7, Qt::Key_7, false},
    KeyPosition{VirtualKey::Minus, Qt::Key_Minus, false},
    KeyPosition{VirtualKey::Digit8, Qt::Key_8, false},
    KeyPosition{VirtualKey::Digit0, Qt::Key_0, false},
    KeyPosition{VirtualKey::RightBracket, Qt::Key_BracketRight, false},
    KeyPosition{VirtualKey::O, Qt::Key_O, false},
    KeyPosition{VirtualKey::U, Qt::Key_U, false},
    KeyPosition{VirtualKey::LeftBracket, Qt::Key_BracketLeft, false},
    KeyPosition{VirtualKey::I, Qt::Key_I, false},
    KeyPosition{VirtualKey::P, Qt::Key_P, false},
    KeyPosition{VirtualKey::Return, Qt::Key_Return, false},
    KeyPosition{VirtualKey::L, Qt::Key_L, false},
    KeyPosition{VirtualKey::J, Qt::Key_J, false},
    KeyPosition{VirtualKey::Quote, Qt::Key_Apostrophe, false},
    KeyPosition{VirtualKey::K, Qt::Key_K, false},
    KeyPosition{VirtualKey::Semicolon, Qt::Key_Semicolon, false},
    KeyPosition{VirtualKey::Backslash, Qt::Key_Backslash, false},
    KeyPosition{VirtualKey::Comma, Qt::Key_Comma, false},
    KeyPosition{VirtualKey::Slash, Qt::Key_Slash, false},
    KeyPosition{VirtualKey::N, Qt::Key_N, false},
    KeyPosition{VirtualKey::M, Qt::Key_M, false},
    KeyPosition{VirtualKey::Period, Qt::Key_Period, false},
    KeyPosition{VirtualKey::Tab, Qt::Key_Tab, false},
    KeyPosition{VirtualKey::Space, Qt::Key_Space, false},
    KeyPosition{VirtualKey::Grave, Qt::Key_QuoteLeft, false},
    KeyPosition{VirtualKey::Backspace, Qt::Key_Backspace, false},
    KeyPosition{VirtualKey::Escape, Qt::Key_Escape, false},
    KeyPosition{VirtualKey::KeypadDecimal, Qt::Key_Period, true},
    KeyPosition{VirtualKey::KeypadMultiply, Qt::Key_Asterisk, true},
    KeyPosition{VirtualKey::KeypadPlus, Qt::Key_Plus, true},
    KeyPosition{VirtualKey::VolumeUp, Qt::Key_VolumeUp, false},
    KeyPosition{VirtualKey::VolumeDown, Qt::Key_VolumeDown, false},
    KeyPosition{VirtualKey::Mute, Qt::Key_VolumeMute, false},
    KeyPosition{VirtualKey::KeypadDivide, Qt::Key_Slash, true},
    KeyPosition{VirtualKey::KeypadEnter, Qt::Key_Enter, true},
    KeyPosition{VirtualKey::KeypadMinus, Qt::Key_Minus, true},
    KeyPosition{VirtualKey::KeypadEquals, Qt::Key_Equal, true},
    KeyPosition{VirtualKey::Keypad0, Qt::Key_0, true},
    KeyPosition{VirtualKey::Keypad1, Qt::Key_1, true},
    KeyPosition{VirtualKey::Keypad2, Qt::Key_2, true},
    KeyPosition{VirtualKey::Keypad3, Qt::Key_3, true},
    KeyPosition{VirtualKey::Keypad4, Qt::Key_4, true},
    KeyPosition{VirtualKey::Keypad5, Qt::Key_5, true},
    KeyPosition{VirtualKey::Keypad6, Qt::Key_6, true},
    KeyPosition{VirtualKey::Keypad7, Qt::Key_7, true},
    KeyPosition{VirtualKey::Keypad8, Qt::Key_8, true},
    KeyPosition{VirtualKey::Keypad9, Qt::Key_9, true},
    KeyPosition{VirtualKey::F1, Qt::Key_F1, false},
    KeyPosition{VirtualKey::F2, Qt::Key_F2, false},
    KeyPosition{VirtualKey::F3, Qt::Key_F3, false},
    KeyPosition{VirtualKey::F4, Qt::Key_F4, false},
    KeyPosition{VirtualKey::F5, Qt::Key_F5, false},
    KeyPosition{VirtualKey::F6, Qt::Key_F6, false},
    KeyPosition{VirtualKey::F7, Qt::Key_F7, false},
    KeyPosition{VirtualKey::F8, Qt::Key_F8, false},
    KeyPosition{VirtualKey::F9, Qt::Key_F9, false},
    KeyPosition{VirtualKey::F10, Qt::Key_F10, false},
    KeyPosition{VirtualKey::F11, Qt::Key_F11, false},
    KeyPosition{VirtualKey::F12, Qt::Key_F12, false},
    KeyPosition{VirtualKey::F13, Qt::Key_F13, false},
    KeyPosition{VirtualKey::F14, Qt::Key_F14, false},
    KeyPosition{VirtualKey::F15, Qt::Key_F15, false},
    KeyPosition{VirtualKey::F16, Qt::Key_F16, false},
    KeyPosition{VirtualKey::F17, Qt::Key_F17, false},
    KeyPosition{VirtualKey::F18, Qt::Key_F18, false},
    KeyPosition{VirtualKey::F19, Qt::Key_F19, false},
    KeyPosition{VirtualKey::F20, Qt::Key_F20, false},
    KeyPosition{VirtualKey::Insert, Qt::Key_Insert, false},
    KeyPosition{VirtualKey::Home, Qt::Key_Home, false},
    KeyPosition{VirtualKey::PageUp, Qt::Key_PageUp, false},
    KeyPosition{VirtualKey::Delete, Qt::Key_Delete, false},
    KeyPosition{VirtualKey::End, Qt::Key_End, false},
    KeyPosition{VirtualKey::PageDown, Qt::Key_PageDown, false},
    KeyPosition{VirtualKey::LeftArrow, Qt::Key_Left, false},
    KeyPosition{VirtualKey::RightArrow, Qt::Key_Right, false},
    KeyPosition{VirtualKey::DownArrow, Qt::Key_Down, false},
    KeyPosition{VirtualKey::UpArrow, Qt::Key_Up, false},
};

// Other Qt keys that a press at one of those positions can give: X11 reports the
// shifted symbol of a key (Shift+1 is "!"), Shift+Tab is Backtab, and keypad keys
// without NumLock report their navigation meaning.
constexpr std::array aliases{
    KeyPosition{VirtualKey::Digit1, Qt::Key_Exclam, false},
    KeyPosition{VirtualKey::Digit2, Qt::Key_At, false},
    KeyPosition{VirtualKey::Digit3, Qt::Key_NumberSign, false},
    KeyPosition{VirtualKey::Digit4, Qt::Key_Dollar, false},
    KeyPosition{VirtualKey::Digit5, Qt::Key_Percent, false},
    KeyPosition{VirtualKey::Digit6, Qt::Key_AsciiCircum, false},
    KeyPosition{VirtualKey::Digit7, Qt::Key_Ampersand, false},
    KeyPosition{VirtualKey::Digit8, Qt::Key_Asterisk, false},
    KeyPosition{VirtualKey::Digit9, Qt::Key_ParenLeft, false},
    KeyPosition{VirtualKey::Digit0, Qt::Key_ParenRight, false},
    KeyPosition{VirtualKey::Minus, Qt::Key_Underscore, false},
    KeyPosition{VirtualKey::Equal, Qt::Key_Plus, false},
    KeyPosition{VirtualKey::LeftBracket, Qt::Key_BraceLeft, false},
    KeyPosition{VirtualKey::RightBracket, Qt::Key_BraceRight, false},
    KeyPosition{VirtualKey::Backslash, Qt::Key_Bar, false},
    KeyPosition{VirtualKey::Semicolon, Qt::Key_Colon, false},
    KeyPosition{VirtualKey::Quote, Qt::Key_QuoteDbl, false},
    KeyPosition{VirtualKey::Comma, Qt::Key_Less, false},
    KeyPosition{VirtualKey::Period, Qt::Key_Greater, false},
    KeyPosition{VirtualKey::Slash, Qt::Key_Question, false},
    KeyPosition{VirtualKey::Grave, Qt::Key_AsciiTilde, false},
    KeyPosition{VirtualKey::Tab, Qt::Key_Backtab, false},
    KeyPosition{VirtualKey::Insert, Qt::Key_Help, false},
    KeyPosition{VirtualKey::Keypad0, Qt::Key_Insert, true},
    KeyPosition{VirtualKey::Keypad1, Qt::Key_End, true},
    KeyPosition{VirtualKey::Keypad2, Qt::Key_Down, true},
    KeyPosition{VirtualKey::Keypad3, Qt::Key_PageDown, true},
    KeyPosition{VirtualKey::Keypad4, Qt::Key_Left, true},
    KeyPosition{VirtualKey::Keypad5, Qt::Key_Clear, true},
    KeyPosition{VirtualKey::Keypad6, Qt::Key_Right, true},
    KeyPosition{VirtualKey::Keypad7, Qt::Key_Home, true},
    KeyPosition{VirtualKey::Keypad8, Qt::Key_Up, true},
    KeyPosition{VirtualKey::Keypad9, Qt::Key_PageUp, true},
    KeyPosition{VirtualKey::KeypadDecimal, Qt::Key_Delete, true},
};

template <typename Table> std::optional<quint32> findCode(const Table& table, int qtKey, bool keypad) {
    for (const KeyPosition& position : table) {
        if (position.qtKey == qtKey && position.keypad == keypad) {
            return code(position.virtualKey);
        }
    }
    return std::nullopt;
}

std::optional<quint32> exactCode(int qtKey, bool keypad) {
    if (auto found = findCode(positions, qtKey, keypad)) {
        return found;
    }
    return findCode(aliases, qtKey, keypad);
}

} // namespace

std::optional<quint32> VirtualKeyCodes::fromQtKey(int qtKey, bool keypad) {
    if (auto found = exactCode(qtKey, keypad)) {
        return found;
    }
    // Keyboards disagree on which keys carry the keypad flag (a lone Enter key, a
    // laptop's embedded keypad); the key itself still names a position.
    return exactCode(qtKey, !keypad);
}

std::optional<QtKeyPosition> VirtualKeyCodes::toQtKey(quint32 virtualKeyCode) {
    for (const KeyPosition& position : positions) {
        if (code(position.virtualKey) == virtualKeyCode) {
            return QtKeyPosition{position.qtKey, position.keypad};
        }
    }
    return std::nullopt;
}

} // namespace corvalo
