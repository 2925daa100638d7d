#include "Models/ItemRules.h"

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

QString repeated(QChar c, qsizetype n) { return QString(n, c); }

const QString astral = QString::fromUcs4(U"\U0001F600"); // two UTF-16 units

} // namespace

TEST(ItemName, JoinsLinesAndTrims) {
    struct Case {
        QString input;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("  Quarterly\r\nReport  "), QStringLiteral("Quarterly  Report")},
        {QStringLiteral("Quarterly\nReport"), QStringLiteral("Quarterly Report")},
        {QStringLiteral("a\u2028b\u0085c"), QStringLiteral("a b c")},
        {QStringLiteral("a   b"), QStringLiteral("a   b")},
        {QStringLiteral(" \t\r\n\u3000\u00A0 "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemName::normalized(c.input), c.expected) << c.input.toStdString();
    }
}

TEST(ItemName, CapsAtWholeScalars) {
    EXPECT_EQ(ItemName::normalized(repeated(u'a', 200))->size(), 200);
    EXPECT_EQ(ItemName::normalized(repeated(u'a', 201))->size(), 200);
    // A space at unit 200 is trimmed after the cut.
    EXPECT_EQ(ItemName::normalized(repeated(u'a', 199) + QStringLiteral(" bc"))->size(), 199);
    // A two-unit scalar straddling the limit is dropped whole.
    const auto cut = ItemName::normalized(repeated(u'a', 199) + astral + QStringLiteral("b"));
    EXPECT_EQ(*cut, repeated(u'a', 199));
    // Text within the limit is returned untouched, even with outer spaces.
    EXPECT_EQ(ItemName::cappedTrimmed(QStringLiteral(" x "), 5), QStringLiteral(" x "));
}

TEST(ItemTags, SplitsDeduplicatesAndCaps) {
    struct Case {
        QStringList input;
        std::optional<QStringList> expected;
    } cases[] = {
        {{QStringLiteral("Work, work"), QStringLiteral("WORK")}, QStringList{QStringLiteral("Work")}},
        {{QStringLiteral("a\u3001b\uFF0Cc\u060Cd")},
         QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {{QStringLiteral("x,,y,")}, QStringList{QStringLiteral("x"), QStringLiteral("y")}},
        {{QStringLiteral("a\r\nb")}, QStringList{QStringLiteral("a"), QStringLiteral("b")}},
        {{QStringLiteral("Work, work ,  Home")}, QStringList{QStringLiteral("Work"), QStringLiteral("Home")}},
        // Accents are not folded: these are two tags.
        {{QStringLiteral("caf\u00E9, cafe")}, QStringList{QStringLiteral("caf\u00E9"), QStringLiteral("cafe")}},
        // A comma carrying a combining mark is not a separator.
        {{QStringLiteral("a,\u0301b")}, QStringList{QStringLiteral("a,\u0301b")}},
        {{QString(), QStringLiteral(" , ")}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemTags::normalized(c.input), c.expected) << c.input.join(QLatin1Char('|')).toStdString();
    }
}

TEST(ItemTags, KeepsAtMostTwentyDistinct) {
    QStringList inputs;
    for (int i = 0; i < 25; ++i) {
        inputs.append(QStringLiteral("t%1").arg(i));
    }
    auto tags = ItemTags::normalized(inputs);
    ASSERT_EQ(tags->size(), 20);
    EXPECT_EQ(tags->last(), QStringLiteral("t19"));

    inputs.insert(5, QStringLiteral("T0")); // a duplicate lets the 21st distinct tag in
    tags = ItemTags::normalized(inputs);
    ASSERT_EQ(tags->size(), 20);
    EXPECT_EQ(tags->last(), QStringLiteral("t19"));
    EXPECT_FALSE(tags->contains(QStringLiteral("T0")));

    // Tags that agree in their first 50 units collapse after capping.
    tags = ItemTags::normalized({repeated(u'x', 50) + QStringLiteral("1"), repeated(u'x', 50) + QStringLiteral("2")});
    EXPECT_EQ(*tags, QStringList{repeated(u'x', 50)});
}

TEST(ItemTags, ByteCount) {
    EXPECT_EQ(ItemTags::byteCount(std::nullopt), 0);
    EXPECT_EQ(ItemTags::byteCount(QStringList{QStringLiteral("\u00E9")}), 2);
    EXPECT_EQ(ItemTags::byteCount(QStringList{QStringLiteral("ab"), astral}), 6);
}

TEST(ItemNote, KeepsInnerLinesAndCaps) {
    EXPECT_EQ(ItemNote::normalized(QStringLiteral("\n first\n\n second \n")), QStringLiteral("first\n\n second"));
    EXPECT_EQ(ItemNote::normalized(QStringLiteral(" \r\n ")), std::nullopt);
    const auto note = ItemNote::normalized(repeated(u'n', 1000) + QStringLiteral("\n\n") + repeated(u'm', 999));
    EXPECT_EQ(note->size(), 2000);
    EXPECT_TRUE(note->contains(QStringLiteral("\n\n")));
}
