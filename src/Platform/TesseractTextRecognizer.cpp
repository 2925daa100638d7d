#include "Platform/TesseractTextRecognizer.h"

#include "Platform/PageEdges.h"
#include "Platform/PageTranscript.h"
#include "Platform/SecondScriptWords.h"
#include "Platform/WordBoxTable.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QHash>
#include <QMap>
#include <QPainter>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvalo {

namespace {

// Enlarging an image beyond this many pixels costs more than it gives.
constexpr qint64 maximumUpscaledPixels = 2'600'000;
// The engine reads text whose lines are lower than this many pixels better at twice its
// size, and larger text better as it is (enlarged, its strokes blur into one another).
constexpr int smallLineHeight = 17;
// A word read with less confidence is read poorly: perhaps a picture, or of another script.
constexpr float weakWordConfidence = 60;
// A word read with less confidence marks its line as unsure: the first reading takes
// characters of another script for Latin words, with this much confidence at times.
constexpr float unsureWordConfidence = 65;
// Another script's reading replaces the first only where the engine is at least this sure
// of it (and surer than of the first reading).
constexpr float sureConfidence = 75;
// The room, in pixels at scale 1, put around glyphs that touch the edge of what the
// engine reads (a capture drawn tight around a line, a region cut between two lines).
constexpr int pageBorder = 10;
// A box of another reading covers a word when it overlaps this share of the narrower.
constexpr double coveringShare = 0.3;

// The engine spreads its work over OpenMP threads that wait by spinning; on a busy
// desktop that makes one line take seconds instead of milliseconds. Each recognition runs
// on one thread (several may run side by side on the thread pool).
void useOneThreadHere() {
#ifdef _OPENMP
    omp_set_dynamic(1);
    omp_set_num_threads(1);
#endif
}

QString ownedText(char* text) {
    const QString result = text ? QString::fromUtf8(text) : QString();
    delete[] text;
    return result;
}

// The height of the text lines the engine's layout analysis finds, the median over their
// width (it takes strokes of Japanese characters for lines of their own, a few pixels
// high and narrow); 0 without any.
int medianLineHeight(tesseract::TessBaseAPI& engine) {
    std::unique_ptr<tesseract::PageIterator> layout(engine.AnalyseLayout());
    QList<std::pair<int, int>> lines; // height, width
    qint64 totalWidth = 0;
    if (layout) {
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (layout->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                lines.append({bottom - top, right - left});
                totalWidth += right - left;
            }
        } while (layout->Next(tesseract::RIL_TEXTLINE));
    }
    std::sort(lines.begin(), lines.end());
    qint64 width = 0;
    for (const auto& [height, lineWidth] : lines) {
        width += lineWidth;
        if (width * 2 >= totalWidth) {
            return height;
        }
    }
    return 0;
}

// The letters of a text that belong to a writing system other than Latin.
qsizetype lettersOfWritingSystem(const QString& text, const QString& system) {
    static const QHash<QString, QList<QChar::Script>> scripts{
        {QStringLiteral("Japanese"), {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana}},
        {QStringLiteral("Chinese"), {QChar::Script_Han}},
        {QStringLiteral("Hangul"), {QChar::Script_Hangul}},
        {QStringLiteral("Arabic"), {QChar::Script_Arabic}},
        {QStringLiteral("Cyrillic"), {QChar::Script_Cyrillic}},
        {QStringLiteral("Greek"), {QChar::Script_Greek}},
        {QStringLiteral("Hebrew"), {QChar::Script_Hebrew}},
        {QStringLiteral("Devanagari"), {QChar::Script_Devanagari}},
        {QStringLiteral("Thai"), {QChar::Script_Thai}},
    };
    const QList<QChar::Script> wanted = scripts.value(system);
    const QList<uint> codePoints = text.toUcs4();
    return std::count_if(codePoints.cbegin(), codePoints.cend(), [&wanted](uint codePoint) {
        return QChar::isLetter(codePoint) && wanted.contains(QChar::script(codePoint));
    });
}

// Whether a text has letters of a writing system other than Latin: taken from another
// script's reading, where it read well.
bool hasLettersBeyondLatin(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.cbegin(), codePoints.cend(), [](uint codePoint) {
        const QChar::Script script = QChar::script(codePoint);
        return QChar::isLetter(codePoint) && script != QChar::Script_Latin &&
               script != QChar::Script_Common && script != QChar::Script_Inherited;
    });
}

