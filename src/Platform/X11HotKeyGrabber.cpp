#include "Platform/X11HotKeyGrabber.h"

#include "Models/ShortcutDescriptor.h"
#include "Platform/X11KeySymbols.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

namespace corvalo {

namespace {

struct FreeWithStdFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
// Replies, errors and keycode lists that xcb hands over are released with free().
template <typename T> using XcbOwned = std::unique_ptr<T, FreeWithStdFree>;

// Shift, Lock, Control and Mod1 to Mod5; the rest of an event's state is mouse buttons.
constexpr uint16_t keyboardModifierBits = 0xFF;

xcb_connection_t* qtConnection() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return nullptr;
    }
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

std::vector<xcb_window_t> rootWindows(xcb_connection_t* connection) {
    std::vector<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0; xcb_screen_next(&it)) {
        roots.push_back(it.data->root);
    }
    return roots;
}

// Waits until the server has handled every request sent so far, so that a released
// grab is free for other clients by the time the caller goes on.
void roundTrip(xcb_connection_t* connection) {
    XcbOwned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The keyboard map of this moment: which key types a keysym, and which modifier bits
// Alt, Super and NumLock are on.
class KeyboardMap {
public:
    explicit KeyboardMap(xcb_connection_t* connection) : m_symbols(xcb_key_symbols_alloc(connection)) {
        XcbOwned<xcb_get_modifier_mapping_reply_t> mapping(
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
        alt = modifierHolding({XK_Alt_L, XK_Alt_R}, mapping.get()).value_or(XCB_MOD_MASK_1);
        super = modifierHolding({XK_Super_L, XK_Super_R}, mapping.get()).value_or(XCB_MOD_MASK_4);
        numLock = modifierHolding({XK_Num_Lock}, mapping.get()).value_or(0);
    }
    ~KeyboardMap() { xcb_key_symbols_free(m_symbols); }
    KeyboardMap(const KeyboardMap&) = delete;
    KeyboardMap& operator=(const KeyboardMap&) = delete;

    std::optional<xcb_keycode_t> keycode(xcb_keysym_t keysym) const {
        const std::vector<xcb_keycode_t> codes = keycodes(keysym);
        if (codes.empty()) {
            return std::nullopt;
        }
        return codes.front();
    }

    uint16_t alt = XCB_MOD_MASK_1;
    uint16_t super = XCB_MOD_MASK_4;
    uint16_t numLock = 0;

private:
    std::vector<xcb_keycode_t> keycodes(xcb_keysym_t keysym) const {
        std::vector<xcb_keycode_t> codes;
        if (m_symbols == nullptr) {
            return codes;
        }
        XcbOwned<xcb_keycode_t> list(xcb_key_symbols_get_keycode(m_symbols, keysym));
        for (const xcb_keycode_t* code = list.get(); code != nullptr && *code != XCB_NO_SYMBOL; ++code) {
            codes.push_back(*code);
        }
        return codes;
    }

    std::optional<uint16_t> modifierHolding(std::initializer_list<xcb_keysym_t> keysyms,
                                            xcb_get_modifier_mapping_reply_t* mapping) const {
        if (mapping == nullptr) {
            return std::nullopt;
        }
        const xcb_keycode_t* table = xcb_get_modifier_mapping_keycodes(mapping);
        const int perModifier = mapping->keycodes_per_modifier;
        for (xcb_keysym_t keysym : keysyms) {
            for (xcb_keycode_t code : keycodes(keysym)) {
                for (int modifier = 0; modifier < 8; ++modifier) {
                    for (int slot = 0; slot < perModifier; ++slot) {
                        if (table[modifier * perModifier + slot] == code) {
                            return static_cast<uint16_t>(1U << modifier);
                        }
                    }
                }
            }
        }
        return std::nullopt;
    }

    xcb_key_symbols_t* m_symbols;
};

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

std::vector<uint16_t> lockVariants(uint16_t numLock) {
    std::vector<uint16_t> variants{0};
    for (uint16_t variant : {numLock, uint16_t(XCB_MOD_MASK_LOCK), uint16_t(numLock | XCB_MOD_MASK_LOCK)}) {
        if (std::find(variants.begin(), variants.end(), variant) == variants.end()) {
            variants.push_back(variant);
        }
    }
    return variants;
}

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
        const auto descriptor = ShortcutDescriptor::fromKeyPress(int(combination.key()), combination.keyboardModifiers());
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
    wanted.lockVariants = lockVariants(keyboard.numLock);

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
        roundTrip(connection);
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
        roundTrip(connection);
    }
    d->held.erase(held);
}

} // namespace corvalo
