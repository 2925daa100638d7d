#include "Capture/OCRService.h"
#include "Platform/GlyphStrokes.h"
#include "Platform/PageEdges.h"
#include "Platform/PageTranscript.h"
#include "Platform/SecondScriptWords.h"
#include "Platform/SignBorders.h"
#include "Platform/TesseractLanguages.h"
#include "Platform/TesseractTextRecognizer.h"
#include "Platform/WordBoxTable.h"

#include "QtPrinters.h"
#include "support/BarcodeImages.h"
#include "support/CharacterErrorRate.h"
#include "support/RecognitionImages.h"
#include "support/TextlessImages.h"
#include "support/WidgetWindowImages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::blankImage;
using corvalo::testing::characterErrorRate;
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

TEST(TesseractLanguages, EachWritingSystemReadsWithItsPreferredLanguagesLatinFirst) {
    using Sets = QList<std::pair<QString, QString>>;
    const auto sets = [](const QStringList& names) {
        Sets result;
        for (const auto& set : TesseractLanguages::scriptSets(names)) {
            result.append({set.writingSystem, set.languages});
        }
        return result;
    };
    EXPECT_EQ(sets({"jpn", "eng"}), (Sets{{"Latin", "eng"}, {"Japanese", "jpn"}}));
    EXPECT_EQ(sets({"eng", "jpn"}), (Sets{{"Latin", "eng"}, {"Japanese", "jpn"}}));
    EXPECT_EQ(sets({"deu", "jpn", "eng", "rus"}),
              (Sets{{"Latin", "deu+eng"}, {"Japanese", "jpn"}, {"Cyrillic", "rus"}}));
    EXPECT_EQ(sets({"chi_tra", "jpn", "chi_sim"}),
              (Sets{{"Chinese", "chi_tra+chi_sim"}, {"Japanese", "jpn"}}));
    EXPECT_EQ(sets({}), Sets{});
    EXPECT_EQ(TesseractLanguages::packageName("deu"), "tesseract-ocr-deu");
    EXPECT_EQ(TesseractLanguages::packageName("chi_sim"), "tesseract-ocr-chi-sim");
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

// The engine wrote no space before the word.
RecognizedWord joined(RecognizedWord word) {
    word.spaceBefore = false;
    return word;
}

// The engine began a line with the word.
RecognizedWord lineStart(RecognizedWord word) {
    word.startsLine = true;
    return word;
}

TEST(PageTranscript, GapsBecomeOneSpaceOrATabAndParagraphsKeepABlankLine) {
    const auto paragraph = [](RecognizedWord word) {
        word.startsParagraph = true;
        return word;
    };
    const QList<RecognizedWord> words{
        // two lines of a paragraph, a wide gap inside the first
        paragraph(word("Quarterly", 10, 10)), word("report", 300, 10), word("follows", 10, 30),
        // a second paragraph, well below
        paragraph(word("Next", 10, 80)), word("part", 55, 80),
        // a table whose second row the engine puts in a block of its own
        paragraph(word("Region", 10, 150)), word("Sales", 200, 150), paragraph(word("North", 10, 190)),
        word("120", 205, 190, 25),
        // Japanese words the engine joins, and a Latin one after a space
        paragraph(word("東京", 10, 260)), joined(word("駅", 52, 260)), word("Tokyo", 100, 260)};
    EXPECT_EQ(PageTranscript::text(words),
              QStringLiteral("Quarterly report\nfollows\n\nNext part\n\nRegion\tSales\nNorth\t120\n\n"
                             "東京駅 Tokyo"));
    // Lines evenly spaced stay together even where the engine began a block.
    EXPECT_EQ(PageTranscript::text({paragraph(word("one", 10, 10)), paragraph(word("two", 10, 40)),
                                    paragraph(word("three", 10, 70))}),
              QStringLiteral("one\ntwo\nthree"));
}

TEST(PageTranscript, ALineKeepsTheEnginesOrderAndSpacing) {
    const QList<std::pair<QList<RecognizedWord>, QString>> cases{
        // right to left: the engine reads the rightmost word first
        {{lineStart(word("مرحبا", 300, 10)), word("بكم", 220, 10), word("في", 170, 10),
          word("المدينة", 60, 10)},
         "مرحبا بكم في المدينة"},
        {{lineStart(word("שלום", 200, 10)), word("לכם", 120, 10), word("Corvalo", 10, 10, 90)},
         "שלום לכם Corvalo"},
        // no space where the engine put none: Japanese and digits, a Thai phrase
        {{lineStart(word("合計金額は", 10, 10, 90)), joined(word("1,250", 100, 10)),
          joined(word("円です。", 140, 10)), joined(word("2024", 200, 10)), joined(word("年", 240, 10, 14)),
          joined(word("4", 254, 10, 8)), joined(word("月", 262, 10, 14))},
         "合計金額は1,250円です。2024年4月"},
        {{lineStart(word("สวัสดี", 10, 10)), joined(word("ครับ", 50, 10))}, "สวัสดีครับ"},
        // full-width Latin words keep the engine's space
        {{lineStart(word("ＡＢＣ", 10, 10)), word("ＤＥＦ", 60, 10)}, "ＡＢＣ ＤＥＦ"},
        // two lines of the engine side by side: left to right, right to left when both are
        // right-to-left text; the gap between them decides the space
        {{lineStart(word("Name", 10, 10)), lineStart(word("Value", 300, 10))}, "Name Value"},
        {{lineStart(word("بكم", 10, 10)), lineStart(word("مرحبا", 300, 10))}, "مرحبا بكم"},
        {{lineStart(word("東京", 10, 10, 28)), lineStart(word("駅", 40, 10, 14))}, "東京駅"},
        // a grid bar between two words is left out; the gap decides the space
        {{lineStart(word("left", 10, 10)), word("|", 55, 8, 2, 18), word("right", 64, 10)}, "left right"},
    };
    for (const auto& [words, text] : cases) {
        EXPECT_EQ(PageTranscript::text(words), text) << text.toStdString();
    }
}

TEST(PageTranscript, AnEmptyLastCellKeepsItsTabAtTheEndOfThePage) {
    const QList<RecognizedWord> words{
        lineStart(word("Item", 10, 10)),   word("Count", 200, 10), word("Note", 400, 10),
        lineStart(word("Cables", 10, 40)), word("15", 200, 40),
    };
    const WordBoxTable::Page page = WordBoxTable::page(words);
    ASSERT_EQ(page.tables.size(), 1);
    EXPECT_EQ(page.tables.first().rows,
              (QList<QStringList>{{"Item", "Count", "Note"}, {"Cables", "15", ""}}));
    EXPECT_EQ(PageTranscript::text(page), QStringLiteral("Item\tCount\tNote\nCables\t15\t"));
}

// A grey button on a darker page: on the plain ground the page is no ink, though its grey
// lies nearer the button's than the text's does (read as brackets around the label), and
// the text stays, also where it touches the page.
TEST(PageEdges, OnAPlainGroundThePageAroundAButtonIsNoInkTheTextIs) {
    QImage grey(80, 48, QImage::Format_Grayscale8);
    grey.fill(0x1c);
    const QRect button(12, 10, 56, 28);
    for (int y = button.top(); y <= button.bottom(); ++y) {
        std::memset(grey.scanLine(y) + button.left(), 0x55, size_t(button.width()));
        if (y >= 16 && y < 32) {
            std::memset(grey.scanLine(y) + button.left(), 0xe6, 3); // a stroke on the button's edge
            std::memset(grey.scanLine(y) + 40, 0xe6, 3);            // a stroke inside
        }
    }
    const QImage plain = PageEdges::inkOnPlainGround(grey);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const bool stroke = y >= 16 && y < 32 && ((x >= 12 && x < 15) || (x >= 40 && x < 43));
            if (stroke) {
                ASSERT_LT(int(plain.constScanLine(y)[x]), 128) << x << "," << y << " the text";
            } else if (!button.contains(x, y)) {
                ASSERT_GT(int(plain.constScanLine(y)[x]), 224) << x << "," << y << " the page";
            }
        }
    }
}

