#pragma once

#include "Platform/KeystrokePosting.h"
#include "Shortcuts/HotKeyGrabbing.h"

#include <memory>

namespace corvalo {

// Global hot keys on X11: each combination is a passive key grab on every root window,
// made through Qt's own X connection and taken four times (plain, with NumLock, with
// CapsLock, with both) so that the lock keys do not matter. A grab another client
// already holds is refused at once and leaves nothing behind. Presses come back through
// a native event filter on the application. Needs a QGuiApplication on the xcb
// platform; without one every call answers noDisplayCode.
//
// While the program posts a keystroke that one of its own hot keys holds (Ctrl+Shift+V
// into a terminal), that grab is lifted so the keystroke reaches the application
// instead of coming back to the program.
class X11HotKeyGrabber final : public HotKeyGrabbing, public HotKeyGrabSuspending {
public:
    X11HotKeyGrabber();
    // Releases every combination it holds.
    ~X11HotKeyGrabber() override;
    X11HotKeyGrabber(const X11HotKeyGrabber&) = delete;
    X11HotKeyGrabber& operator=(const X11HotKeyGrabber&) = delete;

    qint32 startListening(PressHandler onPressed) override;
    void stopListening() override;
    qint32 grab(quint32 identifier, const ShortcutDescriptor& combination) override;
    void ungrab(quint32 identifier) override;

    void suspendGrab(QKeyCombination combination) override;
    void resumeGrab(QKeyCombination combination) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace corvalo
