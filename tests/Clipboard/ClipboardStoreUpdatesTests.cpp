#include "ClipboardStoreFixture.h"

#include <QFileInfo>

#include <atomic>

namespace corvalo {
namespace {

using corvalo::testing::pendingFiles;
using corvalo::testing::readJSONArray;
using corvalo::testing::waitFor;
using corvalo::testing::writeFile;

const QString mailText = QStringLiteral("Write to ana@example.com today");

ClipboardSemanticMetadata emailMetadata(const QString& catalogVersion = QStringLiteral("1"),
                                        const QString& category = QStringLiteral("contact.email")) {
    const SemanticCategoryID id = SemanticCategoryID::fromRawValue(category);
    return ClipboardSemanticMetadata{1,
                                     catalogVersion,
                                     QStringLiteral("test.analyzer"),
                                     QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC),
                                     {id},
                                     {{QStringLiteral("e1"), id, QStringLiteral("ana@example.com"),
                                       QStringLiteral("ana@example.com"), 0.9}}};
}

ClipboardSourceContext editorContext() {
    return *ClipboardSourceContext::normalized(QStringLiteral("Draft – Editor"),
                                               QStringLiteral("https://example.com/draft"));
}

class ClipboardStoreUpdatesTest : public ClipboardStoreTest {
protected:
    QStringList leftoverPendingFiles() const {
        return corvalo::testing::pendingFiles(home.dataFolder(), QStringLiteral("clipboard.json"));
    }
};

TEST_F(ClipboardStoreUpdatesTest, RecognitionStoresTextAndBarcodesOfAnImage) {
    const auto store = openStore();
    const QUuid id = store->recordImage(png('a'))->id;

    // A list that normalises to nothing is still a scan: the start-up pass skips the record.
    ASSERT_TRUE(store->updateOCR(
        id, OCRResult{QStringLiteral("Text"), std::nullopt,
                      QList<DetectedBarcode>{{QStringLiteral("  "), QStringLiteral("QR")}}}));
    EXPECT_EQ(store->entries().first().recognizedText, QStringLiteral("Text"));
    EXPECT_EQ(store->entries().first().detectedBarcodes, QList<DetectedBarcode>());
    EXPECT_FALSE(store->updateBarcodes(id, {{QStringLiteral("late"), QStringLiteral("EAN13")}}));

    // Recognition replaces the list; the start-up scan never does.
    const QList<DetectedBarcode> found{{QStringLiteral("4006381333931"), QStringLiteral("EAN13")}};
    ASSERT_TRUE(store->updateOCR(id, OCRResult{QStringLiteral("Text"), std::nullopt, found}));
    EXPECT_EQ(store->entries().first().detectedBarcodes, found);
    EXPECT_EQ(readJSONArray(historyPath()).first()[QStringLiteral("detectedBarcodes")].toArray().size(), 1);

    // Without a barcode list the stored one stays.
    ASSERT_TRUE(store->updateOCR(id, OCRResult{QStringLiteral("Other"), std::nullopt, std::nullopt}));
    EXPECT_EQ(store->entries().first().detectedBarcodes, found);
}

TEST_F(ClipboardStoreUpdatesTest, BarcodesOfTheStartUpScanAreStoredOnceAndOnlyWhenTheyFit) {
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 100; });
    const auto store = openStore();
    const QUuid image = store->recordImage(png('a', 40))->id;
    const QUuid text = store->recordText(QStringLiteral("text"))->id;

    EXPECT_FALSE(store->updateBarcodes(text, {}));
    EXPECT_FALSE(store->updateBarcodes(QUuid::createUuid(), {}));
    EXPECT_FALSE(
        store->updateBarcodes(image, {{QString(200, u'x'), QStringLiteral("QR")}})); // over the budget
    EXPECT_TRUE(store->updateBarcodes(image, {}));
    EXPECT_EQ(store->entries().at(1).detectedBarcodes, QList<DetectedBarcode>());
    EXPECT_FALSE(store->updateBarcodes(image, {{QStringLiteral("x"), QStringLiteral("QR")}}));
}

