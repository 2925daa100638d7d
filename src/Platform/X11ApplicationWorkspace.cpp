#include "Platform/X11ApplicationWorkspace.h"

#include "Platform/TerminalEmulators.h"
#include "Platform/X11Connection.h"
#include "Platform/X11Display.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSysInfo>

#include <xcb/xcb.h>

#include <unistd.h>

namespace corvalo {

struct X11ApplicationWorkspace::Connection {
    std::unique_ptr<X11Connection> display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t activeWindow = XCB_NONE;
    xcb_atom_t clientListStacking = XCB_NONE;
    xcb_atom_t wmPid = XCB_NONE;
    xcb_atom_t wmName = XCB_NONE;
    xcb_atom_t utf8String = XCB_NONE;
    xcb_atom_t supported = XCB_NONE;
    xcb_atom_t supportingCheck = XCB_NONE;
    xcb_atom_t wmState = XCB_NONE;
    // _NET_WM_CM_S<screen>, looked up at its first use.
    xcb_atom_t compositingSelection = XCB_NONE;

    bool open(const QByteArray& displayName) {
        display = X11Connection::open(displayName);
        if (!display) {
            return false;
        }
        connection = display->get();
        root = display->root();
        activeWindow = display->atom("_NET_ACTIVE_WINDOW");
        clientListStacking = display->atom("_NET_CLIENT_LIST_STACKING");
        wmPid = display->atom("_NET_WM_PID");
        wmName = display->atom("_NET_WM_NAME");
        utf8String = display->atom("UTF8_STRING");
        supported = display->atom("_NET_SUPPORTED");
        supportingCheck = display->atom("_NET_SUPPORTING_WM_CHECK");
        wmState = display->atom("WM_STATE");
        return activeWindow != XCB_NONE && wmPid != XCB_NONE && utf8String != XCB_NONE;
    }

    std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const {
        return display->property(window, name, type);
    }

    QList<quint32> cardinals(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const {
        return display->cardinals(window, name, type);
    }

    bool exists(xcb_window_t window) {
        const XcbReply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
        return reply != nullptr;
    }

    bool isViewable(xcb_window_t window) {
        const XcbReply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
        return reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    std::optional<xcb_window_t> parentOf(xcb_window_t window) {
        const XcbReply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!reply || reply->parent == XCB_NONE) {
            return std::nullopt;
        }
        return reply->parent;
    }

    // The client window that holds the keyboard focus (the focus may sit on one of its
    // children), among the windows the window manager lists.
    std::optional<quint32> focusedClientWindow() {
        const XcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
            return std::nullopt;
        }
        const QList<quint32> clients = cardinals(root, clientListStacking, XCB_ATOM_WINDOW);
        std::optional<xcb_window_t> window = focus->focus;
        for (int depth = 0; window && *window != root && depth < 32; ++depth) {
            if (clients.contains(*window)) {
                return isViewable(*window) ? std::optional<quint32>(*window) : std::nullopt;
            }
            window = parentOf(*window);
        }
        return std::nullopt;
    }

    // Whether the window manager that runs keeps _NET_ACTIVE_WINDOW: its check window
    // exists (a manager that ended leaves the root's properties behind) and it lists the
    // property among those it supports.
    bool windowManagerKeepsActiveWindow() {
        const QList<quint32> check = cardinals(root, supportingCheck, XCB_ATOM_WINDOW);
        return !check.isEmpty() && check.first() != XCB_NONE && exists(check.first()) &&
               cardinals(root, supported, XCB_ATOM_ATOM).contains(activeWindow);
    }

    bool hasWmState(xcb_window_t window) {
        return property(window, wmState, XCB_GET_PROPERTY_TYPE_ANY).has_value();
    }

    // The client window in a top-level window: itself without a window manager, else the
    // one the window manager marked with WM_STATE in the frame it made around it.
    std::optional<xcb_window_t> clientIn(xcb_window_t topLevel) {
        QList<xcb_window_t> level{topLevel};
        for (int depth = 0; depth < 3 && !level.isEmpty(); ++depth) {
            QList<xcb_window_t> below;
            for (const xcb_window_t window : level) {
                if (hasWmState(window)) {
                    return window;
                }
                const XcbReply<xcb_query_tree_reply_t> tree(
                    xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
                if (tree) {
                    const xcb_window_t* children = xcb_query_tree_children(tree.get());
                    below.append(
                        QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get())));
                }
            }
            level = below;
        }
        return std::nullopt;
    }

