#include "Models/CompactJSONWriter.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvalo;

namespace {
QByteArray written(const QJsonValue& value) {
    return CompactJSONWriter::write(value).value_or("<failed>");
}
} // namespace

TEST(CompactJSONWriter, StringsEscapeSolidusQuotesAndControlsAndKeepUTF8Raw) {
    const struct {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("https://a.b/c"), R"("https:\/\/a.b\/c")"},
        {QStringLiteral("say \"hi\" \\ there"), R"("say \"hi\" \\ there")"},
        {QStringLiteral("a\nb\tc\rd\be\ff"), R"("a\nb\tc\rd\be\ff")"},
        {QString(QChar(0x01)) + QChar(0x1F), R"("\u0001\u001f")"},
        {QStringLiteral("\x7f"), "\"\x7f\""},
        {QStringLiteral("é東😀"), QByteArray("\"") + QStringLiteral("é東😀").toUtf8() + "\""},
        {QString(QChar(0xD800)), QByteArray("\"\xEF\xBF\xBD\"")},
        {QString(), "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(CompactJSONWriter, NumbersUseIntegerDigitsOrShortestRoundTripText) {
    EXPECT_EQ(written(QJsonValue(qint64(9007199254740993))), "9007199254740993");
    EXPECT_EQ(written(QJsonValue(qint64(-42))), "-42");
    const struct {
        double number;
        QByteArray expected;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.0000001, "1.0000001"},
        {1e-7, "1e-07"},
        {123.25, "123.25"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {-2.5, "-2.5"},
        {9007199254740991.0, "9007199254740991"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompactJSONWriter::formatDouble(c.number), c.expected) << c.number;
    }
}

TEST(CompactJSONWriter, NonFiniteNumbersAndUndefinedHaveNoJSONForm) {
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(CompactJSONWriter::write(QJsonObject{{QStringLiteral("x"), QJsonArray{1, bad}}}));
        EXPECT_FALSE(CompactJSONWriter::byteCount(QJsonValue(bad)));
    }
    EXPECT_FALSE(CompactJSONWriter::write(QJsonValue(QJsonValue::Undefined)));
}

TEST(CompactJSONWriter, ContainersHaveNoWhiteSpaceAndSortedKeys) {
    const QJsonObject object{{QStringLiteral("b"), QJsonArray{true, false, QJsonValue()}},
                             {QStringLiteral("a"), QJsonObject{}},
                             {QStringLiteral("c/d"), QJsonArray{}}};
    EXPECT_EQ(written(object), R"({"a":{},"b":[true,false,null],"c\/d":[]})");
    EXPECT_EQ(CompactJSONWriter::byteCount(QJsonArray()), 2);
}
