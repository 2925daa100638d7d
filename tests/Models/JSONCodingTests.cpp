#include "Models/JSONCoding.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvalo;

TEST(JSONCoding, DatesAreWholeSecondsInUTC) {
    const QDateTime withFraction(QDate(2025, 3, 1), QTime(9, 30, 0, 750), Qt::UTC);
    const QString text = json::encodeDate(withFraction);
    EXPECT_EQ(text, QStringLiteral("2025-03-01T09:30:00Z"));
    EXPECT_EQ(json::parseDate(text), QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0), Qt::UTC));
    EXPECT_EQ(json::parseDate(QStringLiteral("2025-03-01T18:30:00+09:00")),
              QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0), Qt::UTC));
    // A fraction of a second, which other writers of ISO 8601 add, is read and dropped:
    // only whole seconds are written, so a record read and saved again keeps its date.
    EXPECT_EQ(json::parseDate(QStringLiteral("2025-03-01T09:30:00.5Z")),
              QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0), Qt::UTC));
    EXPECT_EQ(json::parseDate(QStringLiteral("2025-03-01T18:30:00.123456+09:00")),
              QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0), Qt::UTC));
    // Dropped, never rounded up into the next second, day or year.
    EXPECT_EQ(json::parseDate(QStringLiteral("2025-03-01T10:00:00.9995Z")),
              QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0), Qt::UTC));
    EXPECT_EQ(json::parseDate(QStringLiteral("2024-12-31T23:59:59.9999999Z")),
              QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(json::parseDate(QStringLiteral("2025-01-01T08:59:59.999+09:00")),
              QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC));
    for (const char* bad : {"2025-03-01", "2025-03-01T09:30:00.Z", "2025-03-01T09:30:00Z\n",
                            "2025-03-01 09:30:00Z", "2025-13-01T09:30:00Z", "yesterday", ""}) {
        EXPECT_FALSE(json::parseDate(QString::fromLatin1(bad))) << bad;
    }
}

TEST(JSONCoding, UUIDsAreCanonicalUpperCase) {
    const QUuid uuid = QUuid::createUuid();
    const QString text = json::encodeUUID(uuid);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_EQ(text.size(), 36);
    EXPECT_EQ(json::parseUUID(text), uuid);
    EXPECT_EQ(json::parseUUID(text.toLower()), uuid);
    EXPECT_FALSE(json::parseUUID(text + QStringLiteral("\n")));
    for (const char* bad : {"{00000000-0000-0000-0000-000000000001}", "not-a-uuid",
                            "0000000000000000000000000000000000001", ""}) {
        EXPECT_FALSE(json::parseUUID(QString::fromLatin1(bad))) << bad;
    }
}

TEST(JSONCoding, IntegersMustBeWholeAndInRange) {
    const QJsonObject object =
        QJsonDocument::fromJson(
            R"({"big": 9007199254740993, "neg": -5, "frac": 1.5, "text": "3", "u32max": 4294967295, "u32over": 4294967296})")
            .object();
    EXPECT_EQ(*json::decodeInt64(object.value(QStringLiteral("big"))), 9007199254740993LL);
    EXPECT_EQ(*json::decodeInt64(object.value(QStringLiteral("neg"))), -5);
    EXPECT_FALSE(json::decodeInt64(object.value(QStringLiteral("frac"))));
    EXPECT_FALSE(json::decodeInt64(object.value(QStringLiteral("text"))));
    EXPECT_EQ(*json::decodeUInt32(object.value(QStringLiteral("u32max"))), 4294967295u);
    EXPECT_FALSE(json::decodeUInt32(object.value(QStringLiteral("u32over"))));
    EXPECT_FALSE(json::decodeUInt32(object.value(QStringLiteral("neg"))));
}

TEST(JSONCoding, KeyPresenceRules) {
    const QJsonObject object = QJsonDocument::fromJson(R"({"a": 1, "n": null, "s": "x"})").object();
    EXPECT_EQ(*json::required(object, QStringLiteral("a"), json::decodeInt64), 1);
    EXPECT_FALSE(json::required(object, QStringLiteral("n"), json::decodeInt64));
    EXPECT_FALSE(json::required(object, QStringLiteral("missing"), json::decodeInt64));

    EXPECT_EQ(*json::optional(object, QStringLiteral("n"), json::decodeInt64), std::nullopt);
    EXPECT_EQ(*json::optional(object, QStringLiteral("a"), json::decodeInt64), std::optional<qint64>(1));
    const auto wrongType = json::optional(object, QStringLiteral("s"), json::decodeInt64);
    ASSERT_FALSE(wrongType);
    EXPECT_TRUE(wrongType.error().message.startsWith(QStringLiteral("s:")));

    EXPECT_EQ(*json::orDefault(object, QStringLiteral("missing"), json::decodeInt64, qint64(7)), 7);
    EXPECT_FALSE(json::orDefault(object, QStringLiteral("s"), json::decodeInt64, qint64(7)));
}
