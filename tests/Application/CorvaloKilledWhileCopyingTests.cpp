// The real program killed (SIGKILL) at random moments while another client copies texts,
// images and files one after another: whatever moment the kill hits, the data folder it
// leaves parses, no record names a missing image, and the next start keeps every saved
// record and removes the images no record names.
//
// The size is set by CORVALO_KILL_TEST_COPIES and CORVALO_KILL_TEST_KILLS (defaults
// below, small enough for the test runs); CORVALO_KILL_TEST_SEED repeats a run.
#include "CorvaloProcess.h"
#include "SeriesClipboardOwner.h"

#include "Clipboard/ClipboardContent.h"
#include "Models/ClipboardEntry.h"
#include "Persistence/RecordListFile.h"
#include "Persistence/SettingsStore.h"
#include "support/StoreFiles.h"
#include "support/TemporaryHome.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <random>
#include <set>

namespace corvalo {
namespace {

constexpr int defaultCopies = 150;
constexpr int defaultKills = 8;

int sizeFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// What the data folder holds of the clipboard history at one moment.
struct HistoryOnDisk {
    QString problem;        // empty when every file parses
    QSet<QUuid> recordIDs;  // of clipboard.json
    QSet<QString> named;    // image names the records hold
    QSet<QString> images;   // image files of the program's own name form
    QStringList otherFiles; // anything else in the image folder
    int records = 0;
};

class KilledWhileCopying : public ::testing::Test {
protected:
    testing::TemporaryHome home;
    QString dataFolder = home.dataFolder();
    QString imageFolder = QDir(dataFolder).filePath(QStringLiteral("Clipboard"));
    std::optional<QProcess> corvalo;
    int launches = 0;
    QString errorLog;

    void start() {
        corvalo.emplace();
        QProcessEnvironment environment =
            testing::launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run")));
        testing::enablePresenceLog(environment);
        corvalo->setProcessEnvironment(environment);
        errorLog = QDir(home.path()).filePath(QStringLiteral("corvalo-%1.err").arg(++launches));
        corvalo->setStandardErrorFile(errorLog);
        corvalo->setStandardOutputFile(QProcess::nullDevice());
        corvalo->start(testing::corvaloProgram(), {});
        ASSERT_TRUE(corvalo->waitForStarted(10000));
        // The first presence line comes once the program is up and its hot keys are held.
        ASSERT_TRUE(testing::waitFor(
            [&] { return testing::readFile(errorLog).contains("visible windows:") || !running(); }, 30000));
        ASSERT_TRUE(running()) << testing::readFile(errorLog).toStdString();
    }

    // Waits, looking often, until the program writes something: an image file appears
    // in the image folder (its record not saved yet) or a save replaces clipboard.json
    // (the images it dropped not deleted yet). False when nothing is written in time.
    bool waitForAWrite() const {
        const QString list = QDir(dataFolder).filePath(QStringLiteral("clipboard.json"));
        const ino_t listBefore = testing::inode(list);
        const QStringList imagesBefore = QDir(imageFolder).entryList(QDir::Files);
        QElapsedTimer timer;
        timer.start();
        while (testing::inode(list) == listBefore &&
               QDir(imageFolder).entryList(QDir::Files) == imagesBefore) {
            if (timer.elapsed() > 1500) {
                return false;
            }
            QThread::usleep(300);
        }
        return true;
    }

    bool running() const { return corvalo && corvalo->state() == QProcess::Running; }

    void kill() {
        corvalo->kill();
        ASSERT_TRUE(corvalo->waitForFinished(10000));
    }

    // A history of `count` image records, as an earlier run would have left it.
    void fillWithImages(int count) {
        QList<ClipboardEntry> entries;
        for (int index = 0; index < count; ++index) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(qRgb(index, 255 - index, 100));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(image.save(&buffer, "PNG"));
            ClipboardEntry entry;
            entry.id = QUuid::createUuid();
            entry.kind = ClipboardEntryKind::image;
            entry.contentHash = ClipboardContent::hash(png);
            entry.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60 * (index + 1));
            entry.imageFilename = entry.contentHash + QStringLiteral(".png");
            entry.storageBytes = png.size();
            ASSERT_TRUE(testing::writeFile(QDir(imageFolder).filePath(*entry.imageFilename), png));
            entries.append(entry);
        }
        ASSERT_TRUE(
            RecordListFile<ClipboardEntry>(QDir(dataFolder).filePath(QStringLiteral("clipboard.json")))
                .save(entries));
    }

