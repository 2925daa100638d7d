#include "Models/ClipboardEntryPart.h"

#include "Models/ClipboardEntry.h"
#include "Models/ScreenshotEntry.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvalo;

namespace corvalo {
static void PrintTo(const ClipboardEntryPart& part, std::ostream* out) {
    *out << rawValue(part.kind).toStdString() << ":\"" << part.value.toStdString() << "\"";
}
} // namespace corvalo

namespace {

using Kind = ClipboardEntryPart::Kind;
using Parts = QList<ClipboardEntryPart>;

// One detector for the whole suite, for a fixed region, so results do not depend on
// the machine's locale.
const TextDataDetector* detector() {
    static const std::unique_ptr<TextDataDetector> instance = TextDataDetector::create(QStringLiteral("US"));
    return instance.get();
}

ClipboardEntryPart part(Kind kind, const QString& value) {
    return ClipboardEntryPart{kind, value};
}

QList<DetectedBarcode> barcodes(int count, const QString& prefix = QStringLiteral("code-")) {
    QList<DetectedBarcode> list;
    for (int i = 0; i < count; ++i) {
        list.append({prefix + QString::number(i), QStringLiteral("QR")});
    }
    return list;
}

ClipboardSourceContext context(const QString& title, const QString& url) {
    return *ClipboardSourceContext::normalized(title, url);
}

QString links(int count) {
    QStringList words;
    for (int i = 0; i < count; ++i) {
        words.append(QStringLiteral("https://example.com/page/%1").arg(i));
    }
    return words.join(u' ');
}

Parts derive(const std::optional<QString>& text, const std::optional<QString>& recognizedText = std::nullopt,
             const std::optional<ClipboardSourceContext>& sourceContext = std::nullopt,
             const std::optional<QList<DetectedBarcode>>& found = std::nullopt) {
    return ClipboardEntryPart::derive(text, recognizedText, sourceContext, found, detector());
}

Parts ofKind(const Parts& parts, Kind kind) {
    Parts selected;
    for (const ClipboardEntryPart& p : parts) {
        if (p.kind == kind) {
            selected.append(p);
        }
    }
    return selected;
}

} // namespace

TEST(ClipboardEntryPartKind, RawValuesAreTheCaseNamesInListingOrder) {
    QStringList names;
    for (const Kind kind : allCases<Kind>()) {
        names.append(rawValue(kind));
        EXPECT_EQ(fromRawValue<Kind>(rawValue(kind)), kind);
    }
    EXPECT_EQ(names,
              (QStringList{"barcode", "sourceURL", "sourceTitle", "url", "email", "phone", "address"}));
    EXPECT_FALSE(fromRawValue<Kind>(QStringLiteral("URL")));
}

TEST(ClipboardEntryPart, ListsEveryKindInOrderWithTextBeforeRecognisedText) {
    const Parts parts =
        derive(QStringLiteral(
                   "Call +1 650-253-0000 or write to sales@example.com; docs at https://docs.example.com."),
               QStringLiteral("Scan: https://scan.example.org and (212) 555-0123, ops@example.org"),
               context(QStringLiteral("Pricing – Example"), QStringLiteral("https://example.com/pricing")),
               QList<DetectedBarcode>{{QStringLiteral("4006381333931"), QStringLiteral("EAN-13")}});
    EXPECT_EQ(parts, (Parts{
                         part(Kind::barcode, "4006381333931"),
                         part(Kind::sourceURL, "https://example.com/pricing"),
                         part(Kind::sourceTitle, "Pricing – Example"),
                         part(Kind::url, "https://docs.example.com"),
                         part(Kind::url, "https://scan.example.org"),
                         part(Kind::email, "sales@example.com"),
                         part(Kind::email, "ops@example.org"),
                         part(Kind::phone, "+1 650-253-0000"),
                         part(Kind::phone, "(212) 555-0123"),
                     }));
}

TEST(ClipboardEntryPart, KeepsTenBarcodesAndTwentyPartsInAll) {
    const ClipboardSourceContext source =
        context(QStringLiteral("Title"), QStringLiteral("https://example.net/"));

    const Parts manyBarcodes = derive(std::nullopt, std::nullopt, source, barcodes(12));
    EXPECT_EQ(ofKind(manyBarcodes, Kind::barcode),
              ofKind(derive(std::nullopt, std::nullopt, {}, barcodes(10)), Kind::barcode));
    EXPECT_EQ(manyBarcodes.size(), 12) << "ten barcodes, then the source address and title";
    EXPECT_EQ(manyBarcodes.at(10), part(Kind::sourceURL, "https://example.net/"));

    const Parts manyLinks = derive(links(25));
    ASSERT_EQ(manyLinks.size(), 20);
    EXPECT_EQ(ofKind(manyLinks, Kind::url).size(), 20);
    EXPECT_EQ(manyLinks.last(), part(Kind::url, "https://example.com/page/19"));

    const Parts crowded =
        derive(links(25) + QStringLiteral(" +1 650-253-0000"), std::nullopt, source, barcodes(2));
    ASSERT_EQ(crowded.size(), 20);
    EXPECT_EQ(ofKind(crowded, Kind::url).size(), 16);
    EXPECT_TRUE(ofKind(crowded, Kind::phone).isEmpty()) << "nothing after the twentieth part";
}

