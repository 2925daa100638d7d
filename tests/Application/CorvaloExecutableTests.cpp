// The real program on an X display with a tray, started as a user would start it.
#include "CorvaloProcess.h"

#include "Capture/ScreenshotStore.h"
#include "Persistence/SettingsStore.h"
#include "Platform/AllocatorTunables.h"
#include "support/TemporaryHome.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace corvalo {
namespace {

using testing::launchEnvironment;
using testing::waitFor;

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

class CorvaloExecutable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
            << "needs an X display: scripts/test-desktop.sh tray ...";
    }

    QString settingsPath() const { return QDir(home.dataFolder()).filePath(QStringLiteral("settings.json")); }
    QString runtimeFolder() const { return QDir(home.path()).filePath(QStringLiteral("run")); }

    // Starts the program and waits until it has opened its settings.
    void launch(QProcess& corvalo, const QProcessEnvironment& environment) {
        corvalo.setProgram(testing::corvaloProgram());
        corvalo.setProcessEnvironment(environment);
        corvalo.start();
        ASSERT_TRUE(corvalo.waitForStarted(5000));
        ASSERT_TRUE(waitFor([&] { return QFileInfo(settingsPath()).size() > 0; }, 10000));
    }

    void quit(QProcess& corvalo) {
        corvalo.terminate();
        ASSERT_TRUE(corvalo.waitForFinished(5000));
        EXPECT_EQ(corvalo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(corvalo.exitCode(), 0);
    }

    corvalo::testing::TemporaryHome home;
};

