// corvalo_hot_key_latency: times the real program's library from the hot key to the panel
// holding the keyboard focus, as the application in front sees it. Opens a window titled
// "Hot key latency" and prints "window <id>" once it is mapped; then, for each line read:
//   press   sends Ctrl+Shift+V through XTest and prints "ready <milliseconds>" once the
//           window has lost the focus to another window ("timeout" after 10 s);
//   escape  sends Escape and prints "back" once the window has the focus again
//           ("timeout" after 10 s).
// Used by scripts/bench-clipboard-load.sh; the window must be active before "press".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/select.h>

namespace {

using Clock = std::chrono::steady_clock;

void sendKeys(Display* display, std::initializer_list<KeySym> keys) {
    for (const KeySym key : keys) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    }
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
    }
    XFlush(display);
}

// Waits for a focus change of `type` on the window that is not part of a keyboard grab
// (the hot key's own grab moves the focus for a moment, too).
bool waitForFocus(Display* display, Window window, int type, Clock::time_point deadline) {
    const int connection = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == type && event.xfocus.window == window && event.xfocus.mode != NotifyGrab &&
                event.xfocus.mode != NotifyUngrab && event.xfocus.detail != NotifyInferior &&
                event.xfocus.detail != NotifyPointer) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        fd_set descriptors;
        FD_ZERO(&descriptors);
        FD_SET(connection, &descriptors);
        timeval timeout{long(left.count() / 1000000), long(left.count() % 1000000)};
        ::select(connection + 1, &descriptors, nullptr, nullptr, &timeout);
    }
}

} // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "corvalo_hot_key_latency: no X display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 400, 200, 0, 0,
                                              WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, "Hot key latency");
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, window, &hints);
    XSelectInput(display, window, FocusChangeMask | StructureNotifyMask);
    XMapRaised(display, window);
    for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;) {
    }
    std::printf("window %lu\n", window);
    std::fflush(stdout);

    for (std::string line; std::getline(std::cin, line);) {
        // Focus changes from before the command do not count.
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::seconds(10);
        if (line == "press") {
            sendKeys(display, {XK_Control_L, XK_Shift_L, XK_v});
            if (waitForFocus(display, window, FocusOut, deadline)) {
                const std::chrono::duration<double, std::milli> took = Clock::now() - start;
                std::printf("ready %.3f\n", took.count());
            } else {
                std::printf("timeout\n");
            }
        } else if (line == "escape") {
            sendKeys(display, {XK_Escape});
            std::printf(waitForFocus(display, window, FocusIn, deadline) ? "back\n" : "timeout\n");
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