TEST(ClipboardEntryPart, OffersAValueOnceUnderTheFirstKindThatFoundIt) {
    // A barcode that encodes the page's own address.
    const Parts sameAddress =
        derive(QStringLiteral("see https://example.com/a"), std::nullopt,
               context(QStringLiteral("Example"), QStringLiteral("https://example.com/a")),
               QList<DetectedBarcode>{{QStringLiteral("https://example.com/a"), QStringLiteral("QR")}});
    EXPECT_EQ(sameAddress,
              (Parts{part(Kind::barcode, "https://example.com/a"), part(Kind::sourceTitle, "Example")}));

    // Canonically equivalent spellings are one value; letter case is not folded.
    const Parts spellings =
        derive(std::nullopt, std::nullopt, std::nullopt,
               QList<DetectedBarcode>{{QStringLiteral("caf\u00e9"), QStringLiteral("QR")},
                                      {QStringLiteral("cafe\u0301"), QStringLiteral("QR")},
                                      {QStringLiteral("CAF\u00c9"), QStringLiteral("QR")}});
    EXPECT_EQ(spellings, (Parts{part(Kind::barcode, "caf\u00e9"), part(Kind::barcode, "CAF\u00c9")}));

    // The same link in the text and in the recognised text.
    EXPECT_EQ(derive(QStringLiteral("https://example.com/x"), QStringLiteral("https://example.com/x")),
              (Parts{part(Kind::url, "https://example.com/x")}));
}

TEST(ClipboardEntryPart, TrimsValuesAndDropsEmptyOrOversizedOnes) {
    const QString longest = QString(682, QChar(0x6771)) + QStringLiteral("ab"); // 2048 UTF-8 bytes
    const QString tooLong = QString(683, QChar(0x6771));                        // 2049 UTF-8 bytes
    const Parts parts =
        derive(std::nullopt, std::nullopt, std::nullopt,
               QList<DetectedBarcode>{{QStringLiteral(" \n\u3000 "), QStringLiteral("QR")},
                                      {QStringLiteral("  padded\t"), QStringLiteral("QR")},
                                      {QStringLiteral(" ") + tooLong, QStringLiteral("QR")},
                                      {longest + QStringLiteral("\n"), QStringLiteral("QR")}});
    EXPECT_EQ(parts, (Parts{part(Kind::barcode, "padded"), part(Kind::barcode, longest)}));
}

