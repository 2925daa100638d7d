#pragma once

#include <functional>

namespace corvalo {

// Ends a screen selection by Escape wherever the keyboard focus is: while it runs,
// every Escape press (whatever modifiers are held) is taken away from the application
// that has the focus and reported; every other key still reaches that application.
// Main thread only.
class ScreenSelectionGestureCapturing {
public:
    virtual ~ScreenSelectionGestureCapturing() = default;

    // Whether Escape is being taken now.
    virtual bool isRunning() const = 0;
    // Replaces a running capture with one that reports to `onCancel`, on the main thread
    // on a later turn of the event loop, and only while this capture still runs. False,
    // and nothing running, when Escape cannot be taken at all.
    virtual bool start(std::function<void()> onCancel) = 0;
    // Gives Escape back to the applications and forgets the callback; harmless when
    // nothing runs.
    virtual void stop() = 0;
};

} // namespace corvalo
