// Captures of one label or button, tight around it, and pictures without text, read with
// the default languages by the real engine. The images come from the broad table of
// generated images (support/ReadingTableImages.h) in the fonts the machine resolves at run
// time; corvalo_recognition_table measures the whole table and compares builds.
#include "Platform/TesseractTextRecognizer.h"

#include "support/CharacterErrorRate.h"
#include "support/ReadingTableImages.h"

#include <QMap>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using namespace corvalo::testing;

const TextRecognitionLanguages defaultLanguages{{QStringLiteral("ja-JP"), QStringLiteral("en-US")},
                                                std::nullopt};

struct TightLabel {
    const char* name;
    QString text;
    int pixels;
    int marginX;
    int marginY;
    QColor ink;
    std::function<void(QPainter&, const QRect&)> background;
};

// The commonest captures: a button's or a label's text with a few pixels around it, on
// the grounds a desktop and a web page give them.
TEST(TightCaptureAccuracy, ButtonsAndLabelsTightAroundTheirTextReadExactly) {
    // Drawn in one font loaded from its file (fonts-dejavu-core, which the project's setup
    // installs), not in whatever the machine calls sans-serif: at 9 px the exact reading
    // depends on the face.
    const QString sans = fontFamilyOfFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                                          QStringLiteral("DejaVu Sans"));
    ASSERT_FALSE(sans.isEmpty()) << "DejaVu Sans is not installed";
    const auto blueButton = verticalGradient(QColor(110, 175, 255), QColor(20, 80, 185));
    const auto lightGradient = verticalGradient(QColor(255, 255, 255), QColor(185, 190, 200));
    // Margins around the ink of the text.
    const TightLabel labels[] = {
        {"button, 11 px", QStringLiteral("Subscribe now"), 11, 2, 2, Qt::white, blueButton},
        {"button, 13 px", QStringLiteral("Continue"), 13, 6, 2, Qt::white, blueButton},
        {"light gradient, 12 px", QStringLiteral("OK"), 12, 2, 5, QColor(30, 30, 30), lightGradient},
        {"light gradient, 12 px", QStringLiteral("12:45"), 12, 4, 2, QColor(30, 30, 30), lightGradient},
        {"white, 9 px, 2 px around", QStringLiteral("Downloads"), 9, 2, 2, QColor(30, 30, 30),
         flat(Qt::white)},
        {"white, 10 px, 4 px around", QStringLiteral("Sent"), 10, 4, 4, QColor(30, 30, 30), flat(Qt::white)},
    };
    TesseractTextRecognizer engine;
    for (const TightLabel& label : labels) {
        const QImage image = labelImage(label.text, tableFont(sans, label.pixels), label.marginX,
                                        label.marginY, label.ink, label.background);
        const auto read = engine.recognize(image, defaultLanguages);
        ASSERT_TRUE(read.ok()) << label.name;
        EXPECT_EQ(read->text.simplified().toStdString(), label.text.toStdString())
            << label.name << ", " << image.width() << "x" << image.height();
    }
}

// The engine is unsure of the signs a plain-text table is drawn with, however clear: a
// shell's table of query results is text all the same, and reads with its cells.
TEST(TightCaptureAccuracy, PlainTextTablesReadWithTheirCells) {
    const QString mono = resolvedFamily(QStringLiteral("monospace"), QFont::Monospace);
    const QStringList lines{
        QStringLiteral("+----+-------+-------+"), QStringLiteral("| id | name  | city  |"),
        QStringLiteral("+----+-------+-------+"), QStringLiteral("| 1  | Ada   | Paris |"),
        QStringLiteral("| 2  | Boole | Cork  |"), QStringLiteral("+----+-------+-------+")};
    TesseractTextRecognizer engine;
    for (int pixels : {11, 12, 13}) {
        const auto read = engine.recognize(linesImage(lines, tableFont(mono, pixels), 8), defaultLanguages);
        ASSERT_TRUE(read.ok());
        const QString text = read->text.simplified();
        for (const char* cell : {"id", "name", "city", "Ada", "Paris", "Boole", "Cork"}) {
            EXPECT_TRUE(text.split(u' ').contains(QLatin1String(cell)))
                << pixels << " px: " << cell << " not in " << text.toStdString();
        }
    }
    // Tables of the generated kind, a row of cells between two borders at 9 to 14 px, that
    // the engine reads well but mostly unsurely; each border stays on its own line (seeds 2
    // and 32: the engine's box of the row reaches into the border below).
    for (quint32 seed : {2, 20, 32, 70, 76, 94, 112}) {
        for (const ReadingCase& item : readingTable(1, seed)) {
            if (item.kind != QLatin1String("ascii borders")) {
                continue;
            }
            const auto read = engine.recognize(item.image, defaultLanguages);
            ASSERT_TRUE(read.ok());
            EXPECT_LE(characterErrorRate(read->text.simplified(), item.truth.simplified()), 0.25)
                << item.seed << ": read " << read->text.simplified().toStdString();
        }
    }
}

