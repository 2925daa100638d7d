// Runs the real program in a temporary home, as a user would start it.
#include "support/TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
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

} // namespace

TEST(CorvaloExecutable, FirstStartCreatesPrivateDataAndQuitsCleanlyOnSIGTERM) {
    corvalo::testing::TemporaryHome home;
    QProcess corvalo;
    corvalo.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("corvalo")));
    corvalo.setProcessChannelMode(QProcess::ForwardedChannels);
    corvalo.start();
    ASSERT_TRUE(corvalo.waitForStarted(5000));

    const QString settingsPath = QDir(home.dataFolder()).filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(settingsPath).size() > 0; }, 10000));
    EXPECT_EQ(modeOf(home.dataFolder()), 0700u);
    EXPECT_EQ(modeOf(settingsPath), 0600u);

    QFile settings(settingsPath);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(settings.readAll()).object();
    EXPECT_EQ(object.size(), 12);
    EXPECT_EQ(object.value(QStringLiteral("schemaVersion")).toInt(), 5);

    // Still running: it stays up until asked to quit.
    EXPECT_FALSE(corvalo.waitForFinished(300));
    corvalo.terminate();
    ASSERT_TRUE(corvalo.waitForFinished(5000));
    EXPECT_EQ(corvalo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvalo.exitCode(), 0);
}
