#include "Models/ClipboardSourceContext.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

std::optional<ClipboardSourceContext> decoded(const char* json) {
    const auto result = ClipboardSourceContext::fromJson(QJsonDocument::fromJson(json).object());
    return result ? std::optional(*result) : std::nullopt;
}

} // namespace

TEST(ClipboardSourceContextURL, KeepsOnlyWebAddressesWithAHostAndWithoutCredentials) {
    const struct {
        const char* input;
        const char* expected; // nullptr: absent
    } cases[] = {
        {"HTTPS://EXAMPLE.COM:8080/Path/To%2Fthing?Q=1&r=2#Frag", "https://EXAMPLE.COM:8080/Path/To%2Fthing"},
        {"  http://example.com/a%20b \n", "http://example.com/a%20b"},
        {"https://example.com", "https://example.com"},
        {"https://example.com/?", "https://example.com/"},
        {"https://example.com#", "https://example.com"},
        {"https://example.com/search?q=a#top", "https://example.com/search"},
        {"https://[2001:db8::1]:443/x", "https://[2001:db8::1]:443/x"},
        {"https://xn--bcher-kva.example/", "https://xn--bcher-kva.example/"},
        {"ftp://example.com/file", nullptr},
        {"file:///etc/passwd", nullptr},
        {"mailto:someone@example.com", nullptr},
        {"javascript:alert(1)", nullptr},
        {"http:///path", nullptr},
        {"http:path", nullptr},
        {"https://", nullptr},
        {"example.com/path", nullptr},
        {"https://user@example.com/", nullptr},
        {"https://user:secret@example.com/", nullptr},
        {"https://:secret@example.com/", nullptr},
        {"https://example.com/a b", nullptr},
        {"https://exa mple.com/", nullptr},
        {"https://example.com/%zz", nullptr},
        {"https://example.com:80a/", nullptr},
        {"", nullptr},
        {" \t ", nullptr},
    };
    for (const auto& c : cases) {
        const auto result = ClipboardSourceContext::normalizedURL(QString::fromUtf8(c.input));
        if (c.expected) {
            EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.input;
        } else {
            EXPECT_FALSE(result) << c.input << " gave " << result.value_or(QString()).toStdString();
        }
    }
    EXPECT_FALSE(ClipboardSourceContext::normalizedURL(std::nullopt));
}

TEST(ClipboardSourceContextURL, TheLimitAppliesToTheTrimmedTextBeforeTheQueryIsRemoved) {
    const QString base = QStringLiteral("https://example.com/");
    const QString exact = base + QString(2048 - base.size(), u'p');
    EXPECT_EQ(ClipboardSourceContext::normalizedURL(QStringLiteral("  ") + exact + QStringLiteral("\n")),
              exact);
    EXPECT_FALSE(ClipboardSourceContext::normalizedURL(exact + QStringLiteral("p")));

    const QString shortPathLongQuery = base + QStringLiteral("x?") + QString(2048 - base.size() - 1, u'q');
    ASSERT_EQ(shortPathLongQuery.toUtf8().size(), 2049);
    EXPECT_FALSE(ClipboardSourceContext::normalizedURL(shortPathLongQuery));
}

TEST(ClipboardSourceContextTitle, IsTrimmedAndCutToWholeCharactersWithin1024Bytes) {
    const QString a1023(1023, u'a');
    const struct {
        QString input;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("  Inbox — Mail \n"), QStringLiteral("Inbox — Mail")},
        {QStringLiteral(" \u3000\t\n "), std::nullopt},
        {QString(1024, u'a'), QString(1024, u'a')},
        {QString(1025, u'a'), QString(1024, u'a')},
        // The cut falls inside a two-byte character: the whole character goes.
        {a1023 + QStringLiteral("\u00e9"), a1023},
        // A letter with a combining accent is one character of three bytes.
        {a1023 + QStringLiteral("e\u0301"), a1023},
        // A flag is one character of eight bytes.
        {QString(1020, u'a') + QStringLiteral("\U0001F1EF\U0001F1F5"), QString(1020, u'a')},
        // The cut text is not trimmed again.
        {QString(1023, u'a') + QStringLiteral(" b"), a1023 + QStringLiteral(" ")},
        // A first character longer than the limit leaves nothing.
        {QStringLiteral("e") + QString(600, QChar(0x0301)), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipboardSourceContext::normalizedTitle(c.input), c.expected)
            << c.input.left(20).toStdString();
    }
    EXPECT_FALSE(ClipboardSourceContext::normalizedTitle(std::nullopt));
}

