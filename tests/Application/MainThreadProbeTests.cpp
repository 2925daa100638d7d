// The benchmarks' main-thread probe against the program's real single-instance socket:
// it times round trips only while the program's main thread answers them, and otherwise
// ends with a message instead of a figure.
#include "Application/SingleInstance.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>

namespace corvalo {
namespace {

class MainThreadProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(
            QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Starts the probe on `socket`, with a short timeout for a round trip.
    void startProbe(const QString& socket) {
        probe.start(QStringLiteral(CORVALO_PYTHON),
                    {QStringLiteral(CORVALO_MAIN_THREAD_PROBE), socket, QStringLiteral("--timeout"),
                     QStringLiteral("2")});
        ASSERT_TRUE(probe.waitForStarted(10000)) << probe.errorString().toStdString();
    }

    // The round trips printed so far (stdout is read into `printed`), letting the event
    // loop run meanwhile so that a listening instance serves the probe.
    int roundTripsWithin(int count, int milliseconds) {
        [[maybe_unused]] const bool enough = QTest::qWaitFor(
            [&] {
                printed += probe.readAllStandardOutput();
                return printed.count('\n') >= count || probe.state() == QProcess::NotRunning;
            },
            milliseconds);
        printed += probe.readAllStandardOutput();
        return int(printed.count('\n'));
    }

    // The exit status once the probe has ended on its own, without the event loop
    // running: a program whose main thread is busy does not answer meanwhile.
    std::optional<int> exitCodeWithin(int milliseconds) {
        if (!probe.waitForFinished(milliseconds) || probe.exitStatus() != QProcess::NormalExit) {
            return std::nullopt;
        }
        printed += probe.readAllStandardOutput();
        return probe.exitCode();
    }

    QString socketIn() const { return folder.filePath(QStringLiteral("org.corvalo.Corvalo.socket")); }

    void TearDown() override {
        if (probe.state() != QProcess::NotRunning) {
            probe.kill();
            probe.waitForFinished(10000);
        }
    }

    QTemporaryDir folder;
    QProcess probe;
    QByteArray printed;
};

TEST_F(MainThreadProbeTest, TimesRoundTripsThatTheProgramsMainThreadAnswers) {
    SingleInstance instance(folder.path());
    ASSERT_TRUE(instance.claim());
    QSignalSpy reopens(&instance, &SingleInstance::reopenRequested);
    startProbe(instance.socketPath());

    ASSERT_GE(roundTripsWithin(5, 30000), 5) << probe.readAllStandardError().toStdString();
    // One "reopen" first, acknowledged, shows the socket is the program's; the timed
    // requests after it are turned away and ask nothing of the program.
    EXPECT_EQ(reopens.count(), 1);
    for (const QByteArray& line : printed.trimmed().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        bool wall = false;
        bool roundTrip = false;
        fields[0].toDouble(&wall);
        fields[1].toDouble(&roundTrip);
        EXPECT_TRUE(wall && roundTrip) << line.toStdString();
    }
}

TEST_F(MainThreadProbeTest, WhereNoProgramAnswersItEndsWithAMessageAndNoFigure) {
    struct Case {
        const char* name;
        const char* reason; // what the probe's message must say
    };
    for (const Case& where : {Case{"missing", "no such socket"}, Case{"left behind", "connection refused"},
                              Case{"busy", "no answer in 2 s"}}) {
        SCOPED_TRACE(where.name);
        const QString socket = socketIn();
        QFile::remove(socket);
        std::optional<SingleInstance> busy;
        if (QByteArray(where.name) == "left behind") {
            // What a program that crashed leaves: a socket file nobody listens on.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(socket);
            ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
            std::copy(path.begin(), path.end(), address.sun_path);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            ::close(fd);
        } else if (QByteArray(where.name) == "busy") {
            // Listening, but its main thread never gets back to the socket: the kernel
            // takes the connection and nobody reads it.
            busy.emplace(folder.path());
            ASSERT_TRUE(busy->claim());
        }
        startProbe(socket);
        const std::optional<int> code = exitCodeWithin(30000);
        ASSERT_TRUE(code) << "the probe kept running";
        EXPECT_EQ(*code, 1);
        EXPECT_TRUE(printed.isEmpty()) << printed.toStdString();
        const QByteArray message = probe.readAllStandardError();
        EXPECT_TRUE(message.contains("main-thread-probe: " + QFile::encodeName(socket) + ": " + where.reason))
            << message.toStdString();
    }
}

TEST_F(MainThreadProbeTest, AProgramThatEndsMidRunEndsTheProbe) {
    auto instance = std::make_optional<SingleInstance>(folder.path());
    ASSERT_TRUE(instance->claim());
    startProbe(instance->socketPath());
    ASSERT_GE(roundTripsWithin(3, 30000), 3) << probe.readAllStandardError().toStdString();

    instance.reset();
    const std::optional<int> code = exitCodeWithin(30000);
    ASSERT_TRUE(code) << "the probe kept running after the program ended";
    EXPECT_EQ(*code, 1);
    EXPECT_TRUE(probe.readAllStandardError().contains("main-thread-probe: "));
}

} // namespace
} // namespace corvalo
