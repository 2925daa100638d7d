#include "Platform/X11HotKeyGrabber.h"

#include "Models/ShortcutDescriptor.h"
#include "Platform/X11KeySymbols.h"
#include "Platform/X11KeyboardMap.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace corvalo {

namespace {

struct FreeWithStdFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
// Replies and errors that xcb hands over are released with free().
template <typename T> using XcbOwned = std::unique_ptr<T, FreeWithStdFree>;

// Shift, Lock, Control and Mod1 to Mod5; the rest of an event's state is mouse buttons.
constexpr uint16_t keyboardModifierBits = 0xFF;

xcb_connection_t* qtConnection() {
    return qtX11Connection();
}

std::vector<xcb_window_t> rootWindows(xcb_connection_t* connection) {
    return x11RootWindows(connection);
}

using KeyboardMap = X11KeyboardMap;

uint16_t modifierMask(quint32 storedModifiers, const KeyboardMap& keyboard) {
    uint16_t mask = 0;
    if ((storedModifiers & ShortcutDescriptor::controlModifier) != 0) {
        mask |= XCB_MOD_MASK_CONTROL;
    }
    if ((storedModifiers & ShortcutDescriptor::shiftModifier) != 0) {
        mask |= XCB_MOD_MASK_SHIFT;
    }
    if ((storedModifiers & ShortcutDescriptor::optionModifier) != 0) {
        mask |= keyboard.alt;
    }
    if ((storedModifiers & ShortcutDescriptor::commandModifier) != 0) {
        mask |= keyboard.super;
    }
    return mask;
}

// One combination as grabbed: the key, its modifiers, and the lock states it was
// grabbed with besides.
struct HeldCombination {
    xcb_keycode_t keycode = 0;
    uint16_t modifiers = 0;
    uint16_t lockBits = 0;
    std::vector<uint16_t> lockVariants;

    bool matches(const xcb_key_press_event_t& press) const {
        return press.detail == keycode && (press.state & keyboardModifierBits & ~lockBits) == modifiers;
    }
};

void ungrabAll(xcb_connection_t* connection, const HeldCombination& held) {
    for (xcb_window_t root : rootWindows(connection)) {
        for (uint16_t variant : held.lockVariants) {
            xcb_ungrab_key(connection, held.keycode, root, held.modifiers | variant);
        }
    }
}

} // namespace

class X11HotKeyGrabber::Private : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != QByteArrayLiteral("xcb_generic_event_t")) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS) {
            return false;
        }
        const auto& press = *reinterpret_cast<const xcb_key_press_event_t*>(event);
        for (const auto& [identifier, combination] : held) {
            if (combination.matches(press)) {
                // A copy: the handler may stop listening, which replaces it.
                const PressHandler handler = onPressed;
                const quint32 pressed = identifier;
                if (handler) {
                    handler(pressed);
                }
                return true;
            }
        }
        return false;
    }

    // The held combinations equal to a keystroke about to be posted, or none.
    std::vector<quint32> heldMatching(xcb_connection_t* connection, QKeyCombination combination) const {
        const auto descriptor =
            ShortcutDescriptor::fromKeyPress(int(combination.key()), combination.keyboardModifiers());
        const auto keysym = descriptor ? X11KeySymbols::keysym(descriptor->keyCode) : std::nullopt;
        if (!keysym) {
            return {};
        }
        const KeyboardMap keyboard(connection);
        const auto keycode = keyboard.keycode(*keysym);
        const uint16_t modifiers = modifierMask(descriptor->carbonModifiers, keyboard);
        std::vector<quint32> matching;
        for (const auto& [identifier, combinationHeld] : held) {
            if (keycode && combinationHeld.keycode == *keycode && combinationHeld.modifiers == modifiers) {
                matching.push_back(identifier);
            }
        }
        return matching;
    }

    bool listening = false;
    PressHandler onPressed;
    std::map<quint32, HeldCombination> held;
    std::vector<quint32> suspended;
};

X11HotKeyGrabber::X11HotKeyGrabber() : d(std::make_unique<Private>()) {}

X11HotKeyGrabber::~X11HotKeyGrabber() {
    stopListening();
    if (xcb_connection_t* connection = qtConnection()) {
        for (const auto& [identifier, combination] : d->held) {
            ungrabAll(connection, combination);
        }
        xcb_flush(connection);
    }
}