int overlapWidth(const QRect& a, const QRect& b) {
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) + 1;
}

int overlapHeight(const QRect& a, const QRect& b) {
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
}

// Whether two word boxes of two readings stand for the same glyphs, at least in part.
bool covers(const QRect& a, const QRect& b) {
    return overlapWidth(a, b) >= coveringShare * std::min(a.width(), b.width()) &&
           overlapHeight(a, b) * 2 >= std::min(a.height(), b.height());
}

} // namespace

// Grey pixels on white (transparent areas become white), perhaps enlarged. The resolution
// the engine is told is the screen's, and that of text at twice the size of a screen at
// scale 1 where small text was enlarged: never more, since the engine then takes the
// strokes of small text for noise.
struct TesseractTextRecognizer::Page {
    QImage grey;
    uchar background = 0xff;
    int enlargement = 1;
    int scale = 1;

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
        const uchar background = PageEdges::background(grey);
        if (PageEdges::inkOnEdge(grey, background)) {
            PageEdges::clearFrameLines(grey, background);
            grey = PageEdges::withBorder(grey, grey.rect(), pageBorder * scale, background);
        }
        return Page{std::move(grey), background, 1, scale};
    }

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
    bool rightToLeft = false;

    bool unsure() const {
        return std::any_of(confidences.cbegin(), confidences.cend(),
                           [](float confidence) { return confidence < unsureWordConfidence; });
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
                words.removeAt(index);
                confidences.removeAt(index);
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

// The words of the engine's current reading, line by line in its reading order.
QList<TesseractTextRecognizer::Line> TesseractTextRecognizer::linesOf(tesseract::TessBaseAPI& engine) {
    QList<Line> lines;
    std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
    if (!iterator) {
        return lines;
    }
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!iterator->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
            continue;
        }
        const bool startsLine = iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
        if (lines.isEmpty() || startsLine) {
            lines.append(Line{});
            lines.last().rightToLeft = !iterator->ParagraphIsLtr();
        }
        // A word has no spaces; the engine's Japanese data writes some between characters.
        QString text = ownedText(iterator->GetUTF8Text(tesseract::RIL_WORD)).simplified();
        text.remove(QLatin1Char(' '));
        if (text.isEmpty()) {
            continue;
        }
        const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
        Line& line = lines.last();
        line.words.append(
            RecognizedWord{text, box, line.words.isEmpty() && iterator->IsAtBeginningOf(tesseract::RIL_PARA),
                           line.words.isEmpty(), iterator->BlanksBeforeWord() > 0});
        line.box |= box;
        line.confidences.append(iterator->Confidence(tesseract::RIL_WORD));
    } while (iterator->Next(tesseract::RIL_WORD));
    lines.removeIf([](const Line& line) { return line.words.isEmpty(); });
    return lines;
}

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath, TesseractEnginePool::Clock clock,
                                                 std::function<void()> enginesEnded)
    : m_dataPath(std::move(dataPath)), m_engines(m_dataPath, std::move(clock), std::move(enginesEnded)) {}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

QStringList TesseractTextRecognizer::installedLanguageIdentifiers() const {
    return TesseractLanguages::installedIdentifiers(m_dataPath);
}

QList<std::pair<QString, QString>>
TesseractTextRecognizer::missingLanguagePackages(const QStringList& identifiers) const {
    return TesseractLanguages::missingPackages(identifiers, m_dataPath);
}

Expected<QList<TesseractLanguages::ScriptSet>, OCRError>
TesseractTextRecognizer::languageSets(const QImage& page, const TextRecognitionLanguages& languages) {
    using ScriptSets = QList<TesseractLanguages::ScriptSet>;
    const QSet<QString> installed = TesseractLanguages::installedDataNames(m_dataPath);
    if (languages.explicitLanguage) {
        const auto language = TesseractLanguages::language(*languages.explicitLanguage);
        if (!language || !installed.contains(language->dataName)) {
            // Shown to the user: a stored identifier of any length is cut short.
            return OCRError{OCRError::Code::languageNotInstalled, languages.explicitLanguage->left(32)};
        }
        return ScriptSets{{TesseractLanguages::writingSystem(language->dataName), language->dataName}};
    }
    const QStringList names = TesseractLanguages::dataNames(languages.preferred, installed);
    if (!names.isEmpty()) {
        return TesseractLanguages::scriptSets(names);
    }
    const std::optional<QString> script =
        installed.contains(QStringLiteral("osd")) ? detectedScript(page) : std::nullopt;
    if (auto name = TesseractLanguages::dataNameForScript(script.value_or(QString()), installed)) {
        return ScriptSets{{TesseractLanguages::writingSystem(*name), *name}};
    }
    return OCRError{OCRError::Code::noLanguageData, {}};
}

