#include "Capture/ScreenshotStore.h"

#include "Persistence/SettingsStore.h"
#include "support/StoreFiles.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

namespace corvalo {
namespace {

using corvalo::testing::inode;
using corvalo::testing::permissions;
using corvalo::testing::readFile;
using corvalo::testing::readJSONArray;
using corvalo::testing::waitFor;
using corvalo::testing::waitUntilOpen;
using corvalo::testing::writeFile;

class ScreenshotStoreTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);

    QString dataPath(const QString& name) const { return QDir(home.dataFolder()).filePath(name); }
    QString historyPath() const { return dataPath(QStringLiteral("screenshots.json")); }
    QString imageFolder() const { return dataPath(QStringLiteral("Screenshots")); }
    QString imagePath(const QString& name) const { return QDir(imageFolder()).filePath(name); }
    QStringList imageFiles() const { return QDir(imageFolder()).entryList(QDir::Files | QDir::Hidden); }
    QStringList pendingFiles() const {
        return corvalo::testing::pendingFiles(home.dataFolder(), QStringLiteral("screenshots.json"));
    }

    std::unique_ptr<ScreenshotStore>
    openStore(ScreenshotStore::PrepareEditedSave prepare = ScreenshotStore::defaultPrepareEditedSave()) {
        return std::make_unique<ScreenshotStore>(settings, std::move(prepare));
    }

    // Opened as the program opens it: the history is read on a worker.
    std::unique_ptr<ScreenshotStore> openInBackground() {
        return std::make_unique<ScreenshotStore>(settings, HistoryOpening::inBackground);
    }

    void changeSettings(const std::function<void(AppSettings&)>& change) {
        AppSettings changed = settings.settings();
        change(changed);
        settings.setSettings(changed);
    }

    // A stored screenshot with its PNG, dated `ageSeconds` before now.
    ScreenshotEntry storedScreenshot(qint64 ageSeconds, qint64 bytes = 16) const {
        ScreenshotEntry entry;
        entry.id = QUuid::createUuid();
        entry.createdAt = now.addSecs(-ageSeconds);
        entry.imageFilename = ScreenshotEntry::imageFilenameFor(entry.id);
        entry.pixelWidth = 4;
        entry.pixelHeight = 4;
        entry.storageBytes = bytes;
        EXPECT_TRUE(writeFile(imagePath(entry.imageFilename), QByteArray(int(bytes), 'p')));
        return entry;
    }

    void writeHistory(const QList<ScreenshotEntry>& entries) const {
        QJsonArray array;
        for (const ScreenshotEntry& entry : entries) {
            array.append(entry.toJson());
        }
        ASSERT_TRUE(corvalo::testing::writeJSONArray(historyPath(), array));
    }

    static QList<QUuid> ids(const QList<ScreenshotEntry>& entries) {
        QList<QUuid> result;
        for (const ScreenshotEntry& entry : entries) {
            result.append(entry.id);
        }
        return result;
    }

    QList<QUuid> savedIDs() const {
        QList<QUuid> result;
        for (const QJsonValue& value : readJSONArray(historyPath())) {
            result.append(QUuid::fromString(value[QStringLiteral("id")].toString()));
        }
        return result;
    }

    static QByteArray png(int size = 32) { return QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(size, 's'); }
    static bool always() { return true; }
};

TEST_F(ScreenshotStoreTest, OpeningWithoutAFileCreatesAnEmptyPrivateOne) {
    const auto store = openStore();

    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_TRUE(store->hasMetadataFile());
    EXPECT_EQ(readJSONArray(historyPath()), QJsonArray());
    EXPECT_EQ(permissions(historyPath()), 0600);
    EXPECT_EQ(permissions(imageFolder()), 0700);
}

// What the file holds and cannot be used is kept beside it (the whole file, or the
// records that do not decode or have neither a size nor a PNG to measure, a hostile file
// name among them), and the screenshots of the run are saved; nothing outside the data
// folder's own files is touched.
TEST_F(ScreenshotStoreTest, WhatAFileHoldsAndCannotBeUsedIsKeptAndScreenshotsGoOnBeingSaved) {
    const ScreenshotEntry good = storedScreenshot(60);
    const ScreenshotEntry withoutPNG = storedScreenshot(120);
    ASSERT_TRUE(QFile::remove(imagePath(withoutPNG.imageFilename)));
    QJsonObject missingSize = withoutPNG.toJson();
    missingSize.remove(QStringLiteral("storageBytes"));
    QJsonObject hostileName = storedScreenshot(180).toJson();
    hostileName.insert(QStringLiteral("imageFilename"), QStringLiteral("../x.png"));
    const QByteArray goodAndBad = QJsonDocument(QJsonArray{good.toJson(), missingSize}).toJson();
    ScreenshotEntry noted = storedScreenshot(240);
    noted.note = QStringLiteral("a note");
    const QByteArray badNote =
        QJsonDocument(QJsonArray{good.toJson(), noted.toJson()}).toJson().replace("a note", "a \xFF note");
    struct Case {
        QByteArray contents;
        QList<QUuid> kept;
        QString keptAs;
    };
    const QList<Case> cases{
        {goodAndBad, {good.id}, QStringLiteral("screenshots.undecodable.json")},
        {QJsonDocument(QJsonArray{hostileName}).toJson(), {}, QStringLiteral("screenshots.unreadable-")},
        {goodAndBad.left(goodAndBad.size() - 40), {good.id}, QStringLiteral("screenshots.unreadable-")},
        {R"({"not": "an array"})", {}, QStringLiteral("screenshots.unreadable-")},
        {"garbage", {}, QStringLiteral("screenshots.unreadable-")},
        // A byte that is no UTF-8 reads as U+FFFD: the record stays.
        {badNote, {good.id, noted.id}, QStringLiteral("screenshots.unreadable-")},
    };
    ASSERT_TRUE(writeFile(dataPath(QStringLiteral("x.png")), "not yours"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents.toStdString());
        for (const QString& name : QDir(home.dataFolder()).entryList({QStringLiteral("screenshots*")})) {
            QFile::remove(dataPath(name));
        }
        ASSERT_TRUE(writeFile(historyPath(), c.contents));
        QUuid captured;
        {
            const auto store = openStore();
            EXPECT_TRUE(store->hasMetadataFile());
            EXPECT_EQ(ids(store->entries()), c.kept);
            ASSERT_TRUE(store->keptUnreadableAt());
            EXPECT_TRUE(QFileInfo(*store->keptUnreadableAt()).fileName().startsWith(c.keptAs));
            if (c.keptAs.contains(QStringLiteral("unreadable"))) {
                EXPECT_EQ(readFile(*store->keptUnreadableAt()), c.contents);
            }
            const auto capture = store->add(png(), 4, 4);
            ASSERT_TRUE(capture.ok());
            captured = capture->id;
        }
        const auto reopened = openStore();
        EXPECT_FALSE(reopened->keptUnreadableAt());
        EXPECT_EQ(ids(reopened->entries()), QList<QUuid>{captured} + c.kept);
        EXPECT_EQ(readFile(dataPath(QStringLiteral("x.png"))), QByteArray("not yours"));
    }
}