TEST(ClipboardEntryPart, ReadsMailtoAndTelLinksWithoutTheirScheme) {
    const struct {
        const char* text;
        Parts expected;
    } cases[] = {
        {"mailto:john%2Bdoe@example.com", {part(Kind::email, "john+doe@example.com")}},
        {"mailto:team@example.com?subject=Hello%20there&cc=x@example.com",
         {part(Kind::email, "team@example.com")}},
        {"MAILTO:Boss@Example.com", {part(Kind::email, "Boss@Example.com")}},
        {"tel:\uff10\uff13-\uff11\uff12\uff13\uff14-\uff15\uff16\uff17\uff18",
         {part(Kind::phone, "03-1234-5678")}},
        {"tel:+1-202-555-0123", {part(Kind::phone, "+1-202-555-0123")}},
        {"plain address ana@example.org.", {part(Kind::email, "ana@example.org")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(derive(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(ClipboardEntryPart, ValueAfterTheScheme) {
    const struct {
        const char* url;
        std::optional<QString> expected;
    } cases[] = {
        {"mailto:a%40b%20c", QStringLiteral("a@b c")},
        {"mailto:x@example.com?subject=hi", QStringLiteral("x@example.com")},
        {"mailto:?subject=hi", std::nullopt},
        {"mailto:", std::nullopt},
        {"mailto:bad%FFbyte", QStringLiteral("bad%FFbyte")}, // not UTF-8: kept as written
        {"tel:%EF%BC%91", QStringLiteral("\uff11")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipboardEntryPart::schemeSpecificValue(QUrl(QString::fromUtf8(c.url))), c.expected)
            << c.url;
    }
}

TEST(ClipboardEntryPart, WritesAddressesOnOneLine) {
    EXPECT_EQ(derive(QStringLiteral("Ship to:\n1600 Pennsylvania Avenue NW\nWashington, DC 20500\nThanks")),
              (Parts{part(Kind::address, "1600 Pennsylvania Avenue NW, Washington, DC, 20500")}));

    const auto japan = TextDataDetector::create(QStringLiteral("JP"));
    EXPECT_EQ(ClipboardEntryPart::derive(QStringLiteral("〒106-6108\u3000東京都港区六本木6丁目10番1号"),
                                         std::nullopt, std::nullopt, std::nullopt, japan.get()),
              (Parts{part(Kind::address, "〒106-6108 東京都港区六本木6丁目10番1号")}));

    // Components are cleaned of inner line breaks; without components, or in Japanese
    // script, the matched text stands.
    PostalAddressComponents components;
    components.street = QStringLiteral("  1 Main\nSt ");
    components.city = QStringLiteral("\t");
    components.zip = QStringLiteral("12345");
    EXPECT_EQ(ClipboardEntryPart::addressLine(components, QStringLiteral("whatever")),
              QStringLiteral("1 Main St, 12345"));
    EXPECT_EQ(ClipboardEntryPart::addressLine({}, QStringLiteral(" 1 Main St\n\nSpringfield ")),
              QStringLiteral("1 Main St Springfield"));
    EXPECT_EQ(ClipboardEntryPart::addressLine(components, QStringLiteral("東京都 1-1")),
              QStringLiteral("東京都 1-1"));
}

TEST(ClipboardEntryPart, RecognisesJapaneseScript) {
    const struct {
        const char* text;
        bool japanese;
    } cases[] = {
        {"東京", true},    {"ひらがな", true}, {"カタカナ", true}, {"〒", true},    {"中文", true},
        {"한국어", false}, {"Straße", false},  {"", false},        {"ｶﾀｶﾅ", false}, // half-width forms lie
                                                                                    // outside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipboardEntryPart::containsJapaneseScript(QString::fromUtf8(c.text)), c.japanese)
            << c.text;
    }
}

TEST(ClipboardEntryPart, ScansAtMostOneHundredThousandUnitsCutAtWhiteSpace) {
    const qsizetype limit = ClipboardEntryPart::maximumScannedUTF16Length;

    const QString unbroken(150000, u'a');
    EXPECT_EQ(ClipboardEntryPart::scannedPrefix(unbroken), QString(limit, u'a'));

    QString spaced = QString(70000, u'a') + u' ' + QString(20000, u'b') + u'\u3000' + QString(60000, u'c');
    EXPECT_EQ(ClipboardEntryPart::scannedPrefix(spaced), spaced.left(90001)) << "ends before the last space";

    const QString fits = QString(limit - 1, u'a') + u' ';
    EXPECT_EQ(ClipboardEntryPart::scannedPrefix(fits), fits);

    // A surrogate pair straddling the limit is left out whole.
    const QString astral = QString(limit - 1, u'a') + QStringLiteral("😀") + QStringLiteral("tail");
    EXPECT_EQ(ClipboardEntryPart::scannedPrefix(astral), QString(limit - 1, u'a'));

    // So a link beyond the limit is never found, while one before it is.
    const QString tail = QStringLiteral(" https://late.example.com");
    EXPECT_TRUE(derive(unbroken + tail).isEmpty());
    EXPECT_EQ(derive(QStringLiteral("https://early.example.com ") + unbroken + tail),
              (Parts{part(Kind::url, "https://early.example.com")}));
}

TEST(ClipboardEntryPart, WithoutDetectorOnlyBarcodesAndSourceContextAreFound) {
    const std::optional<ClipboardSourceContext> source =
        context(QStringLiteral("Docs"), QStringLiteral("https://example.com/docs"));
    const QList<DetectedBarcode> found{{QStringLiteral("42"), QStringLiteral("QR")}};
    EXPECT_EQ(ClipboardEntryPart::derive(QStringLiteral("mail me: a@example.com"), std::nullopt, source,
                                         found, nullptr),
              (Parts{part(Kind::barcode, "42"), part(Kind::sourceURL, "https://example.com/docs"),
                     part(Kind::sourceTitle, "Docs")}));

    EXPECT_TRUE(derive(std::nullopt).isEmpty());
    EXPECT_TRUE(derive(QString(), QString(), std::nullopt, QList<DetectedBarcode>{}).isEmpty());
}

TEST(ClipboardEntryPart, DerivesFromClipboardRecordsAndScreenshots) {
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.text = QStringLiteral("Order page: https://shop.example.com/o/1");
    entry.recognizedText = QStringLiteral("help@example.com");
    entry.sourceContext = context(QStringLiteral("Shop"), QStringLiteral("https://shop.example.com/"));
    entry.detectedBarcodes = QList<DetectedBarcode>{{QStringLiteral("ORDER-1"), QStringLiteral("Code128")}};
    EXPECT_EQ(ClipboardEntryPart::derive(entry, detector()),
              (Parts{part(Kind::barcode, "ORDER-1"), part(Kind::sourceURL, "https://shop.example.com/"),
                     part(Kind::sourceTitle, "Shop"), part(Kind::url, "https://shop.example.com/o/1"),
                     part(Kind::email, "help@example.com")}));

    ScreenshotEntry screenshot;
    screenshot.recognizedText = QStringLiteral("Call (650) 253-0000");
    screenshot.detectedBarcodes =
        QList<DetectedBarcode>{{QStringLiteral("WIFI:S:home;;"), QStringLiteral("QR")}};
    EXPECT_EQ(ClipboardEntryPart::derive(screenshot, detector()),
              (Parts{part(Kind::barcode, "WIFI:S:home;;"), part(Kind::phone, "(650) 253-0000")}));
}
