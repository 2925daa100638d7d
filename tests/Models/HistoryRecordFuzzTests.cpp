#include "Models/ClipboardEntry.h"
#include "Models/ImageFileName.h"
#include "Models/ItemRules.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <random>

using namespace corvalo;

namespace {

// Deterministic random JSON, biased toward the shapes and characters the decoders care
// about (URL delimiters, path pieces, white space, combining marks, lone surrogates).
class RandomJSON {
public:
    explicit RandomJSON(std::uint32_t seed) : m_random(seed) {}

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    QString string() {
        static const QStringList fragments{"http",        "https",  "ftp",
                                           "://",         "/",      "?",
                                           "#",           "@",      ":",
                                           "[",           "]",      "%",
                                           "%2",          "%41",    "..",
                                           " ",           "\n",     "\t",
                                           "\u3000",      "\u00e9", "e\u0301",
                                           "東",          "😀",      "a",
                                           "Z",           "0",      "9",
                                           "-",           ".",      "〒",
                                           "０",          "－",     QString(QChar(0xD800)),
                                           "example.com", "png",    "0f8fad5b-d9cb-469f-a165-70867728950e",
                                           "\"",          "\\"};
        if (below(20) == 0) {
            return QString(1000 + below(3000), QChar(u'a' + below(3)));
        }
        QString text;
        const int count = below(12);
        for (int i = 0; i < count; ++i) {
            text += fragments.at(below(fragments.size()));
        }
        return text;
    }

