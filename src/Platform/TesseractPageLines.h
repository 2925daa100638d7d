#pragma once

// What the two passes of TesseractTextRecognizer share: the page as the engine reads it
// and the lines of a reading. Only those passes include this.

#include "Platform/PageEdges.h"
#include "Platform/SignBorders.h"
#include "Platform/TesseractTextRecognizer.h"

#include <tesseract/baseapi.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvalo {

// Enlarging an image beyond this many pixels costs more than it gives.
constexpr qint64 maximumUpscaledPixels = 2'600'000;
// A word read with less confidence is read poorly: perhaps a picture, or of another script.
constexpr float weakWordConfidence = 60;
// A word read with less confidence marks its line as unsure: the first reading takes
// characters of another script for Latin words, with this much confidence at times.
constexpr float unsureWordConfidence = 65;
// Another reading replaces the first only where the engine is at least this sure of it.
constexpr float sureConfidence = 75;
// A word read with this much confidence at least is read as well as the engine reads.
constexpr float certainConfidence = 95;
// The room, in pixels at scale 1, put around glyphs that touch the edge of what the
// engine reads (a capture drawn tight around a line, a region cut between two lines).
constexpr int pageBorder = 10;
// A capture of text shows its background in this share of its pixels at least (a dialog
// of two small lines 88 %, a toolbar of icons 85 %), a photo out of focus in 40 % at most.
constexpr double capturedTextBackground = 0.6;

// Whether glyphs are a run of text's letters: three at least, of screen text's height (no
// higher than `tallestLetter`: a chart's bars read as letters, higher), seven in eight of
// them read surely one by one. The engine reads a path, a hash or a date it knows no word
// for exactly, and yet is unsure of it as a word; the shapes of a picture (icons, noise)
// it reads as letters it is unsure of glyph by glyph too.
constexpr float surelyReadGlyph = 90;
struct Glyph {
    QRect box;
    float confidence = 0;
};
bool isGlyphRun(const QList<Glyph>& glyphs, int tallestLetter);

// The letters of a text that belong to a writing system other than Latin.
qsizetype lettersBeyondLatin(const QString& text);
inline bool hasLettersBeyondLatin(const QString& text) {
    return lettersBeyondLatin(text) > 0;
}

// The grey image with every matrix code found in it (QR, Aztec, Data Matrix, PDF417,
// MaxiCode) painted over in `fill`: a code holds no text for a reader of the screen, and
// its squares read as letters (a QR code's finder squares as 回).
void paintOverMatrixCodes(QImage& grey, uchar fill);

// Grey pixels on white (transparent areas become white), perhaps enlarged. The resolution
// the engine is told is the screen's, and that of text at twice the size of a screen at
// scale 1 where small text was enlarged: never more, since the engine then takes the
// strokes of small text for noise.
struct TesseractTextRecognizer::Page {
    QImage grey;
    uchar background = 0xff;
    int enlargement = 1;
    int scale = 1;
    // The capture's height at scale 1, and the share of its pixels near the background,
    // both as captured (before a border or an enlargement changed them).
    int capturedHeight = 0;
    double backgroundShare = 0;
    QImage captured;                        // the grey capture as it came, its sign borders taken out
    QList<SignBorders::Border> signBorders; // in the captured pixels
    // Whether the page is the capture drawn again as dark ink on white (see inkOnWhite),
    // not the capture itself, whose text may be light on a dark ground.
    bool drawnDarkOnWhite = false;

    // Whether the capture shows text on a white ground: its background white, in the share
    // of its pixels a capture of text shows at least.
    bool onWhiteGround() const { return background == 0xff && backgroundShare >= capturedTextBackground; }

    // The image as it is, or, where its glyphs touch its edge, on a border without the
    // frame lines along its edges (with room around, the engine would read those). A
    // capture with room around its text is left alone: the engine passes over what
    // touches the edge, such as a strip of a window's frame and title bar.
    static Page of(const QImage& image) {
        const int scale = std::max(1, int(std::lround(image.devicePixelRatio())));
        QImage pixels = image;
        pixels.setDevicePixelRatio(1);
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        {
            QPainter painter(&opaque);
            painter.drawImage(0, 0, pixels);
        }
        QImage grey = opaque.convertToFormat(QImage::Format_Grayscale8);
        paintOverMatrixCodes(grey, PageEdges::background(grey));
        const uchar background = PageEdges::background(grey);
        // The engine reads a table's borders drawn with signs as letters, and the rows of
        // cells beside them worse: they are taken out, and told from their glyphs.
        QList<SignBorders::Border> borders = SignBorders::find(grey, background);
        SignBorders::paintOver(grey, borders, background);
        const double share = PageEdges::backgroundShare(grey, background);
        const QImage captured = grey;
        if (PageEdges::inkOnEdge(grey, background)) {
            PageEdges::clearFrameLines(grey, background);
            grey = PageEdges::withBorder(grey, grey.rect(), pageBorder * scale, background);
        }
        return Page{std::move(grey),        background, 1,        scale,
                    image.height() / scale, share,      captured, std::move(borders)};
    }

