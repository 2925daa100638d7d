#include "ClipboardStoreFixture.h"

#include "Models/ImageFileName.h"
#include "Models/JSONCoding.h"

#include <QFileInfo>

namespace corvalo {
namespace {

using corvalo::testing::inode;
using corvalo::testing::pendingFiles;
using corvalo::testing::permissions;
using corvalo::testing::readFile;
using corvalo::testing::readJSONArray;
using corvalo::testing::writeFile;

TEST_F(ClipboardStoreTest, OpensTheReadableRecordsAndRewritesTheFileWithoutTheOthers) {
    const ClipboardEntry first = textRecord(QStringLiteral("first"), 60);
    const ClipboardEntry second = textRecord(QStringLiteral("second"), 120);
    ASSERT_TRUE(corvalo::testing::writeJSONArray(
        historyPath(),
        QJsonArray{first.toJson(), QJsonObject{{QStringLiteral("x"), 1}}, QJsonValue(), second.toJson()}));

    const auto store = openStore();

    EXPECT_TRUE(store->allowsMetadataPersistence());
    EXPECT_EQ(store->entries(), (QList<ClipboardEntry>{first, second}));
    EXPECT_EQ(savedIDs(), (QList<QUuid>{first.id, second.id}));
}

// A file that cannot be read in full costs nothing else: it is kept whole, byte for byte,
// beside the new one, the records that can be salvaged from it are the history, and the
// copies of the run are saved and there at the next start.
TEST_F(ClipboardStoreTest, AFileItCannotReadInFullIsKeptWholeAndTheHistoryGoesOnBeingSaved) {
    const ClipboardEntry first = textRecord(QStringLiteral("first"), 60);
    ClipboardEntry second = textRecord(QStringLiteral("second, damaged"), 120);
    second.note = QStringLiteral("second's note");
    ClipboardEntry third = textRecord(QStringLiteral("third"), 180);
    third.recognizedText = QStringLiteral("third's recognized text");
    writeHistory({first, second, third});
    const QByteArray good = corvalo::testing::readFile(historyPath());
    const auto replaced = [&](const QByteArray& from, const QByteArray& to) {
        return QByteArray(good).replace(from, to);
    };
    struct Case {
        const char* name;
        QByteArray contents;
        QList<QUuid> salvaged;
    };
    const QList<Case> cases{
        {"cut short", good.left(good.indexOf("third")), {first.id, second.id}},
        // It reads as U+FFFD: only the member's text changes.
        {"one byte that is no UTF-8 in a text",
         replaced("second, damaged", "second,\xFF damaged"),
         {first.id, second.id, third.id}},
        {"one byte that is no UTF-8 in a note",
         replaced("second's note", "second's\xFF note"),
         {first.id, second.id, third.id}},
        {"one byte that is no UTF-8 in a recognized text",
         replaced("third's recognized text", "third's \xC0\xAF recognized text"),
         {first.id, second.id, third.id}},
        {"NaN for a value", replaced("\"second, damaged\"", "NaN"), {first.id, third.id}},
        {"empty", QByteArray(), {}},
        {"not JSON at all", "not JSON at all", {}},
        {"not an array", R"({"id": "not an array"})", {}},
        {"not one record readable", R"([{"x": 1}, null, 7])", {}},
        {"a single value", "42", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(home.dataFolder()).entryList({QStringLiteral("clipboard*")})) {
            QFile::remove(dataPath(name));
        }
        ASSERT_TRUE(writeFile(historyPath(), c.contents));
        QUuid copied;
        QString keptAt;
        {
            const auto store = openStore();
            EXPECT_TRUE(store->allowsMetadataPersistence());
            EXPECT_EQ(ids(store->entries()), c.salvaged);
            ASSERT_TRUE(store->keptUnreadableAt());
            keptAt = *store->keptUnreadableAt();
            EXPECT_TRUE(QFileInfo(keptAt).fileName().startsWith(QStringLiteral("clipboard.unreadable-")));
            EXPECT_EQ(QFileInfo(keptAt).absolutePath(), QFileInfo(historyPath()).absolutePath());
            copied = store->recordText(QStringLiteral("copied in this run"))->id;
            ASSERT_TRUE(store->recordImage(png('a')));
        }
        const auto reopened = openStore();
        EXPECT_FALSE(reopened->keptUnreadableAt());
        ASSERT_EQ(reopened->entries().size(), c.salvaged.size() + 2);
        EXPECT_EQ(reopened->entries().at(1).id, copied);
        EXPECT_EQ(ids(reopened->entries().mid(2)), c.salvaged);
        EXPECT_TRUE(imageFiles().contains(pngName(png('a'))));
        EXPECT_EQ(readFile(keptAt), c.contents);
    }
}

// Records that do not decode are kept, as the file held them, before the file is written
// without them; a date with a fraction of a second is read, to the whole second it is saved in.
TEST_F(ClipboardStoreTest, RecordsItCannotDecodeAreKeptBeforeTheFileIsWrittenWithoutThem) {
    const ClipboardEntry first = textRecord(QStringLiteral("first"), 60);
    ClipboardEntry fractional = textRecord(QStringLiteral("fractional seconds"), 90);
    QJsonObject fractionalJSON = fractional.toJson();
    fractionalJSON[QStringLiteral("createdAt")] =
        json::encodeDate(fractional.createdAt).replace(QStringLiteral("Z"), QStringLiteral(".250Z"));
    QJsonObject newerKind = textRecord(QStringLiteral("newer kind"), 120).toJson();
    newerKind[QStringLiteral("kind")] = QStringLiteral("sound");
    QJsonObject noHash = textRecord(QStringLiteral("no hash"), 150).toJson();
    noHash.remove(QStringLiteral("contentHash"));
    const ClipboardEntry last = textRecord(QStringLiteral("last"), 180);
    ASSERT_TRUE(corvalo::testing::writeJSONArray(
        historyPath(), QJsonArray{first.toJson(), fractionalJSON, newerKind, noHash, last.toJson()}));
    const QString keptPath = dataPath(QStringLiteral("clipboard.undecodable.json"));

    {
        const auto store = openStore();
        EXPECT_EQ(store->keptUnreadableAt(), keptPath);
        EXPECT_EQ(ids(store->entries()), (QList<QUuid>{first.id, fractional.id, last.id}));
        EXPECT_EQ(store->entries().at(1).createdAt, fractional.createdAt);
        EXPECT_EQ(savedIDs(), (QList<QUuid>{first.id, fractional.id, last.id}));
    }
    // One JSON array of the records, as the file held them.
    const QByteArray kept = readFile(keptPath);
    EXPECT_EQ(QJsonDocument::fromJson(kept).array(), (QJsonArray{newerKind, noHash}));
    EXPECT_EQ(permissions(keptPath), 0600);

    // Kept once: the file no longer holds them.
    const auto reopened = openStore();
    EXPECT_FALSE(reopened->keptUnreadableAt());
    EXPECT_EQ(reopened->entries().size(), 3);
    EXPECT_EQ(readFile(keptPath), kept);
}

TEST_F(ClipboardStoreTest, AnEmptyArrayOrAMissingFileOpensWithSavingAllowed) {
    {
        const auto store = openStore();
        EXPECT_TRUE(store->allowsMetadataPersistence());
        EXPECT_EQ(readJSONArray(historyPath()), QJsonArray());
    }
    ASSERT_TRUE(writeFile(historyPath(), "[]"));
    const auto store = openStore();
    EXPECT_TRUE(store->allowsMetadataPersistence());
    EXPECT_TRUE(store->recordImage(png('a')));
}

TEST_F(ClipboardStoreTest, KeepsItsFilesAndFoldersPrivate) {
    ASSERT_TRUE(QDir().mkpath(imageFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(imageFolder()).constData(), 0755), 0);
    const auto store = openStore();
    const auto image = store->recordImage(png('a'));
    ASSERT_TRUE(image);

    EXPECT_EQ(permissions(home.dataFolder()), 0700);
    EXPECT_EQ(permissions(imageFolder()), 0700);
    EXPECT_EQ(permissions(historyPath()), 0600);
    EXPECT_EQ(permissions(imagePath(*image->imageFilename)), 0600);
}

TEST_F(ClipboardStoreTest, OpeningRemovesOnlyItsOwnLeftoverPendingFiles) {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString own = dataPath(QStringLiteral(".clipboard.json.") + uuid + QStringLiteral(".pending"));
    const QString other = dataPath(QStringLiteral(".screenshots.json.") + uuid + QStringLiteral(".pending"));
    ASSERT_TRUE(writeFile(own, "[]"));
    ASSERT_TRUE(writeFile(other, "[]"));

    const auto store = openStore();

    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(other));
}

TEST_F(ClipboardStoreTest, ARepeatedCopyMovesToTheTopAndKeepsWhatTheUserAdded) {
    ClipboardEntry earlier = textRecord(QStringLiteral("hello"), 300);
    earlier.name = QStringLiteral("Greeting");
    earlier.tags = QStringList{QStringLiteral("words")};
    earlier.note = QStringLiteral("said often");
    earlier.sourceContext = ClipboardSourceContext::normalized(QStringLiteral("Editor"), std::nullopt);
    const ClipboardEntry other = textRecord(QStringLiteral("other"), 60);
    writeHistory({other, earlier});
    const auto store = openStore();

    const QMap<QString, QByteArray> html{{QStringLiteral("public.html"), QByteArray("<b>hello</b>")}};
    const auto recorded =
        store->recordText(QStringLiteral("hello"), QStringLiteral("Mail"), std::nullopt, std::nullopt, html);

    ASSERT_TRUE(recorded);
    EXPECT_FALSE(recorded->name); // the record as built; the published one is merged
    ASSERT_EQ(store->entries().size(), 2);
    const ClipboardEntry& top = store->entries().first();
    EXPECT_EQ(top.id, recorded->id);
    EXPECT_NE(top.id, earlier.id);
    EXPECT_GT(top.createdAt, earlier.createdAt);
    EXPECT_EQ(top.name, earlier.name);
    EXPECT_EQ(top.tags, earlier.tags);
    EXPECT_EQ(top.note, earlier.note);
    EXPECT_FALSE(top.sourceContext);
    EXPECT_EQ(top.richTextRepresentations, html);
    EXPECT_EQ(top.storageBytes, 5 + 12);
    EXPECT_EQ(savedIDs(), (QList<QUuid>{top.id, other.id}));
}

TEST_F(ClipboardStoreTest, OneRecordPerContentHashWhateverTheKind) {
    const auto store = openStore();
    const QString path = QStringLiteral("/tmp/reports/q1.pdf");
    store->recordFiles({QUrl::fromLocalFile(QStringLiteral("/tmp/reports/./drafts/../q1.pdf"))});
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().contentHash, ClipboardContent::hash(path.toUtf8()));

