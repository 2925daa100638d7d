#pragma once

#include <QtGlobal>

namespace corvalo {

// Moves the keyboard to a window of the program as soon as it is on screen. Some window
// managers (fluxbox) leave the keyboard on the window that had it when the program asks
// for a window it opens to be made active; the window opened by the user's key is then
// asked for again as the user's own action.
class KeyboardFocusTaking {
public:
    virtual ~KeyboardFocusTaking() = default;

    // The window (a native window id) takes the keyboard once it is mapped, or now when it
    // is. Never waits for the window manager.
    virtual void takeFocusWhenMapped(quint64 window) = 0;
    // The same for a window the user's key shows over the application the user works in,
    // asked for once, only while the keyboard is still where it is now and has not been in
    // the window meanwhile: a user who has turned to another application since, or a window
    // that took the keys in between, keeps them.
    virtual void takeFocusWhenMappedUnlessItMoved(quint64 window) = 0;
};

} // namespace corvalo
