// corvalo_window_frame_trace NAME [MILLISECONDS]: times how long a window keeps its frame off
// the screen after it is first mapped. Waits for a window titled NAME to be mapped (start it
// before the window is opened), then reads its frame every 2 ms for MILLISECONDS (1000
// unless told): the client's place on the root window grown by the _NET_FRAME_EXTENTS the
// window manager set on it, or where it sets none, the frame window around the client. Prints "NAME
// on-screen-after <ms>": the time from the map to the end of the last reading that found the frame off the
// screen (0 when it never was), or "NAME never-mapped".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool titled(Display* display, Window window, const std::string& name) {
    XTextProperty text;
    if (XGetWMName(display, window, &text) == 0 || text.value == nullptr) {
        return false;
    }
    const bool same = std::string(reinterpret_cast<const char*>(text.value), text.nitems) == name;
    XFree(text.value);
    return same;
}

// The first mapped window titled `name` under `parent`, frames included.
std::optional<Window> mappedWindow(Display* display, Window parent, const std::string& name) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            continue;
        }
        found = titled(display, children[i], name) ? std::optional(children[i])
                                                   : mappedWindow(display, children[i], name);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

struct Frame {
    int left, top, right, bottom;
};

// The child of the root that holds the window: the window manager's frame around it, or
// the window itself.
Window topLevelOf(Display* display, Window window) {
    for (int depth = 0; depth < 32; ++depth) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return window;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            return window;
        }
        window = parent;
    }
    return window;
}

// The client's place grown by its frame extents (left, right, top, bottom); where the
// window manager tells none (twm), the frame window's place around it.
std::optional<Frame> frameOf(Display* display, Window window, Atom extentsAtom) {
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0;
    int y = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0) {
        return std::nullopt;
    }
    Frame frame{x, y, x + attributes.width, y + attributes.height};
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, extentsAtom, 0, 4, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
        if (format == 32 && items == 4) {
            const auto* values = reinterpret_cast<const long*>(data);
            frame = {frame.left - int(values[0]), frame.top - int(values[2]), frame.right + int(values[1]),
                     frame.bottom + int(values[3])};
        }
        XFree(data);
        return frame;
    }
    const Window topLevel = topLevelOf(display, window);
    XWindowAttributes outer;
    if (topLevel != window && XGetWindowAttributes(display, topLevel, &outer) != 0) {
        const int border = outer.border_width;
        frame = {outer.x, outer.y, outer.x + outer.width + 2 * border, outer.y + outer.height + 2 * border};
    }
    return frame;
}

// A window may end between two readings: its errors are not fatal.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NAME [MILLISECONDS]\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    const auto watch = std::chrono::milliseconds(argc > 2 ? std::atoi(argv[2]) : 1000);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Atom extentsAtom = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));

    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    std::optional<Window> window;
    while (!(window = mappedWindow(display, DefaultRootWindow(display), name))) {
        if (Clock::now() > giveUp) {
            std::printf("%s never-mapped\n", name.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Clock::time_point mapped = Clock::now();
    Clock::duration offUntil{};
    while (Clock::now() - mapped < watch) {
        const std::optional<Frame> frame = frameOf(display, *window, extentsAtom);
        const bool onScreen = frame && frame->left >= 0 && frame->top >= 0 && frame->right <= screenWidth &&
                              frame->bottom <= screenHeight;
        if (frame && !onScreen) {
            offUntil = Clock::now() - mapped;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf(
        "%s on-screen-after %lld\n", name.c_str(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(offUntil).count()));
    XCloseDisplay(display);
    return 0;
}
