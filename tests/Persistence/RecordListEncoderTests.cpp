#include "Persistence/RecordListEncoder.h"

#include "Persistence/EncodedRecordList.h"

#include "Models/ClipboardEntry.h"
#include "Persistence/JSONFile.h"
#include "Persistence/RecordListFile.h"

#include <gtest/gtest.h>

#include <functional>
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
    return EncodedRecordList<ClipboardEntry>::document(list.elements());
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

TEST(EncodedRecordList, EveryChangeReachesTheNextDocumentAndTheSizes) {
    EncodedRecordList<ClipboardEntry> list(variedEntries(300));
    ASSERT_EQ(document(list), reference(list.records())); // every element encoded and kept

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
        {"take the rest",
         [&] {
             while (!list.isEmpty()) {
                 list.takeAt(0);
             }
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        EXPECT_EQ(document(list), reference(list.records())) << name;
        EXPECT_EQ(list.totalsSum(), summedTotals(list.records())) << name;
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

} // namespace
} // namespace corvalo