// Whatever size the file says for a screenshot, it counts the bytes of its PNG; one whose
// PNG is not there counts nothing for it. So no stored size, however absurd, and wherever
// the record lies, costs another screenshot, named or plain, or a PNG; only a record with
// neither a PNG nor a size that can be read, or naming no file the program writes, is kept
// aside.
TEST_F(ScreenshotStoreTest, NoStoredSizeCostsAnotherScreenshotOrAPNG) {
    enum class Kind { withPNG, withoutPNG, unsafeName, noName };
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {
        {"with its PNG", Kind::withPNG},
        {"without its PNG", Kind::withoutPNG},
        {"with a file name outside the folder", Kind::unsafeName},
        {"without a file name", Kind::noName},
    };
    const qint64 pngBytes = 1000;
    const struct {
        const char* name;
        QByteArray json; // empty: no size at all
        bool readable;   // a size of zero or more
    } sizes[] = {
        {"2^62", "4611686018427387904", true},
        {"2^63-1", "9223372036854775807", true},
        {"ten times the PNG", "10000", true},
        {"a little more than the PNG", "1100", true},
        {"zero", "0", true},
        {"-1", "-1", false},
        {"-2^62", "-4611686018427387904", false},
        {"a fraction", "12.5", false},
        {"absent", {}, false},
    };
    ASSERT_TRUE(writeFile(dataPath(QStringLiteral("outside.png")), "not yours"));
    for (const auto& kind : kinds) {
        for (const auto& size : sizes) {
            for (const bool newest : {true, false}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + size.name + (newest ? ", newest" : ", second"));
                for (const QString& name :
                     QDir(home.dataFolder()).entryList({QStringLiteral("screenshots*")})) {
                    QFile::remove(dataPath(name));
                }
                QDir(imageFolder()).removeRecursively();
                QDir().mkpath(imageFolder());
                const ScreenshotEntry odd = storedScreenshot(newest ? 50 : 65, pngBytes);
                if (kind.kind != Kind::withPNG) {
                    ASSERT_TRUE(QFile::remove(imagePath(odd.imageFilename)));
                }
                ScreenshotEntry named = storedScreenshot(80, 300);
                named.name = QStringLiteral("Keep");
                const QList<ScreenshotEntry> others{storedScreenshot(60, 200), named,
                                                    storedScreenshot(90, 400), storedScreenshot(100, 500),
                                                    storedScreenshot(110, 600)};
                QList<ScreenshotEntry> records = others;
                records.insert(newest ? 0 : 1, odd);
                QJsonArray array;
                for (const ScreenshotEntry& record : records) {
                    QJsonObject json = record.toJson();
                    if (record.id == odd.id) {
                        json.remove(QStringLiteral("storageBytes"));
                        if (!size.json.isEmpty()) {
                            json[QStringLiteral("storageBytes")] = QStringLiteral("ODD SIZE");
                        }
                        if (kind.kind == Kind::unsafeName) {
                            json[QStringLiteral("imageFilename")] = QStringLiteral("../outside.png");
                        } else if (kind.kind == Kind::noName) {
                            json.remove(QStringLiteral("imageFilename"));
                        }
                    }
                    array.append(json);
                }
                QByteArray document = QJsonDocument(array).toJson();
                document.replace(R"("ODD SIZE")", size.json);
                ASSERT_TRUE(writeFile(historyPath(), document));
                // Room for every screenshot as its PNG counts, and a little more.
                const qint64 content = kind.kind == Kind::withPNG ? pngBytes : 0;
                qint64 actual = content;
                for (const ScreenshotEntry& record : others) {
                    actual += *record.totalStorageBytes();
                }
                changeSettings([&](AppSettings& s) { s.storageBudgetBytes = actual + 512; });
                const bool keptAside = kind.kind == Kind::unsafeName || kind.kind == Kind::noName ||
                                       (kind.kind == Kind::withoutPNG && !size.readable);
                const QList<QUuid> live = keptAside ? ids(others) : ids(records);

                const auto store = openStore();
                EXPECT_EQ(ids(store->entries()), live);
                EXPECT_EQ(readFile(dataPath(QStringLiteral("screenshots.undecodable.json")))
                              .contains(odd.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()),
                          keptAside);
                const auto capture = store->add(png(), 4, 4);
                ASSERT_TRUE(capture.ok());
                EXPECT_EQ(ids(store->entries()), QList<QUuid>{capture->id} + live);
                EXPECT_EQ(savedIDs(), ids(store->entries()));
                if (const qsizetype at = ids(store->entries()).indexOf(odd.id); at >= 0) {
                    EXPECT_EQ(store->entries().at(at).storageBytes, content);
                    EXPECT_EQ(readJSONArray(historyPath()).at(at)[QStringLiteral("storageBytes")].toInteger(),
                              content);
                }
                QStringList images{capture->imageFilename};
                for (const ScreenshotEntry& record : others) {
                    images.append(record.imageFilename);
                }
                if (kind.kind == Kind::withPNG) {
                    images.append(odd.imageFilename);
                }
                images.sort();
                EXPECT_EQ(imageFiles(), images);
            }
        }
    }
    EXPECT_EQ(readFile(dataPath(QStringLiteral("outside.png"))), QByteArray("not yours"));
}

