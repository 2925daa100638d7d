#pragma once

#include <QRect>
#include <QString>

#include <optional>

namespace corvalo {

// One application window the user works in, as the window manager reports it.
struct RunningApplication {
    // The X11 client window (an opaque number to everyone but the X11 layer).
    quint64 window = 0;
    // _NET_WM_PID; absent when the window does not say, or comes from another machine.
    std::optional<qint32> processIdentifier;
    // The two halves of WM_CLASS ("gnome-terminal-server", "Gnome-terminal").
    QString windowInstance;
    QString windowClass;
    std::optional<QString> windowTitle;
    // The application's name: its .desktop file's Name, else the WM_CLASS class.
    std::optional<QString> localizedName;
    // Its .desktop file id without ".desktop", else the WM_CLASS class.
    std::optional<QString> bundleIdentifier;
    bool isTerminal = false;
    // The window is one of this program's own.
    bool isThisProcess = false;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The applications on the desktop, as far as the program needs them: which one is
// in front, bringing one back to the front, and whether one has quit.
class ApplicationWorkspace {
public:
    virtual ~ApplicationWorkspace() = default;

    // The application whose window is active; nothing when no window is (no window
    // manager, or the desktop itself has the focus).
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // The window a process works in: its active window when it is in front, else its
    // topmost one.
    virtual std::optional<RunningApplication> frontWindowOfProcess(qint32 processIdentifier) = 0;
    // Whether the application's window holds the X input focus, so that a key posted now
    // reaches it. A manager names a window active before the keyboard is in it where the
    // window takes the focus itself when told to, which a busy application does late.
    virtual bool holdsKeyboard(const RunningApplication& application) = 0;
    // Asks the window manager to make the application's window active; true when asked.
    virtual bool activate(const RunningApplication& application) = 0;
    // Whether the application has gone: its window no longer exists.
    virtual bool isTerminated(const RunningApplication& application) = 0;
    // Whether the text selected last (X11 PRIMARY, which any application may hold) is
    // the application's own: its owner is a window of the same client.
    virtual bool holdsPrimarySelection(const RunningApplication& application) = 0;
    // Where the application's window is on the desktop, in the X server's pixels (root
    // coordinates, without the window manager's frame); nothing when it is gone.
    virtual std::optional<QRect> windowFrame(const RunningApplication& application) = 0;
    // Whether a compositing manager runs. Without one, the transparent parts of a
    // translucent window show black.
    virtual bool hasCompositingManager() = 0;

    // The frontmost application, unless it is this program: the one to give the focus
    // back to, or to attribute a copy to.
    std::optional<RunningApplication> externalFrontmostApplication();
};

} // namespace corvalo