    // The same path copied as text has the same hash and replaces the files record.
    store->recordText(path);
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().kind, ClipboardEntryKind::text);
}

TEST_F(ClipboardStoreTest, ARepeatedTextTakesOverItsSemanticTags) {
    const QString text = QStringLiteral("Write to ana@example.com");
    ClipboardEntry earlier = textRecord(text, 300);
    earlier.semanticMetadata = ClipboardSemanticMetadata{
        1,
        QStringLiteral("1"),
        QStringLiteral("test.analyzer"),
        now,
        {SemanticCategoryID::email},
        {{QStringLiteral("e1"), SemanticCategoryID::email, QStringLiteral("ana@example.com"),
          QStringLiteral("ana@example.com"), 0.9}}};
    writeHistory({earlier});
    const auto store = openStore();
    ASSERT_TRUE(store->entries().first().semanticMetadata);

    store->recordText(text);

    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().semanticMetadata, earlier.semanticMetadata);
    EXPECT_EQ(store->entries().first().semanticStorageBytes, *earlier.semanticMetadata->encodedByteCount());
}

TEST_F(ClipboardStoreTest, TheBudgetIsInclusiveAndARefusalSaysWhy) {
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 10; });
    const auto store = openStore();
    QList<std::optional<QString>> published;
    QObject::connect(store.get(), &ClipboardStore::lastSkippedItemReasonChanged,
                     [&](const std::optional<QString>& reason) { published.append(reason); });

    EXPECT_FALSE(store->recordText(QStringLiteral("elevenbytes")));
    EXPECT_EQ(store->lastSkippedItemReason(),
              QStringLiteral("The copied item is larger than the history storage budget."));
    EXPECT_FALSE(store->recordText(QString())); // an empty text leaves the reason alone
    EXPECT_EQ(store->lastSkippedItemReason(), ClipboardStore::overBudgetMessage);
    EXPECT_FALSE(
        store->recordText(QStringLiteral("five!"), std::nullopt, std::nullopt, std::nullopt,
                          QMap<QString, QByteArray>{{QStringLiteral("public.rtf"), QByteArray(6, 'r')}}));
    EXPECT_FALSE(store->recordImage(QByteArray(11, 'p')));
    EXPECT_TRUE(imageFiles().isEmpty());

    EXPECT_TRUE(store->recordText(QStringLiteral("tenbytes!!")));
    EXPECT_FALSE(store->lastSkippedItemReason());
    EXPECT_EQ(published.size(), 4);
    EXPECT_EQ(published.last(), std::nullopt);

    // File references are recorded whatever their size, and the newest is never pruned.
    store->recordFiles({QUrl::fromLocalFile(QStringLiteral("/a/very/long/path/to/some/file.txt"))});
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().kind, ClipboardEntryKind::files);
}

