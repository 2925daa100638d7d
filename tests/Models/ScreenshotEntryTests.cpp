#include "Models/ScreenshotEntry.h"

#include "Models/ImageFileName.h"
#include "Models/JSONCoding.h"
#include "Persistence/JSONFile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

using namespace corvalo;

namespace {

const QUuid screenshotID = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B"));

ScreenshotEntry bareScreenshot() {
    ScreenshotEntry entry;
    entry.id = screenshotID;
    entry.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0), Qt::UTC);
    entry.imageFilename = ScreenshotEntry::imageFilenameFor(screenshotID);
    entry.pixelWidth = 1440;
    entry.pixelHeight = 900;
    entry.storageBytes = 183'204;
    return entry;
}

ScreenshotEntry fullScreenshot() {
    ScreenshotEntry entry = bareScreenshot();
    entry.recognizedText = QStringLiteral("Quarterly report\nTotal 12,400");
    entry.table =
        RecognizedTable{{{QStringLiteral("Item"), QStringLiteral("Sum")}, {QStringLiteral("A")}, {}}};
    entry.detectedBarcodes =
        QList<DetectedBarcode>{{QStringLiteral("https://example.com/q3"), QStringLiteral("QR")},
                               {QStringLiteral("4006381333931"), QStringLiteral("EAN-13")}};
    entry.name = QStringLiteral("Q3 report");
    entry.tags = QStringList{QStringLiteral("finance"), QStringLiteral("経理")};
    entry.note = QStringLiteral("First line\n\nafter a blank line");
    return entry;
}

// The record as it comes back from the bytes the screenshot file would hold.
Decoded<ScreenshotEntry> throughFile(const ScreenshotEntry& entry) {
    const auto bytes = JSONFile::encode(QJsonArray{entry.toJson()});
    EXPECT_TRUE(bytes.ok());
    return ScreenshotEntry::fromJson(QJsonDocument::fromJson(*bytes).array().at(0));
}

QJsonObject withValue(QJsonObject object, const QString& key, const QJsonValue& value) {
    object.insert(key, value);
    return object;
}

QJsonObject without(QJsonObject object, const QString& key) {
    object.remove(key);
    return object;
}

} // namespace

TEST(ScreenshotEntry, RoundTripsThroughTheFileForm) {
    for (const ScreenshotEntry& entry : {bareScreenshot(), fullScreenshot()}) {
        const auto decoded = throughFile(entry);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        EXPECT_EQ(*decoded, entry);
        EXPECT_EQ(qHash(*decoded), qHash(entry));
    }
}

TEST(ScreenshotEntry, WritesOnlyPresentFieldsAndWholeSecondDates) {
    ScreenshotEntry entry = bareScreenshot();
    entry.createdAt = entry.createdAt.addMSecs(750);
    const QJsonObject object = entry.toJson();
    EXPECT_EQ(object.keys(),
              (QStringList{"createdAt", "id", "imageFilename", "pixelHeight", "pixelWidth", "storageBytes"}));
    EXPECT_EQ(object.value("createdAt").toString(), QStringLiteral("2025-03-01T09:30:00Z"));
    EXPECT_EQ(object.value("id").toString(), QStringLiteral("6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B"));

    const auto decoded = ScreenshotEntry::fromJson(object);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, bareScreenshot());

    EXPECT_EQ(fullScreenshot().toJson().keys().size(), 12);
}

TEST(ScreenshotEntry, KeepsTheScaleOfItsScreenAndTakesOlderOrOddRecordsAsScaleOne) {
    ScreenshotEntry entry = bareScreenshot();
    entry.pixelsPerPoint = 2;
    EXPECT_EQ(entry.toJson().value("pixelsPerPoint"), QJsonValue(2));
    const auto decoded = throughFile(entry);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->pixelsPerPoint, 2.0);
    EXPECT_FALSE(bareScreenshot().toJson().contains("pixelsPerPoint"));

    // A record written before the scale was kept, or with a scale that cannot be one, is
    // still read, at scale 1.
    for (const QJsonValue& odd :
         {QJsonValue(), QJsonValue(QStringLiteral("2")), QJsonValue(0), QJsonValue(-2), QJsonValue(1e9)}) {
        const auto read =
            ScreenshotEntry::fromJson(withValue(bareScreenshot().toJson(), "pixelsPerPoint", odd));
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read->pixelsPerPoint, 1.0);
    }
}

