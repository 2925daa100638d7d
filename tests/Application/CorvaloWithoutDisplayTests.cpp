// The real program where there is no X display to work with.
#include "CorvaloProcess.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

TEST(CorvaloWithoutDisplay, SaysWhyAndEndsWithStatus2) {
    corvalo::testing::TemporaryHome home;
    struct Case {
        const char* what;
        QString display;        // empty: unset
        QString waylandDisplay; // empty: unset
        QByteArray says;
    };
    const QList<Case> cases{
        {"no display at all", {}, {}, "no X11 display"},
        {"a pure Wayland session", {}, QStringLiteral("wayland-0"), "Wayland session has no X11 display"},
        {"a display nobody serves", QStringLiteral(":87"), {}, "cannot open the X11 display \":87\""},
    };
    for (const Case& testCase : cases) {
        QProcessEnvironment environment = testing::launchEnvironment(QString());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!testCase.display.isEmpty()) {
            environment.insert(QStringLiteral("DISPLAY"), testCase.display);
        }
        if (!testCase.waylandDisplay.isEmpty()) {
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), testCase.waylandDisplay);
        }
        QProcess corvalo;
        corvalo.setProcessEnvironment(environment);
        corvalo.start(testing::corvaloProgram(), {});
        ASSERT_TRUE(corvalo.waitForFinished(10000)) << testCase.what;
        EXPECT_EQ(corvalo.exitStatus(), QProcess::NormalExit) << testCase.what;
        EXPECT_EQ(corvalo.exitCode(), 2) << testCase.what;
        const QByteArray message = corvalo.readAllStandardError();
        EXPECT_TRUE(message.contains(testCase.says)) << testCase.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains("Corvalo needs an X11 session")) << testCase.what;
    }
}

} // namespace
} // namespace corvalo
