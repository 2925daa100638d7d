#include "Models/ClipboardEntry.h"
#include "Models/ClipboardSemanticMetadata.h"
#include "Models/CompactJSONWriter.h"
#include "Models/SemanticCatalog.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace corvalo;

namespace {

using ID = SemanticCategoryID;

const QDateTime analysisTime(QDate(2025, 1, 31), QTime(9, 15, 0), Qt::UTC);

ClipboardSemanticEntity entity(const QString& id, ID category, const QString& value, const QString& excerpt,
                               double confidence = 0.9) {
    return {id, category, value, excerpt, confidence};
}

ClipboardSemanticMetadata metadata(QList<ID> categories, QList<ClipboardSemanticEntity> entities) {
    return {1,
            QStringLiteral("1"),
            QStringLiteral("test.analyzer"),
            analysisTime,
            std::move(categories),
            std::move(entities)};
}

ClipboardEntry textEntry(std::optional<QString> text, std::optional<QString> recognizedText = std::nullopt) {
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = ClipboardEntryKind::text;
    entry.contentHash = QStringLiteral("hash");
    entry.createdAt = analysisTime;
    entry.text = std::move(text);
    entry.recognizedText = std::move(recognizedText);
    return entry;
}

} // namespace

TEST(SemanticCategoryID, RawValuesMatchExactlyOrBecomeUnknown) {
    const QStringList named{"person.name",        "person.name.full",      "person.name.family",
                            "person.name.given",  "organization.name",     "contact.email",
                            "contact.phone",      "address.postal",        "address.postal-code",
                            "identifier.booking", "identifier.order",      "identifier.tracking",
                            "identifier.invoice", "identifier.membership", "identifier.account"};
    for (int i = 0; i < named.size(); ++i) {
        const ID id = ID::fromRawValue(named.at(i));
        EXPECT_EQ(id.named(), static_cast<ID::Named>(i));
        EXPECT_EQ(ID(static_cast<ID::Named>(i)).rawValue(), named.at(i));
    }
    EXPECT_EQ(ID::fromRawValue(QStringLiteral("person.name")), ID(ID::personName));

    for (const QString& other : {QStringLiteral("Person.Name"), QStringLiteral("person.name "), QString(),
                                 QStringLiteral("custom.thing")}) {
        const ID id = ID::fromRawValue(other);
        EXPECT_TRUE(id.isUnknown()) << other.toStdString();
        EXPECT_EQ(id.rawValue(), other);
        EXPECT_EQ(id.toJson(), QJsonValue(other));
        EXPECT_EQ(*ID::fromJson(id.toJson()), id);
        EXPECT_FALSE(SemanticCatalog::category(id));
    }
    EXPECT_FALSE(ID::fromJson(QJsonValue(3)));

    // Canonically equivalent identifiers are one identifier, each written as given.
    const ID composed = ID::fromRawValue(QStringLiteral("caf\u00e9"));
    const ID decomposed = ID::fromRawValue(QStringLiteral("cafe\u0301"));
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    EXPECT_EQ(decomposed.rawValue(), QStringLiteral("cafe\u0301"));
}

TEST(SemanticCatalog, HasFifteenRowsInIdentifierOrder) {
    const auto& rows = SemanticCatalog::categories();
    ASSERT_EQ(rows.size(), 15);
    for (int i = 0; i < rows.size(); ++i) {
        const ID id(static_cast<ID::Named>(i));
        EXPECT_EQ(rows.at(i).id, id);
        EXPECT_EQ(SemanticCatalog::category(id), rows.at(i));
    }
    EXPECT_EQ(rows.at(0).aliases, (QStringList{QStringLiteral("name"), QStringLiteral("person name"),
                                               QStringLiteral("名前"), QStringLiteral("氏名")}));
    EXPECT_TRUE(rows.at(8).isAutoSnippetEligible);  // postal code
    EXPECT_FALSE(rows.at(9).isAutoSnippetEligible); // booking identifier
    EXPECT_EQ(rows.at(11).aliases.last(), QStringLiteral("お問い合わせ番号"));
}

