#include "Intelligence/ArabicAIBridgeError.h"
#include "Intelligence/ProtectedTextCodec.h"

#include <gtest/gtest.h>

using namespace corvalo;
using Scope = ProtectedTextCodec::Scope;
using Kind = ArabicAIBridgeError::Kind;

namespace {

QString tok(const char* scope, int n) {
    return QStringLiteral("CRVLZXQ") + QLatin1String(scope) + QStringLiteral("P") +
           QString::asprintf("%08d", n) + QStringLiteral("QXZLVRC");
}

} // namespace

TEST(ProtectedTextCodec, WorkedExampleEncodesAndRestoresByteForByte) {
    const QString input = QStringLiteral("## Q3 results\n- Revenue grew 12.5% to $4,200");
    const ProtectedText source = ProtectedTextCodec::protect(input, Scope::source);
    EXPECT_EQ(source.text, QStringLiteral("## Q3 results\n- Revenue grew ") + tok("S", 1) +
                               QStringLiteral(" to ") + tok("S", 2));
    ASSERT_EQ(source.replacements.size(), 2);
    EXPECT_EQ(source.replacements[0], (ProtectedText::Replacement{tok("S", 1), QStringLiteral("12.5%")}));
    EXPECT_EQ(source.replacements[1], (ProtectedText::Replacement{tok("S", 2), QStringLiteral("$4,200")}));

    const ProtectedText markers = ProtectedTextCodec::protect(source.text, Scope::documentMarkers);
    EXPECT_EQ(markers.text, tok("D", 1) + QStringLiteral("Q3 results\n") + tok("D", 2) +
                                QStringLiteral("Revenue grew ") + tok("S", 1) + QStringLiteral(" to ") +
                                tok("S", 2));
    ASSERT_EQ(markers.replacements.size(), 2);
    EXPECT_EQ(markers.replacements[0].span, QStringLiteral("## "));
    EXPECT_EQ(markers.replacements[1].span, QStringLiteral("- "));

    EXPECT_TRUE(markers.validateTokens(markers.text).ok());
    const QString back = source.restoreTokens(markers.restoreTokens(markers.text));
    EXPECT_EQ(back.toUtf8(), input.toUtf8());
}

TEST(ProtectedTextCodec, SpansAndPrefixes) {
    struct Case {
        QString input;
        Scope scope;
        QStringList spans;
    };
    const QList<Case> cases{
        // A URL with digits is one span; a number inside inline code belongs to the code.
        {QStringLiteral("see https://x.org/a1/2 and `v = 42` now"),
         Scope::source,
         {QStringLiteral("https://x.org/a1/2"), QStringLiteral("`v = 42`")}},
        {QStringLiteral("mail bob.k@example.co.uk or 3 items"),
         Scope::source,
         {QStringLiteral("bob.k@example.co.uk"), QStringLiteral("3")}},
        {QStringLiteral("```\ncode 1\n```\nafter"), Scope::source, {QStringLiteral("```\ncode 1\n```")}},
        {QStringLiteral("no spans here"), Scope::source, {}},
        // Double blanks at the very end are protected; before an inner line break they are not.
        {QStringLiteral("a  \nb  "), Scope::documentMarkers, {QStringLiteral("  ")}},
        {QStringLiteral("| a | b |"),
         Scope::documentMarkers,
         {QStringLiteral("|"), QStringLiteral("|"), QStringLiteral("|")}},
    };
    for (const Case& c : cases) {
        const ProtectedText protectedText = ProtectedTextCodec::protect(c.input, c.scope);
        QStringList spans;
        for (const auto& replacement : protectedText.replacements) {
            spans.append(replacement.span);
        }
        EXPECT_EQ(spans, c.spans) << c.input.toStdString();
        EXPECT_EQ(protectedText.restoreTokens(protectedText.text), c.input) << c.input.toStdString();
        if (c.spans.isEmpty()) {
            EXPECT_EQ(protectedText.text, c.input);
        }
    }

    EXPECT_EQ(ProtectedTextCodec::collisionFreePrefix(QStringLiteral("x CRVLZXQSP y"), Scope::source),
              QStringLiteral("CRVLZXQSPX"));
    EXPECT_EQ(ProtectedTextCodec::collisionFreePrefix(QStringLiteral("CRVLZXQSP CRVLZXQSPX"), Scope::source),
              QStringLiteral("CRVLZXQSPXX"));
    EXPECT_EQ(
        ProtectedTextCodec::protect(QStringLiteral("CRVLZXQSP 7"), Scope::source).replacements.first().token,
        QStringLiteral("CRVLZXQSPX00000001QXZLVRC"));
}