// No PNG goes while anything kept aside names it: a "screenshots.json" cut inside its
// fourth record of five is kept whole, and neither a lowered limit, a later capture nor a
// deletion removes a PNG that copy names, however it spells the name (JSON escapes
// included). The PNG of a record nothing on disk names goes.
TEST_F(ScreenshotStoreTest, NoPNGGoesWhileTheWholeCopyOfADamagedFileNamesIt) {
    for (const bool escaped : {false, true}) {
        SCOPED_TRACE(escaped ? "names spelt with escapes" : "names as they are");
        for (const QString& name : QDir(home.dataFolder()).entryList({QStringLiteral("screenshots*")})) {
            QFile::remove(dataPath(name));
        }
        QDir(imageFolder()).removeRecursively();
        QDir().mkpath(imageFolder());
        QList<ScreenshotEntry> records;
        QJsonArray array;
        for (int index = 0; index < 5; ++index) {
            records.append(storedScreenshot(60 + index));
            array.append(records.last().toJson());
        }
        QByteArray document = QJsonDocument(array).toJson();
        const QByteArray fourthName = records.at(3).imageFilename.toUtf8();
        document.chop(document.size() - document.indexOf(fourthName) - fourthName.size() - 10);
        if (escaped) {
            for (const ScreenshotEntry& record : records) {
                const QByteArray name = record.imageFilename.toUtf8();
                // "\u0041" for "A", "\u0030" for "0": the first character written as an escape.
                const QByteArray spelt =
                    "\\u00" + QByteArray::number(uchar(name.at(0)), 16).rightJustified(2, '0') + name.mid(1);
                document.replace(name, spelt);
            }
        }
        ASSERT_TRUE(writeFile(historyPath(), document));
        QStringList allImages;
        for (const ScreenshotEntry& record : records) {
            allImages.append(record.imageFilename);
        }
        allImages.sort();

        const auto store = openStore();
        ASSERT_TRUE(store->keptUnreadableAt());
        ASSERT_EQ(ids(store->entries()), ids(records.mid(0, 3)));
        changeSettings([](AppSettings& s) { s.screenshotLimit = 1; });
        store->prune(QDateTime::currentDateTimeUtc());
        EXPECT_EQ(ids(store->entries()), QList<QUuid>{records.first().id});
        EXPECT_EQ(imageFiles(), allImages);
        store->deleteEntry(records.first());
        EXPECT_TRUE(store->entries().isEmpty());
        EXPECT_EQ(imageFiles(), allImages);

        // A capture pruned away, which nothing kept aside names, goes with its PNG.
        const auto first = store->add(png(), 4, 4);
        const auto second = store->add(png(), 4, 4);
        ASSERT_TRUE(first.ok() && second.ok());
        EXPECT_EQ(ids(store->entries()), QList<QUuid>{second->id});
        QStringList expected = allImages + QStringList{second->imageFilename};
        expected.sort();
        EXPECT_EQ(imageFiles(), expected);
        changeSettings([](AppSettings& s) { s.screenshotLimit = AppSettings().screenshotLimit; });
    }
}

// No PNG goes while what is kept aside beside "screenshots.json" names it, whether the file
// itself is there or not, nor while something kept aside cannot be read at all (it may name
// any PNG): pruning and deleting keep every PNG then, and the store says why. Only with
// nothing kept aside does the PNG of a pruned record go.
TEST_F(ScreenshotStoreTest, NoPNGGoesWhileWhatIsKeptAsideNamesItOrCannotBeRead) {
    enum class Aside { readableCopy, unreadableCopy, nothing };
    const struct {
        const char* name;
        Aside aside;
        bool withList;
    } cases[] = {
        {"a kept copy names it, no list", Aside::readableCopy, false},
        {"a kept copy cannot be read, with a list", Aside::unreadableCopy, true},
        {"a kept copy cannot be read, no list", Aside::unreadableCopy, false},
        {"nothing kept aside, with a list", Aside::nothing, true},
    };
    const QString keptCopy = dataPath(QStringLiteral("screenshots.unreadable-2026-01-01-000000.json"));
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile::remove(historyPath());
        QDir(keptCopy).removeRecursively();
        QFile::remove(keptCopy);
        QDir(imageFolder()).removeRecursively();
        QDir().mkpath(imageFolder());
        const QList<ScreenshotEntry> records{storedScreenshot(60), storedScreenshot(61),
                                             storedScreenshot(62)};
        if (testCase.withList) {
            writeHistory(records);
        }
        if (testCase.aside == Aside::readableCopy) {
            ASSERT_TRUE(
                writeFile(keptCopy, "[\n" + QJsonDocument(records.last().toJson()).toJson() + ",\n{"));
        } else if (testCase.aside == Aside::unreadableCopy) {
            ASSERT_TRUE(QDir().mkpath(keptCopy)); // never a file the program can read
        }
        const QStringList allImages = imageFiles();

        changeSettings([](AppSettings& s) { s.screenshotLimit = 1; });
        {
            const auto store = openStore();
            EXPECT_EQ(store->keptAsideUnreadable().has_value(), testCase.aside == Aside::unreadableCopy);
            EXPECT_EQ(store->entries().size(), testCase.withList ? 1 : 0);
            store->deleteEntry(records.last());
            const QStringList expected =
                testCase.aside == Aside::nothing ? QStringList{records.first().imageFilename} : allImages;
            EXPECT_EQ(imageFiles(), expected);
        }
        changeSettings([](AppSettings& s) { s.screenshotLimit = AppSettings().screenshotLimit; });
    }
}