TEST(ScreenshotEntry, NewScreenshotsAreNamedAfterTheirIdentifier) {
    const QUuid id = QUuid::createUuid();
    const QString name = ScreenshotEntry::imageFilenameFor(id);
    EXPECT_EQ(name, json::encodeUUID(id) + QStringLiteral(".png"));
    EXPECT_EQ(name, name.toUpper().replace(QStringLiteral(".PNG"), QStringLiteral(".png")));
    EXPECT_TRUE(ImageFileName::isSafe(name));
}

// Identity, file reference, pixel sizes and recognition results are strict: any fault
// there refuses the whole record.
TEST(ScreenshotEntry, RefusesRecordsWithAMalformedCoreField) {
    const QJsonObject valid = fullScreenshot().toJson();
    const struct {
        const char* what;
        QJsonObject object;
    } cases[] = {
        {"no id", without(valid, "id")},
        {"no createdAt", without(valid, "createdAt")},
        {"no imageFilename", without(valid, "imageFilename")},
        {"no pixelWidth", without(valid, "pixelWidth")},
        {"no pixelHeight", without(valid, "pixelHeight")},
        {"id not a UUID", withValue(valid, "id", "screenshot-1")},
        {"date not ISO-8601", withValue(valid, "createdAt", "01/03/2025 09:30")},
        {"file name a number", withValue(valid, "imageFilename", 7)},
        {"width a string", withValue(valid, "pixelWidth", "1440")},
        {"height a fraction", withValue(valid, "pixelHeight", 900.5)},
        {"recognizedText a number", withValue(valid, "recognizedText", 42)},
        {"table an array", withValue(valid, "table", QJsonArray{})},
        {"table without rows", withValue(valid, "table", QJsonObject{})},
        {"table rows a string", withValue(valid, "table", QJsonObject{{"rows", "a"}})},
        {"table row not an array", withValue(valid, "table", QJsonObject{{"rows", QJsonArray{"a"}}})},
        {"table cell a number", withValue(valid, "table", QJsonObject{{"rows", QJsonArray{QJsonArray{1}}}})},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ScreenshotEntry::fromJson(c.object).ok()) << c.what;
    }
    EXPECT_FALSE(ScreenshotEntry::fromJson(QJsonArray{valid}).ok());
    EXPECT_FALSE(ScreenshotEntry::fromJson(QJsonValue("record")).ok());
}

// The stores open and delete the file a record names; a record edited to name any other
// path must not load.
TEST(ScreenshotEntry, RefusesFileNamesThatCouldLeaveTheScreenshotFolder) {
    const QJsonObject valid = bareScreenshot().toJson();
    const char* unsafe[] = {
        "../../.ssh/id_rsa",
        "/etc/passwd",
        "../6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B.png",
        "sub/6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B.png",
        "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B",
        "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B.png.sh",
        "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B.PNG",
        "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B.png\n",
        "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08.png",
        "screenshot.png",
        "",
        ".png",
    };
    for (const char* name : unsafe) {
        EXPECT_FALSE(ScreenshotEntry::fromJson(withValue(valid, "imageFilename", name)).ok()) << name;
    }
    const char* safe[] = {
        "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B.png",
        "6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b.png",
        "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08.png",
    };
    for (const char* name : safe) {
        const auto decoded = ScreenshotEntry::fromJson(withValue(valid, "imageFilename", name));
        ASSERT_TRUE(decoded.ok()) << name;
        EXPECT_EQ(decoded->imageFilename, QString::fromLatin1(name));
    }
}

