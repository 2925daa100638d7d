#include "Models/ClipboardEntry.h"
#include "Models/ImageFileName.h"
#include "Models/TextRules.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace corvalo;

namespace {

using ID = SemanticCategoryID;

const QString imageHash = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

ClipboardEntry minimalEntry(ClipboardEntryKind kind = ClipboardEntryKind::text) {
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = kind;
    entry.contentHash = imageHash;
    entry.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0), Qt::UTC);
    entry.storageBytes = 12;
    return entry;
}

ClipboardSemanticMetadata phoneMetadata() {
    return {
        1,
        QStringLiteral("1"),
        QStringLiteral("analyzer"),
        QDateTime(QDate(2025, 3, 1), QTime(9, 31, 0), Qt::UTC),
        {ID::phone},
        {{QStringLiteral("p1"), ID::phone, QStringLiteral("03-1234"), QStringLiteral("call 03-1234"), 0.75}}};
}

// A text record with every field set, the way the library records an edited text.
ClipboardEntry fullEntry() {
    ClipboardEntry entry = minimalEntry();
    entry.sourceApplicationName = QStringLiteral("Editor");
    entry.sourceBundleIdentifier = QStringLiteral("org.example.Editor");
    entry.text = QStringLiteral("please call 03-1234 today");
    entry.recognizedText = QStringLiteral("");
    entry.richTextRepresentations =
        QMap<QString, QByteArray>{{QStringLiteral("text/html"), "<b>call</b>"},
                                  {QStringLiteral("text/rtf"), QByteArray("\x00\xff", 2)}};
    entry.imageFilename = imageHash + QStringLiteral(".png");
    entry.fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))};
    entry.transformName = QStringLiteral("Summarize");
    entry.semanticMetadata = phoneMetadata();
    entry.semanticStorageBytes = *entry.semanticMetadata->encodedByteCount();
    entry.sourceContext =
        ClipboardSourceContext::normalized(QStringLiteral("Doc"), QStringLiteral("https://x.y/d"));
    entry.detectedBarcodes =
        QList<DetectedBarcode>{{QStringLiteral("4901234567894"), QStringLiteral("EAN-13")}};
    entry.name = QStringLiteral("Call list");
    entry.tags = QStringList{QStringLiteral("work"), QStringLiteral("phone")};
    entry.note = QStringLiteral("line one\nline two");
    return entry;
}

// The record as it would come back from "clipboard.json".
Decoded<ClipboardEntry> throughFile(const QJsonObject& object) {
    const QByteArray file = QJsonDocument(QJsonArray{object}).toJson();
    return ClipboardEntry::fromJson(QJsonDocument::fromJson(file).array().at(0));
}

QJsonObject changed(QJsonObject object, const QString& key, const QJsonValue& value) {
    if (value.isUndefined()) {
        object.remove(key);
    } else {
        object.insert(key, value);
    }
    return object;
}

} // namespace

TEST(ClipboardEntryJSON, RecordsReadBackEqualToTheWholeSecond) {
    ClipboardEntry entry = fullEntry();
    entry.createdAt = entry.createdAt.addMSecs(640);
    const auto decoded = throughFile(entry.toJson());
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();

    ClipboardEntry expected = entry;
    expected.createdAt = entry.createdAt.addMSecs(-640);
    EXPECT_EQ(*decoded, expected);
    EXPECT_EQ(qHash(*decoded), qHash(expected));

    for (const ClipboardEntryKind kind : allCases<ClipboardEntryKind>()) {
        const ClipboardEntry minimal = minimalEntry(kind);
        EXPECT_EQ(*throughFile(minimal.toJson()), minimal) << rawValue(kind).toStdString();
    }
}

