#include "Models/DetectedBarcode.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

DetectedBarcode qr(const QString& payload) {
    return {payload, QStringLiteral("QR")};
}

QList<DetectedBarcode> distinctBarcodes(int count, const QString& prefix = QStringLiteral("code")) {
    QList<DetectedBarcode> list;
    for (int i = 0; i < count; ++i) {
        list.append(qr(prefix + QString::number(i)));
    }
    return list;
}

QJsonValue parsed(const char* json) {
    return QJsonDocument::fromJson(json).array().at(0);
}

} // namespace

TEST(DetectedBarcodeNormalization, EmptyInputStaysAnEmptyList) {
    const auto result = DetectedBarcode::normalized({});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());
}

TEST(DetectedBarcodeNormalization, KeepsAtMostTenValidBarcodesInInputOrder) {
    EXPECT_EQ(DetectedBarcode::normalized(distinctBarcodes(12)), distinctBarcodes(10));

    // Invalid ones do not use up places.
    QList<DetectedBarcode> input{qr(QStringLiteral(" \n ")), qr(QString()), qr(QString(2049, u'x'))};
    input += distinctBarcodes(11);
    EXPECT_EQ(DetectedBarcode::normalized(input), distinctBarcodes(10));
}

TEST(DetectedBarcodeNormalization, PayloadsAreTrimmedAndLimitedInUTF8Bytes) {
    const QString twoThousandFortyEightBytes =
        QString(682, QChar(0x6771)) + QStringLiteral("ab"); // 682*3 + 2
    const QString twoThousandFortyNineBytes = QString(683, QChar(0x6771));
    const struct {
        QString payload;
        std::optional<QString> kept;
    } cases[] = {
        {QStringLiteral("  hello \t\n"), QStringLiteral("hello")},
        {QStringLiteral("\u3000\u2028"), std::nullopt},
        {QString(2048, u'a'), QString(2048, u'a')},
        {QStringLiteral("  ") + QString(2048, u'a') + QStringLiteral("\n"), QString(2048, u'a')},
        {QString(2049, u'a'), std::nullopt},
        {twoThousandFortyEightBytes, twoThousandFortyEightBytes},
        {twoThousandFortyNineBytes, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result =
            DetectedBarcode::normalized({DetectedBarcode{c.payload, QStringLiteral("EAN-13")}});
        ASSERT_TRUE(result);
        if (c.kept) {
            ASSERT_EQ(result->size(), 1) << c.payload.size();
            EXPECT_EQ(result->at(0), (DetectedBarcode{*c.kept, QStringLiteral("EAN-13")}));
        } else {
            EXPECT_TRUE(result->isEmpty()) << c.payload.size();
        }
    }
}

TEST(DetectedBarcodeNormalization, RepeatedPayloadsKeepTheFirstWhateverTheSymbology) {
    const QList<DetectedBarcode> input{
        {QStringLiteral("ABC"), QStringLiteral("QR")},
        {QStringLiteral(" ABC "), QStringLiteral("Code128")},
        {QStringLiteral("abc"), QStringLiteral("QR")},
        {QStringLiteral("caf\u00e9"), QStringLiteral("QR")},
        {QStringLiteral("cafe\u0301"), QStringLiteral("QR")}, // the same text, decomposed
    };
    const QList<DetectedBarcode> expected{
        {QStringLiteral("ABC"), QStringLiteral("QR")},
        {QStringLiteral("abc"), QStringLiteral("QR")},
        {QStringLiteral("caf\u00e9"), QStringLiteral("QR")},
    };
    EXPECT_EQ(DetectedBarcode::normalized(input), expected);
}

TEST(DetectedBarcodeNormalization, EncodesTheKeptListAndIsAbsentWhenThatFails) {
    QList<DetectedBarcode> seen;
    const auto result = DetectedBarcode::normalized({qr(QStringLiteral(" a ")), qr(QStringLiteral(" "))},
                                                    [&](const QList<DetectedBarcode>& kept) {
                                                        seen = kept;
                                                        return std::optional<QByteArray>();
                                                    });
    EXPECT_FALSE(result);
    EXPECT_EQ(seen, QList<DetectedBarcode>{qr(QStringLiteral("a"))});

    const auto encoded = DetectedBarcode::defaultListEncoder()({qr(QStringLiteral("https://x.y"))});
    ASSERT_TRUE(encoded);
    EXPECT_EQ(*encoded, R"([{"payload":"https:\/\/x.y","symbology":"QR"}])");
}

TEST(DetectedBarcodeJSON, BothKeysAreRequiredStrings) {
    const auto decoded =
        DetectedBarcode::fromJson(parsed(R"([{"payload": " p ", "symbology": "QR", "extra": 1}])"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (DetectedBarcode{QStringLiteral(" p "), QStringLiteral("QR")})); // no normalisation
    EXPECT_EQ(*DetectedBarcode::fromJson(decoded->toJson()), *decoded);

    for (const char* bad :
         {R"([{"payload": "p"}])", R"([{"symbology": "QR"}])", R"([{"payload": 1, "symbology": "QR"}])",
          R"([{"payload": "p", "symbology": null}])", R"([["p", "QR"]])", R"(["p"])"}) {
        EXPECT_FALSE(DetectedBarcode::fromJson(parsed(bad))) << bad;
    }
}

TEST(DetectedBarcodeJSON, AListFailsWhenAnyElementFails) {
    const QList<DetectedBarcode> list{qr(QStringLiteral("a")), qr(QStringLiteral("b"))};
    EXPECT_EQ(*DetectedBarcode::listFromJson(DetectedBarcode::listToJson(list)), list);
    EXPECT_FALSE(DetectedBarcode::listFromJson(
        QJsonDocument::fromJson(R"([{"payload": "a", "symbology": "QR"}, {"payload": "b"}])").array()));
    EXPECT_FALSE(DetectedBarcode::listFromJson(QJsonValue(QStringLiteral("a"))));
}

TEST(DetectedBarcode, EqualityAndHashingCoverBothFields) {
    const DetectedBarcode a{QStringLiteral("p"), QStringLiteral("QR")};
    const DetectedBarcode b{QStringLiteral("p"), QStringLiteral("EAN-8")};
    EXPECT_NE(a, b);
    EXPECT_EQ(qHash(a), qHash(DetectedBarcode{QStringLiteral("p"), QStringLiteral("QR")}));
    EXPECT_EQ((QSet<DetectedBarcode>{a, b, a}.size()), 2);
}