qint32 X11HotKeyGrabber::startListening(PressHandler onPressed) {
    if (qtConnection() == nullptr) {
        return noDisplayCode;
    }
    d->onPressed = std::move(onPressed);
    if (!d->listening) {
        QCoreApplication::instance()->installNativeEventFilter(d.get());
        d->listening = true;
    }
    return 0;
}

void X11HotKeyGrabber::stopListening() {
    if (d->listening) {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(d.get());
        }
        d->listening = false;
    }
    d->onPressed = nullptr;
}

qint32 X11HotKeyGrabber::grab(quint32 identifier, const ShortcutDescriptor& combination) {
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr) {
        return noDisplayCode;
    }
    ungrab(identifier);

    const auto keysym = X11KeySymbols::keysym(combination.keyCode);
    if (!keysym) {
        return keyNotOnKeyboardCode;
    }
    const KeyboardMap keyboard(connection);
    const auto keycode = keyboard.keycode(*keysym);
    if (!keycode) {
        return keyNotOnKeyboardCode;
    }
    HeldCombination wanted;
    wanted.keycode = *keycode;
    wanted.modifiers = modifierMask(combination.carbonModifiers, keyboard);
    wanted.lockBits = keyboard.numLock | XCB_MOD_MASK_LOCK;
    wanted.lockVariants = keyboard.lockVariants();

    // Grabbing again what another identifier of ours holds would silently take it over.
    for (const auto& [other, held] : d->held) {
        if (held.keycode == wanted.keycode && held.modifiers == wanted.modifiers) {
            return takenCode;
        }
    }

    struct Attempt {
        xcb_window_t root;
        uint16_t modifiers;
        xcb_void_cookie_t cookie;
    };
    std::vector<Attempt> attempts;
    for (xcb_window_t root : rootWindows(connection)) {
        for (uint16_t variant : wanted.lockVariants) {
            const uint16_t modifiers = wanted.modifiers | variant;
            // Events go to the root window even while one of our own windows has the focus.
            const bool ownerEvents = false;
            attempts.push_back({root, modifiers,
                                xcb_grab_key_checked(connection, ownerEvents, root, modifiers, wanted.keycode,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }
    qint32 refusal = 0;
    std::vector<const Attempt*> granted;
    for (const Attempt& attempt : attempts) {
        // Every checked request is checked, so that no error is left queued.
        XcbOwned<xcb_generic_error_t> error(xcb_request_check(connection, attempt.cookie));
        if (error) {
            if (refusal == 0) {
                refusal = error->error_code;
            }
        } else {
            granted.push_back(&attempt);
        }
    }
    if (refusal != 0) {
        for (const Attempt* attempt : granted) {
            xcb_ungrab_key(connection, wanted.keycode, attempt->root, attempt->modifiers);
        }
        x11RoundTrip(connection);
        return refusal;
    }
    d->held.insert_or_assign(identifier, std::move(wanted));
    return 0;
}

void X11HotKeyGrabber::suspendGrab(QKeyCombination combination) {
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr) {
        return;
    }
    for (quint32 identifier : d->heldMatching(connection, combination)) {
        ungrabAll(connection, d->held.at(identifier));
        d->suspended.push_back(identifier);
    }
    // The keystroke is posted on the same connection, so the server sees the ungrab first.
    xcb_flush(connection);
}

void X11HotKeyGrabber::resumeGrab(QKeyCombination) {
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr) {
        d->suspended.clear();
        return;
    }
    for (quint32 identifier : d->suspended) {
        const auto held = d->held.find(identifier);
        if (held == d->held.end()) {
            continue;
        }
        for (xcb_window_t root : rootWindows(connection)) {
            for (uint16_t variant : held->second.lockVariants) {
                xcb_grab_key(connection, false, root, held->second.modifiers | variant, held->second.keycode,
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            }
        }
    }
    d->suspended.clear();
    xcb_flush(connection);
}

void X11HotKeyGrabber::ungrab(quint32 identifier) {
    const auto held = d->held.find(identifier);
    if (held == d->held.end()) {
        return;
    }
    if (xcb_connection_t* connection = qtConnection()) {
        ungrabAll(connection, held->second);
        x11RoundTrip(connection);
    }
    d->held.erase(held);
}

} // namespace corvalo
