#include "Platform/X11EscapeKeyGrab.h"

#include "Platform/X11KeyboardMap.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace corvalo {

namespace {

struct FreeWithStdFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

struct HeldGrab {
    xcb_window_t root;
    uint16_t modifiers;
};

} // namespace

class X11EscapeKeyGrab::Private : public QObject, public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (!generation || eventType != QByteArrayLiteral("xcb_generic_event_t")) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7F;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
            return false;
        }
        const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (key.detail != keycode) {
            return false;
        }
        if (type == XCB_KEY_PRESS) {
            deliver(*generation);
        }
        // Neither the press nor its release reaches a window of the program.
        return true;
    }

    // Reports an Escape of the given grab on a later turn of the event loop, when that
    // grab is still the running one.
    void deliver(const QUuid& escapeGeneration) {
        QTimer::singleShot(0, this, [this, escapeGeneration] {
            if (generation && *generation == escapeGeneration && onCancel) {
                const std::function<void()> callback = onCancel;
                callback();
            }
        });
    }

    std::optional<QUuid> generation;
    std::function<void()> onCancel;
    uint8_t keycode = 0;
    std::vector<HeldGrab> held;
    bool filtering = false;
};

X11EscapeKeyGrab::X11EscapeKeyGrab() : d(std::make_unique<Private>()) {}

X11EscapeKeyGrab::~X11EscapeKeyGrab() {
    stop();
}

bool X11EscapeKeyGrab::isRunning() const {
    return d->generation.has_value();
}

bool X11EscapeKeyGrab::start(std::function<void()> onCancel) {
    stop();
    xcb_connection_t* connection = qtX11Connection();
    if (connection == nullptr) {
        return false;
    }
    const X11KeyboardMap keyboard(connection);
    const std::optional<uint8_t> escape = keyboard.keycode(XK_Escape);
    if (!escape) {
        return false;
    }
    const uint16_t modifiers[] = {XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_CONTROL, keyboard.alt, keyboard.super};
    struct Attempt {
        HeldGrab grab;
        xcb_void_cookie_t cookie;
    };
    std::vector<Attempt> attempts;
    for (xcb_window_t root : x11RootWindows(connection)) {
        for (unsigned subset = 0; subset < 16; ++subset) {
            uint16_t held = 0;
            for (unsigned bit = 0; bit < 4; ++bit) {
                if ((subset & (1U << bit)) != 0) {
                    held |= modifiers[bit];
                }
            }
            for (uint16_t lock : keyboard.lockVariants()) {
                const auto mask = static_cast<uint16_t>(held | lock);
                attempts.push_back({{root, mask},
                                    xcb_grab_key_checked(connection, false, root, mask, *escape,
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
            }
        }
    }
    // A combination another client holds stays with it; the others are ours.
    for (const Attempt& attempt : attempts) {
        std::unique_ptr<xcb_generic_error_t, FreeWithStdFree> error(
            xcb_request_check(connection, attempt.cookie));
        if (!error) {
            d->held.push_back(attempt.grab);
        }
    }
    if (d->held.empty()) {
        return false;
    }
    d->keycode = *escape;
    d->generation = QUuid::createUuid();
    d->onCancel = std::move(onCancel);
    if (!d->filtering) {
        QCoreApplication::instance()->installNativeEventFilter(d.get());
        d->filtering = true;
    }
    return true;
}

void X11EscapeKeyGrab::stop() {
    d->generation.reset();
    d->onCancel = nullptr;
    if (d->filtering) {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(d.get());
        }
        d->filtering = false;
    }
    if (d->held.empty()) {
        return;
    }
    if (xcb_connection_t* connection = qtX11Connection()) {
        for (const HeldGrab& grab : d->held) {
            xcb_ungrab_key(connection, d->keycode, grab.root, grab.modifiers);
        }
        // An Escape still held down keeps the keyboard grabbed until its release;
        // the keys that follow belong to the applications again at once.
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        x11RoundTrip(connection);
    }
    d->held.clear();
}

} // namespace corvalo