std::optional<QString> TesseractTextRecognizer::detectedScript(const QImage& image) {
    const QString osd = QStringLiteral("osd");
    TesseractEnginePool::Engine engine = m_engines.take(osd);
    if (!engine) {
        return std::nullopt;
    }
    useOneThreadHere();
    engine->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    Page page = Page::of(image);
    if (page.canEnlarge()) {
        page.enlarge();
    }
    page.setOn(*engine);
    int orientation = 0;
    float orientationConfidence = 0;
    const char* scriptName = nullptr;
    float scriptConfidence = 0;
    std::optional<QString> script;
    // False when the page has too little text to tell.
    if (engine->DetectOrientationScript(&orientation, &orientationConfidence, &scriptName,
                                        &scriptConfidence) &&
        scriptName) {
        script = QString::fromLatin1(scriptName);
    }
    engine->Clear();
    m_engines.give(osd, std::move(engine));
    return script;
}

// The whole page with the first language set; small text is enlarged first.
Expected<QList<TesseractTextRecognizer::Line>, OCRError>
TesseractTextRecognizer::readPage(Page& page, const QString& languageSet) {
    TesseractEnginePool::Engine engine = m_engines.take(languageSet);
    if (!engine) {
        return OCRError{OCRError::Code::engineFailed,
                        QStringLiteral("the language data \"%1\" could not be loaded").arg(languageSet)};
    }
    useOneThreadHere();
    engine->SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    page.setOn(*engine);
    // The layout analysis only measures the text: recognition lays the page out anew, as
    // its own analysis keeps apart what this one joins (a bar beside a word).
    if (page.canEnlarge()) {
        const int height = medianLineHeight(*engine);
        if (height > 0 && height < smallLineHeight) {
            page.enlarge();
        }
        page.setOn(*engine);
    }
    bool read = engine->Recognize(nullptr) == 0;
    QList<Line> lines = read ? linesOf(*engine) : QList<Line>{};
    if (read && lines.isEmpty()) {
        // The column layout finds no line in some small captures of a few lines (small
        // kana with half a line between them); read as one block, they read in full.
        engine->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        read = engine->Recognize(nullptr) == 0;
        lines = read ? linesOf(*engine) : QList<Line>{};
    }
    engine->Clear();
    m_engines.give(languageSet, std::move(engine));
    if (!read) {
        return OCRError{OCRError::Code::engineFailed, QStringLiteral("the image could not be read")};
    }
    return lines;
}

