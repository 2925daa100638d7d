// The real program on a desktop without a system tray: it runs all the same and its
// hot keys are there.
#include "CorvaloProcess.h"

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

// Standard output of a helper program, or nothing when it fails.
QString outputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Where the X server has a window (or the root window) and how large it is, as xwininfo
// reads it; empty when it cannot.
QRect serverGeometry(const QStringList& which) {
    const QString text = outputOf(QStringLiteral("xwininfo"), which);
    const auto value = [&text](const QString& name) {
        const QRegularExpressionMatch match =
            QRegularExpression(name + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    return {value(QStringLiteral("Absolute upper-left X")), value(QStringLiteral("Absolute upper-left Y")),
            value(QStringLiteral("Width")), value(QStringLiteral("Height"))};
}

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
        const QString window =
            outputOf(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^Corvalo$")})
                .section(QLatin1Char('\n'), 0, 0)
                .trimmed();
        return window.isEmpty() ? QRect() : serverGeometry({QStringLiteral("-id"), window});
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
    QFile settings(QDir(home.dataFolder()).filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(
        R"({"onboardingProgress": {"completedBasicSteps": [], "status": "skipped", "tutorialVersion": 1}})");
    settings.close();
    QProcess corvalo;
    corvalo.setProcessEnvironment(
        testing::launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run"))));
    corvalo.start(testing::corvaloProgram(), {});
    ASSERT_TRUE(corvalo.waitForStarted(5000));

    // The library is the tallest window, the notice the other one.
    QString library;
    QString notice;
    const auto bothShown = [&] {
        const QStringList windows = outputOf(QStringLiteral("xdotool"),
                                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(corvalo.processId())})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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

} // namespace
} // namespace corvalo