// A list that cannot be saved (a folder stands where the file goes) is said once per run
// of failures and stays in memory; no PNG goes while the file on disk still names it. The
// next save that succeeds writes the list, and the PNGs of records it no longer names go
// with later changes.
TEST_F(ScreenshotStoreTest, AListThatCannotBeSavedIsSaidOnceAndKeepsEveryPNG) {
    const QList<ScreenshotEntry> records{storedScreenshot(60), storedScreenshot(61), storedScreenshot(62)};
    writeHistory(records);
    const auto store = openStore();
    QStringList failures;
    QObject::connect(store.get(), &ScreenshotStore::saveFailed,
                     [&](const QString& reason) { failures.append(reason); });
    ASSERT_TRUE(QFile::remove(historyPath()));
    ASSERT_TRUE(QDir().mkpath(historyPath() + QStringLiteral("/in the way")));
    const QStringList allImages = imageFiles();

    changeSettings([](AppSettings& s) { s.screenshotLimit = 1; });
    store->prune(now);
    store->deleteEntry(records.first());
    EXPECT_EQ(failures.size(), 1) << failures.join(u'|').toStdString();
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_EQ(imageFiles(), allImages);

    ASSERT_TRUE(QDir(historyPath()).removeRecursively());
    const auto added = store->add(png(), 4, 4);
    ASSERT_TRUE(added);
    EXPECT_EQ(savedIDs(), QList<QUuid>{added->id});
    // Saved again: the next failure is said anew.
    ASSERT_TRUE(QFile::remove(historyPath()));
    ASSERT_TRUE(QDir().mkpath(historyPath() + QStringLiteral("/in the way")));
    store->add(png(), 4, 4);
    EXPECT_EQ(failures.size(), 2);
    QDir(historyPath()).removeRecursively();
    changeSettings([](AppSettings& s) { s.screenshotLimit = AppSettings().screenshotLimit; });
}

// "Apply limits now" writes the list when the limits change it, or when its last save
// failed (the list in memory is not on disk yet); a list the limits leave as it is stays
// untouched, however long.
TEST_F(ScreenshotStoreTest, ApplyingTheLimitsWritesTheListOnlyWhenItChangesOrItsLastSaveFailed) {
    const struct {
        const char* name;
        int limit;
        bool lastSaveFailed; // after a deletion
        bool written;
        qsizetype listed;
    } cases[] = {
        {"left as it is", 3, false, false, 3},
        {"one over the limit", 2, false, true, 2},
        {"left as it is after a failed save", 3, true, true, 2},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QList<ScreenshotEntry> records{storedScreenshot(60), storedScreenshot(61),
                                             storedScreenshot(62)};
        writeHistory(records);
        changeSettings([](AppSettings& s) { s.screenshotLimit = 3; });
        const auto store = openStore();
        ASSERT_EQ(store->entries().size(), 3);
        if (testCase.lastSaveFailed) {
            ASSERT_TRUE(QFile::remove(historyPath()));
            ASSERT_TRUE(QDir().mkpath(historyPath() + QStringLiteral("/in the way")));
            store->deleteEntry(records.first());
            ASSERT_TRUE(QDir(historyPath()).removeRecursively());
            writeHistory(records);
        }
        const ino_t before = inode(historyPath());

        changeSettings([&](AppSettings& s) { s.screenshotLimit = testCase.limit; });
        store->prune(now);
        EXPECT_EQ(inode(historyPath()) != before, testCase.written);
        EXPECT_EQ(savedIDs(), ids(store->entries()));
        EXPECT_EQ(store->entries().size(), testCase.listed);
    }
    changeSettings([](AppSettings& s) { s.screenshotLimit = AppSettings().screenshotLimit; });
}

// A history read whole that the opening prune leaves as it is is not written again at
// start; one the prune changes, or whose sizes are settled anew, is.
TEST_F(ScreenshotStoreTest, AHistoryTheOpeningLeavesAsItIsIsNotWrittenAgain) {
    const struct {
        const char* name;
        int limit;
        qint64 storedBytes; // what the file says; the PNG holds 16
        bool withUndecodable;
        bool written;
    } cases[] = {
        {"as it is", 3, 16, false, false},
        {"pruned", 2, 16, false, true},
        {"a size settled anew", 3, 999, false, true},
        {"a record kept aside", 3, 16, true, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QList<ScreenshotEntry> records{storedScreenshot(60), storedScreenshot(61), storedScreenshot(62)};
        records.first().storageBytes = testCase.storedBytes;
        QJsonArray array;
        for (const ScreenshotEntry& record : records) {
            array.append(record.toJson());
        }
        if (testCase.withUndecodable) {
            array.append(QStringLiteral("not a record"));
        }
        ASSERT_TRUE(corvalo::testing::writeJSONArray(historyPath(), array));
        const ino_t before = inode(historyPath());
        changeSettings([&](AppSettings& s) { s.screenshotLimit = testCase.limit; });

        const auto store = openStore();
        EXPECT_EQ(store->entries().size(), testCase.limit);
        EXPECT_EQ(inode(historyPath()) != before, testCase.written);
        EXPECT_EQ(readJSONArray(historyPath()).size(), testCase.withUndecodable ? 3 : testCase.limit);
    }
    changeSettings([](AppSettings& s) { s.screenshotLimit = AppSettings().screenshotLimit; });
}

TEST_F(ScreenshotStoreTest, OpeningRemovesItsOwnPendingFilesOnly) {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString own = dataPath(QStringLiteral(".screenshots.json.") + uuid + QStringLiteral(".pending"));
    const QString clipboards =
        dataPath(QStringLiteral(".clipboard.json.") + uuid + QStringLiteral(".pending"));
    ASSERT_TRUE(writeFile(own, "[]"));
    ASSERT_TRUE(writeFile(clipboards, "[]"));

    const auto store = openStore();

    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(clipboards));
}

TEST_F(ScreenshotStoreTest, ACaptureIsAPrivatePNGNamedAfterItsRecord) {
    const auto store = openStore();
    const QByteArray bytes = png();

    const auto capture = store->add(bytes, 640, 480);

    ASSERT_TRUE(capture.ok());
    EXPECT_EQ(capture->imageFilename,
              capture->id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    EXPECT_EQ(capture->storageBytes, bytes.size());
    EXPECT_EQ(capture->pixelWidth, 640);
    EXPECT_EQ(readFile(imagePath(capture->imageFilename)), bytes);
    EXPECT_EQ(permissions(imagePath(capture->imageFilename)), 0600);
    EXPECT_EQ(store->imageURL(*capture), QUrl::fromLocalFile(imagePath(capture->imageFilename)));
    EXPECT_EQ(ids(store->entries()), QList<QUuid>{capture->id});
    EXPECT_EQ(savedIDs(), QList<QUuid>{capture->id});
}

TEST_F(ScreenshotStoreTest, ACaptureLargerThanTheBudgetIsKeptAloneAndOlderRecordsGoWithTheirFiles) {
    ScreenshotEntry named = storedScreenshot(60);
    named.name = QStringLiteral("Named");
    const ScreenshotEntry plain = storedScreenshot(120);
    writeHistory({named, plain});
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 1024; });
    const auto store = openStore();
    ASSERT_EQ(store->entries().size(), 2);

    const auto capture = store->add(png(5 * 1024), 100, 100);

    ASSERT_TRUE(capture.ok());
    EXPECT_EQ(ids(store->entries()), QList<QUuid>{capture->id});
    EXPECT_EQ(imageFiles(), QStringList{capture->imageFilename});
}

