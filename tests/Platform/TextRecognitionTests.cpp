#include "Platform/TesseractLanguages.h"
#include "Platform/TesseractTextRecognizer.h"
#include "Platform/WordBoxTable.h"

#include "support/RecognitionImages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::blankImage;
using corvalo::testing::screenFont;
using corvalo::testing::tableImage;
using corvalo::testing::textImage;

TEST(TesseractLanguages, IdentifiersMapThroughTheTableOnly) {
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {"en-US", "eng"},          {"EN_us", "eng"},          {"en", "eng"},
        {"en-GB", "eng"},          {"ja-JP", "jpn"},          {"ja", "jpn"},
        {"zh-Hans", "chi_sim"},    {"zh-CN", "chi_sim"},      {"zh-hant", "chi_tra"},
        {"zh-Hant-TW", "chi_tra"}, {"zh-TW", "chi_tra"},      {"pt-PT", "por"},
        {"ar-SA", "ara"},          {"../../x", std::nullopt}, {"en-US/../../x", std::nullopt},
        {"eng", std::nullopt},     {"", std::nullopt},        {"x", std::nullopt},
        {"en US", std::nullopt},   {"tlh", std::nullopt},
    };
    for (const auto& [identifier, dataName] : cases) {
        const auto language = TesseractLanguages::language(identifier);
        EXPECT_EQ(language ? std::optional(language->dataName) : std::nullopt, dataName)
            << identifier.toStdString();
    }
}

TEST(TesseractLanguages, PreferredLanguagesKeepTheirOrderAndOnlyInstalledOnes) {
    const QSet<QString> both{"eng", "jpn", "osd"};
    EXPECT_EQ(TesseractLanguages::dataNames({"ja-JP", "en-US", "ja"}, both), (QStringList{"jpn", "eng"}));
    EXPECT_EQ(TesseractLanguages::dataNames({"ja-JP", "en-US"}, {"eng"}), QStringList{"eng"});
    EXPECT_EQ(TesseractLanguages::dataNames({"../../x", "osd", "/etc/passwd", "fr-FR"}, both), QStringList{});
}

TEST(TesseractLanguages, ADetectedScriptPicksAnInstalledLanguageElseEnglish) {
    const QSet<QString> installed{"eng", "jpn", "osd"};
    EXPECT_EQ(TesseractLanguages::dataNameForScript("Japanese", installed), "jpn");
    EXPECT_EQ(TesseractLanguages::dataNameForScript("Han", installed), "jpn");
    EXPECT_EQ(TesseractLanguages::dataNameForScript("Cyrillic", installed), "eng");
    EXPECT_EQ(TesseractLanguages::dataNameForScript("", installed), "eng");
    EXPECT_EQ(TesseractLanguages::dataNameForScript("Latin", {"osd", "deu"}), "deu");
    EXPECT_EQ(TesseractLanguages::dataNameForScript("Latin", {"osd"}), std::nullopt);
}

RecognizedWord word(const char* text, int left, int top, int width = 40, int height = 14) {
    return RecognizedWord{QString::fromUtf8(text), QRect(left, top, width, height)};
}

TEST(WordBoxTable, AlignedRowsAfterAParagraphBecomeTheFirstTable) {
    const QList<RecognizedWord> words{
        // a paragraph line: ordinary word spacing, one cell
        word("Quarterly", 10, 10),
        word("report", 55, 11),
        word("follows", 100, 10),
        // header and rows; grid lines read as bars and blank words are ignored
        word("|", 5, 50, 2, 20),
        word("Region", 10, 52),
        word("Sales", 200, 52),
        word("", 300, 52),
        word("North", 10, 82),
        word("East", 55, 83),
        word("120", 205, 82, 25),
        word("South", 12, 112),
        word("95", 210, 113, 20),
        // a line that spans both columns ends the table
        word("Totals", 10, 142),
        word("are", 60, 142),
        word("preliminary", 110, 142, 120),
        word("A", 10, 172),
        word("B", 200, 172),
    };
    const auto table = WordBoxTable::firstTable(words);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows, (QList<QStringList>{{"Region", "Sales"}, {"North East", "120"}, {"South", "95"}}));
}

TEST(WordBoxTable, MissingCellsAreEmptyAndLoneRowsAreNoTable) {
    const QList<RecognizedWord> gapped{
        word("a", 10, 10), word("b", 200, 10), word("c", 400, 10), word("d", 10, 40), word("f", 400, 40),
    };
    const auto table = WordBoxTable::firstTable(gapped);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows, (QList<QStringList>{{"a", "b", "c"}, {"d", "", "f"}}));

    EXPECT_FALSE(WordBoxTable::firstTable({word("a", 10, 10), word("b", 200, 10)}));
    EXPECT_FALSE(WordBoxTable::firstTable({word("one", 10, 10), word("two", 10, 40)}));
    EXPECT_FALSE(WordBoxTable::firstTable({}));
}