    // The capture as dark ink on a white ground (see PageEdges::inkOnPlainGround), with
    // room around it.
    Page onPlainGround() const { return inkOnWhite(PageEdges::inkOnPlainGround(captured)); }

    // The capture's lightest greys as dark ink on white (see PageEdges::lightestAsInk),
    // with room around it.
    Page lightestAsInk() const { return inkOnWhite(PageEdges::lightestAsInk(captured)); }
    // The capture drawn again as dark ink on white (`ink`), read in its place.
    Page inkOnWhite(const QImage& ink) const {
        return Page{PageEdges::withBorder(ink, ink.rect(), pageBorder * scale, 0xff),
                    0xff,
                    1,
                    scale,
                    capturedHeight,
                    backgroundShare,
                    captured,
                    signBorders,
                    true};
    }

    // A box in the captured pixels, where it lies on the page as read (on a border,
    // perhaps enlarged).
    QRect fromCaptured(const QRect& box) const {
        const QRect onPage = box.translated(capturedOffset());
        return QRect(onPage.topLeft() * enlargement, onPage.size() * enlargement);
    }
    // A box on the page as read, where it lies in the captured pixels.
    QRect toCaptured(const QRect& box) const {
        return QRect(box.topLeft() / enlargement - capturedOffset(), box.size() / enlargement);
    }
    // The highest letters of screen text, in the pixels of the page as read.
    int tallestLetter() const { return 64 * std::max(scale, enlargement); }

    bool canEnlarge() const {
        return enlargement == 1 && qint64(grey.width()) * grey.height() * 4 <= maximumUpscaledPixels;
    }
    void enlarge() {
        grey = grey.scaled(grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        enlargement = 2;
    }

    void setOn(tesseract::TessBaseAPI& engine) const { setOn(engine, grey); }
    // A region of the page as an image of its own, on a border; the result is where that
    // image lies on the page. The engine reads the same pixels set as a rectangle of the
    // whole page far worse at times (Japanese taken for Latin).
    QPoint setOn(tesseract::TessBaseAPI& engine, const QRect& region) const {
        const int border = pageBorder * std::max(scale, enlargement);
        setOn(engine, PageEdges::withBorder(grey, region, border, background));
        return region.topLeft() - QPoint(border, border);
    }

    // The runs of rows with ink inside the box, top to bottom: the engine's boxes of
    // Japanese characters reach into the lines above and below at times.
    QList<std::pair<int, int>> inkRows(const QRect& box) const { // first row, last row
        const QRect inside = box & grey.rect();
        QList<std::pair<int, int>> runs;
        bool inRun = false;
        for (int row = inside.top(); row <= inside.bottom(); ++row) {
            const uchar* line = grey.constScanLine(row);
            const bool ink =
                std::any_of(line + inside.left(), line + inside.right() + 1,
                            [this](uchar value) { return PageEdges::standsOut(value, background); });
            if (ink && !inRun) {
                runs.append({row, row});
            } else if (ink) {
                runs.last().second = row;
            }
            inRun = ink;
        }
        return runs;
    }

private:
    // Where the capture lies on the page before any enlargement: in the middle of its border.
    QPoint capturedOffset() const {
        return QPoint((grey.width() / enlargement - captured.width()) / 2,
                      (grey.height() / enlargement - captured.height()) / 2);
    }
    void setOn(tesseract::TessBaseAPI& engine, const QImage& pixels) const {
        engine.SetImage(pixels.constBits(), pixels.width(), pixels.height(), 1, int(pixels.bytesPerLine()));
        engine.SetSourceResolution(96 * std::max(scale, enlargement));
    }
};

// One line of a reading: its words in reading order, each with the engine's confidence.
struct TesseractTextRecognizer::Line {
    QRect box;
    QList<RecognizedWord> words;
    QList<float> confidences; // one for each word
    bool glyphRun = false;    // whether its glyphs are a run of text's (see isGlyphRun)
    // Whether it was found reading a page the column layout finds no line in as one block:
    // the block finds lines in anything (noise, a photo).
    bool foundInBlock = false;
    bool rightToLeft = false;

    double meanConfidence() const {
        double sum = 0;
        for (float confidence : confidences) {
            sum += confidence;
        }
        return confidences.isEmpty() ? 0 : sum / double(confidences.size());
    }
    void appendWord(const RecognizedWord& word, float confidence) {
        words.append(word);
        confidences.append(confidence);
        box |= word.box;
    }
    void removeWord(qsizetype index) {
        words.removeAt(index);
        confidences.removeAt(index);
    }
    // Only the words at the indices the predicate keeps (judged on the whole line), the
    // first of them starting the line.
    template <typename Keep> void keepWords(Keep keep) {
        const bool startsParagraph = !words.isEmpty() && words.first().startsParagraph;
        QList<bool> kept;
        for (qsizetype index = 0; index < words.size(); ++index) {
            kept.append(keep(index));
        }
        for (qsizetype index = words.size() - 1; index >= 0; --index) {
            if (!kept.at(index)) {
                removeWord(index);
            }
        }
        box = QRect();
        for (RecognizedWord& word : words) {
            box |= word.box;
        }
        if (!words.isEmpty()) {
            words.first().startsLine = true;
            words.first().startsParagraph = startsParagraph;
        }
    }

