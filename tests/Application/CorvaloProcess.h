#pragma once

// Runs the real program as a user would start it, in the test's temporary home.

#include "X11WindowGeometry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <functional>

namespace corvalo::testing {

inline QString corvaloProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("corvalo"));
}

// Waits without an event loop (the program is another process).
inline bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Reads the program's standard error into `log` until it holds `line`; false when it
// does not within the time.
inline bool waitForErrorOutput(QProcess& program, QByteArray& log, const QByteArray& line, int milliseconds) {
    return waitFor(
        [&] {
            program.waitForReadyRead(50);
            log += program.readAllStandardError();
            return log.contains(line);
        },
        milliseconds);
}

// Asks the program's presence log to write its info lines.
inline void enablePresenceLog(QProcessEnvironment& environment) {
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("org.corvalo.Corvalo.presence.info=true"));
}

// The environment of a launch: this process's (the temporary home included), with a
// private runtime folder inside `home` unless `runtimeFolder` is empty, which leaves
// XDG_RUNTIME_DIR unset.
inline QProcessEnvironment launchEnvironment(const QString& runtimeFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtimeFolder.isEmpty()) {
        QDir().mkpath(runtimeFolder);
        QFile::setPermissions(runtimeFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    }
    return environment;
}

// Starts the program in the home with its presence log on and its standard error read
// apart, with a private runtime folder `runtime` under the home (none when empty); false
// when it does not start.
inline bool startLogged(QProcess& program, const QString& homePath, const QString& runtime) {
    QProcessEnvironment environment =
        launchEnvironment(runtime.isEmpty() ? QString() : QDir(homePath).filePath(runtime));
    enablePresenceLog(environment);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(corvaloProgram(), {});
    return program.waitForStarted(10000);
}

// Settings in which the tutorial was put away, so that the program opens the library at
// start when there is no tray.
inline bool skipTheTutorial(const QString& dataFolder) {
    QFile settings(QDir(dataFolder).filePath(QStringLiteral("settings.json")));
    return QDir().mkpath(dataFolder) && settings.open(QIODevice::WriteOnly) &&
           settings.write(R"({"onboardingProgress": {"completedBasicSteps": [], "status": "skipped", )"
                          R"("tutorialVersion": 1}})") > 0;
}

// Starts the program in the home at a scale of its screens (QT_SCALE_FACTOR); false when it
// does not start.
inline bool startAtScale(QProcess& program, const QString& homePath, const QString& scale) {
    QProcessEnvironment environment = launchEnvironment(QDir(homePath).filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    program.setProcessEnvironment(environment);
    program.start(corvaloProgram(), {});
    return program.waitForStarted(5000);
}

// The name of the window xdotool finds with `query` ("getactivewindow", "getwindowfocus").
inline QString windowNameOf(const QString& query) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {query, QStringLiteral("getwindowname")});
    xdotool.waitForFinished(3000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// The name of the active window, as the window manager tells it.
inline QString activeWindowName() {
    return windowNameOf(QStringLiteral("getactivewindow"));
}

// The name of the window with the X input focus, where typed keys go now. A window manager
// may name a window active a moment before it gives it the focus.
inline QString focusedWindowName() {
    return windowNameOf(QStringLiteral("getwindowfocus"));
}

// Waits until the tutorial holds the keyboard. On a loaded machine the window manager
// can hand the keyboard back to the application behind it a moment after the tutorial
// took it; the tutorial is then activated again, as a user would click on it.
inline bool tutorialHoldsTheKeyboard() {
    const auto tutorialIsActive = [] { return activeWindowName() == QStringLiteral("Corvalo"); };
    if (waitFor(tutorialIsActive, 3000)) {
        return true;
    }
    const QStringList tutorial = windowsFound(
        {QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Corvalo$")});
    if (!tutorial.isEmpty()) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"),
                                                      QStringLiteral("--sync"), tutorial.first().trimmed()});
    }
    return waitFor(tutorialIsActive, 3000);
}

// Puts the first launch's tutorial away with Later (Escape) once it holds the keyboard,
// and presses again until `putAway` answers true: on a loaded machine the window manager
// can make the tutorial active a moment before its keys are live. `putAway` should
// check that the tutorial has gone, not only where the keyboard is: an Escape that
// reached the application behind it leaves the tutorial on screen.
inline bool pressLaterOnTheTutorial(const std::function<bool()>& putAway) {
    if (!waitFor([] { return activeWindowName() == QStringLiteral("Corvalo"); }, 10000)) {
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!tutorialHoldsTheKeyboard()) {
            continue;
        }
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        if (waitFor(putAway, 5000)) {
            return true;
        }
    }
    return false;
}

} // namespace corvalo::testing
