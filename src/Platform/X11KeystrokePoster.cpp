#include "Platform/X11KeystrokePoster.h"

#include "Platform/TerminalEmulators.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace corvalo {

namespace {

Display* qtDisplay() {
    if (qGuiApp == nullptr) {
        return nullptr;
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}

bool anyKeyHeld(Display* display) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return std::any_of(std::begin(keys), std::end(keys), [](char byte) { return byte != 0; });
}

// Sends a release for every modifier key that is still down.
void releaseHeldModifiers(Display* display) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    if (modifiers == nullptr) {
        return;
    }
    for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
        const KeyCode code = modifiers->modifiermap[i];
        if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0) {
            XTestFakeKeyEvent(display, code, False, CurrentTime);
        }
    }
    XFreeModifiermap(modifiers);
    XSync(display, False);
}

std::optional<KeySym> keysymOf(Qt::Key key) {
    switch (key) {
    case Qt::Key_C:
        return XK_c;
    case Qt::Key_V:
        return XK_v;
    case Qt::Key_Insert:
        return XK_Insert;
    default:
        return std::nullopt;
    }
}

} // namespace

struct X11KeystrokePoster::Request {
    QKeyCombination combination;
    RunningApplication target;
    std::function<void(bool)> completion;
    QElapsedTimer waited;
};

X11KeystrokePoster::X11KeystrokePoster(ApplicationWorkspace& workspace, HotKeyGrabSuspending* grabs,
                                       Timing timing, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_grabs(grabs), m_timing(timing) {}

X11KeystrokePoster::X11KeystrokePoster(ApplicationWorkspace& workspace, HotKeyGrabSuspending* grabs,
                                       QObject* parent)
    : X11KeystrokePoster(workspace, grabs, Timing{}, parent) {}

X11KeystrokePoster::~X11KeystrokePoster() = default;

bool X11KeystrokePoster::isAvailable() const {
    Display* display = qtDisplay();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return display != nullptr && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}

std::optional<QKeyCombination> X11KeystrokePoster::combinationFor(Keystroke keystroke,
                                                                  const RunningApplication& target) {
    if (keystroke == Keystroke::copy) {
        // Ctrl+C in a terminal interrupts the program running there.
        if (target.isTerminal) {
            return std::nullopt;
        }
        return QKeyCombination(Qt::ControlModifier, Qt::Key_C);
    }
    if (target.isTerminal) {
        return TerminalEmulators::pasteKeystroke(target.windowInstance, target.windowClass);
    }
    return QKeyCombination(Qt::ControlModifier, Qt::Key_V);
}

void X11KeystrokePoster::post(Keystroke keystroke, const RunningApplication& target,
                              std::function<void(bool posted)> completion) {
    auto request = std::make_shared<Request>();
    request->target = target;
    request->completion = std::move(completion);
    const auto combination = combinationFor(keystroke, target);
    if (!combination || !isAvailable()) {
        QTimer::singleShot(0, this, [request] { request->completion(false); });
        return;
    }
    request->combination = *combination;
    request->waited.start();
    QTimer::singleShot(0, this, [this, request] { step(request); });
}

void X11KeystrokePoster::step(std::shared_ptr<Request> request) {
    Display* display = qtDisplay();
    if (display == nullptr) {
        request->completion(false);
        return;
    }
    if (anyKeyHeld(display) && request->waited.elapsed() < m_timing.keyReleaseWait.count()) {
        QTimer::singleShot(m_timing.pollInterval, this, [this, request] { step(request); });
        return;
    }
    // Modifiers the user still holds would turn Ctrl+V into Ctrl+Shift+V or Ctrl+Alt+V.
    releaseHeldModifiers(display);

    // The user may have moved on while we waited; the keystroke is for the target only.
    const auto frontmost = m_workspace.frontmostApplication();
    if (!frontmost || frontmost->window != request->target.window) {
        request->completion(false);
        return;
    }
    if (m_grabs != nullptr) {
        m_grabs->suspendGrab(request->combination);
    }
    const bool typed = typeCombination(request->combination);
    if (m_grabs != nullptr) {
        m_grabs->resumeGrab(request->combination);
    }
    request->completion(typed);
}

bool X11KeystrokePoster::typeCombination(QKeyCombination combination) {
    Display* display = qtDisplay();
    const auto keysym = keysymOf(combination.key());
    if (display == nullptr || !keysym) {
        return false;
    }
    QList<KeyCode> modifiers;
    if (combination.keyboardModifiers().testFlag(Qt::ControlModifier)) {
        modifiers.append(XKeysymToKeycode(display, XK_Control_L));
    }
    if (combination.keyboardModifiers().testFlag(Qt::ShiftModifier)) {
        modifiers.append(XKeysymToKeycode(display, XK_Shift_L));
    }
    const KeyCode key = XKeysymToKeycode(display, *keysym);
    if (key == 0 || modifiers.contains(0)) {
        return false;
    }
    for (const KeyCode modifier : modifiers) {
        XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    }
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    for (auto modifier = modifiers.crbegin(); modifier != modifiers.crend(); ++modifier) {
        XTestFakeKeyEvent(display, *modifier, False, CurrentTime);
    }
    XSync(display, False);
    return true;
}

} // namespace corvalo
