#include "Persistence/RecordListEncoder.h"

#include "Persistence/EncodedRecordList.h"

#include "Models/ClipboardEntry.h"
#include "Persistence/JSONFile.h"
#include "Persistence/RecordListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>

namespace corvalo {
namespace {

// What JSONFile itself writes for the list: the form the encoder must match byte for byte.
QByteArray reference(const QList<ClipboardEntry>& entries) {
    return *JSONFile::encode(RecordListFile<ClipboardEntry>::encode(entries));
}

// Records that exercise every shape the encoding meets: nested objects and arrays, empty
// lists, Base64 data, escapes and non-ASCII text.
QList<ClipboardEntry> variedEntries(int count) {
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QList<ClipboardEntry> entries;
    for (int index = 0; index < count; ++index) {
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.createdAt = base.addSecs(-index);
        entry.contentHash = QString(64, u'a');
        switch (index % 4) {
        case 0:
            entry.kind = ClipboardEntryKind::text;
            entry.text = QStringLiteral("Line \"%1\"\n\tsecond – ünïcode 日本 \\ /").arg(index);
            entry.richTextRepresentations =
                QMap<QString, QByteArray>{{QStringLiteral("public.html"), QByteArray("<b>bold</b>")},
                                          {QStringLiteral("public.rtf"), QByteArray()}};
            entry.sourceContext = ClipboardSourceContext::normalized(QStringLiteral("Title"),
                                                                     QStringLiteral("https://example.com/a"));
            break;
        case 1:
            entry.kind = ClipboardEntryKind::image;
            entry.imageFilename = QString(64, u'b') + QStringLiteral(".png");
            entry.recognizedText = QString();
            entry.detectedBarcodes = QList<DetectedBarcode>{{QStringLiteral("123"), QStringLiteral("EAN13")}};
            break;
        case 2:
            entry.kind = ClipboardEntryKind::files;
            entry.fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                              QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"))};
            entry.tags = QStringList();
            break;
        default:
            entry.kind = ClipboardEntryKind::image;
            entry.detectedBarcodes = QList<DetectedBarcode>();
            entry.name = QStringLiteral("Named");
            entry.tags = QStringList{QStringLiteral("x"), QStringLiteral("y")};
            entry.note = QStringLiteral("a\nnote");
            break;
        }
        entry.storageBytes = index;
        entries.append(entry);
    }
    return entries;
}

QByteArray document(const EncodedRecordList<ClipboardEntry>& list) {
    return *EncodedRecordList<ClipboardEntry>::document(list.elements());
}

// Whether the next save copies every record from a file instead of encoding it.
bool everyElementIsWritten(const EncodedRecordList<ClipboardEntry>& list) {
    const auto elements = list.elements();
    for (qsizetype index = 0; index < elements.size(); ++index) {
        if (!elements.at(index).source().file) {
            return false;
        }
    }
    return true;
}

std::optional<qint64> summedTotals(const QList<ClipboardEntry>& entries) {
    qint64 sum = 0;
    for (const ClipboardEntry& entry : entries) {
        const auto total = entry.totalStorageBytes();
        if (!total) {
            return std::nullopt;
        }
        sum += *total;
    }
    return sum;
}

// What a prune reads instead of the records: each record's time and mark, the marked
// count and the order, as the records give them.
void expectCountersOf(const EncodedRecordList<ClipboardEntry>& list, const char* step) {
    qsizetype marked = 0;
    bool newestFirst = true;
    for (qsizetype index = 0; index < list.size(); ++index) {
        const ClipboardEntry& record = list.at(index);
        ASSERT_EQ(list.isMarked(index), ItemUserFields::marksItem(record)) << step << " at " << index;
        ASSERT_EQ(list.createdTime(index), record.createdAt.toMSecsSinceEpoch()) << step << " at " << index;
        marked += ItemUserFields::marksItem(record) ? 1 : 0;
        newestFirst = newestFirst && (index == 0 || list.at(index - 1).createdAt >= record.createdAt);
    }
    EXPECT_EQ(list.markedCount(), marked) << step;
    EXPECT_EQ(list.isNewestFirst(), newestFirst) << step;
}

TEST(RecordListEncoder, WritesExactlyWhatJSONFileWrites) {
    // Small lists are encoded in turn, long ones on all cores: both must agree, and so
    // must the list of records encoded one by one.
    for (const int count : {0, 1, 7, 600}) {
        const QList<ClipboardEntry> entries = variedEntries(count);
        EXPECT_EQ(RecordListEncoder<ClipboardEntry>::encode(entries), reference(entries))
            << count << " records";
        EXPECT_EQ(document(EncodedRecordList<ClipboardEntry>(entries)), reference(entries))
            << count << " records";
    }
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A text of `units` UTF-16 units that meets every escape, characters of every UTF-8
// length, and surrogate pairs and lone surrogates at many offsets (some straddle the
// places where a long text is cut into pieces).
QString demandingText(qsizetype units) {
    static const QString pattern = QStringLiteral("plain \"quoted\" back\\slash / tab\t nl\n cr\r ff\f bs\b "
                                                  "\x01\x1f\x7f é ü – € 日本 ") +
                                   QString::fromUcs4(U"\U0001F600") + QChar(0xD800) + u'x' + QChar(0xDC00);
    QString text;
    text.reserve(units + pattern.size());
    while (text.size() < units) {
        text.append(pattern);
        text.append(QString::number(text.size() % 7)); // shifts the pattern against the pieces
    }
    text.truncate(units);
    return text;
}

TEST(RecordListEncoder, LongTextsAreWrittenInPiecesExactlyAsAWhole) {
    constexpr qsizetype piece = RecordListEncoder<ClipboardEntry>::longTextUnits;
    QList<ClipboardEntry> entries = variedEntries(4);
    entries[0].text = demandingText(piece * 2 + 17);
    entries[1].recognizedText = demandingText(piece + 1);
    entries[2].text = demandingText(piece); // not long: encoded whole
    QString pairAtTheCut(piece + 10, u'a');
    pairAtTheCut[piece - 1] = QChar(0xD83D); // a surrogate pair across the first cut
    pairAtTheCut[piece] = QChar(0xDE00);
    entries[3].text = pairAtTheCut;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        // A one-record document is its element between "[\n" and "\n]\n".
        EXPECT_EQ(RecordListEncoder<ClipboardEntry>::element(entries.at(index)),
                  reference({entries.at(index)}).mid(2).chopped(3))
            << index;
    }
    EXPECT_EQ(document(EncodedRecordList<ClipboardEntry>(entries)), reference(entries));
}

// The list saved to a file after each change, every save copying the records written by
// the one before, must always be what JSONFile writes for the records.
TEST(EncodedRecordList, EveryChangeReachesTheNextDocumentAndTheSizes) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.json"));
    EncodedRecordList<ClipboardEntry> list(variedEntries(1500));
    ASSERT_EQ(document(list), reference(list.records()));
    ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements()));
    ASSERT_EQ(fileBytes(path), reference(list.records()));
    ASSERT_TRUE(everyElementIsWritten(list));
    for (qsizetype index = 0; index < list.size(); ++index) {
        ASSERT_FALSE(list.elements().at(index).source().record)
            << "a written record is held only in the list";
    }

    // Each step changes records whose elements were encoded before; none may be written
    // as it was, nor may a size linger in the sum.
    const QList<std::pair<const char*, std::function<void()>>> steps{
        {"rename",
         [&] {
             ClipboardEntry renamed = list.at(5);
             renamed.name = QStringLiteral("Renamed");
             list.replace(5, renamed);
         }},
        {"drop barcodes",
         [&] {
             ClipboardEntry changed = list.at(121);
             changed.detectedBarcodes = std::nullopt;
             list.replace(121, changed);
         }},
        {"remove", [&] { list.removeAt(17); }},
        {"move to the top", [&] { list.move(200, 0); }},
        {"move and replace",
         [&] {
             list.move(40, 0);
             ClipboardEntry promoted = list.at(0);
             promoted.createdAt = promoted.createdAt.addSecs(1000);
             list.replace(0, promoted);
         }},
        {"prepend", [&] { list.prepend(variedEntries(1).first()); }},
        {"drop the oldest",
         [&] {
             QList<qsizetype> kept;
             for (qsizetype index = 0; index < list.size() - 3; ++index) {
                 kept.append(index);
             }
             list.keep(kept);
         }},
        {"drop records here and there",
         [&] {
             QList<qsizetype> kept;
             for (qsizetype index = 0; index < list.size(); ++index) {
                 if (index % 7 != 3 && (index < 100 || index > 140)) {
                     kept.append(index);
                 }
             }
             list.keep(kept);
         }},
        {"keep out of order",
         [&] {
             list.keep({3, 0, 2, 9});
         }},
        {"remove by content",
         [&] {
             list.removeIf(
                 [](const ClipboardEntry& entry) { return entry.kind == ClipboardEntryKind::files; });
         }},
        {"a shared id with other text",
         [&] {
             ClipboardEntry twin = list.at(0);
             twin.text = QStringLiteral("same id, other text");
             list.prepend(twin);
         }},
        {"remove the rest",
         [&] {
             while (!list.isEmpty()) {
                 list.removeAt(0);
             }
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        EXPECT_EQ(document(list), reference(list.records())) << name;
        ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements())) << name;
        EXPECT_EQ(fileBytes(path), reference(list.records())) << name;
        EXPECT_EQ(list.totalsSum(), summedTotals(list.records())) << name;
        expectCountersOf(list, name);
    }
}

