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
#include <memory>

namespace corvalo {
namespace {

using corvalo::testing::inode;
using corvalo::testing::permissions;
using corvalo::testing::readFile;
using corvalo::testing::readJSONArray;
using corvalo::testing::waitFor;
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
// records that do not decode, a hostile file name among them), and the screenshots of the
// run are saved; nothing outside the data folder's own files is touched.
TEST_F(ScreenshotStoreTest, WhatAFileHoldsAndCannotBeUsedIsKeptAndScreenshotsGoOnBeingSaved) {
    const ScreenshotEntry good = storedScreenshot(60);
    QJsonObject missingSize = storedScreenshot(120).toJson();
    missingSize.remove(QStringLiteral("storageBytes"));
    QJsonObject hostileName = storedScreenshot(180).toJson();
    hostileName.insert(QStringLiteral("imageFilename"), QStringLiteral("../x.png"));
    const QByteArray goodAndBad = QJsonDocument(QJsonArray{good.toJson(), missingSize}).toJson();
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

} // namespace
} // namespace corvalo
