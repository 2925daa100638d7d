// The real program on a desktop without a system tray: it runs all the same and its
// hot keys are there.
#include "CorvaloProcess.h"

#include "support/TemporaryHome.h"

#include <QFileInfo>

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

} // namespace
} // namespace corvalo