TEST(PageEdges, FrameLinesGoAndGlyphsOnTheEdgeGetABorderInTheBackground) {
    for (const uchar background : {uchar(0xff), uchar(0x20)}) {
        const uchar ink = 0xff - background;
        QImage grey(40, 12, QImage::Format_Grayscale8);
        grey.fill(background);
        for (int y = 0; y < grey.height(); ++y) {
            grey.scanLine(y)[0] = 0x59 ^ (background == 0xff ? 0 : 0xff); // a frame line
        }
        for (int y = 0; y < 6; ++y) {
            std::memset(grey.scanLine(y) + 10, ink, 4); // a stroke from the top edge down
        }
        ASSERT_EQ(PageEdges::background(grey), background);
        EXPECT_TRUE(PageEdges::inkOnEdge(grey, background)) << "the stroke, not the frame line";
        PageEdges::clearFrameLines(grey, background);
        EXPECT_EQ(grey.constScanLine(5)[0], background) << "the frame line is gone";
        EXPECT_EQ(grey.constScanLine(5)[10], ink) << "the glyph stays";
        EXPECT_TRUE(PageEdges::inkOnEdge(grey, background));

        const QImage bordered = PageEdges::withBorder(grey, grey.rect(), 3, background);
        EXPECT_EQ(bordered.size(), QSize(46, 18));
        EXPECT_EQ(bordered.constScanLine(0)[13], background);
        EXPECT_EQ(bordered.constScanLine(3)[13], ink);
        EXPECT_FALSE(PageEdges::inkOnEdge(bordered, background));
    }
}

