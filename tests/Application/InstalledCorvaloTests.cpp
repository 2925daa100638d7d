// Corvalo as `cmake --install` lays it out: the program finds its strings tables and
// icon there, and the desktop entry is one the desktop accepts.
#include "CorvaloProcess.h"
#include "UI/L10n.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::launchEnvironment;
using testing::waitFor;

class InstalledCorvalo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
            << "needs an X display: scripts/test-desktop.sh x11-wm ...";
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedChannels);
        install.start(QStringLiteral(CORVALO_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(CORVALO_BUILD_DIR),
                       QStringLiteral("--prefix"), prefix()});
        ASSERT_TRUE(install.waitForFinished(60000));
        ASSERT_EQ(install.exitCode(), 0);
    }

    QString prefix() const { return QDir(home.path()).filePath(QStringLiteral("prefix")); }
    QString installed(const QString& relative) const { return QDir(prefix()).filePath(relative); }

    testing::TemporaryHome home;
};

TEST_F(InstalledCorvalo, LaysOutTheProgramItsTextsTheDesktopEntryAndTheIcon) {
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/corvalo"))).isExecutable());
    for (const QString& language : L10n::shippedLanguages) {
        EXPECT_TRUE(
            QFileInfo::exists(installed(QStringLiteral("share/corvalo/Corvalo_Corvalo.bundle/%1.lproj/"
                                                       "Localizable.json")
                                            .arg(language))))
            << language.toStdString();
    }
    EXPECT_EQ(L10n::bundlePathForExecutableIn(installed(QStringLiteral("bin"))),
              installed(QStringLiteral("share/corvalo/Corvalo_Corvalo.bundle")));
    EXPECT_TRUE(QFileInfo::exists(
        installed(QStringLiteral("share/icons/hicolor/scalable/apps/org.corvalo.Corvalo.svg"))));

    const QString entry = installed(QStringLiteral("share/applications/org.corvalo.Corvalo.desktop"));
    ASSERT_TRUE(QFileInfo::exists(entry));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate (desktop-file-utils) is not installed";
    QProcess validate;
    validate.start(validator, {entry});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0)
        << validate.readAllStandardOutput().toStdString() << validate.readAllStandardError().toStdString();
}

TEST_F(InstalledCorvalo, TheInstalledProgramStartsAndAnswersASecondLaunch) {
    const QProcessEnvironment environment =
        launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run")));
    const QString settings = QDir(home.dataFolder()).filePath(QStringLiteral("settings.json"));

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.setProcessEnvironment(environment);
    first.start(installed(QStringLiteral("bin/corvalo")), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(settings).size() > 0; }, 10000));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(installed(QStringLiteral("bin/corvalo")), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0) << "the running program answered the second launch";

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
}

} // namespace
} // namespace corvalo