TEST(EncodedRecordList, AFileWrittenIntoByAnotherProgramIsNeverCopiedFrom) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.json"));
    EncodedRecordList<ClipboardEntry> list(variedEntries(20));
    ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements()));

    // A program that writes into the file in place: the version the records were copied
    // from is gone.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\n\n", 2), 2);
    ::close(fd);

    list.removeAt(3);
    const auto refused = EncodedRecordList<ClipboardEntry>::save(path, list.elements());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, FileError::Kind::CopyChanged);
    EXPECT_FALSE(EncodedRecordList<ClipboardEntry>::document(list.elements()));

    list.renewElements();
    ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements()));
    EXPECT_EQ(fileBytes(path), reference(list.records()));
}

// A prepared save renamed over the file (a source context committed) and a file replaced
// by another program's rename both change only the replaced version's inode, never its
// bytes: the next saves still copy every unchanged record, a long text included, and
// write exactly what a fresh encoding writes.
TEST(EncodedRecordList, RecordsAreStillCopiedAfterARenameReplacedTheFile) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.json"));
    QList<ClipboardEntry> entries = variedEntries(60);
    entries[2].text = demandingText(RecordListEncoder<ClipboardEntry>::longTextUnits * 3 + 5);
    EncodedRecordList<ClipboardEntry> list(entries);
    ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements()));

    // A prepared save of the list with one record changed, committed over the file.
    ClipboardEntry changed = list.at(2);
    changed.sourceContext =
        ClipboardSourceContext::normalized(QStringLiteral("Editor"), QStringLiteral("https://example.com/b"));
    const auto snapshot = list.elementsWith(2, changed);
    EncodedRecordList<ClipboardEntry>::Layout layout;
    const auto pending = JSONFile(path).prepareSave([&](const ByteSink& sink) {
        return EncodedRecordList<ClipboardEntry>::writeDocument(snapshot, sink, &layout);
    });
    ASSERT_TRUE(pending);
    ASSERT_TRUE(JSONFile(path).commitPreparedSave(*pending));
    EncodedRecordList<ClipboardEntry>::noteWritten(path, snapshot, layout);
    list.replace(2, changed, snapshot.at(2));
    EXPECT_EQ(fileBytes(path), reference(list.records()));
    EXPECT_TRUE(everyElementIsWritten(list)) << "the committed file holds every record";

    list.prepend(variedEntries(1).first());
    ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements()));
    EXPECT_EQ(fileBytes(path), reference(list.records()));

    // Another program puts a file of its own in place by a rename: the version the records
    // were written to is still readable and unchanged.
    const QString other = folder.filePath(QStringLiteral("other.json"));
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::WriteOnly));
    otherFile.write("[]\n");
    otherFile.close();
    ASSERT_TRUE(AtomicFile::rename(other, path));
    list.removeAt(5);
    ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements()));
    EXPECT_EQ(fileBytes(path), reference(list.records()));
    EXPECT_TRUE(everyElementIsWritten(list));
}