// A border is crosses and dashes one glyph apart on one line, and nothing else there.
TEST(SignBorders, OnlyEvenRowsOfCrossesAndDashesAreBorders) {
    using namespace corvalo::testing;
    const struct {
        const char* name;
        QImage image;
        QStringList borders;
    } rows[] = {
        {"border 11 px", linesImage({wideAsciiBorder}, monospaceFont(11)), {wideAsciiBorder}},
        {"table 12 px", linesImage(asciiTable, monospaceFont(12)), {asciiTable.first(), asciiTable.last()}},
        {"sum: its signs stand among digits", linesImage({signedSum}, monospaceFont(12)), {}},
        {"crosses alone", linesImage({QStringLiteral("+ + + +")}, monospaceFont(12)), {}},
        {"crosshairs and a dashed guide, unevenly apart", crosshairsImage(), {}},
    };
    for (const auto& row : rows) {
        const QImage grey = row.image.convertToFormat(QImage::Format_Grayscale8);
        QStringList found;
        for (const SignBorders::Border& border : SignBorders::find(grey, PageEdges::background(grey))) {
            found.append(border.text);
        }
        EXPECT_EQ(found, row.borders) << row.name;
    }
}

TEST(GlyphStrokes, IdeographsStackTheirStrokesLatinWordsAndIconsDoNot) {
    // Each word drawn alone at screen sizes, measured over the smallest box of its ink, as
    // the first reading's word boxes hold it; light and dark. (Letters such as B, E and S
    // stack three strokes too, so a short word of them may count: that costs a reading of
    // it, never a word.)
    struct Case {
        QString word;
        QString family;
        bool stacked;
    };
    const QString gothic = QStringLiteral("VL Gothic");
    const QString sans = QStringLiteral("DejaVu Sans");
    const QList<Case> cases{
        {"合計金額", gothic, true},     {"東京", gothic, true},        {"会議は午後", gothic, true},
        {"電車", gothic, true},         {"Quarterly", sans, false},    {"Downloads", sans, false},
        {"forecast.xlsx", sans, false}, {"Presentation", sans, false}, {"Modified", sans, false},
        {"Folder", gothic, false},      {"office", gothic, false}};
    for (const bool dark : {false, true}) {
        const QColor background = dark ? QColor(30, 30, 30) : QColor(Qt::white);
        for (int pixels : {13, 16, 22, 32}) {
            for (const Case& sample : cases) {
                QImage image(400, 80, QImage::Format_RGB32);
                image.fill(background);
                {
                    QPainter painter(&image);
                    painter.setFont(screenFont(pixels, sample.family));
                    painter.setPen(dark ? QColor(220, 220, 220) : QColor(20, 20, 20));
                    painter.drawText(QPoint(10, 50), sample.word);
                }
                const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
                const uchar backgroundGrey = PageEdges::background(grey);
                QRect ink;
                for (int y = 0; y < grey.height(); ++y) {
                    for (int x = 0; x < grey.width(); ++x) {
                        if (PageEdges::standsOut(grey.constScanLine(y)[x], backgroundGrey)) {
                            ink |= QRect(x, y, 1, 1);
                        }
                    }
                }
                EXPECT_EQ(GlyphStrokes::mayBeStacked(grey, backgroundGrey, ink), sample.stacked)
                    << sample.word.toStdString() << " at " << pixels << " px, dark " << dark << ": "
                    << GlyphStrokes::stackedColumnShare(grey, backgroundGrey, ink);
            }
        }
    }
    // Icons: an outline, a filled blob, a ring.
    QImage icons(120, 40, QImage::Format_Grayscale8);
    icons.fill(0xff);
    {
        QPainter painter(&icons);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(QRect(4, 8, 24, 20));
        painter.fillRect(QRect(44, 8, 22, 24), Qt::darkGray);
        painter.drawEllipse(QRect(84, 8, 24, 24));
    }
    for (const QRect& icon : {QRect(3, 7, 27, 23), QRect(44, 8, 22, 24), QRect(83, 7, 27, 27)}) {
        EXPECT_FALSE(GlyphStrokes::mayBeStacked(icons, 0xff, icon)) << icon.x();
    }
}