// The unsure lines read again with another language set, each group of neighbouring
// lines on its own; its reading replaces theirs where it is surer.
Expected<void, OCRError> TesseractTextRecognizer::readUnsureLines(const Page& page,
                                                                  const TesseractLanguages::ScriptSet& set,
                                                                  QList<Line>& lines) {
    const QString& languageSet = set.languages;
    const QRect bounds = page.grey.rect();
    QList<QRect> regions;
    const auto addRegion = [&](const QRect& words, const Line& line) {
        // Room around the words for the engine to find their line whole: the glyphs of
        // another script stand higher and lower than the first reading's boxes, and the
        // first reading may miss a last glyph altogether. Not into the lines above and
        // below, though: their glyphs cut in half read as strokes of this line.
        const int margin = std::max(2, line.box.height() / 2);
        QRect region = words.adjusted(-margin * 4, -margin, margin * 4, margin) & bounds;
        const auto [top, bottom] = line.core();
        for (const Line& neighbour : lines) {
            if (&neighbour == &line || overlapWidth(neighbour.box, region) <= 0) {
                continue;
            }
            const auto [neighbourTop, neighbourBottom] = neighbour.core();
            if (neighbourBottom < top) {
                region.setTop(std::max(region.top(), neighbourBottom + 1));
            } else if (neighbourTop > bottom) {
                region.setBottom(std::min(region.bottom(), neighbourTop - 1));
            }
        }
        if (region.isEmpty()) {
            return; // squeezed to nothing between its neighbours: no image to read
        }
        for (QRect& known : regions) {
            if (known.intersects(region)) {
                known |= region;
                return;
            }
        }
        regions.append(region);
    };
    const bool choosesWords = SecondScriptWords::choosesWords(set.writingSystem);
    for (const Line& line : lines) {
        // A line read poorly over half its width or more is read again whole, whatever its
        // glyphs show: a line of small kana may read as lowercase letters.
        int weakWidth = 0;
        for (qsizetype index = 0; index < line.words.size(); ++index) {
            weakWidth +=
                line.confidences.at(index) < weakWordConfidence ? line.words.at(index).box.width() : 0;
        }
        if (weakWidth * 2 >= line.box.width()) {
            addRegion(line.box, line);
            continue;
        }
        // Otherwise the line's phrases (words closer than twice the line's height: the first reading's
        // boxes over another script show gaps that are not there), left to right; those with
        // a poorly read word are read again. Of a phrase whose words are only not quite sure
        // (a name, a time; a few characters of another script) those words alone are. Of Han,
        // kana and Hangul only the words chosen for them count.
        const int phraseGap = line.box.height() * 2;
        QList<qsizetype> byLeft(line.words.size());
        std::iota(byLeft.begin(), byLeft.end(), 0);
        std::sort(byLeft.begin(), byLeft.end(), [&line](qsizetype a, qsizetype b) {
            return line.words.at(a).box.left() < line.words.at(b).box.left();
        });
        QList<RecognizedWord> words;
        QList<float> confidences;
        for (qsizetype index : byLeft) {
            words.append(line.words.at(index));
            confidences.append(line.confidences.at(index));
        }
        QList<bool> counts(words.size(), true);
        if (choosesWords) {
            counts = SecondScriptWords::chosen(page.grey, page.background, words, confidences,
                                               unsureWordConfidence, phraseGap);
        }
        QRect phrase;
        bool weak = false;
        QList<QRect> unsureWords;
        const auto endPhrase = [&] {
            if (weak) {
                addRegion(phrase, line);
            } else {
                for (const QRect& word : unsureWords) {
                    addRegion(word, line);
                }
            }
            phrase = QRect();
            weak = false;
            unsureWords.clear();
        };
        for (qsizetype index = 0; index < words.size(); ++index) {
            const QRect& box = words.at(index).box;
            if (!phrase.isNull() && box.left() - phrase.right() > phraseGap) {
                endPhrase();
            }
            phrase |= box;
            const float confidence = confidences.at(index);
            if (confidence < unsureWordConfidence && counts.at(index)) {
                weak = weak || confidence < weakWordConfidence;
                unsureWords.append(box);
            }
        }
        endPhrase();
    }
    if (regions.isEmpty()) {
        return {};
    }
    TesseractEnginePool::Engine engine = m_engines.take(languageSet);
    if (!engine) {
        return OCRError{OCRError::Code::engineFailed,
                        QStringLiteral("the language data \"%1\" could not be loaded").arg(languageSet)};
    }
    useOneThreadHere();
    engine->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    QList<Line*> unsure;
    for (Line& line : lines) {
        if (line.unsure()) {
            unsure.append(&line);
        }
    }
    bool failed = false;
    for (const QRect& region : regions) {
        const QPoint origin = page.setOn(*engine, region);
        if (engine->Recognize(nullptr) != 0) {
            failed = true;
            break;
        }
        QList<Line> others = linesOf(*engine);
        for (Line& other : others) {
            other.translate(origin);
            other.fitToInk(page);
        }
        for (const Line& other : others) {
            // The unsure line the other reading lies on.
            Line* best = nullptr;
            double bestOverlap = 0.5;
            for (Line* line : unsure) {
                const double overlap = line->verticalOverlap(other.box);
                if (overlap > bestOverlap && overlapWidth(line->box, other.box) > 0) {
                    best = line;
                    bestOverlap = overlap;
                }
            }
            if (best && takesWholeLine(*best, other, set.writingSystem)) {
                const bool startsParagraph = best->words.first().startsParagraph;
                *best = other;
                best->words.first().startsParagraph = startsParagraph;
            } else if (best) {
                takeSurerWords(*best, other, set.writingSystem);
            }
        }
    }
    engine->Clear();
    m_engines.give(languageSet, std::move(engine));
    if (failed) {
        return OCRError{OCRError::Code::engineFailed, QStringLiteral("the image could not be read")};
    }
    return {};
}