TEST_F(ClipboardStoreUpdatesTest, RecognitionOfADeletedRecordIsDropped) {
    const auto store = openStore();
    const ClipboardEntry image = *store->recordImage(png('a'));
    store->deleteEntry(image);
    const QUuid generation = store->persistenceGeneration();

    EXPECT_FALSE(store->updateOCR(image.id, OCRResult{QStringLiteral("late"), std::nullopt, std::nullopt}));
    EXPECT_EQ(store->persistenceGeneration(), generation);
}

TEST_F(ClipboardStoreUpdatesTest, ASemanticResultIsStoredOnlyWhileItsTokenIsCurrent) {
    const auto store = openStore();
    const ClipboardEntry entry = *store->recordText(mailText);
    const auto token = store->semanticAnalysisToken(entry);
    ASSERT_TRUE(token);
    EXPECT_FALSE(store->semanticAnalysisToken(*store->recordImage(png('a')))); // images get no analysis

    // Recording the image replaced the generation: the result is stale although its
    // record is still in the list.
    EXPECT_FALSE(store->updateSemanticMetadata(*token, emailMetadata()));
    EXPECT_FALSE(store->entries().at(1).semanticMetadata);

    const auto fresh = store->semanticAnalysisToken(store->entries().at(1));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(store->updateSemanticMetadata(*fresh, emailMetadata()));
    EXPECT_EQ(store->entries().at(1).semanticMetadata, emailMetadata());
    EXPECT_EQ(store->entries().at(1).semanticStorageBytes, *emailMetadata().encodedByteCount());
    EXPECT_TRUE(readJSONArray(historyPath()).at(1).toObject().contains(QStringLiteral("semanticMetadata")));
    // A stored result is itself a change that makes earlier tokens stale.
    EXPECT_FALSE(store->updateSemanticMetadata(*fresh, emailMetadata()));
}

TEST_F(ClipboardStoreUpdatesTest, SemanticResultsOfAnotherCatalogueOrUnknownCategoriesAreRefused) {
    const auto store = openStore();
    const QUuid id = store->recordText(mailText)->id;
    const struct {
        const char* description;
        ClipboardSemanticMetadata metadata;
    } refused[] = {
        {"another catalogue version", emailMetadata(QStringLiteral("2"))},
        {"a category the catalogue does not know",
         emailMetadata(QStringLiteral("1"), QStringLiteral("shoe.size"))},
        {"a value the text does not contain",
         [] {
             auto metadata = emailMetadata();
             metadata.extractedEntities.first().value = QStringLiteral("bob@example.com");
             return metadata;
         }()},
    };
    for (const auto& test : refused) {
        EXPECT_FALSE(store->updateSemanticMetadata(id, test.metadata)) << test.description;
        EXPECT_FALSE(store->entries().first().semanticMetadata) << test.description;
    }
}

TEST_F(ClipboardStoreUpdatesTest, ASemanticResultMustFitTheBudgetUnlessItShrinksTheRecord) {
    const qint64 textBytes = mailText.toUtf8().size();
    changeSettings([&](AppSettings& s) { s.storageBudgetBytes = textBytes + 10; });
    const auto store = openStore();
    const QUuid id = store->recordText(mailText)->id;

    EXPECT_FALSE(store->updateSemanticMetadata(id, emailMetadata()));

    changeSettings([](AppSettings& s) { s.storageBudgetBytes = qint64{1} << 30; });
    ASSERT_TRUE(store->updateSemanticMetadata(id, emailMetadata()));
    // Now over the budget: removing the tags makes the record smaller and is allowed.
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 1; });
    EXPECT_TRUE(store->updateSemanticMetadata(id, std::nullopt));
    EXPECT_EQ(store->entries().first().semanticStorageBytes, 0);
}

