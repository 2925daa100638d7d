#pragma once

#include <QByteArray>
#include <QList>

#include <cstdlib>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace corvalo {

// Frees what xcb hands out (replies, events).
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// A connection to the X display that belongs to one layer, apart from Qt's: a slow peer
// never holds up Qt's event handling through it, and it may be used from any thread.
// Closed with the object.
class X11Connection {
public:
    // Nothing when the display cannot be reached.
    static std::unique_ptr<X11Connection> open(const QByteArray& displayName);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    // The root window of the display's default screen.
    quint32 root() const { return m_root; }
    bool hasError() const;
    // The atom of a name, 0 when the server did not answer; with `onlyIfExists`, also 0
    // for a name nobody has used yet.
    quint32 atom(const QByteArray& name, bool onlyIfExists = false) const;

    // A window property's bytes, when its type is `type` (0 for any type); nothing when the
    // window has no such property or is gone.
    std::optional<QByteArray> property(quint32 window, quint32 name, quint32 type) const;
    // A property of 32-bit values (CARDINAL, WINDOW, ATOM) as a list; empty when it is absent.
    QList<quint32> cardinals(quint32 window, quint32 name, quint32 type = cardinalType) const;

    // Asks the window manager to make `window` active (_NET_ACTIVE_WINDOW, whose atom is
    // `activeWindowAtom`) as a direct action of the user, EWMH source indication 2: it is
    // not weighed against the window that has the keyboard, as an application's request
    // is. `time` is when the user asked (0: now); `current` the window active before (0:
    // none known). Sent and flushed; no answer is waited for.
    void requestActivation(quint32 activeWindowAtom, quint32 window, quint32 time, quint32 current = 0) const;

    // The X protocol's CARDINAL type.
    static constexpr quint32 cardinalType = 6;

private:
    X11Connection(xcb_connection_t* connection, quint32 root) : m_connection(connection), m_root(root) {}

    xcb_connection_t* const m_connection;
    const quint32 m_root;
};

// A layer's state over its own connection (a struct with an X11Connection `display`
// and `bool open(const QByteArray& displayName)`), opened at first use and opened
// afresh once its connection broke; nothing when the display cannot be reached.
template <typename State> State* openedState(std::unique_ptr<State>& state, const QByteArray& displayName) {
    if (state && state->display->hasError()) {
        state.reset();
    }
    if (!state) {
        auto opened = std::make_unique<State>();
        if (!opened->open(displayName)) {
            return nullptr;
        }
        state = std::move(opened);
    }
    return state.get();
}

} // namespace corvalo