TEST(EncodedRecordList, AFileReadBackIsCopiedFromOnlyWhenItHoldsExactlyTheRecords) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.json"));
    const QList<ClipboardEntry> entries = variedEntries(40);
    const QByteArray written = reference(entries);
    const std::pair<const char*, QByteArray> files[] = {
        {"as written", written},
        {"other white space", QByteArray(written).replace("\n    ", "\n  ")},
        {"one record more", reference(variedEntries(41))},
        {"one byte other", QByteArray(written).replace(written.indexOf("Line"), 4, "Lime")},
    };
    for (const auto& [name, bytes] : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        std::optional<FileIdentity> identity;
        const auto read = JSONFile(path).read(identity);
        ASSERT_TRUE(read && identity);

        auto list = EncodedRecordList<ClipboardEntry>::fromReadFile(entries, path, *identity);
        const bool adopted = list.elements().at(0).source().file != nullptr;
        EXPECT_EQ(adopted, bytes == written) << name;
        EXPECT_EQ(list.records(), entries) << name;
        EXPECT_EQ(list.totalsSum(), summedTotals(entries)) << name;

        list.removeAt(7);
        ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements())) << name;
        EXPECT_EQ(fileBytes(path), reference(list.records())) << name;
    }
}

TEST(EncodedRecordList, SizesLeaveOutTheReplacedRecordAndAnyUnknownSize) {
    QList<ClipboardEntry> entries = variedEntries(4);
    EncodedRecordList<ClipboardEntry> list(entries);
    const qint64 all = *summedTotals(entries);
    EXPECT_EQ(list.totalsSumExcept(entries.at(2).id), all - *entries.at(2).totalStorageBytes());

    ClipboardEntry unknown = entries.at(1);
    unknown.storageBytes = -1; // a record whose size cannot be known
    list.replace(1, unknown);
    EXPECT_FALSE(list.allTotalsKnown());
    EXPECT_EQ(list.totalsSum(), std::nullopt);
    EXPECT_EQ(list.totalsSumExcept(unknown.id), all - *entries.at(1).totalStorageBytes());
    list.removeAt(1);
    EXPECT_EQ(list.totalsSum(), all - *entries.at(1).totalStorageBytes());
}