TEST(SecondScriptWords, WordsOfHanAndKanaAreChosenIconsAndNumbersAreNot) {
    // The first reading (English) of Japanese at 10 to 20 px, of icons and numbers on
    // English windows and tables, and of Latin words read poorly.
    for (const char* reading :
         {"DPTILeR<", "ROOBAMSRAOABACT", "SIVO—FARGTLELLE", "BRERELETD", "TIVER<", "D4ILI—S@RU"}) {
        EXPECT_TRUE(SecondScriptWords::readAsCapitals(QString::fromUtf8(reading))) << reading;
    }
    for (const char* reading : {"&", "LM", "12items", "INV-2024-1043,", "1423.54", "Downloads",
                                "forecast.xisx", "DPtwem<", "7-1", "JL"}) {
        EXPECT_FALSE(SecondScriptWords::readAsCapitals(QString::fromUtf8(reading))) << reading;
    }
    // Readings of small kana have letters of no Latin word; Latin words read poorly,
    // numbers, signs and a table's border have none, nor have the hashes, identifiers and
    // timestamps people copy, read at low confidence as words no dictionary knows (a lone
    // capital among them is a letter or a digit read so).
    for (const char* reading : {"DPtwem<", "RECRelagy", "BRERELETD", "DO", "-1JL", "7-7JL"}) {
        EXPECT_TRUE(SecondScriptWords::readAsLettersOfNoWord(QString::fromUtf8(reading))) << reading;
    }
    for (const char* reading :
         {"Downloads", "Oview", "forecast.xisx", "J", "+---+---4---+", "171819]", "2024-118.", "שלום",
          "b5f7d7766a87", "c02c5bac-27fc-0913", ".net/blog/2026/03", "2026-02-12T21:02:58Z",
          "10e6cObd-2615-f£47", "Oddle9096F769"}) {
        EXPECT_FALSE(SecondScriptWords::readAsLettersOfNoWord(QString::fromUtf8(reading))) << reading;
    }
    // A line on a blank page (no strokes to show): an icon, a label read well, and further
    // on a run of short words read unsurely (ファイル read as "2 7-1 JL"), a lone number
    // read poorly, and a word read as capitals.
    QImage blank(800, 40, QImage::Format_Grayscale8);
    blank.fill(0xff);
    const auto word = [](const char* text, int left, int width) {
        return RecognizedWord{QString::fromUtf8(text), QRect(left, 10, width, 12)};
    };
    const QList<RecognizedWord> words{word("&", 10, 12),      word("Open", 40, 40), word("2", 86, 8),
                                      word("7-1", 98, 20),    word("JL", 122, 14),  word("1423.54", 300, 60),
                                      word("RAOAMA", 500, 70)};
    const QList<float> confidences{8, 95, 61, 0, 60, 46, 30};
    EXPECT_EQ(SecondScriptWords::chosen(blank, 0xff, words, confidences, 65, 24),
              (QList<bool>{false, false, true, true, true, false, true}));
    // A file name split at its dot is no run: "pdf" reads as a lowercase word.
    EXPECT_EQ(SecondScriptWords::chosen(blank, 0xff, {word("2024-118.", 10, 60), word("pdf", 72, 20)},
                                        {39, 39}, 65, 24),
              (QList<bool>{false, false}));
    // Katakana inside an English line: its first glyphs read as digits the engine is
    // fairly sure of, the rest as a short word read poorly; the run goes on through the
    // digits. Digits it is sure of are a number beside the word, no run.
    EXPECT_EQ(SecondScriptWords::chosen(blank, 0xff,
                                        {word("the", 10, 24), word("77", 40, 14), word("-1JL", 58, 24)},
                                        {96, 73, 43}, 65, 24),
              (QList<bool>{false, false, true}));
    EXPECT_EQ(
        SecondScriptWords::chosen(blank, 0xff, {word("77", 40, 14), word("-1JL", 58, 24)}, {90, 43}, 65, 24),
        (QList<bool>{false, false}));
    // Words far apart are no run.
    EXPECT_EQ(
        SecondScriptWords::chosen(blank, 0xff, {word("7-1", 10, 20), word("JL", 200, 14)}, {0, 60}, 65, 24),
        (QList<bool>{false, false}));
    EXPECT_TRUE(SecondScriptWords::choosesWords(QStringLiteral("Japanese")));
    EXPECT_FALSE(SecondScriptWords::choosesWords(QStringLiteral("Arabic")));
}

