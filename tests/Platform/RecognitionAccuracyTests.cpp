// The character error rate of the program's recognition, line by line from small to
// large text at scale 1 and 2, against the Tesseract command line reading the same pixels
// with the language of the line alone; and of small Japanese and Chinese interface text
// against an earlier build's reading. Needs the `tesseract` command, the English, Japanese
// and Arabic language data and the VL PGothic and WenQuanYi Micro Hei fonts
// (scripts/install-deps.sh).
#include "Platform/TesseractTextRecognizer.h"

#include "support/CharacterErrorRate.h"
#include "support/InterfaceTextImages.h"
#include "support/ReadingTableImages.h"
#include "support/RecognitionImages.h"
#include "support/TextlessImages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using namespace corvalo::testing;

const QList<int> pointSizes{9, 11, 14, 18, 24, 32, 44};
const QList<int> scales{1, 2};

struct Sample {
    const char* name;
    QString text;
    QString family;
    QStringList preferred;   // the languages a user reading this text would choose
    QString language;        // the language alone, for the program
    QString commandLanguage; // the same for the command line
};

// The line as a screen at the scale shows it: the text at its point size on a white
// margin, in physical pixels with the scale as the device pixel ratio.
QImage renderedLine(const Sample& sample, int points, int scale) {
    QFont font = screenFont(int(std::lround(points * 96.0 / 72)), sample.family);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(sample.text) + 48, metrics.height() + 32);
    QImage image(size * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(QPoint(24, 16 + metrics.ascent()), sample.text);
    return image;
}