// A list read back from its file, every record copied from there.
EncodedRecordList<ClipboardEntry> listReadBack(const QString& path, const QList<ClipboardEntry>& entries) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(reference(entries)) < 0) {
        return EncodedRecordList<ClipboardEntry>();
    }
    file.close();
    std::optional<FileIdentity> identity;
    if (!JSONFile(path).read(identity) || !identity) {
        return EncodedRecordList<ClipboardEntry>();
    }
    return EncodedRecordList<ClipboardEntry>::fromReadFile(entries, path, *identity);
}

// A save writes its snapshot on the writer's thread and notes where every element went,
// while the owning thread changes the list and takes the next snapshot. Whatever the
// interleaving, each save writes exactly its snapshot's records, and a record changed in
// a prepared save that was never taken into the list is written as the list holds it.
TEST(EncodedRecordList, SavesOnAnotherThreadWhileTheListChangesWriteExactlyTheirSnapshots) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.json"));
    EncodedRecordList<ClipboardEntry> list = listReadBack(path, variedEntries(5000));
    ASSERT_EQ(list.size(), 5000);
    ASSERT_TRUE(everyElementIsWritten(list));

    const QList<std::pair<const char*, std::function<void()>>> changes{
        {"prepend", [&] { list.prepend(variedEntries(1).first()); }},
        {"remove", [&] { list.removeAt(4100); }},
        {"move to the top", [&] { list.move(4500, 0); }},
        {"rename",
         [&] {
             ClipboardEntry renamed = list.at(9);
             renamed.name = QStringLiteral("Renamed");
             list.replace(9, renamed);
         }},
        {"keep out of order",
         [&] {
             list.keep({0, 1, 4090, 2, 4097, 4998, 3});
         }},
        {"drop one in the middle",
         [&] {
             list.keep({0, 1, 2, 4, 5, 6});
         }},
    };
    for (const auto& [name, change] : changes) {
        const auto snapshot = list.elements();
        const QList<ClipboardEntry> saved = list.records();
        std::optional<Expected<void, FileError>> written;
        std::thread writer([&] { written = EncodedRecordList<ClipboardEntry>::save(path, snapshot); });
        change();
        const auto next = list.elements();
        writer.join();
        ASSERT_TRUE(*written) << name;
        EXPECT_EQ(fileBytes(path), reference(saved)) << name;
        ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, next)) << name;
        EXPECT_EQ(fileBytes(path), reference(list.records())) << name;
    }

    // A prepared save of a changed record, committed over the file, whose change the list
    // never took (a newer save came first): the record's element must still be its own.
    ClipboardEntry changed = list.at(1);
    changed.note = QStringLiteral("only in the prepared save");
    ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elementsWith(1, changed)));
    EXPECT_NE(fileBytes(path), reference(list.records()));
    ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements()));
    EXPECT_EQ(fileBytes(path), reference(list.records()));
    EXPECT_TRUE(everyElementIsWritten(list));
}