    // The top-level client window that holds the X input focus, where no window manager
    // keeps _NET_ACTIVE_WINDOW. Focus on the root (or following the pointer) gives the keys
    // to the top-level window under the pointer.
    std::optional<quint32> inputFocusTopLevel() {
        const XcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        if (!focus || focus->focus == XCB_NONE) {
            return std::nullopt;
        }
        xcb_window_t window = focus->focus;
        if (window == XCB_INPUT_FOCUS_POINTER_ROOT || window == root) {
            const XcbReply<xcb_query_pointer_reply_t> pointer(
                xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
            if (!pointer || pointer->child == XCB_NONE) {
                return std::nullopt;
            }
            window = pointer->child;
        }
        // Up to the child of the root, noting the client window on the way.
        std::optional<xcb_window_t> client;
        for (int depth = 0; depth < 32; ++depth) {
            if (!client && hasWmState(window)) {
                client = window;
            }
            const std::optional<xcb_window_t> parent = parentOf(window);
            if (!parent || *parent == root) {
                break;
            }
            window = *parent;
        }
        if (!client) {
            // The focus on the window manager's frame, or no window manager at all.
            client = clientIn(window).value_or(window);
        }
        return isViewable(*client) ? std::optional<quint32>(*client) : std::nullopt;
    }

    // The window the window manager names active, when it is on screen. A window that
    // was hidden while active (the library, closed with nothing to return to) can stay
    // named for a while: then the window with the keyboard focus counts, if any. Where
    // no window manager keeps the active window, the one with the X input focus.
    std::optional<quint32> activeClientWindow() {
        if (!windowManagerKeepsActiveWindow()) {
            return inputFocusTopLevel();
        }
        const QList<quint32> windows = cardinals(root, activeWindow, XCB_ATOM_WINDOW);
        if (windows.isEmpty() || windows.first() == XCB_NONE) {
            return std::nullopt;
        }
        if (isViewable(windows.first())) {
            return windows.first();
        }
        return focusedClientWindow();
    }

    // Raises the window and gives it the X input focus, as no window manager is asked to.
    void focusDirectly(xcb_window_t window) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
};

X11ApplicationWorkspace::X11ApplicationWorkspace()
    : X11ApplicationWorkspace(x11::displayName().value_or(QByteArray())) {}

X11ApplicationWorkspace::X11ApplicationWorkspace(QByteArray displayName)
    : m_displayName(std::move(displayName)) {}

X11ApplicationWorkspace::~X11ApplicationWorkspace() = default;

X11ApplicationWorkspace::Connection* X11ApplicationWorkspace::connection() {
    return openedState(m_connection, m_displayName);
}

std::optional<RunningApplication> X11ApplicationWorkspace::describe(Connection& c, quint32 window) {
    if (!c.exists(window)) {
        return std::nullopt;
    }
    RunningApplication application;
    application.window = window;

    // A process number means something only on the machine that owns the process.
    const auto machine = c.property(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING);
    const QString machineName = machine ? QString::fromLatin1(*machine).section(QChar(0), 0, 0) : QString();
    const bool isLocal = machineName.isEmpty() || machineName == u"localhost" ||
                         machineName.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
    const QList<quint32> pids = c.cardinals(window, c.wmPid, XCB_ATOM_CARDINAL);
    if (isLocal && !pids.isEmpty() && pids.first() > 0 && pids.first() <= quint32(INT32_MAX)) {
        application.processIdentifier = qint32(pids.first());
        application.isThisProcess = *application.processIdentifier == qint32(::getpid());
    }

    if (const auto wmClass = c.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
        const QList<QByteArray> parts = wmClass->split('\0');
        application.windowInstance = QString::fromLatin1(parts.value(0));
        application.windowClass = QString::fromLatin1(parts.value(1));
    }

    if (const auto name = c.property(window, c.wmName, c.utf8String)) {
        application.windowTitle = QString::fromUtf8(*name);
    } else if (const auto legacyName = c.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING)) {
        application.windowTitle = QString::fromLatin1(*legacyName);
    } else if (const auto utf8Name = c.property(window, XCB_ATOM_WM_NAME, c.utf8String)) {
        application.windowTitle = QString::fromUtf8(*utf8Name);
    }

    const QString fallbackName =
        application.windowClass.isEmpty() ? application.windowInstance : application.windowClass;
    if (const auto entry =
            m_desktopEntries.entryForWindowClass(application.windowInstance, application.windowClass)) {
        application.localizedName = entry->name;
        application.bundleIdentifier = entry->id;
    } else if (!fallbackName.isEmpty()) {
        application.localizedName = fallbackName;
        application.bundleIdentifier = fallbackName;
    }
    application.isTerminal =
        TerminalEmulators::isTerminal(application.windowInstance, application.windowClass);
    return application;
}

std::optional<RunningApplication> X11ApplicationWorkspace::frontmostApplication() {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    const auto window = c->activeClientWindow();
    return window ? describe(*c, *window) : std::nullopt;
}