TEST(SemanticCatalog, AliasesMatchWholePhrasesFoldedForCaseDiacriticsAndWidth) {
    const struct {
        QString phrase;
        QSet<ID> expected;
    } cases[] = {
        {QStringLiteral("  Zip CODE \n"), {ID::postalCode}},
        {QStringLiteral("ＴＥＬ"), {ID::phone}},
        {QStringLiteral("PHONE"), {ID::phone}},
        {QStringLiteral("Émail"), {ID::email}},
        {QStringLiteral("ｅ－ｍａｉｌ"), {ID::email}},
        {QStringLiteral("アドレス"), {ID::email, ID::postalAddress}},
        {QStringLiteral("ｱﾄﾞﾚｽ"), {ID::email, ID::postalAddress}},
        {QStringLiteral("address"), {ID::email, ID::postalAddress}},
        {QStringLiteral("氏名"), {ID::personName, ID::personFullName}},
        {QStringLiteral("お問い合わせ番号"), {ID::trackingIdentifier}},
        {QStringLiteral("phone number"), {}},
        {QStringLiteral("phon"), {}},
        {QString(), {}},
        {QStringLiteral(" \t"), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SemanticCatalog::categoryIDs(c.phrase), c.expected) << c.phrase.toStdString();
    }
}

TEST(SemanticMetadata, CatalogueVersionMustReadAsAnIntegerFrom1To1024) {
    for (const char* good : {"1", "+1", "01", "0001", "+7", "1024"}) {
        EXPECT_TRUE(ClipboardSemanticMetadata::hasPositiveCatalogVersion(QString::fromLatin1(good))) << good;
    }
    const QString sixtyFiveDigits = QString(64, u'0') + QStringLiteral("1");
    for (const QString& bad :
         {QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("1025"), QStringLiteral("1.0"),
          QStringLiteral(" 1"), QStringLiteral("1 "), QStringLiteral("one"), QString(), QStringLiteral("+"),
          QStringLiteral("１"), sixtyFiveDigits, QStringLiteral("99999999999999999999999")}) {
        EXPECT_FALSE(ClipboardSemanticMetadata::hasPositiveCatalogVersion(bad)) << bad.toStdString();
    }
    EXPECT_TRUE(
        ClipboardSemanticMetadata::hasPositiveCatalogVersion(QString(63, u'0') + QStringLiteral("1")));
}

TEST(SemanticMetadata, EncodesCompactlyAndReadsBackEqual) {
    const auto record = metadata({ID::phone, ID::fromRawValue(QStringLiteral("custom"))},
                                 {entity(QStringLiteral("e1"), ID::phone, QStringLiteral("03/1234"),
                                         QStringLiteral("tel 03/1234"), 0.5)});
    const QByteArray expected =
        R"({"analyzedAt":"2025-01-31T09:15:00Z","analyzerIdentifier":"test.analyzer","canonicalCategoryIDs":)"
        R"(["contact.phone","custom"],"catalogVersion":"1","extractedEntities":[{"categoryID":"contact.phone",)"
        R"("confidence":0.5,"id":"e1","sourceExcerpt":"tel 03\/1234","value":"03\/1234"}],"schemaVersion":1})";
    EXPECT_EQ(CompactJSONWriter::write(record.toJson()), expected);
    EXPECT_EQ(record.encodedByteCount(), expected.size());

    const QByteArray pretty = QJsonDocument(record.toJson()).toJson();
    EXPECT_EQ(*ClipboardSemanticMetadata::fromJson(QJsonDocument::fromJson(pretty).object()), record);
    EXPECT_EQ(qHash(*ClipboardSemanticMetadata::fromJson(record.toJson())), qHash(record));
}

