#pragma once

// An X display of a test's own, of the size it asks for, with one of the window managers
// people run (or none), started before the program or after it. The X tools the test runs
// and the programs it starts use it.

#include "CorvaloProcess.h"
#include "X11WindowGeometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

#include <csignal>
#include <sys/utsname.h>
#include <unistd.h>

namespace corvalo::testing {

// A window manager as it is started; an empty program for none.
struct WindowManager {
    QString name;
    QString program;
    QStringList arguments;
    // Whether it names itself on the root window (_NET_SUPPORTING_WM_CHECK); twm and
    // xmonad do not.
    bool namesItself = true;
    // Whether it puts each window in a frame window of its own; xmonad only draws a border.
    bool framesWindows = true;

    static WindowManager none() { return {QStringLiteral("none"), {}, {}}; }
    static WindowManager openbox() {
        return {QStringLiteral("openbox"), QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}};
    }
    static WindowManager fluxbox() { return {QStringLiteral("fluxbox"), QStringLiteral("fluxbox"), {}}; }
    // xfwm4 reads its settings over the session bus: it gets a bus of its own.
    static WindowManager xfwm4() {
        return {QStringLiteral("xfwm4"),
                QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("xfwm4"), QStringLiteral("--compositor=off"),
                 QStringLiteral("--sm-client-disable")}};
    }
    static WindowManager metacity() {
        return {QStringLiteral("metacity"), QStringLiteral("metacity"), {QStringLiteral("--no-composite")}};
    }
    static WindowManager icewm() { return {QStringLiteral("icewm"), QStringLiteral("icewm"), {}}; }
    // A tiling window manager; its settings file (written when it starts) keeps its first-start
    // wizard, which takes the keyboard, away.
    static WindowManager i3() {
        return {QStringLiteral("i3"), QStringLiteral("i3"), {QStringLiteral("-c"), i3Settings()}};
    }
    // Keeps no _NET_ACTIVE_WINDOW: the X input focus tells the window in front.
    static WindowManager twm() { return {QStringLiteral("twm"), QStringLiteral("twm"), {}, false}; }
    // Keeps no _NET_ACTIVE_WINDOW either unless its settings ask for it; started through a
    // link named as its compiled settings would be, since without settings it otherwise ends
    // looking for them.
    static WindowManager xmonad() { return {QStringLiteral("xmonad"), xmonadProgram(), {}, false, false}; }
    // A tiling window manager whose bar holds a tray.
    static WindowManager awesome() { return {QStringLiteral("awesome"), QStringLiteral("awesome"), {}}; }
    static WindowManager herbstluftwm() {
        return {QStringLiteral("herbstluftwm"), QStringLiteral("herbstluftwm"), {}};
    }

    static QString i3Settings() { return QDir::home().filePath(QStringLiteral(".config/i3/config")); }
    static QString xmonadProgram() {
        utsname system{};
        ::uname(&system);
        return QDir::home().filePath(
            QStringLiteral(".xmonad/xmonad-%1-linux").arg(QString::fromLatin1(system.machine)));
    }
};

class PrivateDesktop {
public:
    // Starts the X server, and the window manager unless it is to come later.
    PrivateDesktop(const QSize& screenPixels, WindowManager windowManager, bool windowManagerFirst = true)
        : m_previousDisplay(qgetenv("DISPLAY")), m_windowManager(std::move(windowManager)) {
        m_server.setStandardErrorFile(QProcess::nullDevice());
        // Without -noreset the server resets each time its last client leaves (the probes
        // below are such clients) and refuses the clients that connect meanwhile: a window
        // manager or program started then ends with "cannot open display".
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screenPixels.width()).arg(screenPixels.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        if (!waitFor(
                [&] {
                    m_server.waitForReadyRead(50);
                    number += m_server.readAllStandardOutput();
                    return number.contains('\n');
                },
                30000)) {
            return;
        }
        qputenv("DISPLAY", ":" + number.trimmed());
        // The number comes before the server takes clients every time: a program started
        // at once (no window manager first) could find no display and end.
        if (!waitFor([] { return !outputOf(QStringLiteral("xdpyinfo"), {}).isEmpty(); }, 30000)) {
            return;
        }
        m_ready = !windowManagerFirst || startWindowManager();
    }