TEST_F(ScreenshotStoreTest, PruningClampsRetentionToNinetyDaysAndSparesMarkedRecords) {
    const ScreenshotEntry recent = storedScreenshot(60);
    const ScreenshotEntry old = storedScreenshot(100 * 86400);
    ScreenshotEntry oldTagged = storedScreenshot(100 * 86400 + 1);
    oldTagged.tags = QStringList{QStringLiteral("keep")};
    writeHistory({recent, old, oldTagged});
    changeSettings([](AppSettings& s) { s.screenshotRetentionDays = 365; });

    const auto store = openStore();

    EXPECT_EQ(ids(store->entries()), (QList<QUuid>{recent.id, oldTagged.id}));
    EXPECT_FALSE(QFileInfo::exists(imagePath(old.imageFilename)));
    EXPECT_TRUE(QFileInfo::exists(imagePath(oldTagged.imageFilename)));
}

TEST_F(ScreenshotStoreTest, RecognitionStoresTextTableAndBarcodesThatFit) {
    const auto store = openStore();
    const QUuid id = store->add(png(), 4, 4)->id;
    const RecognizedTable table{{{QStringLiteral("a"), QStringLiteral("b")}}};

    ASSERT_TRUE(store->updateOCR(id, OCRResult{QString(), table, QList<DetectedBarcode>()}));
    EXPECT_EQ(store->entries().first().recognizedText, QString(""));
    EXPECT_EQ(store->entries().first().table, table);
    EXPECT_EQ(store->entries().first().detectedBarcodes, QList<DetectedBarcode>());
    EXPECT_FALSE(store->updateBarcodes(id, {{QStringLiteral("late"), QStringLiteral("QR")}}));

    const QList<DetectedBarcode> found{{QStringLiteral("hello"), QStringLiteral("QR")}};
    ASSERT_TRUE(store->updateOCR(id, OCRResult{QStringLiteral("Text"), std::nullopt, found}));
    EXPECT_FALSE(store->entries().first().table);
    EXPECT_EQ(store->entries().first().detectedBarcodes, found);

    // Barcodes that do not fit are dropped; the text still stands.
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 60; });
    const QList<DetectedBarcode> large{{QString(100, u'x'), QStringLiteral("QR")}};
    ASSERT_TRUE(store->updateOCR(id, OCRResult{QStringLiteral("Later"), std::nullopt, large}));
    EXPECT_EQ(store->entries().first().recognizedText, QStringLiteral("Later"));
    EXPECT_EQ(store->entries().first().detectedBarcodes, found);
    EXPECT_FALSE(store->updateOCR(QUuid::createUuid(), OCRResult{}));
}

TEST_F(ScreenshotStoreTest, TheStartUpScanStoresBarcodesOnlyOnUnscannedRecords) {
    const auto store = openStore();
    const QUuid id = store->add(png(), 4, 4)->id;
    const QUuid generation = store->persistenceGeneration();

    EXPECT_TRUE(store->updateBarcodes(id, {{QStringLiteral("hello"), QStringLiteral("QR")}}));
    EXPECT_NE(store->persistenceGeneration(), generation);
    EXPECT_FALSE(store->updateBarcodes(id, {}));
    EXPECT_EQ(readJSONArray(historyPath()).first()[QStringLiteral("detectedBarcodes")].toArray().size(), 1);
}

TEST_F(ScreenshotStoreTest, NamesNotesAndTagsAreSavedBeforeTheyAreShown) {
    const auto store = openStore();
    const QUuid id = store->add(png(), 4, 4)->id;

    ASSERT_TRUE(store->setMetadata(QStringLiteral(" Chart \n Q1 "), QStringLiteral("  note\n "),
                                   QStringList{QStringLiteral("x\ny")}, id));
    const ScreenshotEntry named = store->entries().first();
    EXPECT_EQ(named.name, QStringLiteral("Chart   Q1"));
    EXPECT_EQ(named.note, QStringLiteral("note"));
    EXPECT_EQ(named.tags, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(readJSONArray(historyPath()).first()[QStringLiteral("note")], QStringLiteral("note"));

    const ino_t saved = inode(historyPath());
    EXPECT_TRUE(store->setMetadata(named.name, named.note, named.tags, id));
    EXPECT_EQ(inode(historyPath()), saved);
    EXPECT_FALSE(store->setMetadata(std::nullopt, QString(2001, u'n'), std::nullopt, id));
    EXPECT_TRUE(store->setNote(std::nullopt, std::nullopt, id));
    EXPECT_EQ(store->entries().first().name, named.name);
    EXPECT_FALSE(store->entries().first().note);

    // A save that fails refuses the change.
    const QUuid generation = store->persistenceGeneration();
    const QList<ScreenshotEntry> before = store->entries();
    ASSERT_TRUE(QFile::remove(historyPath()));
    ASSERT_TRUE(writeFile(QDir(historyPath()).filePath(QStringLiteral("occupied")), "x"));
    EXPECT_FALSE(store->setMetadata(QStringLiteral("Other"), std::nullopt, std::nullopt, id));
    EXPECT_EQ(store->entries(), before);
    EXPECT_EQ(store->persistenceGeneration(), generation);
}

TEST_F(ScreenshotStoreTest, DeletingRemovesTheImageEvenOfARecordNoLongerListed) {
    const auto store = openStore();
    const ScreenshotEntry first = *store->add(png(), 4, 4);
    const ScreenshotEntry second = *store->add(png(), 4, 4);
    store->deleteEntry(first);
    EXPECT_EQ(ids(store->entries()), QList<QUuid>{second.id});
    EXPECT_EQ(savedIDs(), QList<QUuid>{second.id});

    ASSERT_TRUE(writeFile(imagePath(first.imageFilename), png()));
    store->deleteEntry(first);
    EXPECT_FALSE(QFileInfo::exists(imagePath(first.imageFilename)));

    ScreenshotEntry forged = second;
    forged.imageFilename = QStringLiteral("../screenshots.json");
    store->deleteEntry(forged);
    EXPECT_TRUE(QFileInfo::exists(historyPath()));
    EXPECT_TRUE(QFileInfo::exists(imagePath(second.imageFilename)));
}

TEST_F(ScreenshotStoreTest, WithoutAnImageFolderNothingIsWrittenOrRemoved) {
    ASSERT_TRUE(writeFile(imageFolder(), "a file where the folder would be"));
    const auto store = openStore();

    const auto capture = store->add(png(), 4, 4);
    ASSERT_FALSE(capture.ok());
    EXPECT_EQ(capture.error().kind, FileError::Kind::NoSuchFile);
    ScreenshotEntry entry;
    entry.imageFilename = ScreenshotEntry::imageFilenameFor(QUuid::createUuid());
    EXPECT_EQ(store->imageURL(entry), QUrl::fromLocalFile(QStringLiteral("/dev/null")));
    store->deleteEntry(entry);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/null")));
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
}

TEST_F(ScreenshotStoreTest, AnEditedCopyIsCommittedAsANewRecord) {
    const auto store = openStore();
    const ScreenshotEntry original = *store->add(png(), 4, 4);

    const auto result = waitFor(store->addEditedCopy(png(64), 8, 8, 1.0, always)).result();

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(ids(store->entries()), (QList<QUuid>{result->id, original.id}));
    EXPECT_EQ(savedIDs(), (QList<QUuid>{result->id, original.id}));
    EXPECT_EQ(readFile(imagePath(result->imageFilename)), png(64));
    EXPECT_EQ(permissions(imagePath(result->imageFilename)), 0600);
    EXPECT_EQ(permissions(historyPath()), 0600);
    EXPECT_TRUE(pendingFiles().isEmpty());
}

TEST_F(ScreenshotStoreTest, AnEditedCopyKeepsTheScaleOfItsScreenshot) {
    const auto store = openStore();
    ASSERT_TRUE(store->add(png(), 4, 4, 2.0).ok());

    const auto result = waitFor(store->addEditedCopy(png(64), 8, 8, 2.0, always)).result();

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->pixelsPerPoint, 2.0);
    EXPECT_EQ(store->entries().first().pixelsPerPoint, 2.0);
    EXPECT_EQ(readJSONArray(historyPath()).at(0).toObject().value(QStringLiteral("pixelsPerPoint")),
              QJsonValue(2))
        << "its pin opens at the screenshot's size, and recognition reads it at scale 2";
}

