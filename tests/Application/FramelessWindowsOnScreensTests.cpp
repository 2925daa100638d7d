// The real program's frameless windows that fill or cover a screen, at whole and fractional
// scales on screens of the sizes people have, each on an X server of its own, measured where
// they landed in the server's pixels: the library (with its frame, where the window manager
// frames it anyway) lies wholly on the screen, and the capture overlay covers the screen
// exactly, not a pixel past it.
#include "CorvaloProcess.h"
#include "PrivateDesktop.h"
#include "X11WindowGeometry.h"

#include "support/ScreenAtScaleName.h"
#include "support/TemporaryHome.h"

#include <QRegularExpression>

#include <ostream>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::outputOf;
using testing::PrivateDesktop;
using testing::serverFrame;
using testing::serverGeometry;
using testing::waitFor;
using testing::WindowManager;

struct Desktop {
    QSize screen;
    const char* scale;
    WindowManager windowManager;
};

void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.screen.width() << "×" << desktop.screen.height() << " at " << desktop.scale << " under "
         << desktop.windowManager.name.toStdString();
}

void press(const QString& keys) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

QString describe(const QRect& rect) {
    return QStringLiteral("%1×%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// The program's shown window of that name; empty when there is none.
QString visibleWindow(qint64 pid, const QString& name) {
    const QStringList found = testing::windowsFound(
        {QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(pid), QStringLiteral("--name"), QStringLiteral("^%1$").arg(name)});
    return found.isEmpty() ? QString() : found.first().trimmed();
}

// The program's shown windows that no window manager places (override-redirect).
QStringList overrideRedirectWindows(qint64 pid) {
    QStringList windows;
    const QString children =
        outputOf(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("^\\s+(0x[0-9a-f]+)"), QRegularExpression::MultilineOption)
             .globalMatch(children)) {
        const QString window = match.captured(1);
        const QString info = outputOf(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        if (info.contains(QStringLiteral("Override Redirect State: yes")) &&
            info.contains(QStringLiteral("IsViewable")) &&
            outputOf(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_PID")})
                .contains(QStringLiteral("= %1").arg(pid))) {
            windows.append(window);
        }
    }
    return windows;
}

class FramelessWindowsOnScreens : public ::testing::TestWithParam<Desktop> {};

TEST_P(FramelessWindowsOnScreens, LieOnTheScreenToTheLastPixel) {
    const Desktop& where = GetParam();
    testing::TemporaryHome home;
    PrivateDesktop desktop(where.screen, where.windowManager);
    ASSERT_TRUE(desktop.isReady()) << "Xvfb and the window manager came up";
    ASSERT_TRUE(testing::skipTheTutorial(home.dataFolder()));
    QProcess corvalo;
    corvalo.setStandardOutputFile(QProcess::nullDevice());
    corvalo.setStandardErrorFile(QProcess::nullDevice());
    ASSERT_TRUE(testing::startAtScale(corvalo, home.path(), QLatin1String(where.scale)));
    const auto stop = qScopeGuard([&corvalo] {
        corvalo.terminate();
        if (!corvalo.waitForFinished(10000)) {
            corvalo.kill();
            corvalo.waitForFinished(5000);
        }
    });
    const QRect screen(QPoint(0, 0), where.screen);

    // Without a tray the library opens at start; a loaded machine may take long to start it.
    QString library;
    ASSERT_TRUE(waitFor(
        [&] {
            library = visibleWindow(corvalo.processId(), QStringLiteral("Corvalo"));
            return !library.isEmpty() || corvalo.state() == QProcess::NotRunning;
        },
        240000));
    ASSERT_FALSE(library.isEmpty()) << "the program ended before it showed the library";
    // Put back where the window manager framed it past an edge.
    QRect frame;
    EXPECT_TRUE(waitFor(
        [&] {
            frame = serverFrame(library);
            return screen.contains(frame);
        },
        10000))
        << "the library with its frame lies on the screen; it is " << describe(frame).toStdString();

    press(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor(
        [&] { return visibleWindow(corvalo.processId(), QStringLiteral("Corvalo")).isEmpty(); }, 10000));
    QStringList overlays;
    for (int attempt = 0; attempt < 3 && overlays.isEmpty(); ++attempt) {
        // Pressed again when the hot key was not yet live on a loaded machine.
        press(QStringLiteral("ctrl+shift+s"));
        waitFor(
            [&] {
                overlays = overrideRedirectWindows(corvalo.processId());
                return !overlays.isEmpty();
            },
            10000);
    }
    ASSERT_EQ(overlays.size(), 1) << "the capture overlay came up, one window for the one screen";
    const QRect overlay = serverGeometry({QStringLiteral("-id"), overlays.first()});
    EXPECT_EQ(overlay, screen) << "the overlay covers the screen exactly; it is "
                               << describe(overlay).toStdString();
    press(QStringLiteral("Escape"));
}

std::string desktopName(const ::testing::TestParamInfo<Desktop>& info) {
    return testing::screenAtScaleName(info.param.screen, info.param.scale) + "_" +
           info.param.windowManager.name.toStdString();
}

Desktop underOpenbox(const QSize& screen, const char* scale) {
    return {screen, scale, WindowManager::openbox()};
}

INSTANTIATE_TEST_SUITE_P(ScreensAndScales, FramelessWindowsOnScreens,
                         ::testing::Values(underOpenbox({1024, 600}, "1"), underOpenbox({1024, 600}, "1.25"),
                                           underOpenbox({1024, 600}, "1.5"), underOpenbox({1024, 600}, "2"),
                                           underOpenbox({1280, 800}, "1"), underOpenbox({1280, 800}, "1.25"),
                                           underOpenbox({1280, 800}, "1.5"), underOpenbox({1280, 800}, "2"),
                                           underOpenbox({1920, 1080}, "1"),
                                           underOpenbox({1920, 1080}, "1.25"),
                                           underOpenbox({1920, 1080}, "1.5"), underOpenbox({1920, 1080}, "2"),
                                           // twm frames a frameless window too: the library that fills the
                                           // screen must leave it room.
                                           Desktop{{1024, 600}, "1.5", WindowManager::twm()},
                                           Desktop{{1024, 600}, "2", WindowManager::twm()}),
                         desktopName);

} // namespace
} // namespace corvalo