TEST_F(ClipboardStoreTest, AnImageIsWrittenOnceAndARepeatedCopyKeepsItsRecognition) {
    const auto store = openStore();
    const QByteArray bytes = png('a');
    const auto first = store->recordImage(bytes, QStringLiteral("Viewer"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->imageFilename, pngName(bytes));
    EXPECT_EQ(readFile(imagePath(pngName(bytes))), bytes);
    const ino_t written = inode(imagePath(pngName(bytes)));
    const QList<DetectedBarcode> barcodes{{QStringLiteral("https://example.com"), QStringLiteral("QR")}};
    ASSERT_TRUE(store->updateOCR(first->id, OCRResult{QStringLiteral("Sign"), std::nullopt, barcodes}));

    const auto second = store->recordImage(bytes);

    ASSERT_TRUE(second);
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().id, second->id);
    EXPECT_EQ(store->entries().first().recognizedText, QStringLiteral("Sign"));
    EXPECT_EQ(store->entries().first().detectedBarcodes, barcodes);
    EXPECT_EQ(imageFiles(), QStringList{pngName(bytes)});
    EXPECT_EQ(inode(imagePath(pngName(bytes))), written);
    EXPECT_EQ(store->imageURL(store->entries().first()), QUrl::fromLocalFile(imagePath(pngName(bytes))));
}