// The real engine over the installed language data (tesseract-ocr-eng, -jpn and -osd).
class TesseractRecognition : public ::testing::Test {
protected:
    static TesseractTextRecognizer& engine() {
        static TesseractTextRecognizer shared;
        return shared;
    }
    static OCRResult read(const QImage& image, const QStringList& preferred = {"en-US"}) {
        auto result = engine().recognize(image, TextRecognitionLanguages{preferred, std::nullopt});
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().description().toStdString());
        return result.ok() ? *result : OCRResult{};
    }
};

TEST_F(TesseractRecognition, ARenderedLineOfEnglishIsReadExactly) {
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    EXPECT_EQ(read(textImage({line}, screenFont(16), 520, 70, 20, 40)).text, line);
    // Two lines keep their inner line break; the default languages put Japanese first.
    const OCRResult twoLines =
        read(textImage({"Invoice number 4471", "Payment due in 30 days"}, screenFont(18), 600, 140),
             {"ja-JP", "en-US"});
    EXPECT_EQ(twoLines.text, QStringLiteral("Invoice number 4471\nPayment due in 30 days"));
    EXPECT_FALSE(twoLines.table);
}

TEST_F(TesseractRecognition, ARenderedLineOfJapaneseIsReadExactly) {
    const QString line = QStringLiteral("東京駅から新宿駅まで電車で行きます。");
    const QImage image = textImage({line}, screenFont(24, QStringLiteral("VL Gothic")), 560, 80, 20, 50);
    EXPECT_EQ(read(image, {"ja-JP", "en-US"}).text, line);
}

TEST_F(TesseractRecognition, ARenderedTableComesBackWithExactlyItsRowsAndCells) {
    const QList<QStringList> rows{{"Product", "Quantity", "Price"},
                                  {"Apples", "12", "4.50"},
                                  {"Oranges", "30", "7.25"},
                                  {"Bananas", "18", "3.10"}};
    const OCRResult result = read(tableImage(rows, screenFont(18), 200, 44));
    ASSERT_TRUE(result.table) << result.text.toStdString();
    EXPECT_EQ(result.table->rows, rows);
    EXPECT_FALSE(result.barcodes);
}

TEST_F(TesseractRecognition, ABlankImageGivesNoTextAndNoTableWithoutError) {
    for (const QStringList& preferred : {QStringList{"ja-JP", "en-US"}, QStringList{}}) {
        const OCRResult result = read(blankImage(400, 200), preferred);
        EXPECT_EQ(result.text, QString());
        EXPECT_FALSE(result.table);
    }
}

TEST_F(TesseractRecognition, WithoutAUsablePreferredLanguageTheScriptDecides) {
    const QImage english =
        textImage({"Automatic language detection reads this line", "and this second line too"},
                  screenFont(20), 620, 140);
    EXPECT_EQ(engine().languageSet(english, {{}, std::nullopt}).value(), QStringLiteral("eng"));
    EXPECT_EQ(engine().languageSet(english, {{"../../x", "/etc/passwd"}, std::nullopt}).value(),
              QStringLiteral("eng"));
    EXPECT_EQ(engine().languageSet(english, {{"en-US"}, QStringLiteral("ja-JP")}).value(),
              QStringLiteral("jpn"));
    EXPECT_EQ(read(english, {}).text,
              QStringLiteral("Automatic language detection reads this line\nand this second "
                             "line too"));
}

TEST(TesseractRecognitionData, LanguagesOutsideTheTableOrTheDataFolderNeverReachTheEngine) {
    // A data folder with only English and script detection, and a data file beside it
    // that a path built from a settings value could reach.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString tessdata = QDir(root.path()).filePath(QStringLiteral("tessdata"));
    ASSERT_TRUE(QDir().mkpath(tessdata));
    const QString installed = TesseractTextRecognizer::defaultDataPath();
    for (const char* name : {"eng.traineddata", "osd.traineddata"}) {
        ASSERT_TRUE(QFile::link(QDir(installed).filePath(name), QDir(tessdata).filePath(name)));
    }
    ASSERT_TRUE(QFile::link(QDir(installed).filePath("jpn.traineddata"),
                            QDir(root.path()).filePath("x.traineddata")));
    TesseractTextRecognizer engine(tessdata);
    EXPECT_EQ(engine.installedLanguageIdentifiers(), QStringList{"en-US"});

    const QImage image = textImage({"Hello from the data folder"}, screenFont(20), 420, 70);
    const auto hostile = engine.languageSet(image, {{"../x", "../../x", "ja-JP"}, std::nullopt});
    EXPECT_EQ(hostile.value(), QStringLiteral("eng"));
    for (const QString& chosen : {QStringLiteral("../x"), QStringLiteral("ja-JP")}) {
        const auto refused = engine.recognize(image, {{}, chosen});
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, OCRError::Code::languageNotInstalled);
    }

    QTemporaryDir empty;
    const auto nothing = TesseractTextRecognizer(empty.path()).recognize(image, {{"en-US"}, std::nullopt});
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.error().code, OCRError::Code::noLanguageData);
}

} // namespace
} // namespace corvalo
