#pragma once

#include <QtGlobal>

#include <optional>

namespace corvalo {

// Hot keys are stored as virtual key codes: numbers that name a key position on a
// US (ANSI) keyboard, whatever layout the user types with. These are the publicly
// documented values of that numbering.
enum class VirtualKey : quint32 {
    A = 0x00,
    S = 0x01,
    D = 0x02,
    F = 0x03,
    H = 0x04,
    G = 0x05,
    Z = 0x06,
    X = 0x07,
    C = 0x08,
    V = 0x09,
    B = 0x0B,
    Q = 0x0C,
    W = 0x0D,
    E = 0x0E,
    R = 0x0F,
    Y = 0x10,
    T = 0x11,
    Digit1 = 0x12,
    Digit2 = 0x13,
    Digit3 = 0x14,
    Digit4 = 0x15,
    Digit6 = 0x16,
    Digit5 = 0x17,
    Equal = 0x18,
    Digit9 = 0x19,
    Digit7 = 0x1A,
    Minus = 0x1B,
    Digit8 = 0x1C,
    Digit0 = 0x1D,
    RightBracket = 0x1E,
    O = 0x1F,
    U = 0x20,
    LeftBracket = 0x21,
    I = 0x22,
    P = 0x23,
    Return = 0x24,
    L = 0x25,
    J = 0x26,
    Quote = 0x27,
    K = 0x28,
    Semicolon = 0x29,
    Backslash = 0x2A,
    Comma = 0x2B,
    Slash = 0x2C,
    N = 0x2D,
    M = 0x2E,
    Period = 0x2F,
    Tab = 0x30,
    Space = 0x31,
    Grave = 0x32,
    Backspace = 0x33,
    Escape = 0x35,
    F17 = 0x40,
    KeypadDecimal = 0x41,
    KeypadMultiply = 0x43,
    KeypadPlus = 0x45,
    VolumeUp = 0x48,
    VolumeDown = 0x49,
    Mute = 0x4A,
    KeypadDivide = 0x4B,
    KeypadEnter = 0x4C,
    KeypadMinus = 0x4E,
    F18 = 0x4F,
    F19 = 0x50,
    KeypadEquals = 0x51,
    Keypad0 = 0x52,
    Keypad1 = 0x53,
    Keypad2 = 0x54,
    Keypad3 = 0x55,
    Keypad4 = 0x56,
    Keypad5 = 0x57,
    Keypad6 = 0x58,
    Keypad7 = 0x59,
    F20 = 0x5A,
    Keypad8 = 0x5B,
    Keypad9 = 0x5C,
    F5 = 0x60,
    F6 = 0x61,
    F7 = 0x62,
    F3 = 0x63,
    F8 = 0x64,
    F9 = 0x65,
    F11 = 0x67,
    F13 = 0x69,
    F16 = 0x6A,
    F14 = 0x6B,
    F10 = 0x6D,
    F12 = 0x6F,
    F15 = 0x71,
    Insert = 0x72, // the Help key of that numbering sits where PC keyboards have Insert
    Home = 0x73,
    PageUp = 0x74,
    Delete = 0x75, // forward delete
    F4 = 0x76,
    End = 0x77,
    F2 = 0x78,
    PageDown = 0x79,
    F1 = 0x7A,
    LeftArrow = 0x7B,
    RightArrow = 0x7C,
    DownArrow = 0x7D,
    UpArrow = 0x7E,
};

constexpr quint32 code(VirtualKey key) {
    return static_cast<quint32>(key);
}

// A key as Qt reports it: the Qt::Key value and whether it came from the keypad.
struct QtKeyPosition {
    int key = 0;
    bool keypad = false;
    friend bool operator==(const QtKeyPosition&, const QtKeyPosition&) = default;
};

// Translates between virtual key codes and Qt keys by US key position. The shortcut
// recorder goes from a key press to a code; the X11 hot-key layer goes from a stored
// code back to a Qt key and from there to a keysym. Modifier and lock keys have no
// code here: they are never the key of a hot key.
class VirtualKeyCodes {
public:
    VirtualKeyCodes() = delete;

    // The code of the key position that produces the Qt key. Shifted US symbols
    // ("!", "{", ":" ...) and Backtab map to the key that types them, and keypad keys
    // reported without NumLock (Home, Up ...) to their keypad position. A keypad flag
    // that no keypad key matches falls back to the main-block key, and back.
    static std::optional<quint32> fromQtKey(int qtKey, bool keypad);

    // The unshifted Qt key at the code's position, or none for a code the table lacks.
    static std::optional<QtKeyPosition> toQtKey(quint32 virtualKeyCode);
};

} // namespace corvalo