// A stored image file that does not hold the image (emptied, cut short, other bytes of its
// size) is written again when the image is copied again; one that holds it is left as it is.
TEST_F(ClipboardStoreTest, ADamagedImageFileIsMendedWhenTheImageIsCopiedAgain) {
    const QByteArray bytes = png('m');
    const struct {
        const char* name;
        QByteArray onDisk;
    } cases[] = {
        {"emptied", QByteArray()},
        {"cut short", bytes.left(bytes.size() / 2)},
        {"other bytes of its size", QByteArray(bytes.size(), 'x')},
        {"whole", bytes},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile::remove(historyPath());
        const auto store = openStore();
        ASSERT_TRUE(store->recordImage(bytes));
        ASSERT_TRUE(writeFile(imagePath(pngName(bytes)), testCase.onDisk));
        const ino_t before = inode(imagePath(pngName(bytes)));

        ASSERT_TRUE(store->recordImage(bytes));

        EXPECT_EQ(store->entries().size(), 1);
        EXPECT_EQ(readFile(imagePath(pngName(bytes))), bytes);
        EXPECT_EQ(inode(imagePath(pngName(bytes))) == before, testCase.onDisk == bytes);
    }
}

// A damaged image file mended while the history is read stays, listed, when the history
// turns out not to be saved in this run: the file that cannot be read may name it. An image
// first written meanwhile goes, and is said.
TEST_F(ClipboardStoreTest, AnImageMendedInARunThatDoesNotSaveStays) {
    const QByteArray damaged = png('d');
    const QByteArray fresh = png('f');
    ASSERT_TRUE(QDir().mkpath(imageFolder()));
    ASSERT_TRUE(writeFile(imagePath(pngName(damaged)), QByteArray()));
    ASSERT_TRUE(QDir().mkpath(historyPath())); // no file the program may write
    const auto store = std::make_unique<ClipboardStore>(settings, ClipboardStore::Opening::inBackground);
    ASSERT_TRUE(store->recordImage(damaged));
    ASSERT_TRUE(store->recordImage(fresh));

    store->waitForSaves(); // opened
    ASSERT_TRUE(store->notSavedBecause());
    EXPECT_EQ(imageFiles(), QStringList{pngName(damaged)});
    EXPECT_EQ(readFile(imagePath(pngName(damaged))), damaged);
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().imageFilename, pngName(damaged));
    EXPECT_EQ(store->lastSkippedItemReason(), ClipboardStore::notSavedInThisRunMessage);
    QDir(historyPath()).removeRecursively();
}

