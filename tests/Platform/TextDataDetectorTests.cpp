#include "Platform/TextDataDetector.h"

#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvalo;

namespace {

// A match reduced to what the tests compare: its type, the text it covers and, for a
// link, the address it stands for.
struct Found {
    TextDataMatch::Type type;
    std::string text;
    std::string url;

    friend bool operator==(const Found&, const Found&) = default;
    friend void PrintTo(const Found& found, std::ostream* out) {
        static const char* names[] = {"link", "phone", "address"};
        *out << names[static_cast<int>(found.type)] << " \"" << found.text << "\" " << found.url;
    }
};

constexpr auto Link = TextDataMatch::Type::Link;
constexpr auto Phone = TextDataMatch::Type::PhoneNumber;
constexpr auto Address = TextDataMatch::Type::PostalAddress;

std::vector<Found> findAll(const TextDataDetector& detector, const QString& text) {
    std::vector<Found> found;
    for (const TextDataMatch& match : detector.matches(text)) {
        found.push_back({match.type, text.mid(match.start, match.length).toStdString(),
                         match.url.toString(QUrl::FullyEncoded).toStdString()});
    }
    return found;
}

std::vector<Found> findAll(const QString& region, const QString& text) {
    const auto detector = TextDataDetector::create(region);
    EXPECT_NE(detector, nullptr);
    return detector ? findAll(*detector, text) : std::vector<Found>{};
}

struct Case {
    const char* name;
    const char* region;
    const char* text;
    std::vector<Found> expected;
};

void PrintTo(const Case& testCase, std::ostream* out) {
    *out << testCase.name;
}

class TextDataDetectorCases : public ::testing::TestWithParam<Case> {};

TEST_P(TextDataDetectorCases, FindsExactlyTheExpectedMatches) {
    const Case& testCase = GetParam();
    EXPECT_EQ(findAll(QString::fromUtf8(testCase.region), QString::fromUtf8(testCase.text)),
              testCase.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, TextDataDetectorCases,
    ::testing::Values(
        Case{"sentence punctuation and an unopened bracket are left out",
             "US",
             "(see https://example.com/path?q=1#top). Then ftp://files.example.org/a.zip, done!",
             {{Link, "https://example.com/path?q=1#top", "https://example.com/path?q=1#top"},
              {Link, "ftp://files.example.org/a.zip", "ftp://files.example.org/a.zip"}}},
        Case{"balanced brackets stay part of the link",
             "US",
             "https://en.wikipedia.org/wiki/Bracket_(disambiguation)",
             {{Link, "https://en.wikipedia.org/wiki/Bracket_(disambiguation)",
               "https://en.wikipedia.org/wiki/Bracket_(disambiguation)"}}},
        Case{"www hosts and well-known domains without a scheme",
             "US",
             "Go to www.example.museum/docs or example.com:8080/x, not README.md, setup.py or node.js.",
             {{Link, "www.example.museum/docs", "http://www.example.museum/docs"},
              {Link, "example.com:8080/x", "http://example.com:8080/x"}}},
        Case{"an e-mail address becomes a mailto link; explicit mailto and tel links keep their text",
             "US",
             "Write john.doe+news@mail.example.co.uk, mailto:a%2Bb@example.org?subject=Hi or "
             "tel:+1-202-555-0123.",
             {{Link, "john.doe+news@mail.example.co.uk", "mailto:john.doe+news@mail.example.co.uk"},
              {Link, "mailto:a%2Bb@example.org?subject=Hi", "mailto:a%2Bb@example.org?subject=Hi"},
              {Link, "tel:+1-202-555-0123", "tel:+1-202-555-0123"}}},
        Case{"links inside Japanese prose end at its punctuation",
             "JP",
             "詳細はhttps://example.jp/ページ。「www.example.co.jp」メールはinfo@example.jpまで",
             {{Link, "https://example.jp/ページ", "https://example.jp/%E3%83%9A%E3%83%BC%E3%82%B8"},
              {Link, "www.example.co.jp", "http://www.example.co.jp"},
              {Link, "info@example.jp", "mailto:info@example.jp"}}},
        Case{"a scheme inside a word is not a link start", "US", "the hotel:5 stars and naïve.com", {}}));

INSTANTIATE_TEST_SUITE_P(
    PhoneNumbers, TextDataDetectorCases,
    ::testing::Values(Case{"national and international numbers in the region",
                           "US",
                           "Call (650) 253-0000 or +44 20 7946 0958.",
                           {{Phone, "(650) 253-0000", ""}, {Phone, "+44 20 7946 0958", ""}}},
                      Case{"an unknown region finds only numbers with a country code",
                           "ZZ",
                           "Call (650) 253-0000 or +1 650-253-0000.",
                           {{Phone, "+1 650-253-0000", ""}}},
                      Case{"offsets stay right after multi-byte and astral characters",
                           "JP",
                           "😀 電話：０３－１２３４－５６７８ または 03-1234-5678",
                           {{Phone, "０３－１２３４－５６７８", ""}, {Phone, "03-1234-5678", ""}}},
                      Case{"numbers inside a link belong to the link",
                           "US",
                           "https://example.com/call/6502530000",
                           {{Link, "https://example.com/call/6502530000",
                             "https://example.com/call/6502530000"}}}));

INSTANTIATE_TEST_SUITE_P(
    PostalAddresses, TextDataDetectorCases,
    ::testing::Values(Case{"United States address on one line",
                           "US",
                           "Send it to 1600 Pennsylvania Avenue NW, Washington, DC 20500, USA please.",
                           {{Address, "1600 Pennsylvania Avenue NW, Washington, DC 20500, USA", ""}}},
                      Case{"United States address over two lines with a suite",
                           "US",
                           "Office:\n350 5th Ave, Suite 300\nNew York, NY 10118-0110\n",
                           {{Address, "350 5th Ave, Suite 300\nNew York, NY 10118-0110", ""}}},
                      Case{"Japanese address with its postal mark",
                           "JP",
                           "住所：〒106-6108 東京都港区六本木6丁目10番1号 六本木ヒルズ",
                           {{Address, "〒106-6108 東京都港区六本木6丁目10番1号", ""}}},
                      Case{"Japanese address with a ward inside a city",
                           "JP",
                           "大阪府大阪市北区梅田1-1-1です",
                           {{Address, "大阪府大阪市北区梅田1-1-1", ""}}},
                      Case{"German address",
                           "DE",
                           "Besuchen Sie uns: Berliner Straße 12a, 60311 Frankfurt am Main.",
                           {{Address, "Berliner Straße 12a, 60311 Frankfurt am Main", ""}}}));

// The layer would rather miss an address (or a link, or a number) than invent one.
INSTANTIATE_TEST_SUITE_P(
    OrdinaryText, TextDataDetectorCases,
    ::testing::Values(
        Case{"versions, times, amounts, dates and codes",
             "US",
             "Version 1.2.3 at 12:30 costs $1,234,567 on 2024-01-15, ISBN 978-3-16-148410-0, pi 3.14159, "
             "order #123456789, e.g. file.txt, a.b.c, user@localhost",
             {}},
        Case{"a street without city and ZIP code", "US", "Meet me at 123 Main Street tomorrow.", {}},
        Case{"a Japanese municipality followed by prose", "JP", "東京都港区に住んで3年です", {}},
        Case{"empty text", "US", "", {}}));

TEST(TextDataDetector, CapturesTheComponentsOfAnAddress) {
    const auto detector = TextDataDetector::create(QStringLiteral("US"));
    ASSERT_NE(detector, nullptr);
    struct Expected {
        QString text;
        PostalAddressComponents components;
    };
    const Expected cases[] = {
        {QStringLiteral("1600 Pennsylvania Avenue NW, Washington, DC 20500, USA"),
         {QStringLiteral("1600 Pennsylvania Avenue NW"), QStringLiteral("Washington"), QStringLiteral("DC"),
          QStringLiteral("20500"), QStringLiteral("USA")}},
        {QStringLiteral("〒106-6108 東京都港区六本木6丁目10番1号"),
         {QStringLiteral("六本木6丁目10番1号"), QStringLiteral("港区"), QStringLiteral("東京都"),
          QStringLiteral("106-6108"), std::nullopt}},
        {QStringLiteral("Hauptstraße 5\n10115 Berlin, Deutschland"),
         {QStringLiteral("Hauptstraße 5"), QStringLiteral("Berlin"), std::nullopt, QStringLiteral("10115"),
          QStringLiteral("Deutschland")}},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.text.toStdString());
        const QList<TextDataMatch> matches = detector->matches(expected.text);
        ASSERT_EQ(matches.size(), 1);
        EXPECT_EQ(matches.front().type, Address);
        EXPECT_TRUE(matches.front().address == expected.components);
    }
}

// Long texts are handed to the phone-number library in stretches; every number must
// still be found once, at its own place, whatever stretch it falls in.
TEST(TextDataDetector, FindsEveryNumberOfALongText) {
    const auto detector = TextDataDetector::create(QStringLiteral("US"));
    ASSERT_NE(detector, nullptr);
    QString text;
    QStringList numbers;
    for (int i = 0; i < 200; ++i) {
        const QString number = QStringLiteral("(650) 253-%1").arg(1000 + i);
        numbers.append(number);
        // Lines of varying length, some with astral characters, so numbers land at every
        // distance from a stretch boundary.
        text += QStringLiteral("Ring the office 😀 at ") + number + QStringLiteral(" before noon ") +
                QString(i % 37, u'z') + (i % 3 == 0 ? QStringLiteral("\n") : QStringLiteral(" then "));
    }
    QStringList found;
    for (const TextDataMatch& match : detector->matches(text)) {
        EXPECT_EQ(match.type, Phone);
        found.append(text.mid(match.start, match.length));
    }
    EXPECT_EQ(found, numbers);
}

TEST(TextDataDetector, ReadsNationalNumbersForItsRegionOnly) {
    const auto unitedStates = TextDataDetector::create(QStringLiteral("us"));
    const auto unknown = TextDataDetector::create(QStringLiteral("not a region"));
    ASSERT_NE(unitedStates, nullptr);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unitedStates->phoneRegion(), QStringLiteral("US"));
    EXPECT_EQ(unknown->phoneRegion(), QStringLiteral("ZZ"));

    const QString region = TextDataDetector::systemPhoneRegion();
    EXPECT_EQ(region.size(), 2);
    EXPECT_EQ(TextDataDetector::create(region)->phoneRegion(), region) << "the system region must be usable";
}

TEST(TextDataDetector, SharedDetectorIsBuiltOnceAndServesManyThreads) {
    const TextDataDetector* shared = TextDataDetector::shared();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(TextDataDetector::shared(), shared);

    const QString text =
        QStringLiteral("Mail info@example.com or visit https://example.org/a, +1 650-253-0000");
    const std::vector<Found> expected = findAll(*shared, text);
    ASSERT_EQ(expected.size(), 3u);
    QList<int> runs(64);
    const QList<bool> same = QtConcurrent::blockingMapped(
        runs, [&](int) { return findAll(*TextDataDetector::shared(), text) == expected; });
    EXPECT_FALSE(same.contains(false));
}

} // namespace