TEST_F(ClipboardStoreUpdatesTest, ASemanticResultThatCannotBeSavedIsRolledBack) {
    const auto store = openStore();
    const ClipboardEntry entry = *store->recordText(mailText);
    const auto token = store->semanticAnalysisToken(entry);
    const QUuid generation = store->semanticAnalysisGeneration();
    store->waitForSaves();
    ASSERT_TRUE(QFile::remove(historyPath()));
    ASSERT_TRUE(writeFile(QDir(historyPath()).filePath(QStringLiteral("occupied")), "x"));

    EXPECT_FALSE(store->updateSemanticMetadata(*token, emailMetadata()));

    EXPECT_EQ(store->entries().first(), entry);
    EXPECT_EQ(store->semanticAnalysisGeneration(), generation);
}

TEST_F(ClipboardStoreUpdatesTest, WithoutSavingNoAnalysisIsOfferedButRecognitionStillApplies) {
    ASSERT_TRUE(writeFile(imageFolder(), "not a folder")); // no image folder: nothing is saved
    const auto store = openStore();
    const ClipboardEntry entry = *store->recordText(mailText);

    EXPECT_FALSE(store->semanticAnalysisToken(entry));
    EXPECT_FALSE(store->updateSemanticMetadata(entry.id, emailMetadata()));
    EXPECT_TRUE(store->updateOCR(entry.id, OCRResult{QStringLiteral("seen"), std::nullopt, std::nullopt}));
    EXPECT_EQ(store->entries().first().recognizedText, QStringLiteral("seen"));
    EXPECT_FALSE(
        waitFor(store->updateSourceContext(entry.id, editorContext(), [] { return true; })).result());
    EXPECT_FALSE(QFile::exists(historyPath()));
}

TEST_F(ClipboardStoreUpdatesTest, ASourceContextIsCommittedAndPublishedAfterItsFileIsInPlace) {
    const auto store = openStore();
    const QUuid id = store->recordText(QStringLiteral("copied"))->id;
    const QUuid generation = store->persistenceGeneration();
    const QUuid semanticGeneration = store->semanticAnalysisGeneration();

    QFuture<bool> update = store->updateSourceContext(id, editorContext(), [] { return true; });
    EXPECT_FALSE(store->entries().first().sourceContext); // not before the commit

    EXPECT_TRUE(waitFor(update).result());
    EXPECT_EQ(store->entries().first().sourceContext, editorContext());
    EXPECT_NE(store->persistenceGeneration(), generation);
    EXPECT_EQ(store->semanticAnalysisGeneration(), semanticGeneration);
    EXPECT_EQ(readJSONArray(historyPath()).first()[QStringLiteral("sourceContext")].toObject(),
              editorContext().toJson());
    EXPECT_EQ(corvalo::testing::permissions(historyPath()), 0600);
    EXPECT_TRUE(leftoverPendingFiles().isEmpty());
}

// The saves after a committed context copy the records from the file the context was
// committed in (a huge text is not encoded again), and write exactly what a fresh
// encoding of the list writes.
TEST_F(ClipboardStoreUpdatesTest, SavesAfterACommittedContextWriteWhatAFreshEncodingWrites) {
    const auto store = openStore();
    QString huge;
    while (huge.size() < 600'000) {
        huge += QStringLiteral("a long copy \"quoted\"\t caf\u00e9 \u65e5\u672c ") +
                QString::fromUcs4(U"\U0001F600") + QChar(0xD800) + u'\n';
    }
    store->recordText(huge);
    const QUuid id = store->recordText(QStringLiteral("copied"))->id;
    ASSERT_TRUE(waitFor(store->updateSourceContext(id, editorContext(), [] { return true; })).result());
    store->recordText(QStringLiteral("a later copy"));
    store->promote(store->entries().at(2));

    const QList<ClipboardEntry> entries(store->entries().cbegin(), store->entries().cend());
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(2).sourceContext, editorContext());
    EXPECT_EQ(readFile(historyPath()), *JSONFile::encode(RecordListFile<ClipboardEntry>::encode(entries)));
}