// A line of the other script read again whole replaces the line whole, in the order and
// spacing of its reading (the engine's word boxes of Japanese text are too rough to order
// words by): when the engine is sure of most of its words, surer on the whole than of the
// line's own reading, and a third of its letters at least, and two, are of that script.
bool TesseractTextRecognizer::takesWholeLine(const Line& read, const Line& other, const QString& system) {
    const auto mean = [](const Line& line) {
        return std::accumulate(line.confidences.cbegin(), line.confidences.cend(), 0.0) /
               double(std::max<qsizetype>(1, line.confidences.size()));
    };
    qsizetype letters = 0;
    qsizetype inSystem = 0;
    for (const RecognizedWord& word : other.words) {
        inSystem += lettersOfWritingSystem(word.text, system);
        for (uint codePoint : word.text.toUcs4()) {
            letters += QChar::isLetter(codePoint) ? 1 : 0;
        }
    }
    QList<float> confidences = other.confidences;
    std::nth_element(confidences.begin(), confidences.begin() + confidences.size() / 2, confidences.end());
    const bool sure = !confidences.isEmpty() && confidences.at(confidences.size() / 2) >= sureConfidence;
    const bool coversLine = overlapWidth(read.box, other.box) * 10 >= read.box.width() * 9;
    return coversLine && inSystem >= 2 && inSystem * 3 >= letters && sure && mean(other) > mean(read);
}

// Words of both readings whose boxes overlap form one piece of the line; a piece takes
// the other reading where the engine is sure of it and surer than of the line's own. A
// word of the other reading that covers none of the line's stays out, unless it stands
// between two pieces that took the other reading. The line keeps each reading's order and
// spacing inside its pieces; between pieces the gap decides the space. The line runs right
// to left when most of it is taken from a right-to-left reading.
void TesseractTextRecognizer::takeSurerWords(Line& read, const Line& other, const QString& system) {
    const qsizetype ownCount = read.words.size();
    QList<qsizetype> parent(ownCount + other.words.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&parent](qsizetype index) {
        while (parent.at(index) != index) {
            index = parent[index] = parent.at(parent.at(index));
        }
        return index;
    };
    for (qsizetype own = 0; own < ownCount; ++own) {
        for (qsizetype theirs = 0; theirs < other.words.size(); ++theirs) {
            if (covers(read.words.at(own).box, other.words.at(theirs).box)) {
                parent[root(own)] = root(ownCount + theirs);
            }
        }
    }
    struct Piece {
        QList<qsizetype> own;
        QList<qsizetype> theirs;
        QRect box;
        bool takesTheirs = false;
        QString text;
    };
    QMap<qsizetype, Piece> byRoot;
    for (qsizetype index = 0; index < parent.size(); ++index) {
        Piece& piece = byRoot[root(index)];
        if (index < ownCount) {
            piece.own.append(index);
            piece.box |= read.words.at(index).box;
        } else {
            piece.theirs.append(index - ownCount);
            piece.box |= other.words.at(index - ownCount).box;
        }
    }
    QList<Piece> pieces = byRoot.values();
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.box.left() < b.box.left(); });
    // The mean confidence of the words.
    const auto confidence = [](const Line& line, const QList<qsizetype>& words) {
        double sum = 0;
        for (qsizetype index : words) {
            sum += double(line.confidences.at(index));
        }
        return words.isEmpty() ? 0.0 : sum / double(words.size());
    };
    // A piece may take the other reading when the engine is sure of it and surer than of
    // the line's own; it does when that reading shows two letters of the other script at
    // least, or one beside a piece that shows one too (a lone sign is more often an icon). A word
    // of the other reading alone in its piece joins when it stands inside or between
    // pieces that took the other reading (a digit amid Japanese).
    QList<bool> sure(pieces.size(), false);
    QList<qsizetype> letters(pieces.size(), 0);
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        const Piece& piece = pieces.at(index);
        const double theirs = confidence(other, piece.theirs);
        sure[index] = !piece.theirs.isEmpty() && theirs >= sureConfidence &&
                      (piece.own.isEmpty() || theirs > confidence(read, piece.own));
        for (qsizetype word : piece.theirs) {
            letters[index] += lettersOfWritingSystem(other.words.at(word).text, system);
        }
    }
    const auto shows = [&](qsizetype index) {
        return index >= 0 && index < pieces.size() && sure.at(index) && letters.at(index) > 0;
    };
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        Piece& piece = pieces[index];
        piece.takesTheirs = !piece.own.isEmpty() && shows(index) &&
                            (letters.at(index) >= 2 || shows(index - 1) || shows(index + 1));
    }
    const auto taken = [&](qsizetype index) {
        return index >= 0 && index < pieces.size() && pieces.at(index).takesTheirs;
    };
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        Piece& piece = pieces[index];
        const bool inside = std::any_of(pieces.cbegin(), pieces.cend(), [&piece](const Piece& other) {
            return other.takesTheirs && overlapWidth(other.box, piece.box) > 0;
        });
        if (piece.own.isEmpty()) {
            piece.takesTheirs = sure.at(index) && (inside || (taken(index - 1) && taken(index + 1)));
        }
    }
    pieces.removeIf([](const Piece& piece) { return piece.own.isEmpty() && !piece.takesTheirs; });
    if (std::none_of(pieces.cbegin(), pieces.cend(), [](const Piece& piece) { return piece.takesTheirs; })) {
        return;
    }
    qsizetype takenLength = 0;
    qsizetype keptLength = 0;
    for (Piece& piece : pieces) {
        const Line& source = piece.takesTheirs ? other : read;
        for (qsizetype index : piece.takesTheirs ? piece.theirs : piece.own) {
            piece.text += source.words.at(index).text;
        }
        (piece.takesTheirs ? takenLength : keptLength) += piece.text.size();
    }
    const bool rightToLeft = other.rightToLeft && takenLength > keptLength;
    if (rightToLeft) {
        // Right to left, but a run of left-to-right pieces (a Latin name) reads left to right.
        QList<Piece> ordered;
        for (qsizetype end = pieces.size(); end > 0;) {
            qsizetype start = end - 1;
            while (start > 0 && !WordBoxTable::isRightToLeft(pieces.at(start).text) &&
                   !WordBoxTable::isRightToLeft(pieces.at(start - 1).text)) {
                --start;
            }
            ordered.append(pieces.mid(start, end - start));
            end = start;
        }
        pieces = ordered;
    }
    Line merged;
    merged.rightToLeft = rightToLeft;
    const bool startsParagraph = read.words.first().startsParagraph;
    const Line* previousSource = nullptr;
    qsizetype previousIndex = -1;
    for (const Piece& piece : pieces) {
        const Line& source = piece.takesTheirs ? other : read;
        QList<qsizetype> indices = piece.takesTheirs ? piece.theirs : piece.own;
        std::sort(indices.begin(), indices.end());
        for (qsizetype index : indices) {
            RecognizedWord word = source.words.at(index);
            word.startsLine = merged.words.isEmpty();
            word.startsParagraph = word.startsLine && startsParagraph;
            if (!word.startsLine && !(previousSource == &source && previousIndex + 1 == index)) {
                word.spaceBefore = WordBoxTable::gapShowsSpace(merged.words.last().box, word.box);
            }
            merged.words.append(word);
            merged.confidences.append(source.confidences.at(index));
            merged.box |= word.box;
            previousSource = &source;
            previousIndex = index;
        }
    }
    read = merged;
}