TEST_F(ClipboardStoreTest, AnImageThatCannotBeWrittenIsNotRecordedAndSaysWhy) {
    const auto store = openStore();
    ASSERT_TRUE(QDir(imageFolder()).removeRecursively());
    ASSERT_TRUE(writeFile(imageFolder(), "a file where the folder was"));

    EXPECT_FALSE(store->recordImage(png('a')));

    ASSERT_TRUE(store->lastSkippedItemReason());
    EXPECT_FALSE(store->lastSkippedItemReason()->isEmpty());
    EXPECT_NE(store->lastSkippedItemReason(), ClipboardStore::overBudgetMessage);
    EXPECT_TRUE(store->entries().isEmpty());
}

TEST_F(ClipboardStoreTest, NamesNotesAndTagsAreNormalisedAndSavedBeforeTheyAreShown) {
    const auto store = openStore();
    const QUuid id = store->recordText(QStringLiteral("some text"))->id;

    EXPECT_TRUE(store->setMetadata(QStringLiteral("  First line\nsecond line "), QStringLiteral(" a note "),
                                   QStringList{QStringLiteral("a, b")}, id));
    const ClipboardEntry& named = store->entries().first();
    EXPECT_EQ(named.name, QStringLiteral("First line second line"));
    EXPECT_EQ(named.note, QStringLiteral("a note"));
    EXPECT_EQ(named.tags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(readJSONArray(historyPath()).first()[QStringLiteral("name")],
              QStringLiteral("First line second line"));

    // The same values again: nothing to write.
    const ino_t saved = inode(historyPath());
    EXPECT_TRUE(store->setMetadata(named.name, named.note, named.tags, id));
    EXPECT_EQ(inode(historyPath()), saved);

    // setNote keeps the name as stored.
    EXPECT_TRUE(store->setNote(QStringLiteral("other note"), std::nullopt, id));
    EXPECT_EQ(store->entries().first().name, QStringLiteral("First line second line"));
    EXPECT_FALSE(store->entries().first().tags);

    EXPECT_FALSE(store->setMetadata(std::nullopt, QString(2001, u'n'), std::nullopt, id));
    EXPECT_FALSE(store->setMetadata(QStringLiteral("x"), std::nullopt, std::nullopt, QUuid::createUuid()));
    EXPECT_EQ(store->entries().first().note, QStringLiteral("other note"));
}

TEST_F(ClipboardStoreTest, ANameThatCannotBeSavedIsRefusedAndNotShown) {
    const auto store = openStore();
    const QUuid id = store->recordText(QStringLiteral("some text"))->id;
    const QList<ClipboardEntry> before = store->entries();
    const QUuid generation = store->persistenceGeneration();
    // A folder in the file's place makes every save fail.
    waitForSaves();
    ASSERT_TRUE(QFile::remove(historyPath()));
    ASSERT_TRUE(writeFile(QDir(historyPath()).filePath(QStringLiteral("occupied")), "x"));

    EXPECT_FALSE(store->setMetadata(QStringLiteral("Name"), std::nullopt, std::nullopt, id));
    EXPECT_FALSE(store->setNote(QStringLiteral("note"), QStringList{QStringLiteral("tag")}, id));

    EXPECT_EQ(store->entries(), before);
    EXPECT_EQ(store->persistenceGeneration(), generation);
}

TEST_F(ClipboardStoreTest, ANameThatDoesNotFitTheBudgetIsRefused) {
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 12; });
    const auto store = openStore();
    const QUuid id = store->recordText(QStringLiteral("ten bytes!"))->id;

    EXPECT_FALSE(store->setMetadata(QStringLiteral("too long a name"), std::nullopt, std::nullopt, id));
    EXPECT_TRUE(store->setMetadata(QStringLiteral("ok"), std::nullopt, std::nullopt, id));
    EXPECT_EQ(store->entries().first().name, QStringLiteral("ok"));
}