    HistoryOnDisk readHistory() const {
        HistoryOnDisk disk;
        // Every JSON file the program keeps parses.
        for (const QString& folder : {dataFolder, home.configFolder()}) {
            QDirIterator files(folder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QJsonParseError error{};
                QJsonDocument::fromJson(testing::readFile(path), &error);
                if (error.error != QJsonParseError::NoError) {
                    disk.problem += path + QStringLiteral(": ") + error.errorString() + u'\n';
                }
            }
        }
        const RecordListFile<ClipboardEntry> list(
            QDir(dataFolder).filePath(QStringLiteral("clipboard.json")));
        if (list.exists()) {
            const auto entries = list.readStrict();
            if (!entries) {
                disk.problem += QStringLiteral("clipboard.json: ") + entries.error().message + u'\n';
            } else {
                disk.records = int(entries->size());
                for (const ClipboardEntry& entry : *entries) {
                    disk.recordIDs.insert(entry.id);
                    if (entry.imageFilename) {
                        disk.named.insert(*entry.imageFilename);
                    }
                }
            }
        }
        static const QRegularExpression ownName(QStringLiteral("^[0-9a-f]{64}\\.png$"));
        for (const QString& name : QDir(imageFolder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (ownName.match(name).hasMatch()) {
                disk.images.insert(name);
            } else {
                disk.otherFiles.append(name);
            }
        }
        return disk;
    }

    static std::string missingImages(const HistoryOnDisk& disk) {
        QStringList missing;
        for (const QString& name : disk.named) {
            if (!disk.images.contains(name)) {
                missing.append(name);
            }
        }
        return missing.join(u' ').toStdString();
    }

    static std::string unnamedImages(const HistoryOnDisk& disk) {
        QStringList unnamed;
        for (const QString& name : disk.images) {
            if (!disk.named.contains(name)) {
                unnamed.append(name);
            }
        }
        return unnamed.join(u' ').toStdString();
    }
};

TEST_F(KilledWhileCopying, LeavesFilesThatParseAndNoRecordWithoutItsImageNorImageWithoutItsRecord) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "needs an X display: scripts/test-desktop.sh x11-wm ...";
    const int copies = sizeFromEnvironment("CORVALO_KILL_TEST_COPIES", defaultCopies);
    const int kills = std::min(sizeFromEnvironment("CORVALO_KILL_TEST_KILLS", defaultKills), copies - 1);
    const unsigned seed =
        unsigned(sizeFromEnvironment("CORVALO_KILL_TEST_SEED", int(std::random_device()() >> 1)));
    SCOPED_TRACE("CORVALO_KILL_TEST_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    // A short history, full of images from the start: the prune drops a record, and with
    // it maybe an image, at almost every copy.
    {
        SettingsStore settingsStore;
        AppSettings settings = settingsStore.settings();
        settings.clipboardLimit = AppSettings::lowestClipboardLimit;
        settingsStore.setSettings(settings);
    }
    ASSERT_NO_FATAL_FAILURE(fillWithImages(int(AppSettings::lowestClipboardLimit)));
    QStringList fileURLs;
    for (int index = 0; index < 5; ++index) {
        const QString path = QDir(home.path()).filePath(QStringLiteral("Documents/report %1.txt").arg(index));
        ASSERT_TRUE(testing::writeFile(path, "report " + QByteArray::number(index)));
        fileURLs.append(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()));
    }
    std::set<int> killAfter;
    while (int(killAfter.size()) < kills) {
        killAfter.insert(uniform(1, copies - 1));
    }

