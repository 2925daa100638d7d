#pragma once

#include "Models/ShortcutDescriptor.h"

#include <QtGlobal>

#include <functional>

namespace corvalo {

// Holds key combinations for the whole desktop and reports their presses. The hot-key
// manager speaks only to this; the X11 implementation and test doubles sit behind it.
// Main thread only.
class HotKeyGrabbing {
public:
    // Why a combination could not be held; any other non-zero code is the display
    // server's own error code.
    //   takenCode: another client, or another identifier of ours, holds it (X's BadAccess)
    //   keyNotOnKeyboardCode: the keyboard map has no key for it (X's BadValue)
    //   noDisplayCode: the program is not connected to an X display
    static constexpr qint32 takenCode = 10;
    static constexpr qint32 keyNotOnKeyboardCode = 2;
    static constexpr qint32 noDisplayCode = -1;

    // Called with the identifier a combination was grabbed under.
    using PressHandler = std::function<void(quint32 identifier)>;

    virtual ~HotKeyGrabbing() = default;

    // Starts reporting presses of held combinations to the handler, replacing any
    // earlier one. 0 when presses can be reported, else the code why not.
    virtual qint32 startListening(PressHandler onPressed) = 0;
    // Stops reporting presses. Held combinations stay held.
    virtual void stopListening() = 0;

    // Holds the combination under the identifier, replacing whatever that identifier
    // held: 0 when held, else the code of the refusal, and then nothing of it is held.
    virtual qint32 grab(quint32 identifier, const ShortcutDescriptor& combination) = 0;
    // Releases what the identifier holds; an identifier that holds nothing is ignored.
    virtual void ungrab(quint32 identifier) = 0;
};

} // namespace corvalo