// The command line's readings of the images, in order: one run over a list of files, the
// pages of its text separated by form feeds. The resolution is that of the screen.
QStringList commandLineReadings(const QStringList& files, const QString& language, int scale,
                                const QString& folder) {
    const QString list = QDir(folder).filePath(QStringLiteral("list-%1.txt").arg(scale));
    QFile listFile(list);
    EXPECT_TRUE(listFile.open(QIODevice::WriteOnly));
    listFile.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
    listFile.close();
    QProcess tesseract;
    // One thread, as the program reads: the engine's threads wait by spinning on a busy machine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(environment);
    tesseract.start(QStringLiteral("tesseract"),
                    {list, QStringLiteral("stdout"), QStringLiteral("-l"), language, QStringLiteral("--psm"),
                     QStringLiteral("4"), QStringLiteral("--dpi"), QString::number(96 * scale)});
    EXPECT_TRUE(tesseract.waitForFinished(120'000));
    QStringList pages = QString::fromUtf8(tesseract.readAllStandardOutput()).split(QChar(0x0C));
    while (pages.size() > files.size()) {
        pages.removeLast(); // after the last form feed
    }
    EXPECT_EQ(pages.size(), files.size()) << tesseract.readAllStandardError().toStdString();
    return pages;
}

class RecognitionAccuracy : public ::testing::TestWithParam<Sample> {};

TEST_P(RecognitionAccuracy, EachSizeAndScaleReadsNoWorseThanTheCommandLine) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        << "the tesseract command (package tesseract-ocr) is needed";
    const Sample& sample = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TesseractTextRecognizer engine;
    std::printf("%-9s scale  pt   default  alone  command line\n", sample.name);
    QElapsedTimer commandTime;
    qint64 commandMilliseconds = 0;
    for (int scale : scales) {
        QList<QImage> images;
        QStringList files;
        for (int points : pointSizes) {
            images.append(renderedLine(sample, points, scale));
            files.append(QDir(folder.path()).filePath(QStringLiteral("%1-%2.png").arg(scale).arg(points)));
            QImage pixels = images.last();
            pixels.setDevicePixelRatio(1);
            ASSERT_TRUE(pixels.save(files.last()));
        }
        commandTime.start();
        const QStringList command = commandLineReadings(files, sample.commandLanguage, scale, folder.path());
        commandMilliseconds += commandTime.elapsed();
        ASSERT_EQ(command.size(), images.size());
        for (qsizetype index = 0; index < images.size(); ++index) {
            const auto preferred = engine.recognize(images.at(index), {sample.preferred, std::nullopt});
            const auto alone = engine.recognize(images.at(index), {{}, sample.language});
            ASSERT_TRUE(preferred.ok() && alone.ok());
            const double baseline = characterErrorRate(command.at(index), sample.text);
            const double ours = characterErrorRate(preferred->text, sample.text);
            const double ownLanguage = characterErrorRate(alone->text, sample.text);
            std::printf("%-9s %5d %3d   %.3f    %.3f  %.3f\n", sample.name, scale, int(pointSizes.at(index)),
                        ours, ownLanguage, baseline);
            const std::string row =
                QStringLiteral("scale %1, %2 pt: read \"%3\" and \"%4\", the command line \"%5\"")
                    .arg(scale)
                    .arg(pointSizes.at(index))
                    .arg(preferred->text, alone->text, command.at(index).trimmed())
                    .toStdString();
            EXPECT_LE(ours, baseline) << row;
            EXPECT_LE(ownLanguage, baseline) << row;
        }
    }
    std::printf("%-9s the command line took %lld ms\n", sample.name, commandMilliseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RecognitionAccuracy,
    ::testing::Values(Sample{"English",
                             QStringLiteral("Quarterly invoice 4711 approved on 2024-03-14, total $1,250.75"),
                             QStringLiteral("DejaVu Sans"), QStringList{"ja-JP", "en-US"}, "en-US", "eng"},
                      Sample{"Japanese", QStringLiteral("合計金額は1,250円です。2024年4月1日"),
                             QStringLiteral("VL Gothic"), QStringList{"ja-JP", "en-US"}, "ja-JP", "jpn"},
                      Sample{"Arabic", QStringLiteral("مرحبا بكم في المدينة الجميلة"),
                             QStringLiteral("DejaVu Sans"), QStringList{"ar-SA", "en-US"}, "ar-SA", "ara"},
                      Sample{"Mixed", QStringLiteral("Send 5 copies to the 東京 office by Friday"),
                             QStringLiteral("VL Gothic"), QStringList{"ja-JP", "en-US"}, "ja-JP", "jpn"}),
    [](const ::testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

// Small interface text of Han and kana, two lines of it, at scale 1 with the default
// languages: each line reads no worse than the build of commit 2af1ea6 read the same
// images (it read every weak word again in Japanese, whatever its glyphs). The bounds are
// that build's character error rates, line by line at 10, 11, 12 and 13 px (first line,
// second line for each size), measured with lineErrorRates on these images. The Chinese
// is read with the Japanese data, poorly at these sizes: the rows hold it to that reading.
// (A bound of 1 on both lines of an image: that build found no line in it at all.)
struct SmallInterfaceText {
    const char* script; // "ja" or "zh"
    const char* text;   // the name of one of the interface texts
    LineSpacing spacing;
    bool lightOnDark;
    std::array<double, 8> bounds;
};

constexpr bool darkOnLight = false;
constexpr bool lightOnDark = true;

// clang-format off
const SmallInterfaceText smallInterfaceTexts[] = {
    {"ja", "open", LineSpacing::paragraph, darkOnLight, {0.000, 0.111, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "meeting", LineSpacing::paragraph, darkOnLight, {0.000, 0.071, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "download", LineSpacing::paragraph, darkOnLight, {0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "settings", LineSpacing::paragraph, darkOnLight, {0.000, 0.000, 1.000, 1.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "open", LineSpacing::paragraph, lightOnDark, {0.000, 0.111, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "meeting", LineSpacing::paragraph, lightOnDark, {0.000, 0.071, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "download", LineSpacing::paragraph, lightOnDark, {0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "settings", LineSpacing::paragraph, lightOnDark, {0.000, 0.000, 1.000, 1.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "open", LineSpacing::wrapped, darkOnLight, {1.000, 0.111, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "meeting", LineSpacing::wrapped, darkOnLight, {1.000, 0.071, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "download", LineSpacing::wrapped, darkOnLight, {0.000, 0.333, 1.000, 1.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "settings", LineSpacing::wrapped, darkOnLight, {0.000, 0.000, 0.000, 0.111, 0.000, 0.000, 0.000, 0.111}},
    {"ja", "open", LineSpacing::wrapped, lightOnDark, {1.000, 0.111, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "meeting", LineSpacing::wrapped, lightOnDark, {1.000, 0.071, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "download", LineSpacing::wrapped, lightOnDark, {0.077, 0.933, 0.923, 1.000, 0.000, 0.000, 0.000, 0.000}},
    {"ja", "settings", LineSpacing::wrapped, lightOnDark, {0.000, 0.000, 0.000, 0.111, 0.000, 0.000, 0.000, 0.111}},
    {"zh", "open", LineSpacing::paragraph, darkOnLight, {1.000, 0.167, 1.000, 0.000, 1.000, 0.167, 0.250, 0.000}},
    {"zh", "meeting", LineSpacing::paragraph, darkOnLight, {0.200, 1.000, 0.200, 1.000, 0.200, 1.000, 0.300, 1.000}},
    {"zh", "download", LineSpacing::paragraph, darkOnLight, {0.400, 1.000, 1.000, 0.444, 0.400, 1.000, 0.400, 1.000}},
    {"zh", "settings", LineSpacing::paragraph, darkOnLight, {1.000, 1.000, 1.000, 0.417, 1.000, 0.500, 1.000, 0.417}},
    {"zh", "open", LineSpacing::paragraph, lightOnDark, {1.000, 0.167, 1.000, 0.000, 1.000, 1.000, 1.000, 0.000}},
    {"zh", "meeting", LineSpacing::paragraph, lightOnDark, {0.200, 1.000, 0.200, 0.333, 0.200, 1.000, 0.200, 0.333}},
    {"zh", "download", LineSpacing::paragraph, lightOnDark, {0.400, 1.000, 1.000, 0.444, 0.400, 1.000, 0.400, 1.000}},
    {"zh", "settings", LineSpacing::paragraph, lightOnDark, {1.000, 0.417, 1.000, 0.417, 1.000, 1.000, 1.000, 0.417}},
    {"zh", "open", LineSpacing::wrapped, darkOnLight, {1.000, 0.167, 1.000, 0.000, 1.000, 0.333, 0.250, 0.000}},
    {"zh", "meeting", LineSpacing::wrapped, darkOnLight, {0.200, 1.000, 0.200, 1.000, 0.200, 1.000, 1.000, 1.000}},
    {"zh", "download", LineSpacing::wrapped, darkOnLight, {0.400, 1.000, 1.000, 0.444, 0.400, 1.000, 0.400, 1.000}},
    {"zh", "settings", LineSpacing::wrapped, darkOnLight, {1.000, 0.417, 1.000, 1.000, 1.000, 0.500, 1.000, 1.000}},
    {"zh", "open", LineSpacing::wrapped, lightOnDark, {1.000, 0.167, 1.000, 0.000, 1.000, 1.000, 0.250, 0.000}},
    {"zh", "meeting", LineSpacing::wrapped, lightOnDark, {0.200, 1.000, 0.200, 0.333, 0.200, 1.000, 1.000, 1.000}},
    {"zh", "download", LineSpacing::wrapped, lightOnDark, {0.400, 1.000, 1.000, 0.444, 1.000, 1.000, 0.400, 0.444}},
    {"zh", "settings", LineSpacing::wrapped, lightOnDark, {1.000, 0.417, 1.000, 0.417, 1.000, 1.000, 1.000, 1.000}},
};
// clang-format on

TEST(SmallInterfaceTextAccuracy, EachLineReadsNoWorseThanBeforeWordsWereChosenForTheSecondScript) {
    ASSERT_FALSE(japaneseInterfaceFamily().isEmpty()) << "the VL PGothic font (fonts-vlgothic) is needed";
    ASSERT_FALSE(chineseInterfaceFamily().isEmpty())
        << "the WenQuanYi Micro Hei font (fonts-wqy-microhei) is needed";
    TesseractTextRecognizer engine;
    const TextRecognitionLanguages defaultLanguages{{QStringLiteral("ja-JP"), QStringLiteral("en-US")},
                                                    std::nullopt};
    double total = 0;
    double boundTotal = 0;
    for (const SmallInterfaceText& row : smallInterfaceTexts) {
        const bool japanese = QByteArray(row.script) == "ja";
        const QList<InterfaceText> texts = japanese ? japaneseInterfaceTexts() : chineseInterfaceTexts();
        const auto text = std::find_if(texts.cbegin(), texts.cend(), [&row](const InterfaceText& candidate) {
            return QByteArray(candidate.name) == row.text;
        });
        ASSERT_NE(text, texts.cend()) << row.text;
        for (int pixels = 10; pixels <= 13; ++pixels) {
            const QImage image = interfaceTextImage(
                text->lines, japanese ? japaneseInterfaceFamily() : chineseInterfaceFamily(), pixels,
                row.lightOnDark, row.spacing);
            const auto read = engine.recognize(image, defaultLanguages);
            ASSERT_TRUE(read.ok());
            const QList<double> rates = lineErrorRates(read->text, text->lines);
            for (qsizetype line = 0; line < rates.size(); ++line) {
                const double bound = row.bounds.at((pixels - 10) * 2 + line);
                total += rates.at(line);
                boundTotal += bound;
                EXPECT_LE(rates.at(line), bound + 0.0005)
                    << row.script << " " << row.text
                    << (row.spacing == LineSpacing::paragraph ? ", paragraph" : ", wrapped")
                    << (row.lightOnDark ? ", light on dark, " : ", dark on light, ") << pixels << " px, line "
                    << line + 1 << ": read \"" << read->text.toStdString() << "\" for \""
                    << text->lines.at(line).toStdString() << "\"";
            }
        }
    }
    std::printf("small interface text: mean character error rate %.4f, the earlier build %.4f\n",
                total / (std::size(smallInterfaceTexts) * 8),
                boundTotal / (std::size(smallInterfaceTexts) * 8));
}

// Pictures without text, text that a reading in Japanese must leave alone, and a
// Katakana word inside an English line, read with the default languages. Each row's
// bound is the character error rate of the better of two earlier builds (commits 25f9d8c
// and 2af1ea6) on the same image: 0 for the pictures, which both read as "". The
// toolbar's icons side by side read as one made-up word in both; no more of it is read.
struct PictureRow {
    std::string name;
    std::function<QImage()> image;
    QString truth;
    double bound;
};

TEST(PictureAccuracy, PicturesReadAsNothingAndLatinSignsNeverBecomeJapanese) {
    const QString japanese = japaneseInterfaceFamily();
    ASSERT_FALSE(japanese.isEmpty()) << "the VL PGothic font (fonts-vlgothic) is needed";
    ASSERT_EQ(QFontInfo(monospaceFont(12)).family(), QStringLiteral("DejaVu Sans Mono"))
        << "the DejaVu fonts (fonts-dejavu-core) are needed";
    std::vector<PictureRow> rows{
        {"noise 1200x800", [] { return noiseImage(1200, 800); }, QString(), 0},
        {"blurred photo", [] { return blurredPhotoImage(); }, QString(), 0},
        {"noise on a page", [] { return onWhitePage(noiseImage(500, 350)); }, QString(), 0},
        {"toolbar icons", [] { return iconStripImage(); }, QString(), 22},
        {"border 12 px", [] { return linesImage({asciiBorder}, monospaceFont(12)); }, asciiBorder, 1},
        {"table 9 px", [] { return linesImage(asciiTable, monospaceFont(9)); }, asciiTable.join(u'\n'),
         0.245},
        {"table 11 px", [] { return linesImage(asciiTable, monospaceFont(11)); }, asciiTable.join(u'\n'),
         0.245},
    };
    // The Katakana word, 11 to 16 px: read in full by the build of 2af1ea6 at 11 and
    // 12 px, with a glyph or two left over at the larger sizes ("7?ファイル").
    const double mixedBounds[] = {0, 0, 0.054, 0.054, 0.027, 0.027};
    for (int pixels = 11; pixels <= 16; ++pixels) {
        rows.push_back({"mixed " + std::to_string(pixels) + " px",
                        [pixels, japanese] { return mixedKatakanaImage(pixels, japanese); },
                        mixedKatakanaLine, mixedBounds[pixels - 11]});
    }
    TesseractTextRecognizer engine;
    const TextRecognitionLanguages defaultLanguages{{QStringLiteral("ja-JP"), QStringLiteral("en-US")},
                                                    std::nullopt};
    for (const PictureRow& row : rows) {
        const auto read = engine.recognize(row.image(), defaultLanguages);
        ASSERT_TRUE(read.ok()) << row.name;
        const double rate = characterErrorRate(read->text, row.truth);
        std::printf("%-16s %.3f (bound %.3f) \"%s\"\n", row.name.c_str(), rate, row.bound,
                    read->text.toStdString().c_str());
        EXPECT_LE(rate, row.bound + 0.0005) << row.name << ": read \"" << read->text.toStdString() << "\"";
        if (!hasCjkLetters(row.truth)) {
            EXPECT_FALSE(hasCjkLetters(read->text))
                << row.name << ": read \"" << read->text.toStdString() << "\"";
        }
    }
}

// The image of a kind the reading table draws from a seed.
QImage tableImage(const QString& kind, quint32 seed) {
    for (const ReadingCase& item : readingTable(1, seed)) {
        if (item.kind == kind) {
            return item.image;
        }
    }
    return QImage();
}

// Pictures of the reading table that were once read as text, with the default languages:
// QR codes whose finder squares the Japanese reading took for 回 (surely, at times) or the
// Latin one for signs ("[=]", "re lz") read as nothing; a line chart, a gradient and a pie
// chart whose shapes the engine reads surely as large letters ("ANA", "a") read as those
// few at most, never as Han or kana.
TEST(PictureAccuracy, QrCodesChartsAndGradientsInventNoText) {
    ASSERT_FALSE(japaneseInterfaceFamily().isEmpty()) << "the VL PGothic font (fonts-vlgothic) is needed";
    const auto qrCode = [](int seed, int side) {
        return barcodeImage(ZXing::BarcodeFormat::QRCode,
                            QStringLiteral("https://example.org/item/%1").arg(seed), side, side);
    };
    const QList<std::pair<std::string, QImage>> pictures{
        {"QR code 145 px", qrCode(13, 145)},
        {"QR code 175 px", qrCode(21, 175)},
        {"QR code 152 px", qrCode(228, 152)},
        {"line chart, seed 67", tableImage("chart", 67)},
        {"line chart, seed 31", tableImage("chart", 31)},
        {"gradient, seed 39", tableImage("gradient", 39)},
        {"QR code on a page, seed 19", tableImage("qr code", 19)},
        {"QR code alone, seed 53", tableImage("qr code", 53)},
        {"QR code on a page, seed 170", tableImage("qr code", 170)},
        {"pie chart, seed 107", tableImage("chart", 107)},
    };
    TesseractTextRecognizer engine;
    const TextRecognitionLanguages defaultLanguages{{QStringLiteral("ja-JP"), QStringLiteral("en-US")},
                                                    std::nullopt};
    for (const auto& [name, image] : pictures) {
        ASSERT_FALSE(image.isNull()) << name;
        const auto read = engine.recognize(image, defaultLanguages);
        ASSERT_TRUE(read.ok()) << name;
        const std::string row = name + ": read \"" + read->text.toStdString() + "\"";
        if (name.starts_with("QR code")) {
            EXPECT_EQ(read->text, QString()) << row;
        } else {
            // A chart's or a gradient's shape read as a letter or two is kept: a capture's
            // lone letters and signs are text as often, and losing them is worse.
            EXPECT_LE(read->text.simplified().remove(u' ').size(), 3) << row;
            EXPECT_FALSE(hasCjkLetters(read->text)) << row;
        }
    }
}

// A capture one line high over a busy photo, white text with a shadow, read as one line:
// the engine reads its first word right but with little confidence ("Live", 40 of 100),
// which is no shape of the ground to drop.
TEST(LineCaptureAccuracy, AWordReadWithLittleConfidenceOverAPhotoIsKept) {
    const QImage image = tableImage("white on photo, shadow", 21);
    ASSERT_FALSE(image.isNull());
    TesseractTextRecognizer engine;
    const auto read =
        engine.recognize(image, {{QStringLiteral("ja-JP"), QStringLiteral("en-US")}, std::nullopt});
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read->text.startsWith(QStringLiteral("Live at ")))
        << "read \"" << read->text.toStdString() << "\"";
}

// The reading of a page as one block, where the column layout finds no line, still reads
// the small kana it was made for: two paragraphs of 11 px text (the layout finds neither).
TEST(PictureAccuracy, SmallKanaTheColumnLayoutMissesAreStillRead) {
    ASSERT_FALSE(japaneseInterfaceFamily().isEmpty()) << "the VL PGothic font (fonts-vlgothic) is needed";
    const QList<InterfaceText> texts = japaneseInterfaceTexts();
    const auto settings = std::find_if(texts.cbegin(), texts.cend(), [](const InterfaceText& text) {
        return QByteArray(text.name) == "settings";
    });
    ASSERT_NE(settings, texts.cend());
    TesseractTextRecognizer engine;
    for (const bool dark : {darkOnLight, lightOnDark}) {
        const QImage image =
            interfaceTextImage(settings->lines, japaneseInterfaceFamily(), 11, dark, LineSpacing::paragraph);
        const auto read =
            engine.recognize(image, {{QStringLiteral("ja-JP"), QStringLiteral("en-US")}, std::nullopt});
        ASSERT_TRUE(read.ok());
        for (const double rate : lineErrorRates(read->text, settings->lines)) {
            EXPECT_LE(rate, 0.1) << (dark ? "light on dark" : "dark on light") << ": read \""
                                 << read->text.toStdString() << "\"";
        }
    }
}

} // namespace
} // namespace corvalo
