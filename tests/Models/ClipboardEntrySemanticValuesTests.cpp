#include "Models/ClipboardEntry.h"
#include "Models/ClipboardEntrySemanticValues.h"

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

using ID = SemanticCategoryID;

struct Tag {
    ID category;
    QString value;
};

// A text record tagged with the given values, entity identifiers e0, e1, ... in order.
ClipboardEntry tagged(const QList<Tag>& tags, QList<ID> categories = {}) {
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = ClipboardEntryKind::text;
    entry.text = QStringLiteral("text");
    ClipboardSemanticMetadata metadata{
        1, QStringLiteral("1"), QStringLiteral("analyzer"), QDateTime::currentDateTimeUtc(), categories, {}};
    for (qsizetype i = 0; i < tags.size(); ++i) {
        metadata.extractedEntities.append(
            {QStringLiteral("e%1").arg(i), tags.at(i).category, tags.at(i).value, tags.at(i).value, 0.9});
        if (!metadata.canonicalCategoryIDs.contains(tags.at(i).category)) {
            metadata.canonicalCategoryIDs.append(tags.at(i).category);
        }
    }
    entry.semanticMetadata = metadata;
    return entry;
}

QStringList values(const QList<ClipboardSemanticEntity>& entities) {
    QStringList list;
    for (const ClipboardSemanticEntity& entity : entities) {
        list.append(entity.value);
    }
    return list;
}

} // namespace

TEST(SemanticSearch, EntitiesOfTheWantedCategoriesSortByCategoryValueAndIdentifier) {
    const ClipboardEntry entry = tagged({{ID::phone, QStringLiteral("090")},
                                         {ID::email, QStringLiteral("a@x.y")},
                                         {ID::phone, QStringLiteral("03")},
                                         {ID::postalCode, QStringLiteral("100-0001")},
                                         {ID::phone, QStringLiteral("03")}});
    const auto entities = entry.semanticSearchEntities({ID::phone, ID::email});
    EXPECT_EQ(values(entities), (QStringList{"a@x.y", "03", "03", "090"}));
    EXPECT_EQ(entities.at(1).id, QStringLiteral("e2")); // equal values order by identifier
    EXPECT_EQ(entities.at(2).id, QStringLiteral("e4"));

    EXPECT_EQ(entry.semanticSearchCopyValues({ID::phone, ID::email}), (QStringList{"a@x.y", "03", "090"}));
    EXPECT_EQ(entry.semanticSearchDisplayValues({ID::phone, ID::email}), (QStringList{"a@x.y", "03"}));
}

TEST(SemanticSearch, UnusableMetadataGivesNothing) {
    const ClipboardEntry usable = tagged({{ID::phone, QStringLiteral("090")}});
    ASSERT_EQ(usable.semanticSearchEntities({ID::phone}).size(), 1);

    ClipboardEntry schemaTwo = usable;
    schemaTwo.semanticMetadata->schemaVersion = 2;
    ClipboardEntry catalogueZeroOne = usable;
    catalogueZeroOne.semanticMetadata->catalogVersion = QStringLiteral("01");
    ClipboardEntry listsUnknown = usable;
    listsUnknown.semanticMetadata->canonicalCategoryIDs.append(ID::fromRawValue(QStringLiteral("custom")));
    ClipboardEntry entityNotListed = usable;
    entityNotListed.semanticMetadata->extractedEntities.append(
        {QStringLiteral("x"), ID::email, QStringLiteral("a@b.c"), QStringLiteral("a@b.c"), 1});
    ClipboardEntry withoutMetadata = usable;
    withoutMetadata.semanticMetadata.reset();

    for (const ClipboardEntry& entry :
         {schemaTwo, catalogueZeroOne, listsUnknown, entityNotListed, withoutMetadata}) {
        EXPECT_TRUE(entry.semanticSearchEntities({ID::phone, ID::email}).isEmpty());
        EXPECT_TRUE(entry.semanticSearchDisplayValues({ID::phone}).isEmpty());
        EXPECT_TRUE(entry.semanticSearchCopyValues({ID::phone}).isEmpty());
    }
    EXPECT_TRUE(usable.semanticSearchEntities({}).isEmpty());
    EXPECT_TRUE(usable.semanticSearchCopyValues({}).isEmpty());
}