std::optional<RunningApplication> X11ApplicationWorkspace::frontWindowOfProcess(qint32 processIdentifier) {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr || processIdentifier < 1) {
        return std::nullopt;
    }
    if (const auto active = c->activeClientWindow()) {
        if (auto application = describe(*c, *active);
            application && application->processIdentifier == processIdentifier) {
            return application;
        }
    }
    // Bottom to top: the last of the process's windows is its topmost.
    QList<quint32> stacking = c->cardinals(c->root, c->clientListStacking, XCB_ATOM_WINDOW);
    for (auto window = stacking.crbegin(); window != stacking.crend(); ++window) {
        const QList<quint32> pids = c->cardinals(*window, c->wmPid, XCB_ATOM_CARDINAL);
        if (!pids.isEmpty() && qint32(pids.first()) == processIdentifier) {
            if (auto application = describe(*c, *window);
                application && application->processIdentifier == processIdentifier) {
                return application;
            }
        }
    }
    return std::nullopt;
}

bool X11ApplicationWorkspace::holdsKeyboard(const RunningApplication& application) {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr) {
        return false;
    }
    const std::optional<quint32> focused = c->inputFocusTopLevel();
    if (!focused) {
        return false;
    }
    if (*focused == application.window) {
        return true;
    }
    // Another window of the same process (a dialog of it) takes the same keys.
    const QList<quint32> pids = c->cardinals(*focused, c->wmPid, XCB_ATOM_CARDINAL);
    return application.processIdentifier && !pids.isEmpty() &&
           qint32(pids.first()) == *application.processIdentifier;
}

bool X11ApplicationWorkspace::activate(const RunningApplication& application) {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr || application.window == 0 || !c->exists(xcb_window_t(application.window))) {
        return false;
    }
    if (!c->windowManagerKeepsActiveWindow()) {
        // The program's own windows take the focus through Qt, at the time Qt last saw.
        if (!application.isThisProcess) {
            c->focusDirectly(xcb_window_t(application.window));
        }
        return true;
    }
    c->display->requestActivation(c->activeWindow, xcb_window_t(application.window), XCB_CURRENT_TIME,
                                  c->activeClientWindow().value_or(XCB_NONE));
    return true;
}

bool X11ApplicationWorkspace::isTerminated(const RunningApplication& application) {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr) {
        return false;
    }
    const xcb_window_t window = xcb_window_t(application.window);
    if (window == XCB_NONE || !c->exists(window)) {
        return true;
    }
    // A window number the server handed out again belongs to someone else.
    if (application.processIdentifier) {
        const QList<quint32> pids = c->cardinals(window, c->wmPid, XCB_ATOM_CARDINAL);
        return !pids.isEmpty() && qint32(pids.first()) != *application.processIdentifier;
    }
    return false;
}

bool X11ApplicationWorkspace::holdsPrimarySelection(const RunningApplication& application) {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr || application.window == 0) {
        return false;
    }
    const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        c->connection, xcb_get_selection_owner(c->connection, XCB_ATOM_PRIMARY), nullptr));
    if (!reply || reply->owner == XCB_NONE) {
        return false;
    }
    // The server hands every client its own range of identifiers: the bits outside the
    // mask name the client that created a window.
    const uint32_t mask = xcb_get_setup(c->connection)->resource_id_mask;
    return (reply->owner & ~mask) == (uint32_t(application.window) & ~mask);
}

std::optional<QRect> X11ApplicationWorkspace::windowFrame(const RunningApplication& application) {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr || application.window == 0) {
        return std::nullopt;
    }
    const xcb_window_t window = xcb_window_t(application.window);
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c->connection, xcb_get_geometry(c->connection, window), nullptr));
    const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c->connection, xcb_translate_coordinates(c->connection, window, c->root, 0, 0), nullptr));
    if (!geometry || !origin) {
        return std::nullopt;
    }
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

bool X11ApplicationWorkspace::hasCompositingManager() {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr) {
        return false;
    }
    if (c->compositingSelection == XCB_NONE) {
        // The selection is named after the number of the screen whose root this is.
        int screenNumber = 0;
        for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c->connection));
             screens.rem > 0 && screens.data->root != c->root; xcb_screen_next(&screens)) {
            ++screenNumber;
        }
        c->compositingSelection = c->display->atom("_NET_WM_CM_S" + QByteArray::number(screenNumber));
        if (c->compositingSelection == XCB_NONE) {
            return false;
        }
    }
    const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        c->connection, xcb_get_selection_owner(c->connection, c->compositingSelection), nullptr));
    return reply && reply->owner != XCB_NONE;
}

} // namespace corvalo
