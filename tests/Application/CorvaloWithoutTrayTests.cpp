// The real program on a desktop without a system tray: it runs all the same and its
// hot keys are there.
#include "CorvaloProcess.h"
#include "X11WindowGeometry.h"

#include "support/TemporaryHome.h"

#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

bool anotherClientCanGrabControlShiftC() {
    return QProcess::execute(QStringLiteral(CORVALO_KEY_GRAB_PEER),
                             {QStringLiteral("try"), QStringLiteral("c"), QStringLiteral("ctrl+shift"),
                              QStringLiteral("all")}) == 0;
}

TEST(CorvaloWithoutTray, RunsAndHoldsItsHotKeysUntilItQuits) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "needs an X display: scripts/test-desktop.sh x11-wm ...";
    corvalo::testing::TemporaryHome home;
    ASSERT_TRUE(anotherClientCanGrabControlShiftC());

    QProcess corvalo;
    QProcessEnvironment environment =
        testing::launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run")));
    testing::enablePresenceLog(environment);
    corvalo.setProcessEnvironment(environment);
    corvalo.start(testing::corvaloProgram(), {});
    ASSERT_TRUE(corvalo.waitForStarted(5000));
    // The first presence line comes after the hot keys were registered. (Probing the keys
    // while the program registers them would take them from it.)
    QByteArray log;
    ASSERT_TRUE(testing::waitForErrorOutput(corvalo, log, "visible windows:", 10000)) << log.toStdString();
    EXPECT_TRUE(log.contains("no system tray")) << log.toStdString();
    EXPECT_FALSE(anotherClientCanGrabControlShiftC()) << "the hot keys are held without a tray";
    EXPECT_EQ(corvalo.state(), QProcess::Running);

    corvalo.terminate();
    ASSERT_TRUE(corvalo.waitForFinished(5000));
    EXPECT_EQ(corvalo.exitCode(), 0);
    EXPECT_TRUE(anotherClientCanGrabControlShiftC());
}

using testing::outputOf;
using testing::serverGeometry;
using testing::topLevelOf;