TEST(SemanticSearch, DisplayValuesTakeOnePerCategoryNoRepeatsAtMostTwo) {
    // e-mail A, phone A, phone B: the phone category is used up by its repeated value.
    const ClipboardEntry repeated = tagged({{ID::email, QStringLiteral("A")},
                                            {ID::phone, QStringLiteral("A")},
                                            {ID::phone, QStringLiteral("B")}});
    EXPECT_EQ(repeated.semanticSearchDisplayValues({ID::email, ID::phone}), QStringList{"A"});
    EXPECT_EQ(repeated.semanticSearchCopyValues({ID::email, ID::phone}), (QStringList{"A", "B"}));

    const ClipboardEntry many = tagged({{ID::email, QStringLiteral("m")},
                                        {ID::phone, QStringLiteral("p1")},
                                        {ID::phone, QStringLiteral("p2")},
                                        {ID::orderIdentifier, QStringLiteral("o")}});
    const QSet<ID> all{ID::email, ID::phone, ID::orderIdentifier};
    EXPECT_EQ(many.semanticSearchDisplayValues(all), (QStringList{"m", "p1"}));
    EXPECT_EQ(many.semanticSearchCopyValues(all), (QStringList{"m", "p1", "p2", "o"}));

    // Canonically equivalent values are the same value.
    const ClipboardEntry accents =
        tagged({{ID::email, QStringLiteral("caf\u00e9")}, {ID::phone, QStringLiteral("cafe\u0301")}});
    EXPECT_EQ(accents.semanticSearchCopyValues({ID::email, ID::phone}),
              QStringList{QStringLiteral("caf\u00e9")});
}

TEST(SemanticCopyValues, PostalAddressesLoseALeadingPostalCode) {
    const struct {
        QString address;
        QStringList postalCodes;
        QString expected;
    } cases[] = {
        {QStringLiteral("〒100-0001 東京都千代田区"), {}, QStringLiteral("東京都千代田区")},
        {QStringLiteral("〒\u3000１００－０００１ 東京都千代田区"), {}, QStringLiteral("東京都千代田区")},
        {QStringLiteral("  100-0001、東京都 "), {}, QStringLiteral("東京都")},
        {QStringLiteral("100‐0001：東京都"), {}, QStringLiteral("東京都")},
        {QStringLiteral("100-00012 東京都"), {}, QStringLiteral("100-00012 東京都")},
        {QStringLiteral("100-0001-2 東京都"), {}, QStringLiteral("100-0001-2 東京都")},
        {QStringLiteral("100-00012 東京都"), {QStringLiteral("100-00012")}, QStringLiteral("東京都")},
        {QStringLiteral("〒100-0001"), {QStringLiteral("100-0001")}, QStringLiteral("〒100-0001")},
        {QStringLiteral("〒1000001 Tokyo"), {QStringLiteral("1000001")}, QStringLiteral("Tokyo")},
        {QStringLiteral("〒1000001 Tokyo"), {}, QStringLiteral("〒1000001 Tokyo")},
        {QStringLiteral("1234 Main St"),
         {QStringLiteral("123"), QStringLiteral("1234")},
         QStringLiteral("Main St")},
        {QStringLiteral("12345 Main St"),
         {QStringLiteral("123"), QStringLiteral("1234")},
         QStringLiteral("12345 Main St")},
        {QStringLiteral("123-Main St"), {QStringLiteral("123")}, QStringLiteral("123-Main St")},
        {QStringLiteral(" 123 , Main St "), {QStringLiteral("123")}, QStringLiteral("Main St")},
        {QStringLiteral("Main St 123"), {QStringLiteral("123")}, QStringLiteral("Main St 123")},
    };
    for (const auto& c : cases) {
        QList<Tag> tags{{ID::postalAddress, c.address}};
        for (const QString& code : c.postalCodes) {
            tags.append({ID::postalCode, code});
        }
        const ClipboardEntry entry = tagged(tags);
        EXPECT_EQ(entry.semanticSearchCopyValues({ID::postalAddress}), QStringList{c.expected})
            << c.address.toStdString();
    }
}

TEST(SemanticCopyValues, OtherCategoriesKeepTheirValue) {
    const ClipboardSemanticEntity phone{QStringLiteral("p"), ID::phone, QStringLiteral("〒100-0001 x"),
                                        QStringLiteral("x"), 1};
    EXPECT_EQ(SemanticCopyValue::forEntity(phone, {QStringLiteral("100-0001")}), phone.value);
    EXPECT_EQ(
        SemanticCopyValue::postalAddressWithoutLeadingJapanesePostalCode(QStringLiteral("〒 100-0001 ,")),
        std::nullopt);
    EXPECT_EQ(SemanticCopyValue::postalAddressWithoutLeadingJapanesePostalCode(QStringLiteral("10-0001 x")),
              std::nullopt);
    EXPECT_EQ(
        SemanticCopyValue::postalAddressWithoutLeadingJapanesePostalCode(QStringLiteral("〒〒100-0001 x")),
        std::nullopt);
}
