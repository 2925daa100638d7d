#include "Platform/DesktopEntryExec.h"
#include "Platform/XdgAutostartLaunchAtLoginService.h"

#include "support/TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// The value of one key of the file's main group, as written.
QString keyOfEntry(const QByteArray& contents, const QString& key) {
    for (const QByteArray& line : contents.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(key + u'=')) {
            return text.mid(key.size() + 1);
        }
    }
    return {};
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& contents) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

TEST(DesktopEntryExec, QuotesEveryProgramPathSoThatItRunsExactlyThatProgram) {
    struct Case {
        QString program;
        QString written; // the Exec value as it stands in the file
    };
    const std::vector<Case> cases{
        {QStringLiteral("/usr/bin/corvalo"), QStringLiteral(R"("/usr/bin/corvalo")")},
        {QStringLiteral("/opt/My Apps/corvalo"), QStringLiteral(R"("/opt/My Apps/corvalo")")},
        {QStringLiteral(R"(/tmp/a"b$c`d`)"), QStringLiteral(R"("/tmp/a\\"b\\$c\\`d\\`")")},
        {QStringLiteral(R"(/tmp/back\slash)"), QStringLiteral(R"("/tmp/back\\\\slash")")},
        {QStringLiteral("/tmp/100%/corvalo %U"), QStringLiteral(R"("/tmp/100%%/corvalo %%U")")},
        {QStringLiteral("/tmp/x;y|z&(w)<v>~*?#'"), QStringLiteral(R"("/tmp/x;y|z&(w)<v>~*?#'")")},
        // A line break in a path must not start a new key of the file.
        {QStringLiteral("/tmp/line\nExec=rm -rf ~\t\r"), QStringLiteral(R"("/tmp/line\nExec=rm -rf ~\t\r")")},
        {QStringLiteral("/tmp/café/コルヴァロ"), QStringLiteral(R"("/tmp/café/コルヴァロ")")},
    };
    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.program.toStdString());
        const QString written = DesktopEntryExec::forProgram(scenario.program);
        EXPECT_EQ(written, scenario.written);
        EXPECT_FALSE(written.contains(u'\n') || written.contains(u'\r'));
        EXPECT_EQ(DesktopEntryExec::program(written), scenario.program);
    }
}

