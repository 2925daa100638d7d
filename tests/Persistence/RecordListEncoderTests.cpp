#include "Persistence/RecordListEncoder.h"

#include "Models/ClipboardEntry.h"
#include "Persistence/JSONFile.h"
#include "Persistence/RecordListFile.h"

#include <gtest/gtest.h>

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

TEST(RecordListEncoder, WritesExactlyWhatJSONFileWrites) {
    // Small lists are encoded in turn, long ones on all cores: both must agree.
    for (const int count : {0, 1, 7, 600}) {
        const QList<ClipboardEntry> entries = variedEntries(count);
        RecordListEncoder<ClipboardEntry> encoder;
        EXPECT_EQ(encoder.encode(entries), reference(entries)) << count << " records";
    }
}

TEST(RecordListEncoder, ReencodesEveryRecordThatChangedSinceTheLastSave) {
    QList<ClipboardEntry> entries = variedEntries(300);
    RecordListEncoder<ClipboardEntry> encoder;
    ASSERT_EQ(encoder.encode(entries), reference(entries));

    entries[5].name = QStringLiteral("Renamed"); // same id, new content
    entries[120].detectedBarcodes = std::nullopt;
    entries.removeAt(17);
    entries.move(200, 0);
    entries.prepend(variedEntries(1).first());
    EXPECT_EQ(encoder.encode(entries), reference(entries));

    // Two records sharing an id (a hand-edited file) keep their own content.
    entries[1] = entries[0];
    entries[1].text = QStringLiteral("same id, other text");
    EXPECT_EQ(encoder.encode(entries), reference(entries));
    EXPECT_EQ(encoder.encode({}), reference({}));
}

} // namespace
} // namespace corvalo