Expected<OCRResult, OCRError>
TesseractTextRecognizer::recognizeWithEngines(const QImage& image,
                                              const TextRecognitionLanguages& languages) {
    auto sets = languageSets(image, languages);
    if (!sets) {
        return sets.error();
    }
    if (image.isNull() || image.width() < 3 || image.height() < 3) {
        return OCRResult{};
    }
    Page page = Page::of(image);
    auto lines = readPage(page, sets->first().languages);
    if (!lines) {
        return lines.error();
    }
    for (qsizetype index = 1; index < sets->size(); ++index) {
        if (auto read = readUnsureLines(page, sets->at(index), *lines); !read) {
            return read.error();
        }
    }
    QList<RecognizedWord> words;
    for (Line& line : *lines) {
        line.dropGraphics();
        words.append(line.words);
    }
    const WordBoxTable::Page found = WordBoxTable::page(words);
    OCRResult result;
    result.text = PageTranscript::text(found);
    if (!found.tables.isEmpty()) {
        result.table = found.tables.first();
    }
    return result;
}

Expected<OCRResult, OCRError> TesseractTextRecognizer::recognize(const QImage& image,
                                                                 const TextRecognitionLanguages& languages) {
    // The engine is a C++ library that may throw: what it could not read reads as a
    // failed recognition, never as the end of the program.
    try {
        return recognizeWithEngines(image, languages);
    } catch (...) {
        return OCRError{OCRError::Code::engineFailed,
                        QStringLiteral("the recognition engine stopped with an error")};
    }
}

} // namespace corvalo