// User metadata and barcode lists are tolerant: a damaged value only loses that field,
// and what is kept passes its normaliser again.
TEST(ScreenshotEntry, ReadsUserMetadataAndBarcodesLeniently) {
    const QJsonObject valid = bareScreenshot().toJson();
    const struct {
        const char* what;
        QString key;
        QJsonValue stored;
        std::function<void(const ScreenshotEntry&)> check;
    } cases[] = {
        {"name a number", "name", 5, [](const ScreenshotEntry& e) { EXPECT_FALSE(e.name); }},
        {"name on two lines", "name", "  Report\nQ3  ",
         [](const ScreenshotEntry& e) { EXPECT_EQ(e.name, QStringLiteral("Report Q3")); }},
        {"name of white space", "name", " \n\t ", [](const ScreenshotEntry& e) { EXPECT_FALSE(e.name); }},
        {"tags a single string", "tags", "work", [](const ScreenshotEntry& e) { EXPECT_FALSE(e.tags); }},
        {"tags with a number", "tags", QJsonArray{"a", 1},
         [](const ScreenshotEntry& e) { EXPECT_FALSE(e.tags); }},
        {"tags to split and fold", "tags", QJsonArray{"Work, work", "Home"},
         [](const ScreenshotEntry& e) {
             EXPECT_EQ(e.tags, (QStringList{"Work", "Home"}));
         }},
        {"tags all empty", "tags", QJsonArray{" , "}, [](const ScreenshotEntry& e) { EXPECT_FALSE(e.tags); }},
        {"note of spaces", "note", "     ", [](const ScreenshotEntry& e) { EXPECT_FALSE(e.note); }},
        {"note trimmed", "note", "\n line one\n\nline two \n",
         [](const ScreenshotEntry& e) { EXPECT_EQ(e.note, QStringLiteral("line one\n\nline two")); }},
        {"note an object", "note", QJsonObject{}, [](const ScreenshotEntry& e) { EXPECT_FALSE(e.note); }},
        {"barcodes an object", "detectedBarcodes", QJsonObject{},
         [](const ScreenshotEntry& e) { EXPECT_FALSE(e.detectedBarcodes); }},
        {"barcode without symbology", "detectedBarcodes", QJsonArray{QJsonObject{{"payload", "x"}}},
         [](const ScreenshotEntry& e) { EXPECT_FALSE(e.detectedBarcodes); }},
        {"barcodes normalised", "detectedBarcodes",
         QJsonArray{QJsonObject{{"payload", " 12345 "}, {"symbology", "EAN-8"}},
                    QJsonObject{{"payload", "12345"}, {"symbology", "QR"}},
                    QJsonObject{{"payload", "  "}, {"symbology", "QR"}}},
         [](const ScreenshotEntry& e) {
             EXPECT_EQ(e.detectedBarcodes, (QList<DetectedBarcode>{{"12345", "EAN-8"}}));
         }},
        {"barcodes empty", "detectedBarcodes", QJsonArray{},
         [](const ScreenshotEntry& e) {
             ASSERT_TRUE(e.detectedBarcodes);
             EXPECT_TRUE(e.detectedBarcodes->isEmpty());
         }},
        {"null recognised text", "recognizedText", QJsonValue::Null,
         [](const ScreenshotEntry& e) { EXPECT_FALSE(e.recognizedText); }},
        {"empty recognised text", "recognizedText", "",
         [](const ScreenshotEntry& e) { EXPECT_EQ(e.recognizedText, QString()); }},
        {"null table", "table", QJsonValue::Null, [](const ScreenshotEntry& e) { EXPECT_FALSE(e.table); }},
        {"unknown key", "colour", "blue", [](const ScreenshotEntry& e) { EXPECT_EQ(e, bareScreenshot()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = ScreenshotEntry::fromJson(withValue(valid, c.key, c.stored));
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        c.check(*decoded);
    }
}

// A storage size the file does not say is unknown (-1), not a reason to refuse the
// record: it follows from the PNG, which the store measures.
TEST(ScreenshotEntry, AnUnreadableStorageSizeIsUnknown) {
    const QJsonObject valid = fullScreenshot().toJson();
    for (const QJsonObject& object :
         {without(valid, "storageBytes"), withValue(valid, "storageBytes", QJsonValue::Null),
          withValue(valid, "storageBytes", "183204"), withValue(valid, "storageBytes", 12.5)}) {
        const auto read = ScreenshotEntry::fromJson(object);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read->storageBytes, -1);
        EXPECT_FALSE(read->totalStorageBytes());
    }
}

TEST(ScreenshotEntry, CountsPNGBarcodesAndUserMetadataTowardStorage) {
    ScreenshotEntry entry = bareScreenshot();
    entry.storageBytes = 1000;
    EXPECT_EQ(entry.totalStorageBytes(), 1000);

    entry.detectedBarcodes = QList<DetectedBarcode>{};
    EXPECT_EQ(entry.totalStorageBytes(), 1002) << "an empty list counts the two bytes of []";

    // The compact form: no white space, sorted keys, "/" written as "\/".
    const qint64 barcodeBytes = qstrlen(R"([{"payload":"a\/b é","symbology":"QR"}])");
    entry.detectedBarcodes = QList<DetectedBarcode>{{QStringLiteral("a/b é"), QStringLiteral("QR")}};
    entry.name = QStringLiteral("ab");
    entry.tags = QStringList{QStringLiteral("x"), QStringLiteral("yz")};
    EXPECT_EQ(entry.totalStorageBytes(), 1000 + barcodeBytes + 2 + 3);

    entry.note = QStringLiteral("é");
    EXPECT_EQ(entry.totalStorageBytes(), 1000 + barcodeBytes + 2 + 3 + 2);

    // Recognition results are not counted.
    entry.recognizedText = QString(5000, u'x');
    entry.table = RecognizedTable{{{QString(5000, u'y')}}};
    EXPECT_EQ(entry.totalStorageBytes(), 1000 + barcodeBytes + 2 + 3 + 2);
}

TEST(ScreenshotEntry, StorageSizeIsUnknownWhenTheSumOverflows) {
    ScreenshotEntry entry = bareScreenshot();
    entry.storageBytes = std::numeric_limits<qint64>::max();
    EXPECT_EQ(entry.totalStorageBytes(), std::numeric_limits<qint64>::max());
    entry.name = QStringLiteral("a");
    EXPECT_FALSE(entry.totalStorageBytes());

    entry = bareScreenshot();
    entry.storageBytes = std::numeric_limits<qint64>::max() - 2;
    entry.detectedBarcodes = QList<DetectedBarcode>{};
    EXPECT_EQ(entry.totalStorageBytes(), std::numeric_limits<qint64>::max());
    entry.tags = QStringList{QStringLiteral("t")};
    EXPECT_FALSE(entry.totalStorageBytes());
}

TEST(ScreenshotEntry, SearchesNameNoteTagsTextAndBarcodesInOrder) {
    ScreenshotEntry entry = bareScreenshot();
    EXPECT_TRUE(entry.searchFields().isEmpty());

    entry.name = QStringLiteral("Q3");
    entry.tags = QStringList{QStringLiteral("pdf"), QStringLiteral("sales")};
    entry.recognizedText = QStringLiteral("Total");
    entry.detectedBarcodes = QList<DetectedBarcode>{{QStringLiteral("12345"), QStringLiteral("EAN-8")}};
    entry.table = RecognizedTable{{{QStringLiteral("cell")}}};
    EXPECT_EQ(entry.searchFields(), (QStringList{"Q3", "pdf", "sales", "Total", "12345"}));

    entry.note = QStringLiteral("memo");
    entry.recognizedText = QString();
    EXPECT_EQ(entry.searchFields(), (QStringList{"Q3", "memo", "pdf", "sales", "", "12345"}));
}

TEST(ScreenshotEntry, EveryFieldTakesPartInEquality) {
    const ScreenshotEntry base = fullScreenshot();
    const std::function<void(ScreenshotEntry&)> changes[] = {
        [](ScreenshotEntry& e) { e.id = QUuid::createUuid(); },
        [](ScreenshotEntry& e) { e.createdAt = e.createdAt.addSecs(1); },
        [](ScreenshotEntry& e) { e.imageFilename = ScreenshotEntry::imageFilenameFor(QUuid::createUuid()); },
        [](ScreenshotEntry& e) { e.pixelWidth += 1; },
        [](ScreenshotEntry& e) { e.pixelHeight += 1; },
        [](ScreenshotEntry& e) { e.storageBytes += 1; },
        [](ScreenshotEntry& e) { e.pixelsPerPoint = 2; },
        [](ScreenshotEntry& e) { e.recognizedText.reset(); },
        [](ScreenshotEntry& e) { e.table->rows.back().append(QString()); },
        [](ScreenshotEntry& e) { e.detectedBarcodes = QList<DetectedBarcode>{}; },
        [](ScreenshotEntry& e) { e.name = QStringLiteral("Q4 report"); },
        [](ScreenshotEntry& e) { std::swap((*e.tags)[0], (*e.tags)[1]); },
        [](ScreenshotEntry& e) { e.note.reset(); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        ScreenshotEntry changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "change " << i;
        EXPECT_NE(qHash(changed), qHash(base)) << "change " << i;
    }

    ScreenshotEntry unscanned = bareScreenshot();
    ScreenshotEntry scannedEmpty = bareScreenshot();
    scannedEmpty.detectedBarcodes = QList<DetectedBarcode>{};
    EXPECT_NE(unscanned, scannedEmpty);
}

TEST(RecognizedTable, KeepsRowsOfAnyLengthThroughJSON) {
    const RecognizedTable table{{{"a", "b", "c"}, {"d"}, {}}};
    const QJsonObject object = table.toJson();
    EXPECT_EQ(QJsonDocument(object).toJson(QJsonDocument::Compact), R"({"rows":[["a","b","c"],["d"],[]]})");
    const auto decoded = RecognizedTable::fromJson(object);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, table);
    EXPECT_EQ(qHash(*decoded), qHash(table));

    const auto empty = RecognizedTable::fromJson(QJsonObject{{"rows", QJsonArray{}}});
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->rows.isEmpty());
    EXPECT_NE(*empty, (RecognizedTable{{{}}})) << "no rows differs from one empty row";
}

// Damaged files must never crash the reader, and whatever it accepts must be a record
// it can write back and read again unchanged, naming a file inside its folder.
TEST(ScreenshotEntry, SurvivesRandomlyDamagedJSON) {
    const QByteArray original = QJsonDocument(fullScreenshot().toJson()).toJson(QJsonDocument::Compact);
    const QJsonValue replacements[] = {QJsonValue::Null,
                                       0,
                                       -1,
                                       1.5,
                                       true,
                                       "",
                                       "x",
                                       QJsonArray{},
                                       QJsonObject{},
                                       QJsonArray{QJsonObject{{"payload", "p"}, {"symbology", "s"}}},
                                       QJsonObject{{"rows", QJsonArray{QJsonArray{"c"}}}}};
    std::mt19937 random(20250301);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = original;
        switch (round % 3) {
        case 0: // cut short
            bytes.truncate(std::uniform_int_distribution<qsizetype>(0, bytes.size())(random));
            break;
        case 1: // bytes overwritten
            for (int flips = 1 + round % 4; flips > 0; --flips) {
                bytes[std::uniform_int_distribution<qsizetype>(0, bytes.size() - 1)(random)] =
                    static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
            }
            break;
        case 2: { // well-formed JSON with keys removed or given other values
            QJsonObject object = fullScreenshot().toJson();
            const QStringList keys = object.keys();
            for (int edits = 1 + round % 3; edits > 0; --edits) {
                const QString key =
                    keys.at(std::uniform_int_distribution<qsizetype>(0, keys.size() - 1)(random));
                const std::size_t pick =
                    std::uniform_int_distribution<std::size_t>(0, std::size(replacements))(random);
                if (pick == std::size(replacements)) {
                    object.remove(key);
                } else {
                    object.insert(key, replacements[pick]);
                }
            }
            bytes = QJsonDocument(object).toJson();
            break;
        }
        }
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        const auto decoded = ScreenshotEntry::fromJson(document.isObject() ? QJsonValue(document.object())
                                                                           : QJsonValue(document.array()));
        if (!decoded.ok()) {
            continue;
        }
        ++accepted;
        EXPECT_TRUE(ImageFileName::isSafe(decoded->imageFilename));
        const auto again = throughFile(*decoded);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(*again, *decoded);
    }
    EXPECT_GT(accepted, 100) << "the damage should leave many records readable";
}