TEST_F(CorvaloExecutable, FirstStartCreatesPrivateDataAndQuitsCleanlyOnSIGTERM) {
    QProcess corvalo;
    corvalo.setProcessChannelMode(QProcess::ForwardedChannels);
    launch(corvalo, launchEnvironment(runtimeFolder()));
    EXPECT_EQ(modeOf(home.dataFolder()), 0700u);
    EXPECT_EQ(modeOf(settingsPath()), 0600u);

    QFile settings(settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(settings.readAll()).object();
    EXPECT_EQ(object.size(), 12);
    EXPECT_EQ(object.value(QStringLiteral("schemaVersion")).toInt(), 5);

    // Still running: it stays up until asked to quit.
    EXPECT_FALSE(corvalo.waitForFinished(300));
    quit(corvalo);
}

TEST_F(CorvaloExecutable, ASecondLaunchAsksTheRunningOneToReopenAndEnds) {
    QProcess first;
    first.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = launchEnvironment(runtimeFolder());
    testing::enablePresenceLog(environment);
    launch(first, environment);
    // The first launch opens the tutorial; Later (Escape) puts it away.
    QByteArray log;
    ASSERT_TRUE(testing::waitForErrorOutput(first, log, "corvalo.onboarding", 10000));
    ASSERT_TRUE(testing::pressLaterOnTheTutorial([&] {
        first.waitForReadyRead(50);
        log += first.readAllStandardError();
        return log.mid(log.lastIndexOf("corvalo.onboarding")).contains("user-facing: 0");
    }));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(testing::corvaloProgram(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_TRUE(testing::waitForErrorOutput(first, log, "reopen; visible windows: false", 5000))
        << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the first one keeps running";
    quit(first);
}

TEST_F(CorvaloExecutable, WithoutARuntimeFolderTheLockLivesInTheDataFolder) {
    QProcess first;
    launch(first, launchEnvironment(QString()));
    EXPECT_TRUE(
        QFileInfo::exists(QDir(home.dataFolder()).filePath(QStringLiteral("org.corvalo.Corvalo.lock"))));

    QProcess second;
    second.setProcessEnvironment(launchEnvironment(QString()));
    second.start(testing::corvaloProgram(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    quit(first);
}

// The first start's tutorial answers Return as soon as it has the keyboard: once, with no
// click on it first, however late Qt learns that its window is the active one.
TEST_F(CorvaloExecutable, TheTutorialAnswersReturnFromItsFirstShow) {
    QProcess corvalo;
    corvalo.setProcessChannelMode(QProcess::ForwardedChannels);
    launch(corvalo, launchEnvironment(runtimeFolder()));
    // Where the window manager says the tutorial is active and the X server has given it
    // the keyboard: keys typed before the second go elsewhere.
    ASSERT_TRUE(waitFor(
        [] {
            return testing::activeWindowName() == QStringLiteral("Corvalo") &&
                   testing::focusedWindowName() == QStringLiteral("Corvalo");
        },
        10000));
    const auto status = [this] {
        QFile settings(settingsPath());
        settings.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(settings.readAll())
            .object()
            .value(QStringLiteral("onboardingProgress"))
            .toObject()
            .value(QStringLiteral("status"))
            .toString();
    };
    ASSERT_NE(status(), QStringLiteral("inProgress"));
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(waitFor([&] { return status() == QStringLiteral("inProgress"); }, 3000))
        << "Return on the welcome page starts the tutorial";
    quit(corvalo);
}

// Logging out sends SIGTERM whatever the user has open: with the image editor open too
// the program ends at once, dropping what the editor has not saved.
TEST_F(CorvaloExecutable, SIGTERMEndsTheProgramWithTheImageEditorOpen) {
    {
        AppSettings settings;
        settings.onboardingProgress.status = OnboardingStatus::completed;
        SettingsStore().setSettings(settings);
        SettingsStore settingsStore;
        ScreenshotStore screenshots(settingsStore);
        QImage image(640, 400, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        ASSERT_TRUE(screenshots.add(png, 640, 400, 2.0).ok());
    }
    QProcess corvalo;
    corvalo.setProcessChannelMode(QProcess::ForwardedChannels);
    launch(corvalo, launchEnvironment(runtimeFolder()));
    // With the tutorial done the start opens the library, the screenshot selected.
    ASSERT_TRUE(waitFor([] { return testing::activeWindowName() == QStringLiteral("Corvalo"); }, 10000));
    bool editorOpen = false;
    for (int attempt = 0; attempt < 3 && !editorOpen; ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+e")});
        editorOpen =
            waitFor([] { return testing::activeWindowName() == QStringLiteral("Edit Image"); }, 5000);
    }
    ASSERT_TRUE(editorOpen);
    ASSERT_EQ(::kill(pid_t(corvalo.processId()), SIGTERM), 0);
    ASSERT_TRUE(corvalo.waitForFinished(5000)) << "still running 5 s after SIGTERM";
    EXPECT_EQ(corvalo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvalo.exitCode(), 0);
}

TEST_F(CorvaloExecutable, SIGINTQuitsAsCleanlyAsSIGTERM) {
    QProcess corvalo;
    corvalo.setProcessChannelMode(QProcess::ForwardedChannels);
    launch(corvalo, launchEnvironment(runtimeFolder()));
    ASSERT_EQ(::kill(pid_t(corvalo.processId()), SIGINT), 0);
    ASSERT_TRUE(corvalo.waitForFinished(5000));
    EXPECT_EQ(corvalo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvalo.exitCode(), 0);
}

// Started through the dynamic loader or inside valgrind, the program starts once and runs
// in what started it, whatever allocator variables the user set; started itself, it runs
// with its allocator settings.
TEST_F(CorvaloExecutable, StartsOnceAndRunsThroughTheDynamicLoaderAndUnderValgrind) {
    const QString loader = QStringLiteral("/lib64/ld-linux-x86-64.so.2");
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (!QFileInfo::exists(loader) || valgrind.isEmpty()) {
        GTEST_SKIP() << "needs the x86-64 dynamic loader and valgrind (scripts/install-deps.sh)";
    }
    struct Case {
        QStringList launcher; // empty: the program itself
        bool ownSettings;     // runs with the program's allocator settings
    };
    const Case cases[] = {
        {{}, true},
        {{loader}, false},
        {{valgrind, QStringLiteral("--tool=none"), QStringLiteral("-q")}, false},
    };
    const QString program = QFileInfo(testing::corvaloProgram()).canonicalFilePath();
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.launcher.join(QLatin1Char(' ')).toStdString());
        QProcessEnvironment environment = launchEnvironment(runtimeFolder());
        testing::enablePresenceLog(environment);
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.check=0"));
        environment.insert(QString::fromLatin1(AllocatorTunables::restartVariable), QStringLiteral("1"));
        QProcess corvalo;
        corvalo.setProcessEnvironment(environment);
        if (testCase.launcher.isEmpty()) {
            corvalo.start(program, {});
        } else {
            corvalo.start(testCase.launcher.first(), testCase.launcher.mid(1) << program);
        }
        QByteArray log;
        ASSERT_TRUE(testing::waitForErrorOutput(corvalo, log, "visible windows:", 60'000))
            << log.toStdString();
        EXPECT_EQ(corvalo.state(), QProcess::Running);

        const QString process = QStringLiteral("/proc/%1/").arg(corvalo.processId());
        const bool runsItself = QFileInfo(process + QStringLiteral("exe")).canonicalFilePath() == program;
        EXPECT_EQ(runsItself, testCase.launcher.isEmpty()) << "runs in the launcher that started it";
        QFile startEnvironment(process + QStringLiteral("environ"));
        ASSERT_TRUE(startEnvironment.open(QIODevice::ReadOnly));
        const QList<QByteArray> startVariables = startEnvironment.readAll().split('\0');
        const QByteArray programTunables = QByteArray("GLIBC_TUNABLES=") + AllocatorTunables::programTunables;
        EXPECT_EQ(
            std::any_of(startVariables.cbegin(), startVariables.cend(),
                        [&](const QByteArray& variable) { return variable.startsWith(programTunables); }),
            testCase.ownSettings);

        corvalo.terminate();
        ASSERT_TRUE(corvalo.waitForFinished(60'000));
        EXPECT_EQ(corvalo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(corvalo.exitCode(), 0);
    }
}

} // namespace
} // namespace corvalo