// Each kind of the table on a few of its images (seeds the table's measurements do not
// use), read with the default languages. Labels, buttons, captions and small Japanese
// interface text read exactly, bar one image per kind in another machine's fonts; English
// lines with a Japanese word read with few errors; small Chinese interface text, which
// the default languages cover only in part, reads in part (the Han letters Japanese
// shares). Noise, photos, gradients, charts and icons read as nothing or a few signs, QR
// codes as nothing bar one (a finder square reads as a bracket at times); a plain-text
// table's border reads as signs at times. None of them reads as Han or kana.
TEST(TightCaptureAccuracy, EachKindOfTheTableReadsItsTextAndPicturesReadAsNothing) {
    const QList<ReadingCase> table = readingTable(6, 5001);
    const QStringList readAsNothing{"noise", "photo sharp", "photo blurred", "gradient",
                                    "chart", "icon grid",   "toolbar icons"};
    TesseractTextRecognizer engine;
    struct Tally {
        int images = 0;
        int exact = 0;
        double errorRates = 0;
    };
    QMap<QString, Tally> tallies;
    for (const ReadingCase& item : table) {
        const auto read = engine.recognize(item.image, defaultLanguages);
        ASSERT_TRUE(read.ok()) << item.kind.toStdString();
        const QString text = read->text.simplified();
        const std::string row = item.kind.toStdString() + " " + std::to_string(item.seed) + ": read \"" +
                                text.toStdString() + "\" for \"" + item.truth.simplified().toStdString() +
                                "\"";
        Tally& tally = tallies[item.kind];
        ++tally.images;
        tally.exact += text == item.truth.simplified() ? 1 : 0;
        tally.errorRates += characterErrorRate(text, item.truth);
        if (readAsNothing.contains(item.kind)) {
            // Nothing, or a few signs where the engine reads a shape as glyphs of one line:
            // a capture's lone letters and signs read so too, and losing them is worse.
            EXPECT_LE(QString(text).remove(u' ').size(), 8) << row;
            EXPECT_FALSE(hasCjkLetters(text)) << row;
        } else if (!hasCjkLetters(item.truth)) {
            EXPECT_FALSE(hasCjkLetters(text)) << row;
        }
    }
    for (auto tally = tallies.cbegin(); tally != tallies.cend(); ++tally) {
        std::printf("%-24s %d of %d exact, CER %.3f\n", qPrintable(tally.key()), tally->exact, tally->images,
                    tally->errorRates / tally->images);
        const bool text = !readAsNothing.contains(tally.key()) && tally.key() != QLatin1String("qr code") &&
                          !tally.key().contains(QLatin1String("icon")) &&
                          tally.key() != QLatin1String("ascii borders");
        if (tally.key() == QLatin1String("qr code")) {
            EXPECT_GE(tally->exact, tally->images - 1) << "QR codes read as nothing";
        } else if (tally.key() == QLatin1String("chinese interface")) {
            EXPECT_LE(tally->errorRates / tally->images, 0.75) << tally.key().toStdString();
        } else if (text && tally.key() != QLatin1String("mixed japanese")) {
            EXPECT_GE(tally->exact, tally->images - 1) << tally.key().toStdString();
        } else if (text) {
            EXPECT_LE(tally->errorRates / tally->images, 0.15) << tally.key().toStdString();
        }
    }
}

} // namespace
} // namespace corvalo