    ~PrivateDesktop() {
        stopGroup(m_windowManagerProcess);
        stop(m_server);
        qputenv("DISPLAY", m_previousDisplay);
    }

    bool isReady() const { return m_ready; }
    bool hasWindowManager() const { return !m_windowManager.program.isEmpty(); }
    const WindowManager& windowManager() const { return m_windowManager; }

    // Ends the window manager that runs, and starts another in its place.
    bool replaceWindowManager(WindowManager other) {
        stopGroup(m_windowManagerProcess);
        m_windowManager = std::move(other);
        return startWindowManager();
    }

    void stopWindowManager() { stopGroup(m_windowManagerProcess); }

    // Starts the window manager and waits until it runs; true at once for none. One that
    // does not come up (xfwm4 has been seen to wait past a minute for its settings over
    // D-Bus on a loaded machine) or ends at start is started again, once.
    bool startWindowManager() {
        if (!hasWindowManager()) {
            return true;
        }
        if (launchWindowManager()) {
            return true;
        }
        stopGroup(m_windowManagerProcess);
        return launchWindowManager();
    }

private:
    bool launchWindowManager() {
        if (m_windowManager.name == QStringLiteral("fluxbox")) {
            // A background of none: without a wallpaper tool fluxbox opens a window to complain.
            const QString folder = QDir::home().filePath(QStringLiteral(".fluxbox"));
            QDir().mkpath(folder);
            QFile overlay(QDir(folder).filePath(QStringLiteral("overlay")));
            if (overlay.open(QIODevice::WriteOnly)) {
                overlay.write("background: none\n");
            }
        }
        if (m_windowManager.name == QStringLiteral("i3")) {
            QDir().mkpath(QFileInfo(WindowManager::i3Settings()).path());
            QFile settings(WindowManager::i3Settings());
            if (settings.open(QIODevice::WriteOnly)) {
                settings.write("font pango:DejaVu Sans 8\n");
            }
        }
        if (m_windowManager.name == QStringLiteral("xmonad")) {
            QDir().mkpath(QFileInfo(WindowManager::xmonadProgram()).path());
            QFile::link(QStringLiteral("/usr/bin/xmonad"), WindowManager::xmonadProgram());
        }
        m_windowManagerProcess.setStandardOutputFile(QProcess::nullDevice());
        m_windowManagerProcess.setStandardErrorFile(QProcess::nullDevice());
        // A process group of its own: a session bus started with it ends with it.
        m_windowManagerProcess.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_windowManagerProcess.start(m_windowManager.program, m_windowManager.arguments);
        bool running = true;
        const bool up = waitFor(
            [&] {
                m_windowManagerProcess.waitForFinished(0); // notes an end without an event loop
                running = m_windowManagerProcess.state() != QProcess::NotRunning;
                return !running || managesTheScreen();
            },
            90000);
        return up && running;
    }

    // An EWMH window manager names its check window; one that does not at least redirects
    // the root window's children to itself.
    bool managesTheScreen() const {
        if (m_windowManager.namesItself) {
            return outputOf(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        }
        return outputOf(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-events")})
            .contains(QStringLiteral("SubstructureRedirect"));
    }

    // Ends a process started in a group of its own, and everything it started there.
    static void stopGroup(QProcess& process) {
        if (process.state() != QProcess::NotRunning) {
            const pid_t group = pid_t(process.processId());
            ::kill(-group, SIGTERM);
            if (!process.waitForFinished(5000)) {
                ::kill(-group, SIGKILL);
                process.waitForFinished(5000);
            }
        }
    }

    static void stop(QProcess& process) {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }

    QByteArray m_previousDisplay;
    WindowManager m_windowManager;
    QProcess m_server;
    QProcess m_windowManagerProcess;
    bool m_ready = false;
};

} // namespace corvalo::testing