    QJsonValue value(int depth = 0) {
        switch (below(depth > 2 ? 6 : 8)) {
        case 0:
            return QJsonValue();
        case 1:
            return below(2) == 0;
        case 2:
            return static_cast<qint64>(below(2000)) - 1000;
        case 3:
            return std::uniform_real_distribution<double>(-2, 1e20)(m_random);
        case 4:
        case 5:
            return string();
        case 6: {
            QJsonArray array;
            for (int i = below(5); i > 0; --i) {
                array.append(value(depth + 1));
            }
            return array;
        }
        default: {
            QJsonObject object;
            static const QStringList keys{"payload", "symbology", "title", "url", "id", "value", "x"};
            for (int i = below(4); i > 0; --i) {
                object.insert(keys.at(below(keys.size())), value(depth + 1));
            }
            return object;
        }
        }
    }

private:
    std::mt19937 m_random;
};

constexpr int iterations = 3000;

ClipboardEntry sampleEntry() {
    ClipboardEntry entry;
    entry.id = QUuid(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    entry.kind = ClipboardEntryKind::text;
    entry.contentHash = QStringLiteral("abc");
    entry.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    entry.sourceApplicationName = QStringLiteral("App");
    entry.text = QStringLiteral("call 03-1234 now");
    entry.richTextRepresentations = QMap<QString, QByteArray>{{QStringLiteral("text/html"), "<p>"}};
    entry.imageFilename = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e.png");
    entry.fileURLs = {QUrl(QStringLiteral("file:///tmp/x"))};
    entry.storageBytes = 16;
    entry.transformName = QStringLiteral("T");
    entry.semanticMetadata =
        ClipboardSemanticMetadata{1,
                                  QStringLiteral("1"),
                                  QStringLiteral("a"),
                                  entry.createdAt,
                                  {SemanticCategoryID::phone},
                                  {{QStringLiteral("p"), SemanticCategoryID::phone, QStringLiteral("03-1234"),
                                    QStringLiteral("call"), 1}}};
    entry.semanticStorageBytes = *entry.semanticMetadata->encodedByteCount();
    entry.sourceContext =
        ClipboardSourceContext::normalized(QStringLiteral("t"), QStringLiteral("https://x.y/"));
    entry.detectedBarcodes = QList<DetectedBarcode>{{QStringLiteral("b"), QStringLiteral("QR")}};
    entry.name = QStringLiteral("n");
    entry.tags = QStringList{QStringLiteral("t")};
    entry.note = QStringLiteral("note");
    return entry;
}

// What every decoded record satisfies, however odd its file was.
void expectNormalised(const ClipboardEntry& entry) {
    if (entry.imageFilename) {
        EXPECT_TRUE(ImageFileName::isSafe(*entry.imageFilename));
    }
    if (entry.detectedBarcodes) {
        EXPECT_LE(entry.detectedBarcodes->size(), DetectedBarcode::maximumCount);
        EXPECT_EQ(DetectedBarcode::normalized(*entry.detectedBarcodes), entry.detectedBarcodes);
    }
    if (entry.sourceContext) {
        EXPECT_TRUE(entry.sourceContext->title() || entry.sourceContext->url());
        EXPECT_EQ(
            ClipboardSourceContext::normalized(entry.sourceContext->title(), entry.sourceContext->url()),
            entry.sourceContext);
    }
    if (entry.semanticMetadata) {
        EXPECT_TRUE(entry.semanticMetadata->structurallySafeForLoad(entry));
        EXPECT_EQ(entry.semanticStorageBytes, entry.semanticMetadata->encodedByteCount());
    } else {
        EXPECT_EQ(entry.semanticStorageBytes, 0);
    }
    if (entry.name) {
        EXPECT_EQ(ItemName::normalized(*entry.name), entry.name);
    }
    if (entry.tags) {
        EXPECT_EQ(ItemTags::normalized(*entry.tags), entry.tags);
    }
    if (entry.note) {
        EXPECT_EQ(ItemNote::normalized(*entry.note), entry.note);
    }
    // A decoded record is a fixed point of writing and reading.
    const auto again = ClipboardEntry::fromJson(entry.toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, entry);
    entry.displayTitle();
    entry.searchFields();
    entry.totalStorageBytes();
}

} // namespace

TEST(HistoryRecordFuzz, ClipboardRecordsFailOnlyForMalformedCoreFields) {
    static const QStringList coreKeys{"id",
                                      "kind",
                                      "contentHash",
                                      "createdAt",
                                      "sourceApplicationName",
                                      "sourceBundleIdentifier",
                                      "text",
                                      "recognizedText",
                                      "richTextRepresentations",
                                      "imageFilename",
                                      "fileURLs",
                                      "transformName"};
    static const QStringList lenientKeys{"storageBytes",
                                         "semanticStorageBytes",
                                         "semanticMetadata",
                                         "sourceContext",
                                         "detectedBarcodes",
                                         "name",
                                         "tags",
                                         "note",
                                         "unknownKey"};
    const QJsonObject valid = sampleEntry().toJson();
    ASSERT_EQ(*ClipboardEntry::fromJson(valid), sampleEntry());

    RandomJSON random(0xC0FFEE);
    int decodedCount = 0;
    for (int i = 0; i < iterations; ++i) {
        QJsonObject object = valid;
        bool touchedCore = false;
        for (int changes = 1 + random.below(4); changes > 0; --changes) {
            const bool core = random.below(3) == 0;
            const QStringList& keys = core ? coreKeys : lenientKeys;
            const QString key = keys.at(random.below(keys.size()));
            touchedCore = touchedCore || core;
            if (random.below(5) == 0) {
                object.remove(key);
            } else {
                object.insert(key, random.value());
            }
        }
        const auto decoded = ClipboardEntry::fromJson(object);
        if (!touchedCore) {
            ASSERT_TRUE(decoded) << QJsonDocument(object).toJson().toStdString();
        }
        if (decoded) {
            ++decodedCount;
            expectNormalised(*decoded);
        } else {
            EXPECT_FALSE(decoded.error().message.isEmpty());
        }
    }
    EXPECT_GT(decodedCount, iterations / 2);
}

TEST(HistoryRecordFuzz, TruncatedAndCorruptedFilesNeverCrashTheDecoders) {
    const QByteArray file = QJsonDocument(QJsonArray{sampleEntry().toJson()}).toJson(QJsonDocument::Compact);
    const auto decodeAll = [](const QByteArray& bytes) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        for (const QJsonValue& element : document.array()) {
            if (const auto entry = ClipboardEntry::fromJson(element)) {
                expectNormalised(*entry);
            }
        }
        if (document.isObject()) {
            ClipboardEntry::fromJson(document.object());
        }
    };
    for (qsizetype length = 0; length < file.size(); ++length) {
        decodeAll(file.left(length));
    }
    std::mt19937 random(7);
    for (int i = 0; i < iterations; ++i) {
        QByteArray corrupted = file;
        for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips) {
            corrupted[static_cast<qsizetype>(random() % corrupted.size())] =
                static_cast<char>(random() % 128);
        }
        decodeAll(corrupted);
    }
}