TEST_F(ClipboardStoreTest, DeletingKeepsAnImageThatAnotherRecordStillNames) {
    const QString shared = QString(64, u'a') + QStringLiteral(".png");
    const ClipboardEntry first = imageRecord(shared, 60);
    const ClipboardEntry second = imageRecord(shared, 120);
    writeHistory({first, second});
    ASSERT_TRUE(writeFile(imagePath(shared), png('a')));
    const auto store = openStore();

    store->deleteEntry(first);
    EXPECT_EQ(ids(store->entries()), QList<QUuid>{second.id});
    EXPECT_TRUE(QFileInfo::exists(imagePath(shared)));
    EXPECT_EQ(savedIDs(), QList<QUuid>{second.id});

    // Deleting what is no longer there saves nothing.
    const ino_t saved = inode(historyPath());
    store->deleteEntry(first);
    EXPECT_EQ(inode(historyPath()), saved);

    store->deleteEntry(second);
    EXPECT_TRUE(store->entries().isEmpty());
    waitForSaves();
    EXPECT_FALSE(QFileInfo::exists(imagePath(shared)));
}

// The record to delete may be handed as a reference into the list it is removed from.
TEST_F(ClipboardStoreTest, DeletingARecordHandedFromTheListItself) {
    for (const qsizetype position : {0, 1, 2}) {
        SCOPED_TRACE(position);
        QList<ClipboardEntry> records;
        for (int index = 0; index < 3; ++index) {
            const QByteArray bytes = png(char('a' + index));
            ASSERT_TRUE(writeFile(imagePath(pngName(bytes)), bytes));
            records.append(imageRecord(pngName(bytes), 60 * (index + 1), bytes.size()));
        }
        writeHistory(records);
        const auto store = openStore();

        store->deleteEntry(store->entries().at(position));

        QList<ClipboardEntry> left = records;
        const ClipboardEntry deleted = left.takeAt(position);
        EXPECT_EQ(ids(store->entries()), ids(left));
        EXPECT_EQ(savedIDs(), ids(left));
        QStringList leftImages{*left.at(0).imageFilename, *left.at(1).imageFilename};
        leftImages.sort();
        EXPECT_EQ(imageFiles(), leftImages);
        EXPECT_FALSE(imageFiles().contains(*deleted.imageFilename));
        QFile::remove(historyPath());
        QDir(imageFolder()).removeRecursively();
    }
}