TEST_F(ScreenshotStoreTest, AnEditedCopyThatCannotBeKeptLeavesNoFiles) {
    const struct {
        const char* description;
        qint64 budget;
        qint64 limit;
        bool wanted;
        FileError::Kind expected;
    } cases[] = {
        {"larger than the budget", 16, 100, true, FileError::Kind::WriteOutOfSpace},
        {"no longer wanted", qint64{1} << 30, 100, false, FileError::Kind::WriteUnknown},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.description);
        changeSettings([&](AppSettings& s) {
            s.storageBudgetBytes = test.budget;
            s.screenshotLimit = test.limit;
        });
        const auto store = openStore();
        const auto result =
            waitFor(store->addEditedCopy(png(64), 8, 8, 1.0, [&] { return test.wanted; })).result();

        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().cancelled, !test.wanted);
        if (test.wanted) {
            EXPECT_EQ(result.error().error.kind, test.expected);
        }
        EXPECT_TRUE(store->entries().isEmpty());
        EXPECT_TRUE(imageFiles().isEmpty());
        EXPECT_TRUE(pendingFiles().isEmpty());
    }
}

TEST_F(ScreenshotStoreTest, ALimitOfZeroFromAHandEditedFileNoLongerPrunesEverythingAway) {
    changeSettings([](AppSettings& s) { s.screenshotLimit = 0; });
    const auto store = openStore();
    const auto result = waitFor(store->addEditedCopy(png(64), 8, 8, 1.0, always)).result();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(store->entries().size(), 1);
}

TEST_F(ScreenshotStoreTest, AFailedCommitRemovesTheEditedImage) {
    // A pending path that does not exist makes the rename fail.
    const auto store = openStore([this](const QString&, const QList<ScreenshotEntry>&) {
        return Expected<QString, FileError>(dataPath(QStringLiteral(".screenshots.json.missing.pending")));
    });

    const auto result = waitFor(store->addEditedCopy(png(64), 8, 8, 1.0, always)).result();

    ASSERT_FALSE(result.ok());
    EXPECT_FALSE(result.error().cancelled);
    EXPECT_EQ(result.error().error.kind, FileError::Kind::Posix);
    EXPECT_EQ(result.error().error.posixCode, ENOENT);
    EXPECT_TRUE(imageFiles().isEmpty());
    EXPECT_EQ(readJSONArray(historyPath()), QJsonArray());
}

// Holds the first prepared save until the test has changed the store, then lets every
// later one through.
class GatedPrepare {
public:
    ScreenshotStore::PrepareEditedSave function() {
        return [this](const QString& path, const QList<ScreenshotEntry>& entries) {
            if (m_calls.fetch_add(1) == 0) {
                m_started.release();
                m_gate.acquire();
            }
            return ScreenshotStore::defaultPrepareEditedSave()(path, entries);
        };
    }
    void waitUntilStarted() {
        while (!m_started.tryAcquire(1, 10)) {
            QCoreApplication::processEvents();
        }
    }
    void release() { m_gate.release(); }
    int calls() const { return m_calls; }

private:
    QSemaphore m_started;
    QSemaphore m_gate;
    std::atomic<int> m_calls = 0;
};

