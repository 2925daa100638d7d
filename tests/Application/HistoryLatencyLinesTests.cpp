// The real program's latency lines: with CORVALO_LOG_HISTORY_LATENCY=1 a hot key that
// opens the library writes how long the panel took to be presented and to take keys;
// with any other value nothing is written.
#include "CorvaloProcess.h"

#include "PeerProcess.h"
#include "support/TemporaryHome.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using namespace std::chrono_literals;

using testing::activeWindowName;

class HistoryLatencyLinesTest : public ::testing::TestWithParam<std::optional<QString>> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs scripts/test-desktop.sh atspi ...";
        peer = std::make_unique<testing::PeerProcess>(
            QStringLiteral(CORVALO_WINDOW_PEER),
            QStringList{QStringLiteral("--title"), QStringLiteral("Peer")});
        ASSERT_TRUE(peer->waitForLine(QStringLiteral("ready ")).has_value());
        // The program remembers the application in front when it starts; the peer must
        // already be that application or the focus has nowhere to go back to.
        ASSERT_TRUE(testing::waitFor([] { return activeWindowName() == QStringLiteral("Peer"); }, 10000));
    }
    void TearDown() override {
        if (corvalo.state() != QProcess::NotRunning) {
            corvalo.terminate();
            corvalo.waitForFinished(5000);
        }
    }

    // Starts the program with the variable as given (absent: unset) and opens the
    // library with the paste hot key; answers what the program wrote to standard error.
    QByteArray openLibrary(const std::optional<QString>& value) {
        QProcessEnvironment environment =
            testing::launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run")));
        environment.remove(QStringLiteral("CORVALO_LOG_HISTORY_LATENCY"));
        if (value) {
            environment.insert(QStringLiteral("CORVALO_LOG_HISTORY_LATENCY"), *value);
        }
        testing::enablePresenceLog(environment);
        corvalo.setProcessEnvironment(environment);
        corvalo.start(testing::corvaloProgram(), {});
        EXPECT_TRUE(corvalo.waitForStarted(5000));
        QByteArray log;
        // Once the presence controller reports, the hot keys are held.
        EXPECT_TRUE(testing::waitForErrorOutput(corvalo, log, "visible windows:", 10000));
        // The first launch opens the tutorial; Later (Escape) gives the keyboard back.
        EXPECT_TRUE(testing::pressLaterOnTheTutorial([&] {
            corvalo.waitForReadyRead(50);
            log += corvalo.readAllStandardError();
            const qsizetype tutorialShown = log.lastIndexOf("corvalo.onboarding");
            const bool tutorialGone = tutorialShown >= 0 && log.mid(tutorialShown).contains("user-facing: 0");
            return tutorialGone && activeWindowName() == QStringLiteral("Peer");
        })) << log.toStdString();
        testing::runToEnd(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+v")});
        if (!testing::waitFor([] { return activeWindowName() == QStringLiteral("Corvalo"); }, 10000)) {
            log += corvalo.readAllStandardError();
            ADD_FAILURE() << "the library never came to the front; the active window is \""
                          << activeWindowName().toStdString() << "\"; the program wrote:\n"
                          << log.toStdString();
        }
        // Long enough for both lines.
        testing::waitForErrorOutput(corvalo, log, "CORVALO_HISTORY_KEY_READY_MS", 2500);
        testing::waitFor([] { return false; }, 300);
        corvalo.waitForReadyRead(50);
        log += corvalo.readAllStandardError();
        return log;
    }

    testing::TemporaryHome home;
    std::unique_ptr<testing::PeerProcess> peer;
    QProcess corvalo;
};

TEST_F(HistoryLatencyLinesTest, WithTheVariableSetToOneBothLinesAreWritten) {
    const QByteArray log = openLibrary(QStringLiteral("1"));
    const QRegularExpression present(QStringLiteral("^CORVALO_HISTORY_PRESENT_REQUEST_MS \\d+\\.\\d{3}$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpression ready(QStringLiteral("^CORVALO_HISTORY_KEY_READY_MS \\d+\\.\\d{3}$"),
                                   QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(log);
    EXPECT_TRUE(present.match(text).hasMatch()) << log.toStdString();
    EXPECT_TRUE(ready.match(text).hasMatch()) << log.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("PRESENT_REQUEST")), text.indexOf(QStringLiteral("KEY_READY")));
    EXPECT_FALSE(log.contains("TIMEOUT"));
}

TEST_P(HistoryLatencyLinesTest, WithAnyOtherValueNothingIsWritten) {
    const QByteArray log = openLibrary(GetParam());
    EXPECT_FALSE(log.contains("CORVALO_HISTORY")) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, HistoryLatencyLinesTest,
                         ::testing::Values(std::nullopt, std::optional<QString>(QStringLiteral("true")),
                                           std::optional<QString>(QStringLiteral("01")),
                                           std::optional<QString>(QString())));

} // namespace
} // namespace corvalo
