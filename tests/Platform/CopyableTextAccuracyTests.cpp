// What users copy from their screens, read with the default languages by the real engine:
// words no dictionary knows (paths, timestamps, order numbers, hashes), lists, a caption
// beside a matrix code, a button on a dark page, one digit alone; and pictures beside
// them that must read as nothing. Drawn in DejaVu Sans loaded from its file
// (fonts-dejavu-core, which scripts/install-deps.sh installs), so that the pixels are the
// same on every machine. corvalo_recognition_table measures the broader table of these
// kinds (support/CopyableTableImages.h) and compares builds.
#include "Platform/TesseractTextRecognizer.h"

#include "support/BarcodeImages.h"
#include "support/CharacterErrorRate.h"
#include "support/CopyableTableImages.h"
#include "support/TextlessImages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using namespace corvalo::testing;

const TextRecognitionLanguages defaultLanguages{{QStringLiteral("ja-JP"), QStringLiteral("en-US")},
                                                std::nullopt};

QString dejaVuSans() {
    return fontFamilyOfFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                            QStringLiteral("DejaVu Sans"));
}

// Lines of text in the font, `margin` pixels around, ink on a ground.
QImage lines(const QStringList& texts, const QFont& font, QColor ink, QColor ground, int margin = 10) {
    QImage image = linesImage(texts, font, margin);
    if (ground != QColor(Qt::white) || ink != QColor(20, 20, 20)) {
        image.fill(ground);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(ink);
        const QFontMetrics metrics(font);
        for (qsizetype index = 0; index < texts.size(); ++index) {
            painter.drawText(QPoint(margin, margin + metrics.ascent() + int(index) * metrics.lineSpacing()),
                             texts.at(index));
        }
    }
    return image;
}

// A caption `gap` pixels under a PDF417 code, the code's own quiet zone cut away.
QImage captionUnderPdf417(const QString& caption, const QFont& font, int gap) {
    QImage code = barcodeImage(ZXing::BarcodeFormat::PDF417, QStringLiteral("ORDER-58213-2026"), 548, 119);
    // At twice the writer's size, as a page shows it (some 600 by 200 pixels).
    code = code.copy(10, 10, code.width() - 20, code.height() - 20).scaled(code.size() * 2 - QSize(40, 40));
    const QRect inked = QFontMetrics(font).tightBoundingRect(caption);
    QImage page(code.width() + 40, code.height() + gap + inked.height() + 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(20, 20, code);
    drawInkAt(painter, caption, font, QPoint(20, 20 + code.height() + gap), QColor(20, 20, 20));
    return page;
}

// A button on a dark page, blue unless told, with `around` pixels of the page around it in
// the capture.
QImage buttonOnADarkPage(const QString& text, const QFont& font, const QColor& colour = QColor(37, 99, 235),
                         int around = 14) {
    const QRect inked = QFontMetrics(font).tightBoundingRect(text);
    const QSize button = inked.size() + QSize(28, 16);
    QImage page(button + QSize(around * 2, around * 2), QImage::Format_RGB32);
    page.fill(QColor(28, 28, 34));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(QPointF(around, around), QSizeF(button)), 6, 6);
    drawInkAt(painter, text, font, QPoint(around + 14, around + 8), Qt::white);
    return page;
}

// A line of text on white with a dark button beside it, as a dialog's last row shows them.
QImage lineBesideADarkButton(const QString& line, const QString& label, const QFont& font) {
    const QFontMetrics metrics(font);
    const QRect lineInk = metrics.tightBoundingRect(line);
    const QRect labelInk = metrics.tightBoundingRect(label);
    const QSize button = labelInk.size() + QSize(36, 18);
    const int buttonLeft = 8 + lineInk.width() + 24;
    QImage page(buttonLeft + button.width() + 10, button.height() + 12, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(31, 41, 55));
    painter.drawRoundedRect(QRectF(QPointF(buttonLeft, 6), QSizeF(button)), 6, 6);
    drawInkAt(painter, line, font, QPoint(8, (page.height() - lineInk.height()) / 2), QColor(20, 20, 20));
    drawInkAt(painter, label, font, QPoint(buttonLeft + 18, 6 + 9), Qt::white);
    return page;
}