TEST_F(ScreenshotStoreTest, AnEditedCopyPreparedWhileTheHistoryChangedIsPreparedAgain) {
    const struct {
        const char* description;
        std::function<void(ScreenshotStore&)> change;
        int expectedCount;
    } changes[] = {
        {"a capture was added", [](ScreenshotStore& store) { ASSERT_TRUE(store.add(png(), 4, 4).ok()); }, 2},
        {"an unrelated setting changed",
         [this](ScreenshotStore&) {
             changeSettings([](AppSettings& s) { s.preferredOCRLanguages = {QStringLiteral("de-DE")}; });
         },
         1},
    };
    for (const auto& test : changes) {
        SCOPED_TRACE(test.description);
        GatedPrepare gate;
        const auto store = openStore(gate.function());
        const QList<QUuid> before = ids(store->entries());

        QFuture<ScreenshotStore::EditedCopyResult> future = store->addEditedCopy(png(64), 8, 8, 1.0, always);
        gate.waitUntilStarted();
        test.change(*store);
        gate.release();
        const auto result = waitFor(future).result();

        ASSERT_TRUE(result.ok());
        EXPECT_EQ(gate.calls(), 2);
        EXPECT_EQ(store->entries().size(), before.size() + test.expectedCount);
        EXPECT_EQ(ids(store->entries()).count(result->id), 1);
        EXPECT_EQ(savedIDs(), ids(store->entries()));
        EXPECT_TRUE(pendingFiles().isEmpty());
    }
}

TEST_F(ScreenshotStoreTest, AnEditedCopyAbandonedWhilePreparedRemovesItsPendingFileAndImage) {
    GatedPrepare gate;
    const auto store = openStore(gate.function());
    bool wanted = true;

    QFuture<ScreenshotStore::EditedCopyResult> future =
        store->addEditedCopy(png(64), 8, 8, 1.0, [&] { return wanted; });
    gate.waitUntilStarted();
    wanted = false;
    gate.release();
    const auto result = waitFor(future).result();

    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().cancelled);
    EXPECT_TRUE(pendingFiles().isEmpty());
    EXPECT_TRUE(imageFiles().isEmpty());
    EXPECT_EQ(readJSONArray(historyPath()), QJsonArray());
}

// A screenshot taken while the history is read is listed at once, joins the history as its
// newest record once it is read, and is saved with it; nothing is written before.
TEST_F(ScreenshotStoreTest, AScreenshotTakenWhileTheHistoryIsReadIsKept) {
    const QList<ScreenshotEntry> records{storedScreenshot(60), storedScreenshot(61), storedScreenshot(62)};
    writeHistory(records);
    const QByteArray before = readFile(historyPath());

    const auto store = openInBackground();
    int opened = 0;
    QObject::connect(store.get(), &ScreenshotStore::opened, [&] { ++opened; });
    EXPECT_FALSE(store->isOpen());
    const ScreenshotEntry taken = *store->add(png(), 4, 4);
    EXPECT_EQ(ids(store->entries()), QList<QUuid>{taken.id});
    EXPECT_FALSE(store->setMetadata(QStringLiteral("Name"), std::nullopt, std::nullopt, taken.id));
    store->prune(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(readFile(historyPath()), before);

    ASSERT_TRUE(waitUntilOpen(*store));
    EXPECT_EQ(opened, 1);
    const QList<QUuid> expected{taken.id, records.at(0).id, records.at(1).id, records.at(2).id};
    EXPECT_EQ(ids(store->entries()), expected);
    EXPECT_EQ(savedIDs(), expected);
    EXPECT_EQ(readFile(imagePath(taken.imageFilename)), png());
    EXPECT_TRUE(store->setMetadata(QStringLiteral("Name"), std::nullopt, std::nullopt, taken.id));
}

// The prune of the opening runs on the worker and its PNGs go once the list without them
// was saved; a screenshot deleted while the history is read goes with its PNG, and an
// edited copy made meanwhile is committed on top of the whole history.
TEST_F(ScreenshotStoreTest, WhatIsDoneWhileTheHistoryIsReadIsAppliedToTheWholeHistory) {
    const QList<ScreenshotEntry> records{storedScreenshot(60), storedScreenshot(61), storedScreenshot(62)};
    writeHistory(records);
    changeSettings([](AppSettings& s) { s.screenshotLimit = 4; });

    const auto store = openInBackground();
    const ScreenshotEntry deleted = *store->add(png(), 4, 4);
    const ScreenshotEntry taken = *store->add(png(), 4, 4);
    store->deleteEntry(deleted);
    EXPECT_EQ(ids(store->entries()), QList<QUuid>{taken.id});
    const auto edited = store->addEditedCopy(png(64), 8, 8, 1.0, always);

    const auto result = waitFor(edited).result();
    ASSERT_TRUE(store->isOpen());
    ASSERT_TRUE(result.ok());
    const QList<QUuid> expected{result->id, taken.id, records.at(0).id, records.at(1).id};
    EXPECT_EQ(ids(store->entries()), expected);
    EXPECT_EQ(savedIDs(), expected);
    EXPECT_FALSE(QFileInfo::exists(imagePath(deleted.imageFilename)));
    EXPECT_FALSE(QFileInfo::exists(imagePath(records.at(2).imageFilename)));
    EXPECT_TRUE(QFileInfo::exists(imagePath(records.at(1).imageFilename)));
    changeSettings([](AppSettings& s) { s.screenshotLimit = AppSettings().screenshotLimit; });
}

// The opening prunes by what the PNGs measure, not by the sizes the file gives, whether the
// history opens at once or is listed before its PNGs are measured: a size far above its
// PNG costs no screenshot, a size far below it keeps none beyond the budget.
TEST_F(ScreenshotStoreTest, TheOpeningPrunesByWhatThePNGsMeasure) {
    const struct {
        const char* name;
        qint64 stored;              // what the file says for the second record, whose PNG holds 1,000 bytes
        qint64 budgetBelowTheWhole; // how far the budget falls short of what the PNGs hold
        bool oldestKept;
        bool barcodes = false; // the second record holds barcodes: the size said gives no total
    } cases[] = {
        {"2^63-1 said beside barcodes, everything fits", std::numeric_limits<qint64>::max(), -1000, true,
         true},
        {"2^62 said, everything fits", qint64{1} << 62, 0, true},
        {"2^62 said, one byte short", qint64{1} << 62, 1, false},
        {"0 said, everything fits", 0, 0, true},
        {"0 said, one byte short", 0, 1, false},
        {"as much as the PNG said, one byte short", 1000, 1, false},
    };
    for (const bool inBackground : {false, true}) {
        for (const auto& test : cases) {
            SCOPED_TRACE(std::string(test.name) + (inBackground ? ", in the background" : ", at once"));
            QDir(imageFolder()).removeRecursively();
            QDir().mkpath(imageFolder());
            QList<ScreenshotEntry> records{storedScreenshot(60, 300), storedScreenshot(61, 1000),
                                           storedScreenshot(62, 200)};
            const ScreenshotEntry oldest = records.at(2);
            records[1].storageBytes = test.stored;
            if (test.barcodes) {
                records[1].detectedBarcodes =
                    QList<DetectedBarcode>{{QStringLiteral("hello"), QStringLiteral("QR")}};
            }
            writeHistory(records);
            changeSettings([&](AppSettings& s) { s.storageBudgetBytes = 1500 - test.budgetBelowTheWhole; });

            const auto store = inBackground ? openInBackground() : openStore();
            ASSERT_TRUE(waitUntilOpen(*store));
            QList<QUuid> kept{records.at(0).id, records.at(1).id};
            if (test.oldestKept) {
                kept.append(oldest.id);
            }
            EXPECT_EQ(ids(store->entries()), kept);
            EXPECT_EQ(savedIDs(), kept);
            ASSERT_GE(store->entries().size(), 2);
            EXPECT_EQ(store->entries().at(1).storageBytes, 1000);
            EXPECT_EQ(store->entries().at(1).detectedBarcodes.has_value(), test.barcodes);
            EXPECT_EQ(QFileInfo::exists(imagePath(oldest.imageFilename)), test.oldestKept);
        }
    }
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = AppSettings().storageBudgetBytes; });
}

