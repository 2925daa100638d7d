#pragma once

#include "Platform/ApplicationWorkspace.h"

#include <QKeyCombination>

#include <functional>

namespace corvalo {

enum class Keystroke { copy, paste };

// Sends the platform's copy or paste keystroke to the application in front, as if the
// user had typed it.
class KeystrokePosting {
public:
    virtual ~KeystrokePosting() = default;

    // Whether keystrokes can be posted at all.
    virtual bool isAvailable() const = 0;
    // Posts the keystroke to `target` once the keys the user still holds are up, and
    // only while `target` is still the active window; then calls `completion` on the
    // calling thread with whether the keystroke was posted. A copy keystroke is never
    // sent to a terminal (it would interrupt the program running there): the
    // completion then reports false, and the caller takes the terminal's selection from
    // the PRIMARY selection instead. A terminal's paste keystroke may paste PRIMARY
    // rather than the clipboard (TerminalEmulators::pasteReadsPrimarySelection): the
    // caller then puts what is to be pasted there too.
    virtual void post(Keystroke keystroke, const RunningApplication& target,
                      std::function<void(bool posted)> completion) = 0;
};

// Lets the layer that holds the global hot keys step aside while a keystroke it has
// grabbed is posted, so that the keystroke reaches the application instead of coming
// back to the program.
class HotKeyGrabSuspending {
public:
    virtual ~HotKeyGrabSuspending() = default;

    virtual void suspendGrab(QKeyCombination combination) = 0;
    virtual void resumeGrab(QKeyCombination combination) = 0;
};

} // namespace corvalo