TEST(HistoryRecordFuzz, SourceContextsDecodeNormalisedOrFailAsDocumented) {
    RandomJSON random(42);
    for (int i = 0; i < iterations; ++i) {
        QJsonObject object;
        if (random.below(4) != 0) {
            object.insert(QStringLiteral("title"),
                          random.below(3) == 0 ? random.value() : QJsonValue(random.string()));
        }
        if (random.below(4) != 0) {
            const QString url =
                (random.below(2) == 0 ? QStringLiteral("https://") : QString()) + random.string();
            object.insert(QStringLiteral("url"), random.below(3) == 0 ? random.value() : QJsonValue(url));
        }
        const auto decoded = ClipboardSourceContext::fromJson(object);
        if (decoded) {
            EXPECT_EQ(ClipboardSourceContext::normalized(decoded->title(), decoded->url()), *decoded);
            EXPECT_LE(decoded->title().value_or(QString()).toUtf8().size(), 1024);
            EXPECT_LE(decoded->url().value_or(QString()).toUtf8().size(), 2048);
            EXPECT_TRUE(decoded->encodedByteCount());
        } else {
            const bool wrongType =
                (object.contains(QStringLiteral("title")) &&
                 !object.value(QStringLiteral("title")).isString() &&
                 !object.value(QStringLiteral("title")).isNull()) ||
                (object.contains(QStringLiteral("url")) && !object.value(QStringLiteral("url")).isString() &&
                 !object.value(QStringLiteral("url")).isNull());
            if (!wrongType) {
                EXPECT_EQ(decoded.error().message,
                          QStringLiteral("title: Clipboard source context has no valid fields."));
            }
        }
    }
}

TEST(HistoryRecordFuzz, BarcodeListsAndSemanticMetadataDecodeOrFailWithoutCrashing) {
    RandomJSON random(1234);
    const QJsonObject validMetadata = sampleEntry().semanticMetadata->toJson();
    const ClipboardEntry owner = sampleEntry();
    for (int i = 0; i < iterations; ++i) {
        QJsonArray barcodes;
        for (int n = random.below(14); n > 0; --n) {
            barcodes.append(random.below(6) == 0
                                ? random.value()
                                : QJsonObject{{QStringLiteral("payload"), random.string()},
                                              {QStringLiteral("symbology"), QStringLiteral("QR")}});
        }
        if (const auto list = DetectedBarcode::listFromJson(barcodes)) {
            const auto normalised = DetectedBarcode::normalized(*list);
            ASSERT_TRUE(normalised);
            EXPECT_LE(normalised->size(), 10);
            for (const DetectedBarcode& barcode : *normalised) {
                EXPECT_FALSE(barcode.payload.isEmpty());
                EXPECT_LE(barcode.payload.toUtf8().size(), 2048);
            }
        }

        QJsonObject metadata = validMetadata;
        static const QStringList keys{"schemaVersion", "catalogVersion",       "analyzerIdentifier",
                                      "analyzedAt",    "canonicalCategoryIDs", "extractedEntities"};
        const QString key = keys.at(random.below(keys.size()));
        metadata.insert(key, random.below(4) == 0 ? QJsonValue(QJsonArray{random.value(), random.value()})
                                                  : random.value());
        if (const auto decoded = ClipboardSemanticMetadata::fromJson(metadata)) {
            EXPECT_EQ(*ClipboardSemanticMetadata::fromJson(decoded->toJson()), *decoded);
            decoded->structurallySafeForLoad(owner);
            decoded->encodedByteCount();
        }
    }
}
