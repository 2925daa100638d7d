// How the clipboard history reaches the disk: saved in the background with the newest
// state last, image files removed only once no saved list names them, failures
// reported once, limits from a hand-edited file that would empty the history, and data
// files or folders that are not what the program made.
#include "ClipboardStoreFixture.h"

#include <QTemporaryDir>

#include "Persistence/RecordListEncoder.h"
#include "support/FileSizeLimit.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {
namespace {

using corvalo::testing::writeFile;

class ClipboardStoreSavingTest : public ClipboardStoreTest {
protected:
    // Makes every later save of the history fail, as a full disk does: a folder stands
    // where the file is replaced.
    void breakSaving() {
        waitForSaves();
        ASSERT_TRUE(QFile::remove(historyPath()));
        ASSERT_TRUE(QDir().mkpath(QDir(historyPath()).filePath(QStringLiteral("occupied"))));
    }
    void repairSaving() { ASSERT_TRUE(QDir(historyPath()).removeRecursively()); }
};

TEST_F(ClipboardStoreSavingTest, CopiesMadeWhileSavesRunAllReachTheFileNewestFirst) {
    // A history large enough that each save takes a while.
    QList<ClipboardEntry> history;
    for (int i = 0; i < 2000; ++i) {
        history.append(textRecord(QStringLiteral("older copy %1 ").arg(i).repeated(40), 3600 + i));
    }
    writeHistory(history);
    const auto store = openStore();
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(store->recordText(QStringLiteral("copy %1").arg(i)));
    }
    const QList<QUuid> inMemory = ids(store->entries());
    EXPECT_EQ(inMemory.size(), 500); // the default limit
    EXPECT_EQ(savedIDs(), inMemory);
    EXPECT_EQ(readJSONArray(historyPath()).first()[QStringLiteral("text")].toString(),
              QStringLiteral("copy 59"));
}

TEST_F(ClipboardStoreSavingTest, OpeningRewritesTheFileOnlyWhenThePruneChangedSomething) {
    writeHistory({textRecord(QStringLiteral("kept"), 60), textRecord(QStringLiteral("also kept"), 120)});
    const ino_t untouched = inode(historyPath());
    openStore();
    EXPECT_EQ(inode(historyPath()), untouched);

    writeHistory(
        {textRecord(QStringLiteral("kept"), 60), textRecord(QStringLiteral("expired"), 400 * 86400)});
    const ino_t withExpired = inode(historyPath());
    const auto store = openStore();
    EXPECT_NE(inode(historyPath()), withExpired);
    EXPECT_EQ(savedIDs(), ids(store->entries()));
    EXPECT_EQ(store->entries().size(), 1);
}

