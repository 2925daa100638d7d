// The real program with its data folder behind a symbolic link, as dotfile managers keep
// it: a folder of the user's own is read and saved through the link; any other link is
// named in a notice, and nothing behind it is read, written or deleted.
#include "CorvaloProcess.h"
#include "SeriesClipboardOwner.h"

#include "Clipboard/ClipboardContent.h"
#include "Models/ClipboardEntry.h"
#include "Persistence/RecordListFile.h"
#include "Persistence/SettingsStore.h"
#include "support/StoreFiles.h"
#include "support/TemporaryHome.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {
namespace {

using testing::waitFor;

const QString keptText = QStringLiteral("kept behind the link");

// Every file below `folder` with its bytes.
QMap<QString, QByteArray> contentsOf(const QString& folder) {
    QMap<QString, QByteArray> contents;
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        contents.insert(QDir(folder).relativeFilePath(path), testing::readFile(path));
    }
    return contents;
}

class CorvaloLinkedDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
            << "needs an X display with a window manager: scripts/test-desktop.sh x11-wm ...";
    }
    void TearDown() override {
        if (corvalo.state() != QProcess::NotRunning) {
            corvalo.kill();
            corvalo.waitForFinished(5000);
        }
    }

    // An earlier run's data folder (the tutorial done, one copy in the history), moved to
    // `target` with `mode`, and a link to it where the data folder belongs.
    void moveDataBehindALink(const QString& target, mode_t mode) {
        {
            AppSettings settings;
            settings.onboardingProgress.status = OnboardingStatus::completed;
            SettingsStore().setSettings(settings);
        }
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.kind = ClipboardEntryKind::text;
        entry.contentHash = ClipboardContent::hash(keptText.toUtf8());
        entry.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        entry.text = keptText;
        entry.storageBytes = keptText.toUtf8().size();
        ASSERT_TRUE(RecordListFile<ClipboardEntry>(historyIn(home.dataFolder())).save({entry}));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        ASSERT_TRUE(QDir().rename(home.dataFolder(), target));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        link(target);
    }

    void link(const QString& target) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(home.dataFolder()).constData()),
                  0);
    }

    static QString historyIn(const QString& folder) {
        return QDir(folder).filePath(QStringLiteral("clipboard.json"));
    }

    // Starts the program and waits until its start has shown the tutorial or the library.
    void start() {
        QProcessEnvironment environment = testing::launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run")));
        testing::enablePresenceLog(environment);
        corvalo.setProcessEnvironment(environment);
        corvalo.setProcessChannelMode(QProcess::SeparateChannels);
        corvalo.start(testing::corvaloProgram(), {});
        ASSERT_TRUE(corvalo.waitForStarted(10000));
        ASSERT_TRUE(testing::waitForErrorOutput(corvalo, log, "[Corvalo]", 30000)) << log.toStdString();
    }

    // The texts of the history file in `folder`, newest first.
    static QStringList historyTexts(const QString& folder) {
        QStringList texts;
        const auto entries = RecordListFile<ClipboardEntry>(historyIn(folder)).readStrict();
        if (entries) {
            for (const ClipboardEntry& entry : *entries) {
                texts.append(entry.text.value_or(QString()));
            }
        }
        return texts;
    }

    void quit() {
        corvalo.terminate();
        ASSERT_TRUE(corvalo.waitForFinished(20000));
        log += corvalo.readAllStandardError();
        EXPECT_EQ(corvalo.exitCode(), 0);
    }

    testing::TemporaryHome home;
    QProcess corvalo;
    QByteArray log;
};

TEST_F(CorvaloLinkedDataFolder, AFolderOfTheUsersOwnIsReadAndSavedThroughTheLink) {
    const QString target = QDir(home.path()).filePath(QStringLiteral("dotfiles/corvalo"));
    ASSERT_NO_FATAL_FAILURE(moveDataBehindALink(target, 0700));
    testing::SeriesClipboardOwner owner(QStringLiteral(CORVALO_CLIPBOARD_PEER));
    ASSERT_TRUE(owner.waitForLine("ready", 10000));

    ASSERT_NO_FATAL_FAILURE(start());
    // The settings behind the link were read: the tutorial is done, the library opens.
    EXPECT_FALSE(log.contains("corvalo.onboarding")) << log.toStdString();
    EXPECT_FALSE(log.contains("data folder")) << log.toStdString();

    ASSERT_TRUE(owner.copy("text copied through the link", 1));
    const bool saved = waitFor(
        [&] { return historyTexts(target) == QStringList{QStringLiteral("copied through the link"), keptText}; },
        20000);
    EXPECT_TRUE(saved) << historyTexts(target).join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_TRUE(QFileInfo(home.dataFolder()).isSymLink()) << "the link stays a link";
    EXPECT_EQ(testing::permissions(target), 0700);
}

// A link to a folder its group can write, and one to nothing: the notice names the
// folder and the reason, no tutorial starts, and a copy made in the run is not saved.
TEST_F(CorvaloLinkedDataFolder, AnyOtherLinkIsNamedInANoticeAndNothingBehindItIsTouched) {
    const struct {
        const char* name;
        mode_t mode; // 0: the link leads to nothing
        const char* reason;
    } cases[] = {
        {"a folder its group can write", 0770, "a folder that its group can write to."},
        {"nothing", 0, "which does not exist."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString target = QDir(home.path()).filePath(QStringLiteral("dotfiles/%1").arg(testCase.mode));
        if (testCase.mode != 0) {
            ASSERT_NO_FATAL_FAILURE(moveDataBehindALink(target, testCase.mode));
        } else {
            ASSERT_NO_FATAL_FAILURE(link(target));
        }
        const QMap<QString, QByteArray> before = contentsOf(target);
        testing::SeriesClipboardOwner owner(QStringLiteral(CORVALO_CLIPBOARD_PEER));
        ASSERT_TRUE(owner.waitForLine("ready", 10000));

        ASSERT_NO_FATAL_FAILURE(start());
        const QByteArray notice = "~/.local/share/org.corvalo.Corvalo is not used as Corvalo’s data folder: it "
                                  "is a link to ~/dotfiles/" +
                                  QByteArray::number(testCase.mode) + ", " + testCase.reason +
                                  " No history or settings are read from it, and nothing is saved in this run.";
        EXPECT_TRUE(testing::waitForErrorOutput(corvalo, log, notice, 10000)) << log.toStdString();
        // The start opened the library, not the tutorial of a new user.
        EXPECT_FALSE(log.contains("corvalo.onboarding")) << log.toStdString();

        ASSERT_TRUE(owner.copy("text not saved anywhere", 1));
        EXPECT_TRUE(owner.waitForLine("served 1", 10000)) << "the program read the copy";
        // Quitting waits for every save the program has begun.
        ASSERT_NO_FATAL_FAILURE(quit());
        EXPECT_EQ(contentsOf(target), before);
        EXPECT_EQ(QFileInfo::exists(target), testCase.mode != 0);
        EXPECT_TRUE(QFileInfo(home.dataFolder()).isSymLink()) << "the link stays a link";
        if (testCase.mode != 0) {
            EXPECT_EQ(testing::permissions(target), int(testCase.mode));
        }
        // Nothing was made beside the link either.
        const QDir dataHome(QFileInfo(home.dataFolder()).absolutePath());
        EXPECT_EQ(dataHome.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("org.corvalo.Corvalo")});
        ASSERT_TRUE(QFile::remove(home.dataFolder()));
        log.clear();
    }
}

} // namespace
} // namespace corvalo