TEST(ClipboardEntryJSON, ARecordWithoutOptionalValuesWritesExactlyTheCoreKeys) {
    const QJsonObject object = minimalEntry().toJson();
    EXPECT_EQ(object.keys(), (QStringList{"contentHash", "createdAt", "fileURLs", "id", "kind",
                                          "semanticStorageBytes", "storageBytes"}));
    EXPECT_EQ(object.value(QStringLiteral("createdAt")), QJsonValue(QStringLiteral("2025-03-01T09:30:00Z")));
    EXPECT_EQ(object.value(QStringLiteral("fileURLs")), QJsonValue(QJsonArray()));
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(),
              object.value(QStringLiteral("id")).toString().toUpper());
    EXPECT_EQ(fullEntry().toJson().size(), 20);
}

TEST(ClipboardEntryJSON, MalformedCoreFieldsDropTheRecord) {
    const QJsonObject valid = fullEntry().toJson();
    ASSERT_TRUE(throughFile(valid));
    const struct {
        const char* key;
        QJsonValue value; // Undefined removes the key
    } cases[] = {
        {"id", QJsonValue::Undefined},
        {"id", QStringLiteral("not-a-uuid")},
        {"kind", QStringLiteral("video")},
        {"kind", QStringLiteral("Text")},
        {"kind", QJsonValue::Undefined},
        {"contentHash", 5},
        {"createdAt", QStringLiteral("2025-03-01 09:30")},
        {"createdAt", QJsonValue()},
        {"sourceApplicationName", true},
        {"sourceBundleIdentifier", 1},
        {"text", QJsonArray{QStringLiteral("a")}},
        {"recognizedText", 0},
        {"richTextRepresentations", QStringLiteral("PGI+")},
        {"richTextRepresentations",
         QJsonObject{{QStringLiteral("text/html"), QStringLiteral("not base64!")}}},
        {"richTextRepresentations", QJsonObject{{QStringLiteral("text/html"), 3}}},
        {"imageFilename", 7},
        {"fileURLs", QJsonValue::Undefined},
        {"fileURLs", QJsonValue()},
        {"fileURLs", QJsonArray{QStringLiteral("")}},
        {"fileURLs", QJsonArray{QStringLiteral("file:///a b")}},
        {"fileURLs", QJsonArray{1}},
        {"transformName", QJsonObject{}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(throughFile(changed(valid, QString::fromLatin1(c.key), c.value))) << c.key;
    }
    EXPECT_FALSE(ClipboardEntry::fromJson(QJsonArray{valid}));
}

TEST(ClipboardEntryJSON, MalformedOptionalPlainTextsReadAsAbsentWhenNull) {
    const QJsonObject valid = fullEntry().toJson();
    for (const char* key : {"sourceApplicationName", "sourceBundleIdentifier", "text", "recognizedText",
                            "richTextRepresentations", "imageFilename", "transformName"}) {
        EXPECT_TRUE(throughFile(changed(valid, QString::fromLatin1(key), QJsonValue()))) << key;
    }
}

TEST(ClipboardEntryJSON, MalformedDerivedAndUserFieldsCostOnlyThatField) {
    const ClipboardEntry original = fullEntry();
    const QJsonObject valid = original.toJson();
    const struct {
        const char* key;
        QJsonValue value;
        std::function<void(ClipboardEntry&)> expectedChange;
    } cases[] = {
        {"tags", 5, [](auto& e) { e.tags.reset(); }},
        {"tags", QJsonArray{QStringLiteral("a"), 1}, [](auto& e) { e.tags.reset(); }},
        {"name", QJsonArray{}, [](auto& e) { e.name.reset(); }},
        {"note", false, [](auto& e) { e.note.reset(); }},
        {"detectedBarcodes", QJsonArray{QJsonObject{{QStringLiteral("payload"), QStringLiteral("x")}}},
         [](auto& e) { e.detectedBarcodes.reset(); }},
        {"detectedBarcodes", QStringLiteral("x"), [](auto& e) { e.detectedBarcodes.reset(); }},
        {"sourceContext", QJsonObject{}, [](auto& e) { e.sourceContext.reset(); }},
        {"sourceContext", QJsonObject{{QStringLiteral("url"), QStringLiteral("ftp://x.y")}},
         [](auto& e) { e.sourceContext.reset(); }},
        {"sourceContext", 1, [](auto& e) { e.sourceContext.reset(); }},
        {"semanticMetadata", QJsonObject{},
         [](auto& e) {
             e.semanticMetadata.reset();
             e.semanticStorageBytes = 0;
         }},
        {"storageBytes", QStringLiteral("12"), [](auto& e) { e.storageBytes = -1; }},
        {"storageBytes", 12.5, [](auto& e) { e.storageBytes = -1; }},
        {"storageBytes", 1e30, [](auto& e) { e.storageBytes = -1; }},
        {"storageBytes", QJsonValue(), [](auto& e) { e.storageBytes = -1; }},
        {"storageBytes", QJsonValue::Undefined, [](auto& e) { e.storageBytes = -1; }},
        {"semanticStorageBytes", 999999, [](auto&) {}},
        {"semanticStorageBytes", QStringLiteral("x"), [](auto&) {}},
        {"semanticStorageBytes", QJsonValue::Undefined, [](auto&) {}},
    };
    for (const auto& c : cases) {
        const auto decoded = throughFile(changed(valid, QString::fromLatin1(c.key), c.value));
        ASSERT_TRUE(decoded) << c.key;
        ClipboardEntry expected = original;
        c.expectedChange(expected);
        EXPECT_EQ(*decoded, expected) << c.key;
    }
}

TEST(ClipboardEntryJSON, AMissingStorageSizeLeavesNoTotal) {
    const auto decoded =
        throughFile(changed(minimalEntry().toJson(), QStringLiteral("storageBytes"), QJsonValue::Undefined));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->storageBytes, -1);
    EXPECT_FALSE(decoded->totalStorageBytes());
}