// The fonts the images below were found in, as the project's install script sets a machine
// up: with more fonts on a machine the table draws a seed in another family, and the image
// no longer shows what its row is about.
TableFonts fixtureFonts(const QString& latin = QString()) {
    return TableFonts{{latin},
                      QStringLiteral("DejaVu Sans"),
                      QStringLiteral("DejaVu Serif"),
                      QStringLiteral("DejaVu Sans Mono")};
}

// The image of a kind of the broad table drawn from the seed, in the family the seed picked.
QImage copyableImage(const QString& kind, quint32 seed, const char* family) {
    for (const ReadingCase& item : copyableTable(1, seed, fixtureFonts(QString::fromUtf8(family)))) {
        if (item.kind == kind) {
            return item.image;
        }
    }
    return QImage();
}

// The image of a kind of the table of labels and pictures drawn from the seed.
QImage readingImage(const QString& kind, quint32 seed, const char* family = "") {
    for (const ReadingCase& item : readingTable(1, seed, fixtureFonts(QString::fromUtf8(family)))) {
        if (item.kind == kind) {
            return item.image;
        }
    }
    return QImage();
}

// The image with a dark dot of 3 by 3 pixels near its top left corner.
QImage withDotInTheCorner(const QImage& image) {
    QImage dotted = image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&dotted);
    painter.fillRect(QRect(2, 2, 3, 3), Qt::black);
    return dotted;
}

struct Row {
    const char* name;
    QString truth;
    QImage image;
    double errorRate = 0; // the most it may be read with; 0: exactly
};