    testing::SeriesClipboardOwner owner(QStringLiteral(CORVALO_CLIPBOARD_PEER));
    ASSERT_TRUE(owner.waitForLine("ready", 10000));
    ASSERT_NO_FATAL_FAILURE(start());

    int served = 0;
    int killsWithUnnamedImages = 0;
    int killsOnAWrite = 0;
    for (int number = 1; number <= copies; ++number) {
        // Images and texts come back now and then: a repeated image reuses its file.
        QByteArray line;
        const int kind = uniform(0, 99);
        if (kind < 40) {
            // Long enough that saving the history takes a moment a kill can hit.
            const int copied = uniform(1, 400);
            line = "text copy " + QByteArray::number(copied) + " of the series" +
                   QByteArray(20000 + copied * 100, char('a' + copied % 26));
        } else if (kind < 75) {
            line = "image " + QByteArray::number(uniform(1, 80));
        } else {
            line = "files " + fileURLs.at(uniform(0, 4)).toUtf8();
            if (uniform(0, 1) == 1) {
                line += ' ' + fileURLs.at(uniform(0, 4)).toUtf8();
            }
        }
        ASSERT_TRUE(owner.copy(line, number));
        const bool killNow = killAfter.count(number) > 0;
        // A third of the kills hit the reading of the copy, a third the moment the program
        // is seen writing a file, the others somewhere between the copy's record, its
        // image and the save (the program looks at the clipboard every 0.45 s).
        const int moment = killNow ? uniform(0, 2) : -1;
        if (moment == 0) {
            QThread::msleep(uniform(0, 30));
        } else if (owner.waitForLine("served " + QByteArray::number(number), 10000)) {
            ++served;
        }
        if (!killNow) {
            QThread::msleep(uniform(50, 600));
            continue;
        }
        if (moment == 1) {
            killsOnAWrite += waitForAWrite() ? 1 : 0;
        } else if (moment == 2) {
            QThread::msleep(uniform(0, 700));
        }
        ASSERT_NO_FATAL_FAILURE(kill());

        const HistoryOnDisk left = readHistory();
        ASSERT_EQ(left.problem.toStdString(), "") << "after the kill at copy " << number;
        ASSERT_EQ(missingImages(left), "") << "after the kill at copy " << number;
        killsWithUnnamedImages += unnamedImages(left).empty() ? 0 : 1;

        ASSERT_NO_FATAL_FAILURE(start());
        // The owner still holds the copy it made last, which the program does not take
        // for a new one: nothing new is recorded until the next copy.
        HistoryOnDisk started;
        const bool settled = testing::waitFor(
            [&] {
                started = readHistory();
                return started.problem.isEmpty() && unnamedImages(started).empty() &&
                       missingImages(started).empty();
            },
            20000);
        ASSERT_TRUE(settled) << "after the start that followed the kill at copy " << number << ":\n"
                             << started.problem.toStdString() << "unnamed images: " << unnamedImages(started)
                             << "\nmissing images: " << missingImages(started);
        // Every record the killed run had saved is still there.
        ASSERT_TRUE(started.recordIDs.contains(left.recordIDs)) << "after the kill at copy " << number;
    }

    corvalo->terminate();
    ASSERT_TRUE(corvalo->waitForFinished(20000));
    const HistoryOnDisk last = readHistory();
    EXPECT_EQ(last.problem.toStdString(), "");
    EXPECT_EQ(missingImages(last), "");
    EXPECT_EQ(unnamedImages(last), "");
    EXPECT_EQ(last.otherFiles.join(u' ').toStdString(), "");
    // The program did record the series.
    EXPECT_GT(last.records, std::min(10, copies / 4));
    // Most copies were read; one that a kill or the next copy overtook may not be.
    EXPECT_GE(served, (copies - kills) / 2);
    std::cout << "copies " << copies << ", kills " << kills << ", copies read " << served
              << ", kills as a file was written " << killsOnAWrite
              << ", kills that left an image no record named " << killsWithUnnamedImages << ", launches "
              << launches << ", seed " << seed << std::endl;
}

} // namespace
} // namespace corvalo