TEST(SemanticMetadata, EveryKeyIsRequiredWithItsType) {
    const QJsonObject valid =
        metadata({ID::phone},
                 {entity(QStringLiteral("e"), ID::phone, QStringLiteral("1"), QStringLiteral("1"))})
            .toJson();
    ASSERT_TRUE(ClipboardSemanticMetadata::fromJson(valid));
    const struct {
        QString key;
        QJsonValue replacement;
    } cases[] = {
        {QStringLiteral("schemaVersion"), QJsonValue()},
        {QStringLiteral("schemaVersion"), 1.5},
        {QStringLiteral("schemaVersion"), QStringLiteral("1")},
        {QStringLiteral("catalogVersion"), 1},
        {QStringLiteral("analyzerIdentifier"), QJsonValue()},
        {QStringLiteral("analyzedAt"), QStringLiteral("yesterday")},
        {QStringLiteral("canonicalCategoryIDs"), QJsonArray{1}},
        {QStringLiteral("canonicalCategoryIDs"), QStringLiteral("contact.phone")},
        {QStringLiteral("extractedEntities"), QJsonArray{QJsonObject{}}},
    };
    for (const auto& c : cases) {
        QJsonObject object = valid;
        object.insert(c.key, c.replacement);
        EXPECT_FALSE(ClipboardSemanticMetadata::fromJson(object)) << c.key.toStdString();
        object.remove(c.key);
        EXPECT_FALSE(ClipboardSemanticMetadata::fromJson(object)) << c.key.toStdString();
    }

    const QJsonObject validEntity =
        valid.value(QStringLiteral("extractedEntities")).toArray().at(0).toObject();
    for (const QString& key : validEntity.keys()) {
        QJsonObject missing = validEntity;
        missing.remove(key);
        EXPECT_FALSE(ClipboardSemanticEntity::fromJson(missing)) << key.toStdString();
        QJsonObject wrongType = validEntity;
        wrongType.insert(key, QJsonArray());
        EXPECT_FALSE(ClipboardSemanticEntity::fromJson(wrongType)) << key.toStdString();
    }
}

// A metadata record that passes the check against its entry, changed one way at a time.
class StructuralCheck : public ::testing::Test {
protected:
    ClipboardEntry entry =
        textEntry(QStringLiteral("Call Tanaka at 090-1234-5678 or mail tanaka@example.com"),
                  QStringLiteral("Order 12345"));
    ClipboardSemanticMetadata record =
        metadata({ID::phone, ID::email, ID::orderIdentifier},
                 {entity(QStringLiteral("p"), ID::phone, QStringLiteral("090-1234-5678"),
                         QStringLiteral("at 090-1234")),
                  entity(QStringLiteral("m"), ID::email, QStringLiteral("tanaka@example.com"),
                         QStringLiteral("mail tanaka")),
                  entity(QStringLiteral("o"), ID::orderIdentifier, QStringLiteral("12345"),
                         QStringLiteral("Order 12345"), 1.0)});

    bool passes(const std::function<void(ClipboardSemanticMetadata&, ClipboardEntry&)>& change) {
        ClipboardSemanticMetadata changed = record;
        ClipboardEntry changedEntry = entry;
        change(changed, changedEntry);
        return changed.structurallySafeForLoad(changedEntry);
    }
};