// Each of these was once read right by the engine and thrown away (a page-level gate on
// the median word confidence, lone-sign rules, a block line's height filter), or painted
// over with a matrix code's margin, or never read on a page's ground or over a photo: each
// reads exactly.
TEST(CopyableTextAccuracy, WordsNoDictionaryKnowsListsCaptionsAndButtonsReadExactly) {
    const QString sans = dejaVuSans();
    ASSERT_FALSE(sans.isEmpty()) << "DejaVu Sans is not installed";
    const QString path = QStringLiteral("/home/alex/.config/corvo/settings.json");
    const QStringList hashes{QStringLiteral("3f9a0c1be4d27781"), QStringLiteral("a41d0e97c2b35f60"),
                             QStringLiteral("07c5e8d1f2a49b3c")};
    const QStringList versions{QStringLiteral("corvo 2.4.1"), QStringLiteral("libpng 1.6.43"),
                               QStringLiteral("qt6-base 6.4.2"), QStringLiteral("zlib 1.3.1"),
                               QStringLiteral("openssl 3.0.13")};
    const QFont font13 = tableFont(sans, 13);
    const QList<Row> rows{
        {"path at 13 px", path, lines({path}, font13, QColor(20, 20, 20), Qt::white)},
        {"path at 40 px", path, lines({path}, tableFont(sans, 40), QColor(20, 20, 20), Qt::white)},
        {"timestamp on a dark ground", QStringLiteral("2026-03-14T09:42:17Z"),
         lines({QStringLiteral("2026-03-14T09:42:17Z")}, tableFont(sans, 14), QColor(220, 220, 220),
               QColor(30, 30, 36))},
        {"order number", QStringLiteral("Order ORD-7731-402918"),
         lines({QStringLiteral("Order ORD-7731-402918")}, font13, QColor(20, 20, 20), Qt::white)},
        // Every line kept; the engine takes a "1" before a "b" for "1l" at times.
        {"hash list", hashes.join(u' '), lines(hashes, font13, QColor(20, 20, 20), Qt::white), 0.05},
        {"five-line version list", versions.join(u' '),
         lines(versions, font13, QColor(20, 20, 20), Qt::white)},
        {"caption 20 px under a PDF417 code", QStringLiteral("Scan to pay"),
         captionUnderPdf417(QStringLiteral("Scan to pay"), tableFont(sans, 16), 20)},
        // The reader finds a rectangular Data Matrix code in an image of it alone only: left
        // on the page, its modules read as a word ("meres Ticket A17") or took the caption's
        // last letters with them ("Ticket AIT").
        {"caption under a rectangular Data Matrix code", QStringLiteral("Ticket A17"),
         copyableImage(QStringLiteral("code caption"), 21, "Nimbus Sans [urw]")},
        {"caption under a larger rectangular Data Matrix code", QStringLiteral("Ticket A17"),
         copyableImage(QStringLiteral("code caption"), 17, "WenQuanYi Micro Hei Mono")},
        {"button on a dark page", QStringLiteral("Confirm order"),
         buttonOnADarkPage(QStringLiteral("Confirm order"), tableFont(sans, 14, true))},
        // Read on its plain ground as one block, its Latin reading is letters the engine is
        // unsure of: it is read again in Japanese all the same.
        {"Japanese label on a grey button on a dark page", QStringLiteral("保存"),
         buttonOnADarkPage(QStringLiteral("保存"), tableFont(japaneseInterfaceFamily(), 14),
                           QColor(80, 80, 90))},
        // The button's ground is most of the capture: read as one block, its rim came out
        // as a bracket ("(Downloads").
        {"button filling the capture of a dark page", QStringLiteral("Downloads"),
         buttonOnADarkPage(QStringLiteral("Downloads"), tableFont(sans, 13), QColor(234, 179, 8), 4)},
        // Each row's ground was the grey of its middle, half page and half button: the
        // button stayed a dark block, and neither the line nor its label was read.
        {"line beside a dark button", QStringLiteral("Your changes Save changes"),
         lineBesideADarkButton(QStringLiteral("Your changes"), QStringLiteral("Save changes"),
                               tableFont(sans, 14))},
        // The capture as it is reads the button's label too, unsure of it ("[No]"): the
        // reading of its plain ground is surer of more words.
        {"short button beside a line", QStringLiteral("Trial ends in 3 days No"),
         copyableImage(QStringLiteral("line beside a button"), 3, "Nimbus Sans [UKWN]")},
        // Captures of one line, 49 and 57 px high: counted as captures of several lines,
        // they were never read as one line ("vourconss QED", "“Downloads ©").
        {"line beside a button, 49 px high", QStringLiteral("Your changes Archive"),
         copyableImage(QStringLiteral("line beside a button"), 32, "P052 [urw]")},
        {"button on a dark page, 57 px high", QStringLiteral("Downloads"),
         copyableImage(QStringLiteral("dark page button"), 20, "DejaVu Serif Condensed")},
        // Where a button beside the page stands taller than half the capture, its run of
        // columns begins at its edge: begun a few columns in, the run cut the "3" in two.
        {"tall button on a dark page", QStringLiteral("3 new messages"),
         copyableImage(QStringLiteral("dark page button"), 32, "P052 [urw]")},
        // A column through a glyph's stem may show more ink than ground: taken alone, the
        // columns' grounds split a button inside its label ("Whose").
        {"flat button split at its label", QStringLiteral("Close"),
         copyableImage(QStringLiteral("flat button"), 19, "Nimbus Roman [urw]")},
        {"lone digit in a wide capture", QStringLiteral("7"),
         labelImage(QStringLiteral("7"), tableFont(sans, 24), 80, 8, QColor(20, 20, 20), flat(Qt::white))},
        // Read on its plain ground, of doubled contrast, the zero came out as a "t".
        {"lone zero", QStringLiteral("0"),
         copyableImage(QStringLiteral("lone character"), 2, "URW Bookman [urw]")},
        // Read as one line, enlarged, a lone small letter came out as a capital.
        {"lone small letter", QStringLiteral("x"),
         copyableImage(QStringLiteral("lone character"), 40, "Nimbus Sans [urw]")},
        // On a plain ground the pill's round ends may read as brackets.
        {"pill button", QStringLiteral("Add to cart"),
         copyableImage(QStringLiteral("flat button"), 9, "VL PGothic")},
        // A grey button on a page of a grey near its own: the page, lighter than ink on the
        // plain ground, read as brackets around the label ("[undo") or hid it.
        {"grey button on a dark page", QStringLiteral("Undo"),
         copyableImage(QStringLiteral("dark page button"), 31, "VL Gothic")},
        {"grey button on a dark page, tight", QStringLiteral("Next"),
         copyableImage(QStringLiteral("dark page button"), 38, "Nimbus Roman [UKWN]")},
        // Their glyphs' edges on a button's gradient are no page: clearing greys as light as
        // those took letters ("Jownloads", "Reply 2").
        {"button with a gradient", QStringLiteral("Downloads"), readingImage(QStringLiteral("button"), 14)},
        {"button with a gradient, two words", QStringLiteral("Reply all"),
         readingImage(QStringLiteral("button"), 30)},
        // White text with a shadow or an outline over a photo: neither its plain ground nor
        // the capture as it is shows the engine a line; its lightest greys do.
        {"white text with a shadow over a photo", QStringLiteral("Live at 8 pm"),
         readingImage(QStringLiteral("white on photo, shadow"), 37)},
        // The line the layout finds around these words stands higher than they do: measured
        // by it, they were read at their own small size ("Live at 8) pm").
        {"small white text with a shadow over a photo", QStringLiteral("Live at 8 pm"),
         readingImage(QStringLiteral("white on photo, shadow"), 12, "DejaVu Sans")},
        {"photo caption", QStringLiteral("Old town"),
         copyableImage(QStringLiteral("photo caption"), 31, "VL Gothic")},
        // The faintest label of the table, 39 greys from its button: its glyphs' edges step
        // by less than 48 greys from pixel to pixel.
        {"faint label on a flat button", QStringLiteral("Settings"),
         copyableImage(QStringLiteral("flat button"), 24, "VL Gothic")},
        // The Japanese data reads this Chinese line in part: of its other script's reading
        // only "没有" is sure, and the Latin reading is no text. The sure part is kept.
        {"Chinese line read in part", QStringLiteral("没有找到结果"),
         readingImage(QStringLiteral("chinese interface"), 34), 0.7},
        {"order number on a dark ground", QStringLiteral("ORD-8867-610248"),
         copyableImage(QStringLiteral("copyable dark"), 22, "URW Gothic [UKWN]")},
    };
    TesseractTextRecognizer engine;
    for (const Row& row : rows) {
        const auto read = engine.recognize(row.image, defaultLanguages);
        ASSERT_TRUE(read.ok()) << row.name;
        const QString text = read->text.simplified();
        const std::string context = std::string(row.name) + ", " + std::to_string(row.image.width()) + "x" +
                                    std::to_string(row.image.height()) + ": read \"" + text.toStdString() +
                                    "\"";
        if (row.errorRate == 0) {
            EXPECT_EQ(text.toStdString(), row.truth.toStdString()) << context;
        } else {
            EXPECT_EQ(read->text.count(u'\n'), row.truth.count(u' ')) << context;
            EXPECT_LE(characterErrorRate(text, row.truth), row.errorRate) << context;
        }
    }
}