TEST(PageEdges, AWindowsFrameAndTitleBarAreNoGlyphsOnTheEdge) {
    // A capture over a window with room around its text: a frame line on the left and the
    // top, a light bevel, a title bar with its title in the background's grey. The window
    // fills the capture's width, or the drag went past its right side onto a desktop of
    // the window's own colour; light windows and dark ones.
    for (const uchar background : {uchar(0xff), uchar(0x00)}) {
        for (const int windowWidth : {60, 40}) {
            SCOPED_TRACE(::testing::Message()
                         << "background " << int(background) << ", window " << windowWidth);
            QImage grey(60, 40, QImage::Format_Grayscale8);
            grey.fill(background);
            for (int y = 2; y < 12; ++y) {
                std::memset(grey.scanLine(y), 0x9b, size_t(windowWidth));
                std::memset(grey.scanLine(y) + 20, background, 4); // the title
            }
            for (int y = 0; y < grey.height(); ++y) {
                grey.scanLine(y)[0] = 0x59 ^ (background == 0xff ? 0 : 0xff);
            }
            std::memset(grey.scanLine(0), 0x59 ^ (background == 0xff ? 0 : 0xff), size_t(windowWidth));
            std::memset(grey.scanLine(1), background, size_t(windowWidth));
            std::memset(grey.scanLine(25) + 10, 0xff - background, 20); // text, away from the edges
            ASSERT_EQ(PageEdges::background(grey), background);
            EXPECT_FALSE(PageEdges::inkOnEdge(grey, background));

            std::memset(grey.scanLine(grey.height() - 1) + 10, 0xff - background, 3); // a glyph on the edge
            EXPECT_TRUE(PageEdges::inkOnEdge(grey, background));
        }
    }
}

TEST(TesseractEnginePool, IdleEnginesAreEndedAfterTheWarmTime) {
    auto now = std::chrono::steady_clock::time_point{};
    TesseractEnginePool pool(TesseractTextRecognizer::defaultDataPath(), [&now] { return now; });
    auto english = pool.take(QStringLiteral("eng"));
    ASSERT_TRUE(english);
    pool.give(QStringLiteral("eng"), std::move(english));
    EXPECT_EQ(pool.idleCount(), 1);
    now += TesseractEnginePool::keepWarm - std::chrono::seconds(1);
    EXPECT_EQ(pool.releaseIdle(), 0);
    // Taken again and given back: its warm time starts anew.
    pool.give(QStringLiteral("eng"), pool.take(QStringLiteral("eng")));
    now += std::chrono::seconds(2);
    EXPECT_EQ(pool.releaseIdle(), 0);
    now += TesseractEnginePool::keepWarm;
    EXPECT_EQ(pool.releaseIdle(), 1);
    EXPECT_EQ(pool.idleCount(), 0);
}