TEST(ProtectedTextCodec, ValidationRefusesADroppedDuplicatedOrAlteredToken) {
    const ProtectedText text = ProtectedTextCodec::protect(QStringLiteral("pay 10 and 20"), Scope::source);
    ASSERT_EQ(text.tokens().size(), 2);
    const QString one = text.tokens()[0];
    const QString two = text.tokens()[1];
    EXPECT_TRUE(text.validateTokens(QStringLiteral("zahle ") + one + QStringLiteral(" und ") + two).ok());
    const QStringList bad{
        QStringLiteral("zahle ") + one,                                             // dropped
        one + QStringLiteral(" ") + one + QStringLiteral(" ") + two,                // duplicated
        QString(one).replace(QStringLiteral("0001"), QStringLiteral("0007")) + two, // altered digit
        QString(one).toLower() + two,                                               // altered letters
    };
    for (const QString& candidate : bad) {
        const auto result = text.validateTokens(candidate);
        ASSERT_FALSE(result.ok()) << candidate.toStdString();
        EXPECT_EQ(result.error().kind, Kind::protectedContentChanged);
    }
    EXPECT_TRUE(
        ProtectedTextCodec::protect(QStringLiteral("plain"), Scope::source).validateTokens(QString()).ok());
}

TEST(ProtectedTextCodec, AsciiNumbers) {
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("٣٤٫٥"), QStringLiteral("34.5")},
        {QStringLiteral("٥٠٪"), QStringLiteral("50%")},
        {QStringLiteral("۱۲,۳"), QStringLiteral("12,3")},
        {QStringLiteral("-12.5 %"), QStringLiteral("-12.5 %")},
        {QStringLiteral("٣ب"), std::nullopt},
        {QStringLiteral("٫٬"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [span, expected] : cases) {
        EXPECT_EQ(ProtectedText::asciiNumber(span), expected) << span.toStdString();
    }
}

TEST(ProtectedTextCodec, InstructionTokensComeBackForTheModel) {
    const QString instruction = QStringLiteral("لخص في ٣ نقاط وأضف https://example.com");
    const ProtectedText text = ProtectedTextCodec::protect(instruction, Scope::instruction);
    ASSERT_EQ(text.tokens().size(), 2);
    const QString translated = QStringLiteral("Summarize in ") + text.tokens()[0] +
                               QStringLiteral(" points and add ") + text.tokens()[1];
    const auto restored = text.restoreInstructionTokens(translated);
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(*restored, QStringLiteral("Summarize in 3 points and add https://example.com"));

    // An Arabic web address cannot reach the model safely.
    const ProtectedText arabicUrl =
        ProtectedTextCodec::protect(QStringLiteral("افتح https://مثال.com/صفحة"), Scope::instruction);
    const auto refused = arabicUrl.restoreInstructionTokens(QStringLiteral("Open ") + arabicUrl.tokens()[0]);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, Kind::unsupportedProtectedInstructionContent);
    // A missing token is reported before the Arabic span.
    const auto missing = arabicUrl.restoreInstructionTokens(QStringLiteral("Open it"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, Kind::protectedContentChanged);
}

TEST(ArabicLanguageDetector, RangesByScalar) {
    const QList<std::pair<QString, bool>> cases{
        {QStringLiteral("مرحبا"), true},
        {QStringLiteral("12 ٣"), true},           // Arabic-Indic digit
        {QStringLiteral("x ۴"), true},            // extended Arabic-Indic digit
        {QStringLiteral("a،b"), true},            // Arabic comma
        {QStringLiteral("ﻻ"), true},              // presentation form
        {QStringLiteral("پ"), true},              // Persian letter
        {QString::fromUcs4(U"\U0001EE00"), true}, // mathematical alphabetic symbol
        {QStringLiteral("שלום"), false},          // Hebrew
        {QStringLiteral("Latin 123"), false},
        {QString(), false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ArabicLanguageDetector::containsArabic(text), expected) << text.toStdString();
    }
}

TEST(ArabicAIBridgeError, EqualityComparesThePair) {
    EXPECT_EQ(ArabicAIBridgeError::unsupportedTranslationPair(QStringLiteral("ar"), QStringLiteral("en")),
              ArabicAIBridgeError::unsupportedTranslationPair(QStringLiteral("ar"), QStringLiteral("en")));
    EXPECT_FALSE(
        ArabicAIBridgeError::unsupportedTranslationPair(QStringLiteral("ar"), QStringLiteral("en")) ==
        ArabicAIBridgeError::unsupportedTranslationPair(QStringLiteral("en"), QStringLiteral("ar")));
    EXPECT_FALSE(ArabicAIBridgeError::of(Kind::protectedContentChanged).description().isEmpty());
}
