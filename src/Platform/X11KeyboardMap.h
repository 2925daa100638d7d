#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace corvalo {

// Qt's own X connection, or none when the program does not run on the xcb platform.
xcb_connection_t* qtX11Connection();
// The root window of every screen of the display.
std::vector<uint32_t> x11RootWindows(xcb_connection_t* connection);
// Waits until the server has handled every request sent so far, so that a released
// grab is free for other clients by the time the caller goes on.
void x11RoundTrip(xcb_connection_t* connection);

// The keyboard map of this moment: which key types a keysym, and which modifier bits
// Alt, Super and NumLock are on.
class X11KeyboardMap {
public:
    explicit X11KeyboardMap(xcb_connection_t* connection);
    ~X11KeyboardMap();
    X11KeyboardMap(const X11KeyboardMap&) = delete;
    X11KeyboardMap& operator=(const X11KeyboardMap&) = delete;

    std::optional<uint8_t> keycode(uint32_t keysym) const;
    // The lock states a grab is repeated with so that NumLock and CapsLock do not
    // matter: none, NumLock, CapsLock, both (without repeats when there is no NumLock).
    std::vector<uint16_t> lockVariants() const;

    uint16_t alt;
    uint16_t super;
    uint16_t numLock = 0;

private:
    class Symbols;
    std::vector<uint8_t> keycodes(uint32_t keysym) const;
    std::unique_ptr<Symbols> m_symbols;
};

} // namespace corvalo
