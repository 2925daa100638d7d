#pragma once

#include "Platform/ScreenSelectionGestureCapturing.h"

#include <memory>

namespace corvalo {

// Escape for the whole desktop while a screen selection is up: a passive grab of the
// Escape key on every root window, taken with each combination of Shift, Control, Alt
// and Super and each NumLock/CapsLock state, so that Escape goes to the program
// whichever application has the focus while every other key still reaches that
// application. The grab is released on stop() and at destruction: a grab left behind
// would take Escape from the whole desktop. Needs a QGuiApplication on the xcb platform.
class X11EscapeKeyGrab final : public ScreenSelectionGestureCapturing {
public:
    X11EscapeKeyGrab();
    ~X11EscapeKeyGrab() override;
    X11EscapeKeyGrab(const X11EscapeKeyGrab&) = delete;
    X11EscapeKeyGrab& operator=(const X11EscapeKeyGrab&) = delete;

    bool isRunning() const override;
    bool start(std::function<void()> onCancel) override;
    void stop() override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace corvalo