// The first launch opens the tutorial in the middle of the screen, where the window
// manager put it once it mapped the window, not only where the program asked for it.
// (The test desktop's window manager reserves no part of the screen.)
TEST(CorvaloWithoutTray, TheFirstLaunchShowsTheTutorialCentredOnTheScreen) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "needs an X display: scripts/test-desktop.sh x11-wm ...";
    corvalo::testing::TemporaryHome home;
    QProcess corvalo;
    corvalo.setProcessEnvironment(
        testing::launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run"))));
    corvalo.start(testing::corvaloProgram(), {});
    ASSERT_TRUE(corvalo.waitForStarted(5000));

    // The window is looked up afresh each time: the program may replace it while it
    // sets the window up.
    const auto tutorialGeometry = [] {
        const QStringList windows = testing::windowsFound(
            {QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Corvalo$")});
        return windows.isEmpty() ? QRect()
                                 : serverGeometry({QStringLiteral("-id"), windows.first().trimmed()});
    };
    ASSERT_TRUE(testing::waitFor([&] { return !tutorialGeometry().isEmpty(); }, 15000));
    const QRect screen = serverGeometry({QStringLiteral("-root")});
    QRect window;
    EXPECT_TRUE(testing::waitFor(
        [&] {
            window = tutorialGeometry();
            return !window.isEmpty() && window.topLeft() == QPoint((screen.width() - window.width()) / 2,
                                                                   (screen.height() - window.height()) / 2);
        },
        5000))
        << "at " << window.x() << "," << window.y() << " size " << window.width() << "x" << window.height();

    corvalo.terminate();
    ASSERT_TRUE(corvalo.waitForFinished(5000));
}

// Bottom to top, as the window manager stacks its clients.
QStringList stackedWindows() {
    const QString text = outputOf(QStringLiteral("xprop"),
                                  {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList windows;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(text)) {
        windows.append(QString::number(match.captured(0).toULongLong(nullptr, 16)));
    }
    return windows;
}

// Without a tray the library opens at start; a notice about the history's read, shown
// meanwhile, stays above it where its text can be read.
TEST(CorvaloWithoutTray, ANoticeShownAtStartStaysAboveTheLibrary) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "needs an X display: scripts/test-desktop.sh x11-wm ...";
    corvalo::testing::TemporaryHome home;
    ASSERT_TRUE(QDir().mkpath(QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json"))));
    ASSERT_TRUE(testing::skipTheTutorial(home.dataFolder()));
    QProcess corvalo;
    corvalo.setProcessEnvironment(
        testing::launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run"))));
    corvalo.start(testing::corvaloProgram(), {});
    ASSERT_TRUE(corvalo.waitForStarted(5000));

    // The library is the tallest window, the notice the other one.
    QString library;
    QString notice;
    const auto bothShown = [&] {
        const QStringList windows = testing::windowsFound(
            {QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(corvalo.processId())});
        if (windows.size() != 2) {
            return false;
        }
        const bool firstIsTaller = serverGeometry({QStringLiteral("-id"), windows.at(0)}).height() >
                                   serverGeometry({QStringLiteral("-id"), windows.at(1)}).height();
        library = windows.at(firstIsTaller ? 0 : 1).trimmed();
        notice = windows.at(firstIsTaller ? 1 : 0).trimmed();
        return true;
    };
    ASSERT_TRUE(testing::waitFor(bothShown, 15000));
    QStringList stacked;
    EXPECT_TRUE(testing::waitFor(
        [&] {
            stacked = stackedWindows();
            return stacked.contains(library) && stacked.indexOf(notice) > stacked.indexOf(library);
        },
        5000))
        << "stacked " << stacked.join(QLatin1Char(' ')).toStdString() << "; library " << library.toStdString()
        << ", notice " << notice.toStdString();

    corvalo.terminate();
    ASSERT_TRUE(corvalo.waitForFinished(5000));
}

// The desktop's work area, the screen less the room panels reserve, as the window
// manager publishes it.
QRect workArea() {
    const QStringList values =
        outputOf(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})
            .section(QLatin1Char('='), 1)
            .split(QLatin1Char(','));
    if (values.size() < 4) {
        return {};
    }
    return {values[0].trimmed().toInt(), values[1].trimmed().toInt(), values[2].trimmed().toInt(),
            values[3].trimmed().toInt()};
}

// At scale 2 on a small screen the settings window opens wholly on the screen, the window
// manager's frame included: the room it leaves for the frame is the frame the window
// manager draws, not a guess. A peer window reserves the bottom of the screen as a
// desktop panel does, which leaves 1920 × 1000 pixels, 960 × 500 points: less than the
// window's usual 500 points with its title bar.
TEST(CorvaloWithoutTray, AtScaleTwoTheSettingsWindowFitsASmallScreenWithItsFrame) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "needs an X display: scripts/test-desktop.sh x11-wm ...";
    const QRect screen = serverGeometry({QStringLiteral("-root")});
    ASSERT_EQ(screen.height(), 1080) << "the test desktop's screen";
    constexpr int panelHeight = 80;

    QProcess panel;
    panel.start(QStringLiteral(CORVALO_WINDOW_PEER), {QStringLiteral("--title"), QStringLiteral("Panel")});
    QByteArray ready;
    ASSERT_TRUE(testing::waitFor(
        [&] {
            panel.waitForReadyRead(50);
            ready += panel.readAllStandardOutput();
            return ready.contains('\n');
        },
        15000));
    const QString panelWindow = QString::fromUtf8(ready).section(QLatin1Char(' '), 1, 1).trimmed();
    ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), panelWindow, QStringLiteral("-f"),
                                 QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("32c"),
                                 QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                                 QStringLiteral("0, 0, 0, %1, 0, 0, 0, 0, 0, 0, 0, %2")
                                     .arg(panelHeight)
                                     .arg(screen.width() - 1)}),
              0);
    const QRect available(0, 0, screen.width(), screen.height() - panelHeight);
    ASSERT_TRUE(testing::waitFor([&] { return workArea() == available; }, 5000));

    corvalo::testing::TemporaryHome home;
    ASSERT_TRUE(testing::skipTheTutorial(home.dataFolder()));
    QProcess corvalo;
    ASSERT_TRUE(testing::startAtScale(corvalo, home.path(), QStringLiteral("2")));

    // Without a tray the library opens at start; ⌃, in it opens the settings.
    const auto activePid = [] {
        return outputOf(QStringLiteral("xdotool"),
                        {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")})
            .trimmed();
    };
    ASSERT_TRUE(testing::waitFor([&] { return activePid() == QString::number(corvalo.processId()); }, 15000));
    // On a loaded machine the window manager can make the library active a moment before
    // its keys are live: the key is pressed again, as a user would.
    QString settingsWindow;
    const auto settingsShown = [&] {
        const QStringList windows = testing::windowsFound(
            {QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(corvalo.processId()), QStringLiteral("--name"), QStringLiteral("^General$")});
        settingsWindow = windows.isEmpty() ? QString() : windows.first().trimmed();
        return !settingsWindow.isEmpty();
    };
    for (int attempt = 0; attempt < 3 && !settingsShown(); ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+comma")});
        testing::waitFor(settingsShown, 5000);
    }
    ASSERT_FALSE(settingsWindow.isEmpty());

    // The frame as the X server has it, whatever the program believes of it.
    QRect frame;
    QRect client;
    EXPECT_TRUE(testing::waitFor(
        [&] {
            const QString frameWindow = topLevelOf(settingsWindow);
            frame = frameWindow.isEmpty() ? QRect() : serverGeometry({QStringLiteral("-id"), frameWindow});
            client = serverGeometry({QStringLiteral("-id"), settingsWindow});
            return frameWindow != settingsWindow && available.contains(frame) && frame.contains(client);
        },
        10000))
        << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height()
        << ", window at " << client.x() << "," << client.y() << " " << client.width() << "×"
        << client.height();
    EXPECT_LT(client.height(), 1000) << "smaller than usual, on the small screen; frame at " << frame.x()
                                     << "," << frame.y() << " " << frame.width() << "×" << frame.height()
                                     << ", window at " << client.x() << "," << client.y() << " "
                                     << client.width() << "×" << client.height();

    corvalo.terminate();
    ASSERT_TRUE(corvalo.waitForFinished(5000));
    panel.terminate();
    panel.waitForFinished(5000);
}

} // namespace
} // namespace corvalo