// The other side of the same decisions: pictures without text, their shapes read as
// letters the engine is unsure of, give nothing: photos, noise, a toolbar of icons, a
// chart's bars (which stand on one baseline as letters do, higher than screen
// text), a QR code painted over, and gradients where the engine reads letters in marks
// no reader sees.
TEST(CopyableTextAccuracy, PicturesBesideThemReadAsNothing) {
    const QList<std::pair<const char*, QImage>> pictures{
        {"blurred photo", blurredPhotoImage()},
        {"noise", noiseImage(480, 320, 3)},
        {"toolbar icons", iconStripImage(24, 40, 12)},
        {"bar chart", readingImage(QStringLiteral("chart"), 3)},
        {"chart of tall bars", readingImage(QStringLiteral("chart"), 18)},
        // Its bright spots read as one line of the lightest greys: "zk @", words the engine
        // is unsure of.
        {"photo with bright spots", readingImage(QStringLiteral("photo sharp"), 5)},
        {"QR code",
         barcodeImage(ZXing::BarcodeFormat::QRCode, QStringLiteral("https://example.org/a/1"), 180, 180)},
        // A photo 169 px high, higher than a button captured with some of the page around
        // it: read on its plain ground as one block, its shapes came out as a digit ("6").
        {"photo higher than a button's capture", readingImage(QStringLiteral("photo sharp"), 28)},
        // An icon the other script reads surely as one Han letter ("回") stays out.
        {"toolbar icons read as a Han letter", readingImage(QStringLiteral("toolbar icons"), 14)},
        // Gradients show no glyph's edges anywhere: they are not read at all.
        {"radial gradient", readingImage(QStringLiteral("gradient"), 4)},
        {"gradient read as a line", readingImage(QStringLiteral("gradient"), 30)},
        // With a dot in a corner they are read; the letters the engine reads in their
        // smooth rings ("7", "="), away from the dot, show no marks and stay out.
        {"radial gradient with a dot", withDotInTheCorner(readingImage(QStringLiteral("gradient"), 4))},
        {"gradient read as a line, with a dot",
         withDotInTheCorner(readingImage(QStringLiteral("gradient"), 30))},
    };
    TesseractTextRecognizer engine;
    for (const auto& [name, image] : pictures) {
        ASSERT_FALSE(image.isNull()) << name;
        const auto read = engine.recognize(image, defaultLanguages);
        ASSERT_TRUE(read.ok()) << name;
        EXPECT_EQ(read->text.toStdString(), "") << name;
    }
    // An icon grid in which the engine reads Latin signs ("a *"): none of its icons is
    // taken for Han from the other script's reading of them, unsure as it is.
    const auto grid = engine.recognize(readingImage(QStringLiteral("icon grid"), 20), defaultLanguages);
    ASSERT_TRUE(grid.ok());
    EXPECT_FALSE(hasCjkLetters(grid->text)) << grid->text.toStdString();
}