    // What counts as text, word by word: a word the engine read with fair confidence, or in
    // a line it read surely (a word of another script it is unsure of amid others); in a
    // line whose glyphs it read surely one by one (see isGlyphRun), as words no dictionary
    // knows read; in a line of a text table drawn with signs, a
    // row's cells between bars (| ab | cd |) or a border's corner beside its line (+--+),
    // of which the engine is unsure however clearly they are drawn. The shapes of a picture
    // read as letters show none of these.
    bool isText(qsizetype index) const {
        return confidences.at(index) >= weakWordConfidence || readSurely() || glyphRun || showsTextTable();
    }
    bool showsTextTable() const {
        qsizetype bars = 0;
        for (const RecognizedWord& word : words) {
            bars += word.text.count(QLatin1Char('|'));
            if (word.text.contains(QLatin1String("+-")) || word.text.contains(QLatin1String("-+"))) {
                return true;
            }
        }
        return bars >= 2;
    }
    bool unsure() const {
        return std::any_of(confidences.cbegin(), confidences.cend(),
                           [](float confidence) { return confidence < unsureWordConfidence; });
    }
    // Whether the engine is sure of most of its words.
    bool readSurely() const {
        QList<float> sorted = confidences;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return !sorted.isEmpty() && sorted.at(sorted.size() / 2) >= sureConfidence;
    }
    // Words read poorly whose boxes are more than twice as high as the line's usual word
    // are pictures beside the text (icons, bars), not text. Not so words of another
    // script's reading: the engine's boxes of Japanese characters stand higher and lower
    // than their glyphs at times.
    void dropGraphics() {
        if (words.size() < 2) {
            return;
        }
        QList<int> heights;
        for (const RecognizedWord& word : words) {
            heights.append(word.box.height());
        }
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        const int usual = heights.at(heights.size() / 2);
        for (qsizetype index = words.size() - 1; index >= 0; --index) {
            const RecognizedWord& word = words.at(index);
            if (confidences.at(index) < weakWordConfidence && word.box.height() > usual * 2 &&
                !hasLettersBeyondLatin(word.text)) {
                const bool startsParagraph = words.first().startsParagraph;
                removeWord(index);
                if (!words.isEmpty()) {
                    words.first().startsLine = true;
                    words.first().startsParagraph = startsParagraph;
                }
            }
        }
    }

    // The rows where most of the line's words stand: the median top and bottom of their
    // boxes (those of a word read poorly, or of a Japanese character, may reach into the
    // lines above and below).
    std::pair<int, int> core() const {
        if (words.isEmpty()) {
            return {box.top(), box.bottom()};
        }
        QList<int> tops;
        QList<int> bottoms;
        for (const RecognizedWord& word : words) {
            tops.append(word.box.top());
            bottoms.append(word.box.bottom());
        }
        std::sort(tops.begin(), tops.end());
        std::sort(bottoms.begin(), bottoms.end());
        return {tops.at(tops.size() / 2), bottoms.at(bottoms.size() / 2)};
    }

    // Each word's box cut down to the rows of its own glyphs: of the runs of rows with ink
    // in it, the one that shares most with the rows where the line's glyphs mostly stand
    // (the longest runs' median), else its longest.
    void fitToInk(const Page& page) {
        QList<QList<std::pair<int, int>>> runs;
        Line fitted = *this;
        for (RecognizedWord& word : fitted.words) {
            runs.append(page.inkRows(word.box));
            const auto longest =
                std::max_element(runs.last().cbegin(), runs.last().cend(),
                                 [](auto a, auto b) { return a.second - a.first < b.second - b.first; });
            if (longest != runs.last().cend()) {
                word.box.setTop(longest->first);
                word.box.setBottom(longest->second);
            }
        }
        const auto [top, bottom] = fitted.core();
        box = QRect();
        for (qsizetype index = 0; index < words.size(); ++index) {
            QRect& wordBox = words[index].box;
            wordBox = fitted.words.at(index).box;
            int bestShare = 0;
            for (const auto& [first, last] : runs.at(index)) {
                const int share = std::min(last, bottom) - std::max(first, top) + 1;
                if (share > bestShare) {
                    bestShare = share;
                    wordBox.setTop(first);
                    wordBox.setBottom(last);
                }
            }
            box |= wordBox;
        }
    }

    // The line where it lies on the page, from where it lies on a region at the offset.
    void translate(const QPoint& offset) {
        box.translate(offset);
        for (RecognizedWord& word : words) {
            word.box.translate(offset);
        }
    }

    // The share of the line's height that the other line's box shares with it.
    double verticalOverlap(const QRect& other) const {
        const int common = std::min(box.bottom(), other.bottom()) - std::max(box.top(), other.top()) + 1;
        return double(std::max(0, common)) / std::max(1, std::min(box.height(), other.height()));
    }
};

} // namespace corvalo