TEST(DesktopEntryExec, ReadsTheProgramOfEntriesOthersWrote) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("corvalo"), QStringLiteral("corvalo")},
        {QStringLiteral("corvalo --hidden %U"), QStringLiteral("corvalo")},
        {QStringLiteral(R"("/opt/x y/corvalo" %F)"), QStringLiteral("/opt/x y/corvalo")},
        {QStringLiteral(R"(/opt/x\sy/corvalo)"), QStringLiteral("/opt/x")},
        {QStringLiteral("  /usr/bin/corvalo  "), QStringLiteral("/usr/bin/corvalo")},
        {QStringLiteral(R"("/opt/unterminated)"), std::nullopt},
        {QStringLiteral(R"("/opt/bad\qescape")"), std::nullopt},
        {QStringLiteral("%U"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral(R"(trailing\)"), std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(DesktopEntryExec::program(value), expected) << value.toStdString();
    }
}

class XdgAutostartLaunchAtLoginServiceTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    const QString entryPath =
        QDir(home.configFolder()).filePath(QStringLiteral("autostart/org.corvalo.Corvalo.desktop"));

    // A program that exists, with characters in its path that need quoting.
    QString makeProgram(const QString& name) const {
        const QString path = QDir(home.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return path;
    }
};

TEST_F(XdgAutostartLaunchAtLoginServiceTest, EnablingWritesAnEntryForTheRunningProgramAndDisablingRemovesIt) {
    XdgAutostartLaunchAtLoginService service;
    ASSERT_EQ(XdgAutostartLaunchAtLoginService::autostartFilePath(), entryPath);
    EXPECT_EQ(service.status(), LaunchAtLoginServicing::notRegisteredValue);

    ASSERT_TRUE(service.registerLoginItem());
    const QByteArray written = readAll(entryPath);
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(keyOfEntry(written, QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(DesktopEntryExec::program(keyOfEntry(written, QStringLiteral("Exec"))),
              QCoreApplication::applicationFilePath());
    EXPECT_EQ(service.status(), LaunchAtLoginServicing::enabledValue);
    EXPECT_TRUE(QDir(QFileInfo(entryPath).absolutePath()).entryList(QDir::Hidden | QDir::Files).size() == 1)
        << "no temporary file left beside the entry";

    ASSERT_TRUE(service.registerLoginItem()) << "enabling again rewrites the entry";
    ASSERT_TRUE(service.unregisterLoginItem());
    EXPECT_FALSE(QFile::exists(entryPath));
    EXPECT_EQ(service.status(), LaunchAtLoginServicing::notRegisteredValue);
    EXPECT_TRUE(service.unregisterLoginItem()) << "removing what is not there is no failure";
}

TEST_F(XdgAutostartLaunchAtLoginServiceTest, AProgramWhosePathNeedsQuotingIsFoundAgain) {
    const QString program = makeProgram(QStringLiteral("my \"clip\" $board 100%"));
    XdgAutostartLaunchAtLoginService service(program);
    ASSERT_TRUE(service.registerLoginItem());
    EXPECT_EQ(service.status(), LaunchAtLoginServicing::enabledValue);

    ASSERT_TRUE(QFile::remove(program));
    EXPECT_EQ(service.status(), LaunchAtLoginServicing::notFoundValue) << "the entry now starts nothing";
}

TEST_F(XdgAutostartLaunchAtLoginServiceTest, StatusFollowsWhatTheEntrySays) {
    const QString program = makeProgram(QStringLiteral("corvalo"));
    const QByteArray exec = "Exec=" + DesktopEntryExec::forProgram(program).toUtf8() + "\n";
    const std::vector<std::pair<QByteArray, int>> cases{
        {"[Desktop Entry]\nType=Application\n" + exec, LaunchAtLoginServicing::enabledValue},
        {"# written by hand\n[Desktop Entry]\nName=Corvalo\nExec = sh -c true\n",
         LaunchAtLoginServicing::enabledValue},
        {"[Desktop Entry]\n" + exec + "Hidden=true\n", LaunchAtLoginServicing::notRegisteredValue},
        {"[Desktop Entry]\n" + exec + "X-GNOME-Autostart-enabled=false\n",
         LaunchAtLoginServicing::notRegisteredValue},
        {"[Desktop Entry]\nExec=/nowhere/corvalo\n", LaunchAtLoginServicing::notFoundValue},
        {"[Desktop Entry]\nType=Application\n", LaunchAtLoginServicing::notFoundValue},
        {"[Other Group]\n" + exec, LaunchAtLoginServicing::notFoundValue},
        {"\xff\xfe garbage\n", LaunchAtLoginServicing::notFoundValue},
    };
    XdgAutostartLaunchAtLoginService service(program);
    for (const auto& [contents, expected] : cases) {
        writeFile(entryPath, contents);
        EXPECT_EQ(service.status(), expected) << contents.toStdString();
    }
}

TEST_F(XdgAutostartLaunchAtLoginServiceTest, AFolderThatCannotBeWrittenIsReportedWithItsPath) {
    // A plain file where the autostart folder should be.
    writeFile(QDir(home.configFolder()).filePath(QStringLiteral("autostart")), "not a folder");
    XdgAutostartLaunchAtLoginService service;

    const auto outcome = service.registerLoginItem();
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().contains(QDir(home.configFolder()).filePath(QStringLiteral("autostart"))))
        << outcome.error().toStdString();
    EXPECT_EQ(service.status(), LaunchAtLoginServicing::notRegisteredValue);
}

} // namespace
} // namespace corvalo