TEST_F(ClipboardStoreTest, PromotingMovesARecordToTheTopWithoutPruning) {
    const auto store = openStore();
    const ClipboardEntry oldest = *store->recordText(QStringLiteral("oldest"));
    store->recordText(QStringLiteral("newer"));
    store->recordText(QStringLiteral("newest"));
    changeSettings([](AppSettings& s) { s.clipboardLimit = 1; });
    const QUuid generation = store->semanticAnalysisGeneration();

    store->promote(oldest);

    ASSERT_EQ(store->entries().size(), 3);
    EXPECT_EQ(store->entries().first().id, oldest.id);
    EXPECT_GE(store->entries().first().createdAt, store->entries().at(1).createdAt);
    EXPECT_NE(store->semanticAnalysisGeneration(), generation);
    EXPECT_EQ(savedIDs().first(), oldest.id);
}

TEST_F(ClipboardStoreTest, PruningKeepsTheNewestWithinTheLimit) {
    QList<ClipboardEntry> five;
    for (int age = 1; age <= 5; ++age) {
        five.append(textRecord(QStringLiteral("record %1").arg(age), age * 60));
    }
    writeHistory(five);
    changeSettings([](AppSettings& s) { s.clipboardLimit = 3; });

    const auto store = openStore();

    EXPECT_EQ(ids(store->entries()), ids(five.mid(0, 3)));
    EXPECT_EQ(savedIDs(), ids(five.mid(0, 3)));
}

