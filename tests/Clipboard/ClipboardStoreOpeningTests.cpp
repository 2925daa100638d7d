// The clipboard history opened in the background, as the program opens it: copies made
// while the file is read join it, nothing is written before it is read, and what each
// save writes is exactly the list in memory, each record encoded once and kept.
#include "ClipboardStoreFixture.h"

#include "Persistence/JSONFile.h"
#include "Persistence/RecordListFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace corvalo {
namespace {

using corvalo::testing::readFile;
using corvalo::testing::waitUntilOpen;
using corvalo::testing::writeFile;

class ClipboardStoreOpeningTest : public ClipboardStoreTest {
protected:
    void SetUp() override {
        changeSettings([](AppSettings& s) { s.clipboardLimit = 1000; });
    }

    std::unique_ptr<ClipboardStore> openInBackground() {
        return std::make_unique<ClipboardStore>(settings, ClipboardStore::Opening::inBackground);
    }

    QList<ClipboardEntry> olderHistory(int count) const {
        QList<ClipboardEntry> history;
        for (int index = 0; index < count; ++index) {
            history.append(textRecord(QStringLiteral("older copy %1").arg(index), 3600 + index));
        }
        return history;
    }

    // What the file must hold for the list: the form every data file is written in.
    static QByteArray reference(const QList<ClipboardEntry>& entries) {
        return *JSONFile::encode(RecordListFile<ClipboardEntry>::encode(entries));
    }
};

TEST_F(ClipboardStoreOpeningTest, CopiesMadeWhileTheHistoryIsReadJoinItAsTheNewest) {
    QList<ClipboardEntry> history = olderHistory(300);
    history[120].name = QStringLiteral("Kept name"); // copied again while the file is read
    writeHistory(history);
    const QByteArray before = readFile(historyPath());

    const auto store = openInBackground();
    int opened = 0;
    QObject::connect(store.get(), &ClipboardStore::opened, [&] { ++opened; });
    EXPECT_FALSE(store->isOpen());
    const QUuid first = store->recordText(QStringLiteral("first new copy"))->id;
    const QUuid again = store->recordText(*history.at(120).text)->id;
    const QUuid image = store->recordImage(png('a'))->id;
    EXPECT_EQ(ids(store->entries()), (QList<QUuid>{image, again, first}));

    // Nothing at all is written before the history is read; a change is shown at once.
    EXPECT_TRUE(store->setMetadata(QStringLiteral("Name"), std::nullopt, std::nullopt, first));
    EXPECT_EQ(store->entries().at(2).name, QStringLiteral("Name"));
    store->prune(QDateTime::currentDateTimeUtc());
    store->promote(store->entries().at(1));
    store->promote(store->entries().at(1));
    EXPECT_EQ(readFile(historyPath()), before);

    ASSERT_TRUE(waitUntilOpen(*store));
    EXPECT_EQ(opened, 1);
    QList<QUuid> expected{image, again, first};
    for (const ClipboardEntry& entry : history) {
        if (entry.id != history.at(120).id) { // merged into the new copy of its text
            expected.append(entry.id);
        }
    }
    EXPECT_EQ(ids(store->entries()), expected);
    EXPECT_EQ(store->entries().at(1).name, QStringLiteral("Kept name"));
    EXPECT_EQ(store->entries().at(2).name, QStringLiteral("Name"));
    store->waitForSaves();
    EXPECT_EQ(savedIDs(), expected);
    EXPECT_EQ(readFile(historyPath()), reference(store->entries()));
    EXPECT_TRUE(imageFiles().contains(pngName(png('a'))));
}

TEST_F(ClipboardStoreOpeningTest, TheNewestRecordsReadAreListedBeforeTheWholeHistoryIsOpen) {
    const QList<ClipboardEntry> history = olderHistory(int(ClipboardStore::readHeadSize) + 300);
    writeHistory(history);
    const auto store = openInBackground();
    QList<QList<QUuid>> publishedWhileOpening;
    QObject::connect(store.get(), &ClipboardStore::entriesChanged, [&](const ClipboardRecords& entries) {
        if (!store->isOpen()) {
            publishedWhileOpening.append(ids(entries));
        }
    });
    const QUuid copied = store->recordText(QStringLiteral("copied during start"))->id;
    // Copied again meanwhile: listed once, as the new copy.
    const QUuid again = store->recordText(*history.at(2).text)->id;

    ASSERT_TRUE(waitUntilOpen(*store));
    QList<QUuid> head{again, copied};
    for (qsizetype index = 0; index < ClipboardStore::readHeadSize; ++index) {
        if (index != 2) {
            head.append(history.at(index).id);
        }
    }
    ASSERT_FALSE(publishedWhileOpening.isEmpty());
    EXPECT_EQ(publishedWhileOpening.last(), head);
    EXPECT_EQ(store->entries().size(), history.size() + 1);
    EXPECT_EQ(ids(store->entries().mid(0, head.size())), head);
    EXPECT_EQ(store->entries().last().id, history.last().id);
}

TEST_F(ClipboardStoreOpeningTest, ARecordDeletedWhileItIsListedFromTheFileBeingReadIsGoneOnceOpen) {
    const QList<ClipboardEntry> history = olderHistory(int(ClipboardStore::readHeadSize) + 300);
    writeHistory(history);
    const auto store = openInBackground();
    const ClipboardEntry doomed = history.at(5);
    bool deleted = false;
    QList<QUuid> listedAfterTheDelete;
    QObject::connect(store.get(), &ClipboardStore::entriesChanged, [&](const ClipboardRecords& entries) {
        if (store->isOpen()) {
            return;
        }
        if (deleted) {
            listedAfterTheDelete = ids(entries);
        } else if (!entries.isEmpty()) {
            deleted = true;
            store->deleteEntry(doomed);
        }
    });

    ASSERT_TRUE(waitUntilOpen(*store));
    ASSERT_TRUE(deleted);
    EXPECT_FALSE(listedAfterTheDelete.isEmpty());
    EXPECT_FALSE(listedAfterTheDelete.contains(doomed.id));
    EXPECT_FALSE(ids(store->entries()).contains(doomed.id));
    EXPECT_EQ(store->entries().size(), history.size() - 1);
    store->waitForSaves();
    EXPECT_FALSE(
        readFile(historyPath()).contains(doomed.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    EXPECT_EQ(readJSONArray(historyPath()).size(), history.size() - 1);
}

TEST_F(ClipboardStoreOpeningTest, AHistoryLeftWhileItIsReadKeepsEveryRecordAndTheNewCopies) {
    const QList<ClipboardEntry> history = olderHistory(500);
    writeHistory(history);
    QUuid copied;
    int heard = 0;
    {
        const auto store = openInBackground();
        copied = store->recordText(QStringLiteral("copied during start"))->id;
        store->deleteEntry(history.at(3)); // not known yet: nothing to delete
        // Those listening may be going too: the opening finished at quit tells them nothing.
        QObject::connect(store.get(), &ClipboardStore::opened, [&] { ++heard; });
        QObject::connect(store.get(), &ClipboardStore::entriesChanged, [&] { ++heard; });
    } // the program quits before the file was read

    EXPECT_EQ(heard, 0);

    const auto reopened = openStore();
    ASSERT_EQ(reopened->entries().size(), history.size() + 1);
    EXPECT_EQ(reopened->entries().first().id, copied);
    EXPECT_EQ(ids(reopened->entries().mid(1)), ids(history));
}

TEST_F(ClipboardStoreOpeningTest, AFileItCannotReadInFullIsKeptAndTheCopiesMadeMeanwhileAreSaved) {
    const QList<ClipboardEntry> history = olderHistory(500);
    writeHistory(history);
    const QByteArray whole = readFile(historyPath());
    const QByteArray cutShort =
        whole.left(whole.indexOf(history.at(300).id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    ASSERT_TRUE(writeFile(historyPath(), cutShort));
    QUuid copied;
    {
        const auto store = openInBackground();
        copied = store->recordText(QStringLiteral("copied meanwhile"))->id;
        ASSERT_TRUE(store->recordImage(png('b')));
        ASSERT_TRUE(waitUntilOpen(*store));
        ASSERT_TRUE(store->keptUnreadableAt());
        EXPECT_EQ(readFile(*store->keptUnreadableAt()), cutShort);
        EXPECT_EQ(store->entries().size(), 2 + 300);
        store->waitForSaves();
    }
    const auto reopened = openInBackground();
    ASSERT_TRUE(waitUntilOpen(*reopened));
    EXPECT_FALSE(reopened->keptUnreadableAt());
    ASSERT_EQ(reopened->entries().size(), 2 + 300);
    EXPECT_EQ(reopened->entries().at(1).id, copied);
    EXPECT_EQ(ids(reopened->entries().mid(2)), ids(history.mid(0, 300)));
    EXPECT_TRUE(QFile::exists(imagePath(pngName(png('b')))));
}

// What the user does to a record listed from the file still being read takes effect once
// it is open: copying it back moves it to the top with a new date, a new name, note or
// tags is saved, and a delete after any of these still removes it.
TEST_F(ClipboardStoreOpeningTest, ChangesToRecordsListedWhileTheHistoryIsReadTakeEffectOnceOpen) {
    const QList<ClipboardEntry> history = olderHistory(int(ClipboardStore::readHeadSize) + 300);
    writeHistory(history);
    const auto store = openInBackground();
    const ClipboardEntry promoted = history.at(7);
    const ClipboardEntry renamed = history.at(9);
    const ClipboardEntry noted = history.at(11);
    const ClipboardEntry promotedThenDeleted = history.at(13);
    QDateTime promotedAt;
    QList<QUuid> listedAfterChanges;
    bool changed = false;
    QObject::connect(store.get(), &ClipboardStore::entriesChanged, [&](const ClipboardRecords& entries) {
        if (store->isOpen() || entries.isEmpty()) {
            return;
        }
        if (changed) {
            listedAfterChanges = ids(entries);
            return;
        }
        changed = true;
        store->recordText(QStringLiteral("copied before"));
        QThread::msleep(5); // a user's steps are not within the same millisecond
        promotedAt = QDateTime::currentDateTimeUtc();
        store->promote(promoted);
        EXPECT_TRUE(store->setMetadata(QStringLiteral("Renamed"), QStringLiteral("A note"),
                                       QStringList{QStringLiteral("tag")}, renamed.id));
        EXPECT_TRUE(store->setNote(QStringLiteral("Noted"), std::nullopt, noted.id));
        store->promote(promotedThenDeleted);
        store->deleteEntry(promotedThenDeleted);
        QThread::msleep(5);
        store->recordText(QStringLiteral("copied after"));
    });

    ASSERT_TRUE(waitUntilOpen(*store));
    ASSERT_TRUE(changed);
    // Shown at once, in the order they will have.
    ASSERT_GE(listedAfterChanges.size(), 3);
    EXPECT_EQ(listedAfterChanges.at(1), promoted.id);
    EXPECT_FALSE(listedAfterChanges.contains(promotedThenDeleted.id));

    const auto check = [&](const QList<ClipboardEntry>& entries) {
        ASSERT_EQ(entries.size(), history.size() + 1);
        EXPECT_EQ(entries.at(0).text, QStringLiteral("copied after"));
        EXPECT_EQ(entries.at(1).id, promoted.id);
        EXPECT_GE(entries.at(1).createdAt.toSecsSinceEpoch(), promotedAt.toSecsSinceEpoch());
        EXPECT_EQ(entries.at(2).text, QStringLiteral("copied before"));
        const auto find = [&](const QUuid& id) {
            return *std::find_if(entries.cbegin(), entries.cend(),
                                 [&](const ClipboardEntry& e) { return e.id == id; });
        };
        EXPECT_EQ(find(renamed.id).name, QStringLiteral("Renamed"));
        EXPECT_EQ(find(renamed.id).note, QStringLiteral("A note"));
        EXPECT_EQ(find(renamed.id).tags, QStringList{QStringLiteral("tag")});
        EXPECT_EQ(find(noted.id).note, QStringLiteral("Noted"));
        EXPECT_FALSE(ids(entries).contains(promotedThenDeleted.id));
    };
    check(QList<ClipboardEntry>(store->entries().cbegin(), store->entries().cend()));
    store->waitForSaves();
    const auto reopened = openStore();
    check(QList<ClipboardEntry>(reopened->entries().cbegin(), reopened->entries().cend()));
}

TEST_F(ClipboardStoreOpeningTest, EverySaveWritesTheListAsItIsNow) {
    // Every record below is encoded by an earlier save before it changes: an encoding
    // kept for the record as it was must never reach the file.
    changeSettings([](AppSettings& s) { s.clipboardLimit = 400; });
    writeHistory(olderHistory(300));
    const auto store = openStore();
    const QUuid image = store->recordImage(png('c'))->id;
    const QUuid text = store->recordText(QStringLiteral("to be renamed"))->id;
    const QString repeated = *store->entries().at(50).text;
    store->waitForSaves();

    const QList<std::pair<const char*, std::function<void()>>> steps{
        {"rename",
         [&] {
             ASSERT_TRUE(store->setMetadata(QStringLiteral("Renamed"), QStringLiteral("note"),
                                            QStringList{QStringLiteral("tag")}, text));
         }},
        {"recognise",
         [&] {
             ASSERT_TRUE(
                 store->updateOCR(image, OCRResult{QStringLiteral("Read"), std::nullopt, std::nullopt}));
         }},
        {"promote", [&] { store->promote(store->entries().at(200)); }},
        {"copy again", [&] { ASSERT_TRUE(store->recordText(repeated)); }},
        {"delete", [&] { store->deleteEntry(store->entries().at(7)); }},
        {"prune by count",
         [&] {
             changeSettings([](AppSettings& s) { s.clipboardLimit = 100; });
             store->prune(QDateTime::currentDateTimeUtc());
         }},
        {"prune by age", [&] { store->prune(QDateTime::currentDateTimeUtc().addDays(364).addSecs(-3700)); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        store->waitForSaves();
        EXPECT_EQ(readFile(historyPath()), reference(store->entries())) << name;
    }
    EXPECT_LT(store->entries().size(), 100);
}

} // namespace
} // namespace corvalo