TEST_F(ClipboardStoreSavingTest, AnImageFileGoesOnlyOnceASavedListNoLongerNamesIt) {
    const auto store = openStore();
    const ClipboardEntry image = *store->recordImage(png('a'));
    const QString file = imagePath(*image.imageFilename);
    breakSaving();

    store->deleteEntry(image);
    waitForSaves();
    EXPECT_TRUE(QFileInfo::exists(file)) << "clipboard.json on disk still names it";

    repairSaving();
    store->recordText(QStringLiteral("a later copy saves the list again"));
    waitForSaves();
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A save that fails after the image's file was written (room for the file, none for the
// list) keeps the copy as the failure's notice says: in memory, with its file, until a
// save works again, with the next change or at quit.
TEST_F(ClipboardStoreSavingTest, ANewImageWhoseSaveFailedIsKeptUntilASaveWorksAgain) {
    for (const bool savedAtQuit : {false, true}) {
        SCOPED_TRACE(savedAtQuit ? "saved at quit" : "saved with the next copy");
        auto store = openStore();
        store->recordText(QStringLiteral("kept text"));
        breakSaving();

        const auto image = store->recordImage(png(savedAtQuit ? 'q' : 'b'));
        ASSERT_TRUE(image);
        waitForSaves();
        EXPECT_TRUE(imageFiles().contains(*image->imageFilename));
        ASSERT_EQ(store->entries().size(), 2);
        EXPECT_EQ(store->entries().first().id, image->id) << "the image stays in memory";

        repairSaving();
        if (savedAtQuit) {
            const QList<QUuid> inMemory = ids(store->entries());
            store.reset();
            EXPECT_EQ(savedIDs(), inMemory);
        } else {
            store->recordText(QStringLiteral("a later copy saves the list again"));
            waitForSaves();
            EXPECT_EQ(savedIDs(), ids(store->entries()));
            EXPECT_EQ(store->entries().at(1).id, image->id);
        }
        EXPECT_TRUE(imageFiles().contains(*image->imageFilename));
        store.reset();
        ASSERT_TRUE(QFile::remove(historyPath()));
    }
}

TEST_F(ClipboardStoreSavingTest, OpeningRemovesOnlyImagesOfItsOwnFormThatNoRecordNames) {
    const QString named = QString(64, u'a') + QStringLiteral(".png");
    const QString orphan = QString(64, u'b') + QStringLiteral(".png");
    const QString otherName = QStringLiteral("notes.png");
    writeHistory({imageRecord(named)});
    for (const QString& name : {named, orphan, otherName}) {
        ASSERT_TRUE(writeFile(imagePath(name), png('x')));
    }
    const auto store = openStore();
    EXPECT_EQ(imageFiles(), (QStringList{named, otherName}));
}

// The images a history file that could not be read in full may name stay with its copy.
TEST_F(ClipboardStoreSavingTest, AnUnreadableHistoryKeepsEveryImage) {
    const QString image = QString(64, u'c') + QStringLiteral(".png");
    ASSERT_TRUE(writeFile(imagePath(image), png('x')));
    ASSERT_TRUE(writeFile(historyPath(), "not json"));
    const auto store = openStore();
    EXPECT_TRUE(store->keptUnreadableAt());
    EXPECT_EQ(imageFiles(), QStringList{image});
}

TEST_F(ClipboardStoreSavingTest, AFailedSaveIsReportedOncePerRunOfFailures) {
    const auto store = openStore();
    QStringList failures;
    QObject::connect(store.get(), &ClipboardStore::saveFailed,
                     [&](const QString& reason) { failures.append(reason); });
    breakSaving();
    store->recordText(QStringLiteral("one"));
    store->recordText(QStringLiteral("two"));
    waitForSaves();
    store->recordText(QStringLiteral("three"));
    waitForSaves();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(store->entries().size(), 3) << "the history stays in memory";

    repairSaving();
    store->recordText(QStringLiteral("four"));
    waitForSaves();
    EXPECT_EQ(savedIDs(), ids(store->entries()));
    breakSaving();
    store->recordText(QStringLiteral("five"));
    waitForSaves();
    EXPECT_EQ(failures.size(), 2);
}

// The failure names the file and the system's reason, as a file-size limit gives it.
TEST_F(ClipboardStoreSavingTest, AFailedSaveSaysWhy) {
    const auto store = openStore();
    waitForSaves();
    QStringList failures;
    QObject::connect(store.get(), &ClipboardStore::saveFailed,
                     [&](const QString& reason) { failures.append(reason); });
    {
        const corvalo::testing::FileSizeLimit limit(1024);
        store->recordText(QString(4096, u'x'));
        waitForSaves();
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QFileInfo(historyPath()).fileName()))
        << failures.first().toStdString();
    EXPECT_TRUE(failures.first().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << failures.first().toStdString();
}

// Saves copy the records that did not change from the file written before; when another
// program wrote into that file meanwhile, the list is written whole again, silently.
TEST_F(ClipboardStoreSavingTest, AHistoryFileChangedInPlaceIsWrittenAgainFromTheRecords) {
    writeHistory({textRecord(QStringLiteral("read at start"), 60), textRecord(QStringLiteral("older"), 120)});
    const auto store = openStore();
    QStringList failures;
    QObject::connect(store.get(), &ClipboardStore::saveFailed,
                     [&](const QString& reason) { failures.append(reason); });
    for (const char* copy : {"first copy", "second copy"}) {
        const int fd = ::open(QFile::encodeName(historyPath()).constData(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "\n", 1), 1);
        ::close(fd);
        ASSERT_TRUE(store->recordText(QString::fromLatin1(copy)));
        waitForSaves();
        EXPECT_EQ(savedIDs(), ids(store->entries())) << copy;
        EXPECT_EQ(readFile(historyPath()), RecordListEncoder<ClipboardEntry>::encode(store->entries()))
            << copy;
    }
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(ClipboardStoreSavingTest, LimitsOfZeroOrLessFromAHandEditedFileDoNotEmptyTheHistory) {
    struct Limits {
        const char* name;
        qint64 clipboardLimit;
        qint64 storageBudgetBytes;
    };
    for (const Limits& limits : {Limits{"no items", 0, 524288000}, Limits{"negative count", -3, 524288000},
                                 Limits{"no budget", 500, 0}, Limits{"negative budget", 500, -1}}) {
        SCOPED_TRACE(limits.name);
        writeHistory({textRecord(QStringLiteral("a"), 10), textRecord(QStringLiteral("b"), 20),
                      textRecord(QStringLiteral("c"), 30)});
        changeSettings([&](AppSettings& s) {
            s.clipboardLimit = limits.clipboardLimit;
            s.storageBudgetBytes = limits.storageBudgetBytes;
        });
        const auto store = openStore();
        EXPECT_EQ(store->entries().size(), 3);
        EXPECT_TRUE(store->recordText(QStringLiteral("d")));
        EXPECT_EQ(store->entries().size(), 4);
        EXPECT_EQ(settings.settings().clipboardLimit, limits.clipboardLimit)
            << "the file keeps what was written";
    }
}

// Links, devices and FIFOs in place of a data file, and a link in place of a folder to one
// that others can write: none of it is followed or rewritten.
TEST_F(ClipboardStoreSavingTest, DataFilesAndFoldersThatAreNotTheProgramsOwnAreLeftUntouched) {
    QTemporaryDir elsewhere;
    const QString victimFile = QDir(elsewhere.path()).filePath(QStringLiteral("victim.json"));
    const QString victimFolder = QDir(elsewhere.path()).filePath(QStringLiteral("victim"));

    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases{
        {"history file linked elsewhere",
         [&] {
             ASSERT_EQ(::symlink(QFile::encodeName(victimFile).constData(),
                                 QFile::encodeName(historyPath()).constData()),
                       0);
         }},
        {"history file linked to a device",
         [&] { ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(historyPath()).constData()), 0); }},
        {"history file that is a FIFO",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(historyPath()).constData(), 0600), 0); }},
        {"image folder linked to a folder its group can write",
         [&] {
             ASSERT_EQ(::symlink(QFile::encodeName(victimFolder).constData(),
                                 QFile::encodeName(imageFolder()).constData()),
                       0);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(writeFile(victimFile, "[]"));
        ASSERT_EQ(::chmod(QFile::encodeName(victimFile).constData(), 0644), 0);
        ASSERT_TRUE(QDir().mkpath(victimFolder));
        ASSERT_EQ(::chmod(QFile::encodeName(victimFolder).constData(), 0775), 0);
        QFile::remove(historyPath());
        QFile::remove(imageFolder());
        QDir(imageFolder()).removeRecursively();
        test.prepare();

        const auto store = openStore();
        store->recordText(QStringLiteral("copied"));
        EXPECT_FALSE(store->recordImage(png('d')));
        waitForSaves();

        EXPECT_EQ(corvalo::testing::readFile(victimFile), QByteArray("[]"));
        EXPECT_EQ(corvalo::testing::permissions(victimFile), 0644);
        EXPECT_EQ(corvalo::testing::permissions(victimFolder), 0775);
        EXPECT_TRUE(QDir(victimFolder).isEmpty());
        EXPECT_EQ(store->entries().size(), 1) << "the history lives in memory";
    }
}

// A link in place of the image folder to a folder of the user's own, as dotfile managers
// make them, is followed: images are saved there and the history with them.
TEST_F(ClipboardStoreSavingTest, AnImageFolderLinkedToAFolderOfTheUsersOwnIsWhereImagesGo) {
    const QString target = QDir(home.path()).filePath(QStringLiteral("dotfiles/clipboard-images"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(imageFolder()).constData()),
              0);

    const auto store = openStore();
    const auto image = store->recordImage(png('l'));
    ASSERT_TRUE(image);
    waitForSaves();

    EXPECT_TRUE(QFileInfo(imageFolder()).isSymLink());
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{*image->imageFilename});
    EXPECT_EQ(savedIDs(), QList<QUuid>{image->id});
}

TEST_F(ClipboardStoreSavingTest, AnImageThatIsNotARegularFileHasNoAddress) {
    const QString fifo = QString(64, u'e') + QStringLiteral(".png");
    writeHistory({imageRecord(fifo)});
    ASSERT_TRUE(QDir().mkpath(imageFolder()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(imagePath(fifo)).constData(), 0600), 0);
    const auto store = openStore();
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_FALSE(store->imageURL(store->entries().first()));
}

} // namespace
} // namespace corvalo
