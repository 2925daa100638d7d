// A history file holds each record once: what a rewrite torn off and written again leaves
// behind is read as one record per id, the first, in every history the program keeps.
#include "Models/ClipboardEntry.h"
#include "Models/ScreenshotEntry.h"
#include "Models/SnippetEntry.h"
#include "Persistence/RecordListEncoder.h"
#include "Persistence/RecordListFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

QDateTime minutesAgo(int minutes) {
    return QDateTime::fromSecsSinceEpoch(1700000000 - minutes * 60, QTimeZone::utc());
}

QUuid idOf(int index) {
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(index, 12, 10, QLatin1Char('0')));
}

template <typename Record> Record recordNumber(int index);

template <> ClipboardEntry recordNumber(int index) {
    ClipboardEntry entry;
    entry.id = idOf(index);
    entry.contentHash = QString(64, QLatin1Char('a' + index));
    entry.createdAt = minutesAgo(index);
    entry.text = QStringLiteral("text %1").arg(index);
    entry.storageBytes = 6;
    return entry;
}

template <> ScreenshotEntry recordNumber(int index) {
    ScreenshotEntry entry;
    entry.id = idOf(index);
    entry.createdAt = minutesAgo(index);
    entry.imageFilename = ScreenshotEntry::imageFilenameFor(entry.id);
    entry.pixelWidth = 10 + index;
    entry.pixelHeight = 20;
    entry.storageBytes = 100;
    return entry;
}

template <> SnippetEntry recordNumber(int index) {
    SnippetEntry entry;
    entry.id = idOf(index);
    entry.name = QStringLiteral("snippet %1").arg(index);
    entry.text = QStringLiteral("text %1").arg(index);
    entry.createdAt = minutesAgo(index);
    entry.updatedAt = minutesAgo(index);
    return entry;
}

template <typename Record> class RecordListFileTest : public ::testing::Test {
protected:
    QList<Record> records(int count) {
        QList<Record> list;
        for (int index = 0; index < count; ++index) {
            list.append(recordNumber<Record>(index));
        }
        return list;
    }
    QString fileHolding(const QByteArray& bytes) {
        const QString path = QDir(m_folder.path()).filePath(QStringLiteral("history.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_folder;
};

using Records = ::testing::Types<ClipboardEntry, ScreenshotEntry, SnippetEntry>;
TYPED_TEST_SUITE(RecordListFileTest, Records);

} // namespace

TYPED_TEST(RecordListFileTest, KeepsTheFirstRecordOfEachIdAndSaysItDroppedTheOthers) {
    using Encoder = RecordListEncoder<TypeParam>;
    QList<TypeParam> first = this->records(4);
    const QByteArray whole = Encoder::encode(first);

    // Cut inside the third record, then the whole file again (with the first record
    // changed since).
    QList<TypeParam> rewritten = first;
    rewritten[0].createdAt = minutesAgo(-5);
    const QByteArray torn = whole.left(whole.indexOf(idOf(2).toString(QUuid::WithoutBraces).toUpper().toLatin1())) +
                            Encoder::encode(rewritten);
    const RecordListFile<TypeParam> tornFile(this->fileHolding(torn));
    const auto tornRead = tornFile.readKeepingUnusable();
    EXPECT_EQ(tornRead.records, (QList<TypeParam>{first.at(0), first.at(1), rewritten.at(2), rewritten.at(3)}));
    EXPECT_EQ(tornRead.droppedDuplicates, 2);
    EXPECT_FALSE(tornRead.inFull);
    ASSERT_TRUE(tornRead.keptAt); // the whole file, as it was
    EXPECT_TRUE(tornRead.mayRewrite);

    // A file read in full that holds a record twice: the second joins what is kept aside.
    QList<TypeParam> twice = first;
    twice.append(first.at(1));
    const RecordListFile<TypeParam> twiceFile(this->fileHolding(Encoder::encode(twice)));
    const auto twiceRead = twiceFile.readKeepingUnusable();
    EXPECT_EQ(twiceRead.records, first);
    EXPECT_EQ(twiceRead.droppedDuplicates, 1);
    EXPECT_TRUE(twiceRead.inFull);
    ASSERT_TRUE(twiceRead.keptAt);
    EXPECT_TRUE(twiceRead.keptAt->endsWith(QStringLiteral(".undecodable.json")));
}