TEST(ClipboardEntryJSON, UserFieldsAndBarcodesAreNormalisedOnLoad) {
    QJsonObject object = minimalEntry().toJson();
    object.insert(QStringLiteral("name"), QStringLiteral("  first line\nsecond line  "));
    object.insert(QStringLiteral("tags"),
                  QJsonArray{QStringLiteral("a, b"), QStringLiteral("A"), QStringLiteral(" ")});
    object.insert(QStringLiteral("note"), QStringLiteral("\n  keep\ninner  \n"));
    QJsonArray barcodes;
    for (int i = 0; i < 12; ++i) {
        barcodes.append(QJsonObject{{QStringLiteral("payload"), QStringLiteral(" code%1 ").arg(i % 11)},
                                    {QStringLiteral("symbology"), QStringLiteral("QR")}});
    }
    object.insert(QStringLiteral("detectedBarcodes"), barcodes);

    const auto decoded = throughFile(object);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name, QStringLiteral("first line second line"));
    EXPECT_EQ(decoded->tags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(decoded->note, QStringLiteral("keep\ninner"));
    ASSERT_TRUE(decoded->detectedBarcodes);
    ASSERT_EQ(decoded->detectedBarcodes->size(), 10);
    EXPECT_EQ(decoded->detectedBarcodes->at(9).payload, QStringLiteral("code9"));

    object.insert(QStringLiteral("name"), QStringLiteral(" \n "));
    object.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral(" , ")});
    object.insert(QStringLiteral("detectedBarcodes"), QJsonArray{});
    const auto blank = throughFile(object);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->name, std::nullopt);
    EXPECT_EQ(blank->tags, std::nullopt);
    EXPECT_EQ(blank->detectedBarcodes, QList<DetectedBarcode>{}); // scanned, nothing found
}