TEST_F(ClipboardStoreTest, NamedRecordsSurviveCountAndAgeButNotTheBudget) {
    const ClipboardEntry newest = textRecord(QStringLiteral("newest"), 60);
    const ClipboardEntry plain = textRecord(QStringLiteral("plain"), 120);
    ClipboardEntry named = textRecord(QStringLiteral("named"), 200 * 86400);
    named.name = QStringLiteral("Keep me");
    writeHistory({newest, plain, named});
    changeSettings([](AppSettings& s) { s.clipboardLimit = 1; });
    const auto store = openStore();
    EXPECT_EQ(ids(store->entries()), (QList<QUuid>{newest.id, named.id}));
    const QUuid unchangedGeneration = store->semanticAnalysisGeneration();
    store->prune(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(store->semanticAnalysisGeneration(), unchangedGeneration);

    changeSettings([&](AppSettings& s) { s.storageBudgetBytes = *newest.totalStorageBytes() + 1; });
    store->prune(QDateTime::currentDateTimeUtc());

    EXPECT_EQ(ids(store->entries()), QList<QUuid>{newest.id});
    EXPECT_NE(store->semanticAnalysisGeneration(), unchangedGeneration);
}

TEST_F(ClipboardStoreTest, APrunedRecordsImageGoesUnlessAKeptRecordNamesIt) {
    const QString sharedName = QString(64, u'a') + QStringLiteral(".png");
    const QString ownName = QString(64, u'b') + QStringLiteral(".png");
    const ClipboardEntry kept = imageRecord(sharedName, 60);
    const ClipboardEntry prunedOwn = imageRecord(ownName, 120);
    const ClipboardEntry prunedShared = imageRecord(sharedName, 180);
    writeHistory({kept, prunedOwn, prunedShared});
    for (const QString& name : {sharedName, ownName}) {
        ASSERT_TRUE(writeFile(imagePath(name), png('x')));
    }
    changeSettings([](AppSettings& s) { s.clipboardLimit = 1; });

    const auto store = openStore();

    EXPECT_EQ(ids(store->entries()), QList<QUuid>{kept.id});
    EXPECT_EQ(imageFiles(), QStringList{sharedName});
}

TEST_F(ClipboardStoreTest, ImageNamesFromTheFileNeverReachOutsideTheImageFolder) {
    const QStringList hostileNames{
        QStringLiteral("../x.png"),
        QStringLiteral("../../x.png"),
        QStringLiteral("Clipboard/../x.png"),
        QDir(home.path()).filePath(QStringLiteral("x.png")),
        QStringLiteral("..") + QStringLiteral("/") + QString(64, u'c') + QStringLiteral(".png"),
    };
    const QStringList victims{dataPath(QStringLiteral("x.png")),
                              QDir(home.path()).filePath(QStringLiteral("x.png")),
                              dataPath(QString(64, u'c') + QStringLiteral(".png"))};
    for (const QString& victim : victims) {
        ASSERT_TRUE(writeFile(victim, "not yours"));
    }
    QList<ClipboardEntry> records;
    for (const QString& name : hostileNames) {
        records.append(imageRecord(name, 60 + records.size()));
    }
    writeHistory(records);
    const auto store = openStore();
    ASSERT_EQ(store->entries().size(), hostileNames.size());
    for (const ClipboardEntry& entry : store->entries()) {
        EXPECT_FALSE(entry.imageFilename);
        EXPECT_FALSE(store->imageURL(entry));
    }

    // A caller's copy that names a hostile file is refused the same way.
    ClipboardEntry forged = store->entries().first();
    forged.imageFilename = QStringLiteral("../x.png");
    EXPECT_FALSE(store->imageURL(forged));
    store->deleteEntry(forged);
    for (const ClipboardEntry& entry : QList<ClipboardEntry>(store->entries())) {
        store->deleteEntry(entry);
    }

    EXPECT_TRUE(store->entries().isEmpty());
    for (const QString& victim : victims) {
        EXPECT_EQ(readFile(victim), QByteArray("not yours")) << victim.toStdString();
    }
}

TEST_F(ClipboardStoreTest, PublishesEveryChangeOfTheList) {
    const auto store = openStore();
    QList<qsizetype> sizes;
    QObject::connect(store.get(), &ClipboardStore::entriesChanged,
                     [&](const QList<ClipboardEntry>& entries) { sizes.append(entries.size()); });

    const auto first = store->recordText(QStringLiteral("one"));
    store->recordText(QStringLiteral("two"));
    store->deleteEntry(*first);

    EXPECT_EQ(sizes, (QList<qsizetype>{1, 2, 1}));
}

TEST(ClipboardContent, HashesAsLowerCaseHexSHA256) {
    EXPECT_EQ(ClipboardContent::hash("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(ClipboardContent::hash(QByteArray()).size(), 64);
}

TEST(ClipboardContent, FilePayloadIsTheStandardisedPathsJoinedByNul) {
    const struct {
        QList<QUrl> urls;
        QString payload;
    } cases[] = {
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))}, QStringLiteral("/tmp/a.txt")},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/./x/../a.txt")),
          QUrl::fromLocalFile(QStringLiteral("/b c"))},
         QStringLiteral("/tmp/a.txt") + QChar(u'\0') + QStringLiteral("/b c")},
        {{}, QString()},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ClipboardContent::canonicalFilePayload(test.urls), test.payload);
    }
}

TEST(ClipboardContent, RecordsOfDifferentKindsNeverShareAPayload) {
    ClipboardEntry text;
    text.kind = ClipboardEntryKind::text;
    text.text = QStringLiteral("/tmp/a.txt");
    ClipboardEntry files;
    files.kind = ClipboardEntryKind::files;
    files.fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))};
    ClipboardEntry sameFiles = files;
    sameFiles.fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/x/../a.txt"))};

    EXPECT_FALSE(ClipboardContent::hasSameOriginalPayload(text, files));
    EXPECT_TRUE(ClipboardContent::hasSameOriginalPayload(files, sameFiles));
    EXPECT_TRUE(ClipboardContent::hasSameOriginalPayload(text, text));
}

} // namespace
} // namespace corvalo