TEST(ClipboardSourceContext, IsBuiltOnlyWhenSomethingSurvivesNormalisation) {
    EXPECT_FALSE(ClipboardSourceContext::normalized(QStringLiteral("  "), QStringLiteral("ftp://x.y")));
    EXPECT_FALSE(ClipboardSourceContext::normalized(std::nullopt, std::nullopt));

    const auto onlyURL =
        ClipboardSourceContext::normalized(QStringLiteral(" "), QStringLiteral("https://x.y/a?b"));
    ASSERT_TRUE(onlyURL);
    EXPECT_EQ(onlyURL->title(), std::nullopt);
    EXPECT_EQ(onlyURL->url(), QStringLiteral("https://x.y/a"));
}

TEST(ClipboardSourceContext, DecodingNormalisesAndRefusesAnObjectWithoutValidFields) {
    for (const char* empty : {"{}", R"({"title": "  ", "url": "ftp://example.com"})", R"({"title": null})",
                              R"({"url": "https://user@example.com"})"}) {
        const auto result = ClipboardSourceContext::fromJson(QJsonDocument::fromJson(empty).object());
        ASSERT_FALSE(result) << empty;
        EXPECT_EQ(result.error().message,
                  QStringLiteral("title: Clipboard source context has no valid fields."));
    }
    for (const char* wrongType :
         {R"({"title": 5, "url": "https://x.y"})", R"({"title": "t", "url": ["https://x.y"]})"}) {
        EXPECT_FALSE(decoded(wrongType)) << wrongType;
    }
    EXPECT_FALSE(ClipboardSourceContext::fromJson(QJsonValue(QStringLiteral("title"))));

    const auto onlyURL = decoded(R"({"url": " HTTP://x.y/p?q#f ", "other": 1})");
    ASSERT_TRUE(onlyURL);
    EXPECT_EQ(onlyURL->title(), std::nullopt);
    EXPECT_EQ(onlyURL->url(), QStringLiteral("http://x.y/p"));

    const auto both = decoded(R"({"title": " Docs\n", "url": null})");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->title(), QStringLiteral("Docs"));
}

TEST(ClipboardSourceContext, EncodesPresentFieldsAndReadsBackEqual) {
    const auto context =
        ClipboardSourceContext::normalized(QStringLiteral("Page"), QStringLiteral("https://x.y/z"));
    ASSERT_TRUE(context);
    const QJsonObject json = context->toJson();
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("title"), QStringLiteral("url")}));
    EXPECT_EQ(*ClipboardSourceContext::fromJson(json), *context);
    EXPECT_EQ(qHash(*ClipboardSourceContext::fromJson(json)), qHash(*context));

    const auto titleOnly = ClipboardSourceContext::normalized(QStringLiteral("Page"), std::nullopt);
    EXPECT_EQ(titleOnly->toJson().keys(), QStringList{QStringLiteral("title")});
    EXPECT_NE(*titleOnly, *context);
}

TEST(ClipboardSourceContext, EncodedByteCountIsTheCompactJSONLength) {
    EXPECT_EQ(ClipboardSourceContext::normalized(QStringLiteral("ab"), std::nullopt)->encodedByteCount(), 14);
    // {"title":"é","url":"https:\/\/x.y\/z"}: the slashes are escaped, é takes two bytes.
    EXPECT_EQ(ClipboardSourceContext::normalized(QStringLiteral("\u00e9"), QStringLiteral("https://x.y/z"))
                  ->encodedByteCount(),
              QByteArray(R"({"title":"..","url":"https:\/\/x.y\/z"})").size());
}