TEST(ClipboardEntryJSON, SemanticMetadataIsKeptOnlyWhenItFitsTheRecordAndSetsItsSize) {
    ClipboardEntry entry = minimalEntry();
    entry.text = QStringLiteral("call 03-1234");
    QJsonObject object = entry.toJson();
    object.insert(QStringLiteral("semanticMetadata"), phoneMetadata().toJson());
    object.insert(QStringLiteral("semanticStorageBytes"), 1);

    const auto kept = throughFile(object);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->semanticMetadata, phoneMetadata());
    EXPECT_EQ(kept->semanticStorageBytes, *phoneMetadata().encodedByteCount());

    // The same metadata on a record whose text does not hold the value.
    object.insert(QStringLiteral("text"), QStringLiteral("call later"));
    const auto dropped = throughFile(object);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->semanticMetadata, std::nullopt);
    EXPECT_EQ(dropped->semanticStorageBytes, 0);

    // Found in the recognised text instead.
    object.insert(QStringLiteral("recognizedText"), QStringLiteral("please call 03-1234"));
    EXPECT_TRUE(throughFile(object)->semanticMetadata);
}

TEST(ImageFileName, OnlyNamesTheProgramWritesAreSafe) {
    const struct {
        QString name;
        bool safe;
    } cases[] = {
        {imageHash + QStringLiteral(".png"), true},
        {QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E.png"), true},
        {QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e.png"), true},
        {imageHash.toUpper() + QStringLiteral(".png"), false},
        {imageHash + QStringLiteral(".PNG"), false},
        {imageHash, false},
        {imageHash.left(63) + QStringLiteral(".png"), false},
        {QStringLiteral("../") + imageHash + QStringLiteral(".png"), false},
        {QStringLiteral("/tmp/") + imageHash + QStringLiteral(".png"), false},
        {QStringLiteral("sub/") + imageHash + QStringLiteral(".png"), false},
        {QStringLiteral("..png"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("picture.png"), false},
        {imageHash + QStringLiteral(".png\n"), false},
        {imageHash + QStringLiteral(".png/.."), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageFileName::isSafe(c.name), c.safe) << c.name.toStdString();

        QJsonObject object = minimalEntry(ClipboardEntryKind::image).toJson();
        object.insert(QStringLiteral("imageFilename"), c.name);
        const auto decoded = throughFile(object);
        ASSERT_TRUE(decoded) << "an unsafe name costs only the name";
        EXPECT_EQ(decoded->imageFilename, c.safe ? std::optional(c.name) : std::nullopt)
            << c.name.toStdString();
    }
}

TEST(ClipboardEntry, DisplayTitleFollowsTheKind) {
    const auto withText = [](std::optional<QString> text) {
        ClipboardEntry entry = minimalEntry();
        entry.text = std::move(text);
        return entry;
    };
    const auto withFiles = [](QStringList paths) {
        ClipboardEntry entry = minimalEntry(ClipboardEntryKind::files);
        for (const QString& path : paths) {
            entry.fileURLs.append(QUrl::fromLocalFile(path));
        }
        return entry;
    };
    ClipboardEntry imageWithText = minimalEntry(ClipboardEntryKind::image);
    imageWithText.text = QStringLiteral("ignored");
    // A long text's title is its beginning on one line, whatever comes after it; a
    // character made of two units is never cut in half.
    const qsizetype length = ClipboardEntry::displayTitleLength;
    const QString beginning = QStringLiteral("line one\nline two ").repeated(length / 18 + 1).left(length);
    const QString rest = QStringLiteral("\nand a great deal more").repeated(50'000);
    const QString pairAtTheEnd = QString(length - 1, u'p') + QStringLiteral("\U0001F600");
    const struct {
        ClipboardEntry entry;
        QString title;
    } cases[] = {
        {withText(QStringLiteral("  first\nsecond\n")), QStringLiteral("first second")},
        {withText(QStringLiteral("tab\tstays\r\nCR too")), QStringLiteral("tab\tstays\r CR too")},
        {withText(QStringLiteral("\n \n  ")), QStringLiteral("Empty text")},
        {withText(QString()), QStringLiteral("Empty text")},
        {withText(std::nullopt), QStringLiteral("Empty text")},
        {withText(QStringLiteral("\n\n  ") + beginning + rest),
         text::trimmed(QString(beginning).replace(u'\n', u' '))},
        {withText(pairAtTheEnd + rest), QString(length - 1, u'p')},
        {imageWithText, QStringLiteral("Image")},
        {withFiles({QStringLiteral("/home/u/Report 2025.pdf")}), QStringLiteral("Report 2025.pdf")},
        {withFiles({QStringLiteral("/home/u/folder/")}), QStringLiteral("folder")},
        {withFiles({QStringLiteral("/a"), QStringLiteral("/b")}), QStringLiteral("2 files")},
        {withFiles({}), QStringLiteral("0 files")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry.displayTitle(), c.title);
    }
}

TEST(ClipboardEntry, SearchFieldsListPresentTextsThenTagsFilesAndBarcodes) {
    ClipboardEntry entry = fullEntry();
    entry.fileURLs.append(QUrl::fromLocalFile(QStringLiteral("/tmp/second.txt")));
    const QStringList expected{"Call list",
                               "line one\nline two",
                               "please call 03-1234 today",
                               "",
                               "Editor",
                               "Summarize",
                               "Doc",
                               "https://x.y/d",
                               "work",
                               "phone",
                               "a b.txt",
                               "second.txt",
                               "4901234567894"};
    EXPECT_EQ(entry.searchFields(), QList<RecordText>(expected.cbegin(), expected.cend()));

    const ClipboardEntry bare = minimalEntry();
    EXPECT_TRUE(bare.searchFields().isEmpty());
}

TEST(ClipboardEntry, TotalStorageBytesAddsEveryCountedPart) {
    ClipboardEntry entry = minimalEntry();
    entry.storageBytes = 100;
    EXPECT_EQ(entry.totalStorageBytes(), 100);

    entry.detectedBarcodes = QList<DetectedBarcode>{};
    EXPECT_EQ(entry.totalStorageBytes(), 102); // "[]"

    entry.semanticStorageBytes = 50;
    entry.sourceContext = ClipboardSourceContext::normalized(QStringLiteral("ab"), std::nullopt); // 14
    entry.name = QStringLiteral("名");                                                            // 3
    entry.tags = QStringList{QStringLiteral("ab"), QStringLiteral("é")};                          // 2 + 2
    entry.note = QStringLiteral("xyz");                                                           // 3
    EXPECT_EQ(entry.totalStorageBytes(), 100 + 50 + 2 + 14 + 3 + 4 + 3);

    ClipboardEntry unknownSize = entry;
    unknownSize.storageBytes = -1;
    EXPECT_FALSE(unknownSize.totalStorageBytes());
    ClipboardEntry negativeSemantic = entry;
    negativeSemantic.semanticStorageBytes = -5;
    EXPECT_FALSE(negativeSemantic.totalStorageBytes());
    ClipboardEntry overflowing = entry;
    overflowing.storageBytes = std::numeric_limits<qint64>::max() - 10;
    EXPECT_FALSE(overflowing.totalStorageBytes());
}

TEST(ClipboardEntry, EqualityCoversEveryField) {
    const ClipboardEntry entry = fullEntry();
    const std::function<void(ClipboardEntry&)> changes[] = {
        [](auto& e) { e.tags->append(QStringLiteral("more")); },
        [](auto& e) { e.createdAt = e.createdAt.addSecs(1); },
        [](auto& e) { (*e.richTextRepresentations)[QStringLiteral("text/html")] = "<i>call</i>"; },
        [](auto& e) { e.fileURLs.clear(); },
        [](auto& e) { e.semanticStorageBytes += 1; },
        [](auto& e) { e.detectedBarcodes->clear(); },
        [](auto& e) { e.semanticMetadata->extractedEntities[0].confidence = 0.5; },
        [](auto& e) { e.recognizedText.reset(); },
    };
    for (const auto& change : changes) {
        ClipboardEntry other = entry;
        change(other);
        EXPECT_NE(other, entry);
    }
}

TEST(ClipboardEntry, RecordsBuiltApartAreEqualAndHashAlike) {
    // The bulky optional fields are shared between copies; equality and hashing still
    // look at their values, not at where they are kept.
    const ClipboardEntry entry = fullEntry();
    ClipboardEntry rebuilt = entry;
    rebuilt.semanticMetadata = phoneMetadata();
    rebuilt.sourceContext =
        ClipboardSourceContext::normalized(QStringLiteral("Doc"), QStringLiteral("https://x.y/d"));
    rebuilt.detectedBarcodes =
        QList<DetectedBarcode>{{QStringLiteral("4901234567894"), QStringLiteral("EAN-13")}};
    EXPECT_EQ(rebuilt, entry);
    EXPECT_EQ(qHash(rebuilt), qHash(entry));

    ClipboardEntry cleared = entry;
    cleared.sourceContext = std::nullopt;
    cleared.detectedBarcodes.reset();
    EXPECT_NE(cleared, entry);
    EXPECT_TRUE(entry.sourceContext && entry.detectedBarcodes); // the original keeps its values
    ClipboardEntry clearedApart = entry;
    clearedApart.sourceContext.reset();
    clearedApart.detectedBarcodes = std::optional<QList<DetectedBarcode>>();
    EXPECT_EQ(clearedApart, cleared);
    EXPECT_EQ(qHash(clearedApart), qHash(cleared));
}

TEST(ClipboardEntry, AbsentAndEmptyTextsStayApartThroughCopiesEqualityHashingAndTheFile) {
    // Cases of one group are the same record however they were made; any two groups differ.
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"));
    const QJsonValue absent = QJsonValue::Undefined;
    const struct {
        int group;
        std::function<void(ClipboardEntry&)> set;
        const char* key;
        QJsonValue written; // Undefined: the key is left out
    } cases[] = {
        {0, [](auto&) {}, "text", absent},
        {0, [](auto& e) { e.text = std::nullopt; }, "sourceApplicationName", absent},
        {0, [](auto& e) { e.fileURLs = QList<QUrl>(); }, "fileURLs", QJsonArray()},
        {1, [](auto& e) { e.text = QStringLiteral(""); }, "text", QString()},
        {1, [](auto& e) { e.text = QString(); }, "text", QString()},
        {1, [](auto& e) { e.text = std::optional<QString>(QString()); }, "text", QString()},
        {1, [](auto& e) { e.text = RecordText(); }, "text", QString()},
        {2, [](auto& e) { e.text = QStringLiteral("a"); }, "text", QStringLiteral("a")},
        {3, [](auto& e) { e.text = QStringLiteral("é"); }, "text", QStringLiteral("é")},
        {4, [](auto& e) { e.sourceApplicationName = QStringLiteral(""); }, "sourceApplicationName",
         QString()},
        {4, [](auto& e) { e.sourceApplicationName = QString(); }, "sourceApplicationName", QString()},
        {5, [](auto& e) { e.sourceApplicationName = QStringLiteral("Editor"); }, "sourceApplicationName",
         QStringLiteral("Editor")},
        {6, [](auto& e) { e.sourceBundleIdentifier = QStringLiteral(""); }, "sourceBundleIdentifier",
         QString()},
        {7, [](auto& e) { e.sourceBundleIdentifier = QStringLiteral("Editor"); }, "sourceBundleIdentifier",
         QStringLiteral("Editor")},
        {8, [file](auto& e) { e.fileURLs.append(file); }, "fileURLs",
         QJsonArray{QStringLiteral("file:///tmp/a%20b.txt")}},
    };
    const ClipboardEntry base = minimalEntry();
    QList<ClipboardEntry> entries;
    for (const auto& c : cases) {
        SCOPED_TRACE(entries.size());
        ClipboardEntry entry = base;
        c.set(entry);
        const QJsonObject object = entry.toJson();
        EXPECT_EQ(object.value(QString::fromLatin1(c.key)), c.written);
        const auto decoded = throughFile(object);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, entry);
        EXPECT_EQ(qHash(*decoded, 3), qHash(entry, 3));
        EXPECT_EQ(decoded->toJson(), object);
        entries.append(entry);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        for (qsizetype j = 0; j < entries.size(); ++j) {
            SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
            EXPECT_EQ(entries.at(i) == entries.at(j), cases[i].group == cases[j].group);
            if (cases[i].group == cases[j].group) {
                EXPECT_EQ(qHash(entries.at(i)), qHash(entries.at(j)));
            }
        }
    }
}

TEST(ClipboardEntry, ChangingACopyLeavesTheOriginal) {
    ClipboardEntry original = minimalEntry(ClipboardEntryKind::files);
    original.text = QStringLiteral("long text");
    original.fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/a"))};
    ClipboardEntry copy = original;
    copy.fileURLs.append(QUrl::fromLocalFile(QStringLiteral("/tmp/b")));
    *copy.text = RecordText(QString()); // what the file writer does to stand in for a long text
    EXPECT_TRUE(copy.text.has_value());
    EXPECT_EQ(copy.text, QString());
    EXPECT_EQ(copy.fileURLs.size(), 2);
    EXPECT_EQ(original.text, QStringLiteral("long text"));
    EXPECT_EQ(original.fileURLs, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a"))});
    copy.text.reset();
    copy.fileURLs.clear();
    EXPECT_EQ(copy.text, std::nullopt);
    EXPECT_TRUE(copy.fileURLs.isEmpty());
    EXPECT_EQ(copy.text.value_or(RecordText(QStringLiteral("x"))), QStringLiteral("x"));
}

TEST(ClipboardEntryJSON, AHistoryFileKeepsItsExactBytes) {
    // Written by the program before records were laid out anew; it must read back equal to
    // the records and be written again to the byte.
    const QByteArray file = R"([
    {
        "contentHash": "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
        "createdAt": "2023-11-14T22:13:20Z",
        "fileURLs": [
        ],
        "id": "6F1C2A4E-0000-4000-8000-000000000000",
        "kind": "text",
        "semanticStorageBytes": 0,
        "sourceApplicationName": "Editor",
        "sourceBundleIdentifier": "org.example.Editor",
        "storageBytes": 0,
        "text": "say \"hi\"\n"
    },
    {
        "contentHash": "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
        "createdAt": "2023-11-14T22:13:21Z",
        "fileURLs": [
        ],
        "id": "6F1C2A4E-0000-4000-8000-000000000001",
        "kind": "text",
        "semanticStorageBytes": 0,
        "sourceApplicationName": "",
        "storageBytes": 1,
        "text": ""
    },
    {
        "contentHash": "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
        "createdAt": "2023-11-14T22:13:22Z",
        "fileURLs": [
        ],
        "id": "6F1C2A4E-0000-4000-8000-000000000002",
        "kind": "text",
        "semanticStorageBytes": 0,
        "storageBytes": 2,
        "text": "naïve 電話"
    },
    {
        "contentHash": "hand-written",
        "createdAt": "2023-11-14T22:13:23Z",
        "fileURLs": [
            "file:///tmp/a%20b.txt",
            "file:///tmp/c.txt"
        ],
        "id": "6F1C2A4E-0000-4000-8000-000000000003",
        "kind": "files",
        "semanticStorageBytes": 0,
        "storageBytes": 3
    }
]
)";
    QList<ClipboardEntry> entries;
    for (int index = 0; index < 4; ++index) {
        ClipboardEntry entry = minimalEntry();
        entry.id = QUuid(QStringLiteral("6f1c2a4e-0000-4000-8000-00000000000%1").arg(index));
        entry.createdAt = QDateTime::fromSecsSinceEpoch(1700000000 + index, Qt::UTC);
        entry.storageBytes = index;
        entries.append(entry);
    }
    entries[0].sourceApplicationName = QStringLiteral("Editor");
    entries[0].sourceBundleIdentifier = QStringLiteral("org.example.Editor");
    entries[0].text = QStringLiteral("say \"hi\"\n");
    entries[1].sourceApplicationName = QString();
    entries[1].text = QString();
    entries[2].text = QStringLiteral("naïve 電話");
    entries[3].kind = ClipboardEntryKind::files;
    entries[3].contentHash = QStringLiteral("hand-written");
    entries[3].fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                           QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"))};

    QJsonArray written;
    for (const ClipboardEntry& entry : entries) {
        written.append(entry.toJson());
    }
    EXPECT_EQ(QJsonDocument(written).toJson(), file);
    const QJsonArray read = QJsonDocument::fromJson(file).array();
    ASSERT_EQ(read.size(), entries.size());
    QJsonArray writtenAgain;
    for (qsizetype index = 0; index < read.size(); ++index) {
        const auto decoded = ClipboardEntry::fromJson(read.at(index));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, entries.at(index));
        writtenAgain.append(decoded->toJson());
    }
    EXPECT_EQ(QJsonDocument(writtenAgain).toJson(), file);
}

TEST(ClipboardEntryJSON, ContentHashesReadBackAsWritten) {
    // The program's own hashes are kept compactly; any other text must survive a save
    // unchanged, and hashes are equal exactly when their texts are.
    const QString upperCase = imageHash.toUpper();
    const QString cases[] = {imageHash,
                             upperCase,
                             imageHash.left(63),
                             imageHash.left(63) + QStringLiteral("g"),
                             imageHash + QStringLiteral("0"),
                             QString(),
                             QStringLiteral("hash")};
    for (const QString& text : cases) {
        ClipboardEntry entry = minimalEntry();
        entry.contentHash = text;
        EXPECT_EQ(entry.contentHash.toString(), text);
        EXPECT_EQ(entry.contentHash.isEmpty(), text.isEmpty());
        EXPECT_TRUE(entry.contentHash == text);
        const QJsonObject object = entry.toJson();
        EXPECT_EQ(object.value(QStringLiteral("contentHash")).toString(), text);
        const auto decoded = throughFile(object);
        ASSERT_TRUE(decoded) << text.toStdString();
        EXPECT_EQ(decoded->contentHash.toString(), text);
        EXPECT_EQ(*decoded, entry);
        EXPECT_EQ(qHash(decoded->contentHash), qHash(entry.contentHash));
    }
    EXPECT_FALSE(ContentHash(imageHash) == ContentHash(upperCase));
    EXPECT_FALSE(ContentHash(imageHash) == upperCase);
    EXPECT_FALSE(ContentHash(imageHash) == ContentHash(QStringLiteral("hash")));
}

TEST(ClipboardEntry, LastPathComponentIsTheDecodedFileName) {
    const struct {
        QUrl url;
        QString name;
    } cases[] = {
        {QUrl(QStringLiteral("file:///tmp/a%20b.txt")), QStringLiteral("a b.txt")},
        {QUrl(QStringLiteral("file:///tmp/dir/")), QStringLiteral("dir")},
        {QUrl(QStringLiteral("file:///")), QStringLiteral("/")},
        {QUrl(QStringLiteral("https://x.y")), QString()},
        {QUrl(QStringLiteral("relative/name.txt")), QStringLiteral("name.txt")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipboardEntry::lastPathComponent(c.url), c.name) << c.url.toString().toStdString();
    }
}