// The records read are listed as soon as they are decoded, before their PNGs are measured
// and the history is open: a deletion made then holds once it opens, and a recognition
// result for a record read is refused then (the record listed is replaced by its measured
// copy), while a screenshot taken meanwhile takes its result. Their sizes, not measured
// yet, refuse no barcode of a screenshot taken meanwhile.
TEST_F(ScreenshotStoreTest, RecordsListedBeforeTheirPNGsAreMeasuredWaitForTheOpening) {
    QList<ScreenshotEntry> records{storedScreenshot(60), storedScreenshot(61), storedScreenshot(62)};
    records[2].storageBytes = qint64{1} << 62;
    writeHistory(records);
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 4096; });
    const QList<DetectedBarcode> found{{QStringLiteral("hello"), QStringLiteral("QR")}};

    const auto store = openInBackground();
    bool listedBeforeOpen = false;
    std::optional<ScreenshotEntry> taken;
    QObject::connect(
        store.get(), &ScreenshotStore::entriesChanged, [&](const QList<ScreenshotEntry>& entries) {
            if (listedBeforeOpen || store->isOpen() || !ids(entries).contains(records.at(0).id)) {
                return;
            }
            listedBeforeOpen = true;
            EXPECT_EQ(ids(entries), ids(records));
            EXPECT_FALSE(
                store->updateOCR(records.at(1).id, OCRResult{QStringLiteral("Early"), std::nullopt, {}}));
            EXPECT_FALSE(store->updateBarcodes(records.at(1).id, found));
            EXPECT_FALSE(store->setNote(QStringLiteral("Note"), std::nullopt, records.at(1).id));
            store->deleteEntry(records.at(0));
            taken = *store->add(png(), 4, 4);
            EXPECT_TRUE(store->updateBarcodes(taken->id, found));
            EXPECT_TRUE(store->updateOCR(taken->id, OCRResult{QStringLiteral("Taken"), std::nullopt, {}}));
            EXPECT_EQ(ids(store->entries()), (QList<QUuid>{taken->id, records.at(1).id, records.at(2).id}));
        });

    ASSERT_TRUE(waitUntilOpen(*store));
    ASSERT_TRUE(listedBeforeOpen);
    const QList<QUuid> expected{taken->id, records.at(1).id, records.at(2).id};
    EXPECT_EQ(ids(store->entries()), expected);
    EXPECT_EQ(savedIDs(), expected);
    EXPECT_EQ(store->entries().first().recognizedText, QStringLiteral("Taken"));
    EXPECT_EQ(store->entries().first().detectedBarcodes, found);
    EXPECT_FALSE(store->entries().at(1).recognizedText);
    EXPECT_EQ(store->entries().at(2).storageBytes, 16);
    EXPECT_FALSE(QFileInfo::exists(imagePath(records.at(0).imageFilename)));
    EXPECT_TRUE(QFileInfo::exists(imagePath(records.at(1).imageFilename)));
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = AppSettings().storageBudgetBytes; });
}

// A program that quits while the history is read keeps the history and the screenshot
// taken meanwhile, and the opening finished at quit tells nothing to those listening,
// who may be going too.
TEST_F(ScreenshotStoreTest, AHistoryLeftWhileItIsReadKeepsEveryRecordAndTheNewScreenshot) {
    const QList<ScreenshotEntry> records{storedScreenshot(60), storedScreenshot(61)};
    writeHistory(records);
    QUuid taken;
    int heard = 0;
    {
        const auto store = openInBackground();
        taken = store->add(png(), 4, 4)->id;
        QObject::connect(store.get(), &ScreenshotStore::opened, [&] { ++heard; });
        QObject::connect(store.get(), &ScreenshotStore::entriesChanged, [&] { ++heard; });
    }

    EXPECT_EQ(heard, 0);
    EXPECT_EQ(savedIDs(), (QList<QUuid>{taken, records.at(0).id, records.at(1).id}));
}

// What an unusable file held is said once the history is open, as at once.
TEST_F(ScreenshotStoreTest, AHistoryReadInTheBackgroundKeepsWhatItCannotUseAside) {
    const QList<ScreenshotEntry> records{storedScreenshot(60)};
    QJsonArray array{records.first().toJson(), QStringLiteral("not a record")};
    ASSERT_TRUE(corvalo::testing::writeJSONArray(historyPath(), array));

    const auto store = openInBackground();
    EXPECT_FALSE(store->keptUnreadableAt());
    store->waitUntilOpen();

    EXPECT_TRUE(store->isOpen());
    ASSERT_TRUE(store->keptUnreadableAt());
    EXPECT_TRUE(QFileInfo::exists(*store->keptUnreadableAt()));
    EXPECT_EQ(ids(store->entries()), QList<QUuid>{records.first().id});
    EXPECT_EQ(savedIDs(), QList<QUuid>{records.first().id});
}

} // namespace
} // namespace corvalo