TEST_F(ClipboardStoreUpdatesTest, APreparedContextIsDroppedWhenAnythingChangedMeanwhile) {
    struct Interference {
        const char* description;
        std::function<void(ClipboardStore&)> apply;
    };
    const Interference interferences[] = {
        {"another copy saved the list",
         [](ClipboardStore& store) { store.recordText(QStringLiteral("a newer copy")); }},
        {"source-context capture switched off and on again",
         [this](ClipboardStore&) {
             changeSettings([](AppSettings& s) { s.captureSourceContext = false; });
             changeSettings([](AppSettings& s) { s.captureSourceContext = true; });
         }},
        {"the budget no longer allows it",
         [this](ClipboardStore&) { changeSettings([](AppSettings& s) { s.storageBudgetBytes = 8; }); }},
    };
    for (const Interference& interference : interferences) {
        SCOPED_TRACE(interference.description);
        const auto store = openStore();
        const QUuid id = store->recordText(QStringLiteral("copied"))->id;

        QFuture<bool> update = store->updateSourceContext(id, editorContext(), [] { return true; });
        interference.apply(*store); // before the prepared file comes back

        EXPECT_FALSE(waitFor(update).result());
        for (const ClipboardEntry& entry : store->entries()) {
            EXPECT_FALSE(entry.sourceContext);
        }
        EXPECT_FALSE(
            readJSONArray(historyPath()).first().toObject().contains(QStringLiteral("sourceContext")));
        EXPECT_TRUE(leftoverPendingFiles().isEmpty());
        changeSettings([](AppSettings& s) { s = AppSettings{}; });
    }
}

TEST_F(ClipboardStoreUpdatesTest, ACaptureThatIsNoLongerCurrentIsNotCommitted) {
    const auto store = openStore();
    const QUuid id = store->recordText(QStringLiteral("copied"))->id;
    bool current = true;

    QFuture<bool> update = store->updateSourceContext(id, editorContext(), [&] { return current; });
    current = false;

    EXPECT_FALSE(waitFor(update).result());
    EXPECT_FALSE(store->entries().first().sourceContext);
    EXPECT_TRUE(leftoverPendingFiles().isEmpty());
}

TEST_F(ClipboardStoreUpdatesTest, ASourceContextIsPreparedOnlyForTextWithTheSettingOn) {
    std::atomic<int> prepared = 0;
    const auto store = openStore([&](const QString& path, const AtomicFile::Producer& document) {
        ++prepared;
        return ClipboardStore::defaultPrepareContextSave()(path, document);
    });
    const QUuid image = store->recordImage(png('a'))->id;
    const QUuid text = store->recordText(QStringLiteral("copied"))->id;
    const auto always = [] { return true; };

    EXPECT_FALSE(waitFor(store->updateSourceContext(image, editorContext(), always)).result());
    EXPECT_FALSE(waitFor(store->updateSourceContext(QUuid::createUuid(), editorContext(), always)).result());
    EXPECT_FALSE(waitFor(store->updateSourceContext(text, editorContext(), [] { return false; })).result());
    changeSettings([](AppSettings& s) { s.captureSourceContext = false; });
    EXPECT_FALSE(waitFor(store->updateSourceContext(text, editorContext(), always)).result());
    EXPECT_EQ(prepared, 0);
}

TEST_F(ClipboardStoreUpdatesTest, AContextWhosePendingFileCouldNotBePreparedIsDropped) {
    const auto store = openStore([](const QString&, const AtomicFile::Producer&) { return std::nullopt; });
    const QUuid id = store->recordText(QStringLiteral("copied"))->id;

    EXPECT_FALSE(waitFor(store->updateSourceContext(id, editorContext(), [] { return true; })).result());
    EXPECT_FALSE(store->entries().first().sourceContext);
}

TEST_F(ClipboardStoreUpdatesTest, OfSeveralContextsInFlightOnlyTheFirstCommits) {
    const auto store = openStore();
    const QUuid first = store->recordText(QStringLiteral("first"))->id;
    const QUuid second = store->recordText(QStringLiteral("second"))->id;

    QFuture<bool> a = store->updateSourceContext(first, editorContext(), [] { return true; });
    QFuture<bool> b = store->updateSourceContext(second, editorContext(), [] { return true; });

    const int committed = int(waitFor(a).result()) + int(waitFor(b).result());
    EXPECT_EQ(committed, 1);
    EXPECT_TRUE(leftoverPendingFiles().isEmpty());
}

} // namespace
} // namespace corvalo