TEST(TesseractEnginePool, TheRecognitionServiceReleasesTheEnginesWhenItFallsIdle) {
    auto now = std::make_shared<std::atomic<std::chrono::steady_clock::duration>>();
    auto engine =
        std::make_shared<TesseractTextRecognizer>(TesseractTextRecognizer::defaultDataPath(), [now] {
            return std::chrono::steady_clock::time_point(now->load());
        });
    OCRService service(engine, nullptr, std::chrono::milliseconds(0));
    bool done = false;
    service.recognize(textImage({"Warm engines go"}, screenFont(20), 300, 70), {"en-US"}, std::nullopt,
                      [&](const Expected<OCRResult, OCRError>&) {
                          // The engines have been idle long enough by the time the timer fires.
                          *now = std::chrono::minutes(2);
                          done = true;
                      });
    QElapsedTimer waited;
    waited.start();
    while ((!done || engine->engines().idleCount() > 0) && waited.elapsed() < 20'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(engine->engines().idleCount(), 0);
}

// The real engine over the installed language data (tesseract-ocr-eng, -jpn and -osd).
// The language sets of a request, "eng|jpn".
QString setsOf(const Expected<QList<TesseractLanguages::ScriptSet>, OCRError>& sets) {
    QStringList languages;
    for (const auto& set : sets.value()) {
        languages.append(set.languages);
    }
    return languages.join(QLatin1Char('|'));
}

const QStringList defaultLanguages{"ja-JP", "en-US"};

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
    const OCRResult twoLines = read(
        textImage({"Invoice number 4471", "Payment due in 30 days"}, screenFont(18), 600, 100, 30, 40, 26),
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

// A QR code is painted over before the page is read (it holds no text): a line of text
// beside it, past its quiet zone, is still read whole, and nothing of the code.
TEST_F(TesseractRecognition, AQrCodeBesideALineIsNotReadTheLineIs) {
    const QString line = QStringLiteral("Scan to pay 12.50");
    QImage page = corvalo::testing::pageWith(
        900, 300,
        {{QPoint(40, 40),
          corvalo::testing::barcodeImage(ZXing::BarcodeFormat::QRCode,
                                         QStringLiteral("https://example.org/pay/17"), 220, 220)}});
    {
        QPainter painter(&page);
        painter.setFont(screenFont(20));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(320, 160), line);
    }
    EXPECT_EQ(read(page, defaultLanguages).text, line);
}

TEST_F(TesseractRecognition, WithTheDefaultLanguagesEachScriptIsReadWithItsOwnLanguages) {
    // A table of digits: no Japanese reading of them, no runs of spaces for its gaps.
    const QList<QStringList> rows{{"Item", "Count", "Total"},
                                  {"Cables", "15", "45.50"},
                                  {"Screws", "350", "5.95"},
                                  {"Brackets", "25", "155.05"}};
    const OCRResult table = read(tableImage(rows, screenFont(18), 200, 44), defaultLanguages);
    ASSERT_TRUE(table.table) << table.text.toStdString();
    EXPECT_EQ(table.table->rows, rows);
    EXPECT_EQ(table.text, QStringLiteral("Item\tCount\tTotal\nCables\t15\t45.50\nScrews\t350\t5.95\n"
                                         "Brackets\t25\t155.05"));

    // A page of English and Japanese lines: each line in its own script.
    const QStringList mixed{"The meeting starts at 5 pm.", "東京駅から新宿駅まで電車で行きます。",
                            "Please bring the report.", "会議は午後に始まります。",
                            "Send 5 copies to the 東京 office."};
    const QImage mixedImage =
        textImage(mixed, screenFont(22, QStringLiteral("VL Gothic")), 640, 320, 30, 50, 56);
    EXPECT_EQ(read(mixedImage, defaultLanguages).text, mixed.join(QLatin1Char('\n')));
}

TEST_F(TesseractRecognition, AnEnglishWindowOfWidgetsReadsWithTheDefaultLanguagesAsWithEnglishAlone) {
    // Icons, a toolbar, a list and a table: no Japanese reading of icons or numbers.
    const QImage window = testing::fileBrowserWindowImage();
    const OCRResult english = read(window, {"en-US"});
    EXPECT_TRUE(english.text.contains(QStringLiteral("Contract signed.pdf"))) << english.text.toStdString();
    EXPECT_EQ(read(window, defaultLanguages).text, english.text);
}

TEST_F(TesseractRecognition, LinesSetCloseTogetherAreEachReadInTheirOwnScript) {
    // A terminal's lines as the screen showed them, with no room between them, in a light
    // and in a dark terminal (the dark one with the desktop and the window's frame around
    // it): the Japanese ones read again without the halves of their neighbours' glyphs,
    // each on its own line.
    const QStringList lines{"Quarterly numbers are ready", "合計金額は1,250円です。2024年4月1日",
                            "Send 5 copies to the 東京 office by Friday", "東京都千代田区丸の内一丁目"};
    for (const char* name : {"terminal-english-japanese.png", "terminal-dark-english-japanese.png"}) {
        const QImage terminal(QStringLiteral(CORVALO_TEST_DATA "/recognition/") + QLatin1String(name));
        ASSERT_FALSE(terminal.isNull()) << name;
        const QStringList readLines = read(terminal, defaultLanguages).text.split(QLatin1Char('\n'));
        ASSERT_EQ(readLines.size(), lines.size())
            << name << ": " << readLines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(readLines.at(0), lines.at(0)) << name;
        EXPECT_EQ(readLines.at(2), lines.at(2)) << name;
        for (qsizetype index : {1, 3}) {
            EXPECT_LE(characterErrorRate(readLines.at(index), lines.at(index)), 0.15)
                << name << ": " << readLines.at(index).toStdString();
        }
    }
}

TEST_F(TesseractRecognition, ACaptureThatTakesInAWindowsTitleBarReadsOnlyTheWindowsText) {
    // Drags from a window's top left corner: its frame, its title bar with a short title,
    // and its lines with room around them; the dark terminal's drag went on past its right
    // side and below it onto the desktop. No line comes from the title bar. (English alone
    // reads the Japanese line as garbage of no glyph run, or drops it.)
    struct Case {
        const char* file;
        QStringList lines;
        bool exactly; // English only: every line as shown
    };
    for (const Case& capture : {Case{"window-title-bar-and-text.png",
                                     {"Quarterly numbers are ready", "The invoice 4711 ships on Tuesday",
                                      "Call the office before noon"},
                                     true},
                                Case{"dark-window-past-its-side.png",
                                     {"Quarterly numbers are ready", "合計金額は1,250円です。2024年4月1日"},
                                     false}}) {
        const QImage image(QStringLiteral(CORVALO_TEST_DATA "/recognition/") + QLatin1String(capture.file));
        ASSERT_FALSE(image.isNull()) << capture.file;
        for (const QStringList& languages : {defaultLanguages, QStringList{"en-US"}}) {
            const QStringList lines = read(image, languages).text.split(u'\n');
            const std::string context = std::string(capture.file) + " with " +
                                        languages.join(u'+').toStdString() + ": " +
                                        lines.join(u'|').toStdString();
            if (capture.exactly || languages == defaultLanguages) {
                ASSERT_EQ(lines.size(), capture.lines.size()) << context;
            }
            EXPECT_EQ(lines.first(), capture.lines.first()) << context;
            if (capture.exactly) {
                EXPECT_EQ(lines, capture.lines) << context;
            }
        }
    }
}

TEST_F(TesseractRecognition, ALineCapturedTightToItsGlyphsReadsAsWithRoomAroundIt) {
    struct Case {
        QString line;
        QString family;
        QColor background;
        QColor text;
        bool frameOnTheLeft; // a window's frame line along the capture's left edge
    };
    const QColor white(Qt::white);
    const QColor dark(20, 20, 20);
    for (const Case& line :
         {Case{"Quarterly numbers are ready", "DejaVu Sans", white, dark, false},
          Case{"合計金額は1,250円です。2024年4月1日", "VL Gothic", white, dark, false},
          Case{"Quarterly numbers are ready", "DejaVu Sans", QColor(32, 32, 32), QColor(224, 224, 224),
               false},
          Case{"Send 5 copies to the 東京 office by Friday", "VL Gothic", white, dark, true}}) {
        QImage roomy(440, 60, QImage::Format_RGB32);
        roomy.fill(line.background);
        {
            QPainter painter(&roomy);
            painter.setFont(screenFont(16, line.family));
            painter.setPen(line.text);
            painter.drawText(QPoint(20, 36), line.line);
        }
        // The smallest rectangle holding every pixel of the text.
        QRect ink;
        for (int y = 0; y < roomy.height(); ++y) {
            for (int x = 0; x < roomy.width(); ++x) {
                if (std::abs(qGray(roomy.pixel(x, y)) - qGray(line.background.rgb())) > 64) {
                    ink |= QRect(x, y, 1, 1);
                }
            }
        }
        QImage tight = roomy.copy(ink);
        if (line.frameOnTheLeft) {
            tight = roomy.copy(ink.adjusted(-3, 0, 0, 0));
            QPainter(&tight).fillRect(0, 0, 1, tight.height(), QColor(89, 89, 89));
        }
        const QString withRoom = read(roomy, defaultLanguages).text;
        const QString tightly = read(tight, defaultLanguages).text;
        EXPECT_LE(characterErrorRate(tightly, line.line), characterErrorRate(withRoom, line.line))
            << tightly.toStdString() << " | " << withRoom.toStdString();
        EXPECT_LE(characterErrorRate(withRoom, line.line), 0.1) << withRoom.toStdString();
    }
}

TEST_F(TesseractRecognition, ABlankLineBetweenParagraphsIsKept) {
    const QImage paragraphs =
        textImage({"The first paragraph explains the plan", "and continues on a second line.", "",
                   "The second paragraph has the result", "which also takes two lines."},
                  screenFont(16), 520, 180, 20, 30, 24);
    EXPECT_EQ(read(paragraphs, defaultLanguages).text,
              QStringLiteral("The first paragraph explains the plan\nand continues on a second line.\n\n"
                             "The second paragraph has the result\nwhich also takes two lines."));
}

TEST_F(TesseractRecognition, ACaptureAtScaleTwoReadsAsTheSameCaptureAtScaleOne) {
    // A strip of text beside a busy margin, as a screen at either scale shows it.
    const auto capture = [](qreal scale) {
        QImage image(QSize(560, 64) * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int x = 0; x < 60; x += 3) {
            painter.fillRect(QRectF(x, (x * 7) % 20, 2, 44 - (x * 5) % 17), QColor((x * 37) % 200, 90, 160));
        }
        painter.setFont(screenFont(15));
        painter.setPen(QColor(20, 20, 20));
        painter.drawText(QPointF(66, 38), QStringLiteral("Deploy finished: 12 services updated"));
        return image;
    };
    const OCRResult atOne = read(capture(1));
    EXPECT_TRUE(atOne.text.endsWith(QStringLiteral("Deploy finished: 12 services updated")))
        << atOne.text.toStdString();
    EXPECT_EQ(read(capture(2)).text, atOne.text);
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
                  screenFont(20), 620, 110, 30, 40, 28);
    EXPECT_EQ(setsOf(engine().languageSets(english, {{}, std::nullopt})), QStringLiteral("eng"));
    EXPECT_EQ(setsOf(engine().languageSets(english, {{"../../x", "/etc/passwd"}, std::nullopt})),
              QStringLiteral("eng"));
    // An explicit language is used alone.
    EXPECT_EQ(setsOf(engine().languageSets(english, {defaultLanguages, QStringLiteral("ja-JP")})),
              QStringLiteral("jpn"));
    EXPECT_EQ(setsOf(engine().languageSets(english, {defaultLanguages, std::nullopt})),
              QStringLiteral("eng|jpn"));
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
    using Packages = QList<std::pair<QString, QString>>;
    EXPECT_EQ(engine.missingLanguagePackages({"ja-JP", "en-US", "zh-Hans", "ja", "../x"}),
              (Packages{{"ja-JP", "tesseract-ocr-jpn"}, {"zh-Hans", "tesseract-ocr-chi-sim"}}));

    const QImage image = textImage({"Hello from the data folder"}, screenFont(20), 420, 70);
    const auto hostile = engine.languageSets(image, {{"../x", "../../x", "ja-JP"}, std::nullopt});
    EXPECT_EQ(setsOf(hostile), QStringLiteral("eng"));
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

// A capture without a mark anywhere holds nothing the engine reads as text: it is answered
// without loading an engine. Language data that is there but will not load shows it: a
// smooth gradient and a blank capture still read as nothing, a line of text reports the
// failure.
TEST(TesseractRecognitionData, ACaptureWithoutMarksNeverReachesTheEngine) {
    QTemporaryDir tessdata;
    ASSERT_TRUE(tessdata.isValid());
    QFile broken(QDir(tessdata.path()).filePath(QStringLiteral("eng.traineddata")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not language data");
    broken.close();
    TesseractTextRecognizer engine(tessdata.path());

    QImage gradient(400, 40, QImage::Format_RGB32);
    for (int x = 0; x < gradient.width(); ++x) {
        const int grey = 40 + x * 180 / gradient.width();
        for (int y = 0; y < gradient.height(); ++y) {
            gradient.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    for (const QImage& image : {gradient, blankImage(300, 120)}) {
        const auto read = engine.recognize(image, {{"en-US"}, std::nullopt});
        ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
        EXPECT_EQ(read->text, QString());
    }
    const auto text =
        engine.recognize(textImage({"Hello"}, screenFont(20), 200, 60), {{"en-US"}, std::nullopt});
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().code, OCRError::Code::engineFailed);
}

} // namespace
} // namespace corvalo