// Pictures the first reading finds only letters it is unsure of in are not read again in
// Japanese: noise read as one block gives lines of letters, none of them runs of capitals
// (the Latin reading of small kana); a blurred strip of landscape read on its plain ground
// gives runs of capitals, but where the capture shows no marks, so they are made up.
// Japanese data that will not load shows it: they still read as nothing.
TEST(CopyableTextAccuracy, PicturesReadAsUnsureLettersAreNotReadAgainInAnotherScript) {
    QTemporaryDir tessdata;
    ASSERT_TRUE(tessdata.isValid());
    const QString installed = TesseractTextRecognizer::defaultDataPath();
    ASSERT_TRUE(QFile::link(QDir(installed).filePath(QStringLiteral("eng.traineddata")),
                            QDir(tessdata.path()).filePath(QStringLiteral("eng.traineddata"))));
    QFile broken(QDir(tessdata.path()).filePath(QStringLiteral("jpn.traineddata")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not language data");
    broken.close();
    TesseractTextRecognizer engine(tessdata.path());
    const QList<std::pair<QString, quint32>> pictures{
        {QStringLiteral("noise"), 9}, {QStringLiteral("noise"), 27}, {QStringLiteral("photo blurred"), 19}};
    for (const auto& [kind, seed] : pictures) {
        const auto read = engine.recognize(readingImage(kind, seed), defaultLanguages);
        ASSERT_TRUE(read.ok()) << kind.toStdString() << " " << seed << ": "
                               << read.error().description().toStdString();
        EXPECT_EQ(read->text.toStdString(), "") << kind.toStdString() << " " << seed;
    }
}

} // namespace
} // namespace corvalo