TEST_F(StructuralCheck, AcceptsVersionsIdentifiersAndCountsWithinTheirLimits) {
    using Change = std::function<void(ClipboardSemanticMetadata&, ClipboardEntry&)>;
    const auto categories = [](int count) {
        QList<ID> ids;
        for (int i = 0; i < count; ++i) {
            ids.append(ID::fromRawValue(QStringLiteral("custom.%1").arg(i)));
        }
        return ids;
    };
    const auto entities = [](int count) {
        QList<ClipboardSemanticEntity> list;
        for (int i = 0; i < count; ++i) {
            list.append(
                entity(QString::number(i), ID::phone, QStringLiteral("090"), QStringLiteral("at 090")));
        }
        return list;
    };
    const struct {
        const char* description;
        Change change;
        bool expected;
    } cases[] = {
        {"unchanged", [](auto&, auto&) {}, true},
        {"schema 1024", [](auto& m, auto&) { m.schemaVersion = 1024; }, true},
        {"schema 0", [](auto& m, auto&) { m.schemaVersion = 0; }, false},
        {"schema 1025", [](auto& m, auto&) { m.schemaVersion = 1025; }, false},
        {"catalogue +1", [](auto& m, auto&) { m.catalogVersion = QStringLiteral("+1"); }, true},
        {"catalogue 0", [](auto& m, auto&) { m.catalogVersion = QStringLiteral("0"); }, false},
        {"analyser 128 bytes", [](auto& m, auto&) { m.analyzerIdentifier = QString(128, u'a'); }, true},
        {"analyser 129 bytes", [](auto& m, auto&) { m.analyzerIdentifier = QString(129, u'a'); }, false},
        {"analyser 43 three-byte characters",
         [](auto& m, auto&) { m.analyzerIdentifier = QString(43, QChar(0x6771)); }, false},
        {"analyser empty", [](auto& m, auto&) { m.analyzerIdentifier.clear(); }, false},
        {"16 categories", [&](auto& m, auto&) { m.canonicalCategoryIDs += categories(13); }, true},
        {"17 categories", [&](auto& m, auto&) { m.canonicalCategoryIDs += categories(14); }, false},
        {"repeated category", [](auto& m, auto&) { m.canonicalCategoryIDs.append(ID::phone); }, false},
        {"canonically equal categories",
         [](auto& m, auto&) {
             m.canonicalCategoryIDs.append(ID::fromRawValue(QStringLiteral("caf\u00e9")));
             m.canonicalCategoryIDs.append(ID::fromRawValue(QStringLiteral("cafe\u0301")));
         },
         false},
        {"no categories, one entity",
         [](auto& m, auto&) {
             m.canonicalCategoryIDs.clear();
             m.extractedEntities = {m.extractedEntities.first()};
         },
         false},
        {"no categories, no entities",
         [](auto& m, auto&) {
             m.canonicalCategoryIDs.clear();
             m.extractedEntities.clear();
         },
         true},
        {"unknown category of 64 bytes",
         [](auto& m, auto&) { m.canonicalCategoryIDs.append(ID::fromRawValue(QString(64, u'c'))); }, true},
        {"category of 65 bytes",
         [](auto& m, auto&) { m.canonicalCategoryIDs.append(ID::fromRawValue(QString(65, u'c'))); }, false},
        {"empty category", [](auto& m, auto&) { m.canonicalCategoryIDs.append(ID::fromRawValue(QString())); },
         false},
        {"entity category not listed",
         [](auto& m, auto&) { m.extractedEntities[0].categoryID = ID::postalCode; }, false},
        {"32 entities",
         [&](auto& m, auto&) {
             m.canonicalCategoryIDs = {ID::phone};
             m.extractedEntities = entities(32);
         },
         true},
        {"33 entities",
         [&](auto& m, auto&) {
             m.canonicalCategoryIDs = {ID::phone};
             m.extractedEntities = entities(33);
         },
         false},
        {"repeated entity id", [](auto& m, auto&) { m.extractedEntities[1].id = QStringLiteral("p"); },
         false},
        {"entity id of 129 bytes", [](auto& m, auto&) { m.extractedEntities[0].id = QString(129, u'i'); },
         false},
        {"empty entity id", [](auto& m, auto&) { m.extractedEntities[0].id.clear(); }, false},
        {"empty value", [](auto& m, auto&) { m.extractedEntities[0].value.clear(); }, false},
        {"value only in the recognised text",
         [](auto& m, auto&) { m.extractedEntities[0].value = QStringLiteral("Order"); }, true},
        {"value in neither text",
         [](auto& m, auto&) { m.extractedEntities[0].value = QStringLiteral("080"); }, false},
        {"value differs in letter case",
         [](auto& m, auto&) { m.extractedEntities[1].value = QStringLiteral("TANAKA@example.com"); }, false},
        {"excerpt in neither text",
         [](auto& m, auto&) { m.extractedEntities[0].sourceExcerpt = QStringLiteral("nowhere"); }, false},
        {"value and excerpt in different texts",
         [](auto& m, auto&) { m.extractedEntities[2].sourceExcerpt = QStringLiteral("Call"); }, true},
        {"no texts at all",
         [](auto&, auto& e) {
             e.text.reset();
             e.recognizedText.reset();
         },
         false},
        {"confidence 0", [](auto& m, auto&) { m.extractedEntities[0].confidence = 0.0; }, true},
        {"confidence -0", [](auto& m, auto&) { m.extractedEntities[0].confidence = -0.0; }, true},
        {"confidence 1.0000001", [](auto& m, auto&) { m.extractedEntities[0].confidence = 1.0000001; },
         false},
        {"confidence -0.01", [](auto& m, auto&) { m.extractedEntities[0].confidence = -0.01; }, false},
        {"confidence NaN",
         [](auto& m, auto&) { m.extractedEntities[0].confidence = std::numeric_limits<double>::quiet_NaN(); },
         false},
        {"confidence infinite",
         [](auto& m, auto&) { m.extractedEntities[0].confidence = std::numeric_limits<double>::infinity(); },
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(passes(c.change), c.expected) << c.description;
    }
}

TEST_F(StructuralCheck, NoCategoriesAndNoEntitiesPassEvenWithoutTexts) {
    EXPECT_TRUE(passes([](auto& m, auto& e) {
        m.canonicalCategoryIDs.clear();
        m.extractedEntities.clear();
        e.text.reset();
        e.recognizedText.reset();
    }));
}

TEST_F(StructuralCheck, SearchesTextsUpToCanonicalEquivalenceAndWholeCharacters) {
    entry.text = QStringLiteral("Cafe\u0301 Tokyo"); // decomposed é
    record = metadata({ID::organizationName},
                      {entity(QStringLiteral("o"), ID::organizationName, QStringLiteral("Caf\u00e9"),
                              QStringLiteral("Caf\u00e9 Tokyo"))});
    EXPECT_TRUE(record.structurallySafeForLoad(entry));
    // "Cafe" stops in the middle of the accented character.
    record.extractedEntities[0].value = QStringLiteral("Cafe");
    EXPECT_FALSE(record.structurallySafeForLoad(entry));
}

TEST_F(StructuralCheck, TheEncodedSizeLimitIs16384BytesInclusive) {
    // Entities whose excerpts are long stretches of the text, the last one sized to land
    // exactly on the limit.
    const QString filler(1024, u'x');
    entry.text = filler;
    entry.recognizedText.reset();
    record.canonicalCategoryIDs = {ID::orderIdentifier};
    record.extractedEntities.clear();
    for (int i = 0; i < 16; ++i) {
        record.extractedEntities.append(
            entity(QString::number(i), ID::orderIdentifier, QStringLiteral("x"), filler.left(900)));
    }
    record.extractedEntities.append(
        entity(QStringLiteral("last"), ID::orderIdentifier, QStringLiteral("x"), QStringLiteral("x")));
    const qint64 base = *record.encodedByteCount();
    ASSERT_LT(base, 16384);
    ASSERT_GT(base, 16384 - 1000);
    record.extractedEntities.last().sourceExcerpt = filler.left(1 + 16384 - base);
    ASSERT_EQ(record.encodedByteCount(), 16384);
    EXPECT_TRUE(record.structurallySafeForLoad(entry));
    record.extractedEntities.last().sourceExcerpt.append(u'x');
    ASSERT_EQ(record.encodedByteCount(), 16385);
    EXPECT_FALSE(record.structurallySafeForLoad(entry));
}

TEST(SemanticMetadata, NonFiniteConfidenceHasNoEncodedSize) {
    auto record =
        metadata({ID::phone}, {entity(QStringLiteral("p"), ID::phone, QStringLiteral("1"),
                                      QStringLiteral("1"), std::numeric_limits<double>::quiet_NaN())});
    EXPECT_FALSE(record.encodedByteCount());
}