// The versions of the file at `path` this process holds open, replaced ones included.
int openVersionsOf(const QString& path) {
    const QString name = QFileInfo(path).absoluteFilePath();
    int count = 0;
    for (const QFileInfo& entry : QDir(QStringLiteral("/proc/self/fd"))
                                      .entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = entry.symLinkTarget();
        count += target == name || target == name + QStringLiteral(" (deleted)") ? 1 : 0;
    }
    return count;
}

// Each save replaces the file, and a version it replaced stays open only while an element
// someone holds still lies in it: the records the list dropped must not keep old versions
// (and their disk space) alive.
TEST(EncodedRecordList, AReplacedVersionOfTheFileStaysOpenOnlyWhileAnElementLiesInIt) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.json"));
    EncodedRecordList<ClipboardEntry> list = listReadBack(path, variedEntries(5000));
    ASSERT_EQ(openVersionsOf(path), 1);

    for (const qsizetype index : {4999, 3, 4096, 0}) {
        list.removeAt(index);
        list.prepend(variedEntries(1).first());
        ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements()));
        EXPECT_EQ(fileBytes(path), reference(list.records()));
        EXPECT_EQ(openVersionsOf(path), 1) << "after dropping record " << index;
    }

    // A save not begun yet still holds a record the list dropped since.
    std::optional<EncodedRecordList<ClipboardEntry>::Elements> held = list.elements();
    const QList<ClipboardEntry> heldRecords = list.records();
    list.removeAt(2);
    ASSERT_TRUE(EncodedRecordList<ClipboardEntry>::save(path, list.elements()));
    EXPECT_EQ(openVersionsOf(path), 2);
    EXPECT_EQ(EncodedRecordList<ClipboardEntry>::document(held.value()).value(), reference(heldRecords));
    held.reset();
    EXPECT_EQ(openVersionsOf(path), 1);
}

} // namespace
} // namespace corvalo
