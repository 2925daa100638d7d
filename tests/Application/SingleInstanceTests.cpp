// One Corvalo per user: the lock, the socket's protocol and who may reach it.
#include "Application/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace corvalo {
namespace {

using Role = SingleInstance::Role;

class SingleInstanceTest : public ::testing::Test {
protected:
    // A private folder, as $XDG_RUNTIME_DIR is.
    void SetUp() override {
        ASSERT_TRUE(
            QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir folder;
};

// A client of the socket, driven step by step.
class Client {
public:
    explicit Client(const QString& path) { m_socket.connectToServer(path); }
    bool connected() { return m_socket.waitForConnected(2000); }
    void send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Whether the server hung up, letting the event loop run meanwhile.
    bool droppedWithin(int milliseconds) {
        return QTest::qWaitFor([&] { return m_socket.state() == QLocalSocket::UnconnectedState; },
                               milliseconds);
    }
    QByteArray answer() {
        [[maybe_unused]] const bool settled = QTest::qWaitFor(
            [&] { return m_socket.canReadLine() || m_socket.state() == QLocalSocket::UnconnectedState; },
            2000);
        return m_socket.readAll();
    }

private:
    QLocalSocket m_socket;
};

TEST_F(SingleInstanceTest, TheFirstClaimantListensAndLaterOnesFindItRunning) {
    SingleInstance first(folder.path());
    auto role = first.claim();
    ASSERT_TRUE(role) << role.error().toStdString();
    EXPECT_EQ(*role, Role::primary);
    EXPECT_TRUE(QFileInfo::exists(first.lockFilePath()));

    SingleInstance second(folder.path());
    const auto secondRole = second.claim();
    ASSERT_TRUE(secondRole);
    EXPECT_EQ(*secondRole, Role::secondary);
}

TEST_F(SingleInstanceTest, TheSocketIsTheUsersOnly) {
    SingleInstance instance(folder.path());
    ASSERT_TRUE(instance.claim());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(instance.socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0077, 0u) << "neither group nor others may connect";
}

TEST_F(SingleInstanceTest, AReleasedLockAndASocketLeftBehindAreTakenOver) {
    {
        SingleInstance earlier(folder.path());
        ASSERT_EQ(*earlier.claim(), Role::primary);
    }
    SingleInstance later(folder.path());
    // What a crashed run leaves: a socket file nobody listens on.
    QFile stale(later.socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    ASSERT_EQ(*later.claim(), Role::primary);
    Client client(later.socketPath());
    EXPECT_TRUE(client.connected());
}

TEST_F(SingleInstanceTest, OnlyTheReopenRequestIsAnsweredWhateverOtherClientsDo) {
    SingleInstance instance(folder.path());
    ASSERT_EQ(*instance.claim(), Role::primary);
    QSignalSpy reopened(&instance, &SingleInstance::reopenRequested);

    // A client that says nothing does not hold up the others.
    Client silent(instance.socketPath());
    ASSERT_TRUE(silent.connected());

    Client stranger(instance.socketPath());
    ASSERT_TRUE(stranger.connected());
    stranger.send("quit\n");
    EXPECT_TRUE(stranger.droppedWithin(2000));
    EXPECT_EQ(reopened.count(), 0);

    Client chatterbox(instance.socketPath());
    ASSERT_TRUE(chatterbox.connected());
    chatterbox.send(QByteArray(200, 'x'));
    EXPECT_TRUE(chatterbox.droppedWithin(2000)) << "a long line without an end is dropped";

    Client lookalike(instance.socketPath());
    ASSERT_TRUE(lookalike.connected());
    lookalike.send("reopen now\n");
    EXPECT_TRUE(lookalike.droppedWithin(2000));
    EXPECT_EQ(reopened.count(), 0);

    Client launch(instance.socketPath());
    ASSERT_TRUE(launch.connected());
    launch.send("reopen\n");
    EXPECT_EQ(launch.answer(), QByteArray("ok\n"));
    EXPECT_EQ(reopened.count(), 1);

    EXPECT_TRUE(silent.droppedWithin(4000)) << "a silent client is dropped after a while";
    EXPECT_EQ(reopened.count(), 1);
}

TEST_F(SingleInstanceTest, ASecondLaunchAsksTheRunningOneToReopen) {
    SingleInstance running(folder.path());
    ASSERT_EQ(*running.claim(), Role::primary);
    QSignalSpy reopened(&running, &SingleInstance::reopenRequested);

    SingleInstance launch(folder.path());
    ASSERT_EQ(*launch.claim(), Role::secondary);
    // The asking blocks, as it does in a second launch; the running one answers here.
    QFuture<bool> asked = QtConcurrent::run([&launch] { return launch.askRunningInstanceToReopen(5000); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isFinished(); }, 6000));
    EXPECT_TRUE(asked.result());
    EXPECT_EQ(reopened.count(), 1);
}

TEST_F(SingleInstanceTest, AskingWithoutARunningInstanceGivesUp) {
    SingleInstance launch(folder.path());
    EXPECT_FALSE(launch.askRunningInstanceToReopen(300));
}

// What a crash, a full disk or a hand can leave at the lock's path: no live process holds
// it, so the next launch starts (and the file becomes a private lock file again).
TEST_F(SingleInstanceTest, ADamagedLockNobodyHoldsIsTakenOver) {
    QTemporaryDir elsewhere;
    const QString victim = QDir(elsewhere.path()).filePath(QStringLiteral("victim"));
    struct Case {
        const char* name;
        std::function<void(const QString& lockPath)> damage;
    };
    const std::vector<Case> cases{
        {"empty", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }},
        {"garbage",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("\x01\x02 not a lock\n99999999\nsomewhere\n");
         }},
        {"a process number of another program",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("1\n");
         }},
        {"a folder with something in it",
         [](const QString& path) { ASSERT_TRUE(QDir().mkpath(QDir(path).filePath(QStringLiteral("x")))); }},
        {"a link to a file elsewhere",
         [&](const QString& path) {
             QFile file(victim);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("keep");
             file.close();
             ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()),
                       0);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SingleInstance instance(folder.path());
        QDir(instance.lockFilePath()).removeRecursively();
        QFile::remove(instance.lockFilePath());
        test.damage(instance.lockFilePath());

        const auto role = instance.claim();
        ASSERT_TRUE(role) << role.error().toStdString();
        EXPECT_EQ(*role, Role::primary);
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(instance.lockFilePath()).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        SingleInstance later(folder.path());
        EXPECT_EQ(*later.claim(), Role::secondary);
    }
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
}

TEST_F(SingleInstanceTest, ASocketPathThatCannotBeUsedStillKeepsASecondLaunchOut) {
    SingleInstance first(folder.path());
    // Something that is not a socket, in the way.
    ASSERT_TRUE(QDir().mkpath(QDir(first.socketPath()).filePath(QStringLiteral("in the way"))));
    ASSERT_EQ(*first.claim(), Role::primary);
    EXPECT_TRUE(first.isListening()) << "what was in the way is moved aside";

    SingleInstance second(folder.path());
    EXPECT_EQ(*second.claim(), Role::secondary);
}

TEST(SingleInstance, WithoutAFolderThereIsNoLock) {
    SingleInstance instance{QString()};
    EXPECT_FALSE(instance.claim());
}

} // namespace
} // namespace corvalo
