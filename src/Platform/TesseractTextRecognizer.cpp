#include "Platform/TesseractTextRecognizer.h"

#include "Platform/DataMatrixBlocks.h"
#include "Platform/PageEdges.h"
#include "Platform/PageTranscript.h"
#include "Platform/SecondScriptWords.h"
#include "Platform/TesseractPageLines.h"
#include "Platform/WordBoxTable.h"
#include "Platform/ZXingReads.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <QPolygon>

#include <algorithm>
#include <vector>

namespace corvalo {

namespace {

// The engine spreads its work over OpenMP threads that wait by spinning; on a busy
// desktop that makes one line take seconds instead of milliseconds. Each recognition runs
// on one thread (several may run side by side on the thread pool). The engine names the
// number of threads of each parallel region itself, so only allowing no region to go
// parallel holds it to one; bounding them by the load instead asks the system for its load
// and this thread's processors at every region, a tenth of all the time spent reading.
void useOneThreadHere() {
#ifdef _OPENMP
    omp_set_dynamic(0);
    omp_set_max_active_levels(0);
#endif
}

// A capture at most this many pixels high at scale 1 holds one line of text at most: a
// label, a button, a caption captured around it (a line of 28 px text with a margin above
// and below stands 52 px high).
constexpr int lineCaptureHeight = 64;
// A capture at most this many pixels high at scale 1 holds a button or a label with some
// of the page around it at most; the engine finds no line on a button's ground amid a page
// of another (a button on a dark page) but on a plain ground.
constexpr int buttonCaptureHeight = lineCaptureHeight * 2;
// The engine reads text whose words are lower than this many pixels better at twice its
// size, and larger text better as it is (enlarged, its strokes blur into one another).
constexpr int smallWordHeight = 17;
// The engine reads a line again inverted where its mean certainty is below this (light
// text on a dark ground reads so): its own default.
constexpr const char* invertedReadingBelow = "0.7";

QString ownedText(char* text) {
    const QString result = text ? QString::fromUtf8(text) : QString();
    delete[] text;
    return result;
}

// The height of the words the engine's layout analysis finds, the median over their width:
// the icons of a line of labels stand higher than its words, and would have its text read
// at its own small size; the analysis takes strokes of Japanese characters for words of
// their own, a few pixels high and narrow. 0 without any word.
int medianWordHeight(tesseract::TessBaseAPI& engine) {
    std::unique_ptr<tesseract::PageIterator> layout(engine.AnalyseLayout());
    QList<std::pair<int, int>> words; // height, width
    qint64 totalWidth = 0;
    if (layout) {
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (layout->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
                words.append({bottom - top, right - left});
                totalWidth += right - left;
            }
        } while (layout->Next(tesseract::RIL_WORD));
    }
    std::sort(words.begin(), words.end());
    qint64 width = 0;
    for (const auto& [height, wordWidth] : words) {
        width += wordWidth;
        if (width * 2 >= totalWidth) {
            return height;
        }
    }
    return 0;
}

} // namespace

bool isGlyphRun(const QList<Glyph>& glyphs, int tallestLetter) {
    if (glyphs.size() < 3) {
        return false;
    }
    QList<int> heights;
    for (const Glyph& glyph : glyphs) {
        heights.append(glyph.box.height());
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const auto unsure = std::count_if(glyphs.cbegin(), glyphs.cend(),
                                      [](const Glyph& glyph) { return glyph.confidence < surelyReadGlyph; });
    return heights.at(heights.size() / 2) <= tallestLetter && unsure * 8 <= glyphs.size();
}

void paintOverMatrixCodes(QImage& grey, uchar fill) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::MatrixCodes);
    // A matrix code reads the same turned; only linear codes need the turned passes.
    hints.setTryRotate(false);
    const ZXing::Results codes = readCodes(grey, hints);
    QList<QRect> modules;
    for (const ZXing::Result& code : codes) {
        if (!code.isValid()) {
            continue;
        }
        QPolygon corners;
        for (const ZXing::PointI& corner : code.position()) {
            corners << QPoint(corner.x, corner.y);
        }
        modules.append(PageEdges::inkAround(grey, corners.boundingRect() & grey.rect(), fill));
    }
    for (const DataMatrixBlock& code : dataMatrixCodesInBlocks(grey)) {
        modules.append(PageEdges::inkAround(grey, code.block, fill));
    }
    QPainter painter(&grey);
    for (const QRect& box : modules) {
        // One pixel more takes in the smoothed edge of its outer modules.
        painter.fillRect(box.adjusted(-1, -1, 1, 1), QColor(fill, fill, fill));
    }
}

// The words of the engine's current reading, line by line in its reading order, each with
// the engine's confidence in it; and whether the line's glyphs stand as text's do.
QList<TesseractTextRecognizer::Line> TesseractTextRecognizer::linesOf(tesseract::TessBaseAPI& engine,
                                                                      int tallestLetter) {
    QList<Line> lines;
    std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
    if (!iterator) {
        return lines;
    }
    QList<Glyph> glyphs; // of the line being read
    const auto endLine = [&] {
        if (!lines.isEmpty()) {
            lines.last().glyphRun = isGlyphRun(glyphs, tallestLetter);
        }
        glyphs.clear();
    };
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (iterator->IsAtBeginningOf(tesseract::RIL_WORD) &&
            iterator->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
            if (lines.isEmpty() || iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                endLine();
                lines.append(Line{});
                lines.last().rightToLeft = !iterator->ParagraphIsLtr();
            }
            // A word has no spaces; the engine's Japanese data writes some between characters.
            QString text = ownedText(iterator->GetUTF8Text(tesseract::RIL_WORD)).simplified();
            text.remove(QLatin1Char(' '));
            if (!text.isEmpty()) {
                const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
                Line& line = lines.last();
                line.appendWord(
                    RecognizedWord{text, box,
                                   line.words.isEmpty() && iterator->IsAtBeginningOf(tesseract::RIL_PARA),
                                   line.words.isEmpty(), iterator->BlanksBeforeWord() > 0},
                    iterator->Confidence(tesseract::RIL_WORD));
            }
        }
        if (!lines.isEmpty() && iterator->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)) {
            const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
            glyphs.append({box, iterator->Confidence(tesseract::RIL_SYMBOL)});
        }
    } while (iterator->Next(tesseract::RIL_SYMBOL));
    endLine();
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

Expected<TesseractEnginePool::Engine, OCRError>
TesseractTextRecognizer::takeEngine(const QString& languageSet) {
    TesseractEnginePool::Engine engine = m_engines.take(languageSet);
    if (!engine) {
        return OCRError{OCRError::Code::engineFailed,
                        QStringLiteral("the language data \"%1\" could not be loaded").arg(languageSet)};
    }
    useOneThreadHere();
    // Engines go back to the pool as their last reading left them: one of drawn ink turned
    // the inverted reading off, which other pages need.
    engine->SetVariable("invert_threshold", invertedReadingBelow);
    return engine;
}

// The whole page with the first language set (see readLayouts).
Expected<QList<TesseractTextRecognizer::Line>, OCRError>
TesseractTextRecognizer::readPage(Page& page, const QString& languageSet, bool scriptFollows) {
    auto taken = takeEngine(languageSet);
    if (!taken) {
        return taken.error();
    }
    TesseractEnginePool::Engine engine = std::move(*taken);
    std::optional<QList<Line>> lines = readLayouts(*engine, page, scriptFollows);
    engine->Clear();
    m_engines.give(languageSet, std::move(engine));
    if (!lines) {
        return OCRError{OCRError::Code::engineFailed, QStringLiteral("the image could not be read")};
    }
    return *lines;
}

// The page in the column layout; a capture about one line high read as one line where
// that reads better, and a page in which neither finds text read as one block. A capture
// whose every word the column layout read as letters of no word (runs of capitals: the
// Latin reading of kana and Han) is not read as one line in this set where another script
// follows: that reads its line again, and this set's one line readings of it are spent in
// vain. Dark ink on white in which the column layout finds no line is read as one block
// before it is read as one line, its block reading standing in for the layout's: a sign
// alone, which the layout takes for no line, reads surely so (read as one line, enlarged,
// it costs twice as much, and a lone "x" came out as "X"). On another ground the block
// comes last: there it reads a button's rim beside its label as a bracket.
std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::readLayouts(tesseract::TessBaseAPI& engine, Page& page, bool scriptFollows) {
    std::optional<QList<Line>> lines = readColumns(engine, page);
    const auto lettersOfNoWord = [](const Line& line) {
        return std::all_of(line.words.cbegin(), line.words.cend(), [](const RecognizedWord& word) {
            return SecondScriptWords::readAsLettersOfNoWord(word.text);
        });
    };
    const bool leftToTheScript = scriptFollows && lines && !lines->isEmpty() &&
                                 std::all_of(lines->cbegin(), lines->cend(), lettersOfNoWord);
    const auto pageAsBlock = [&engine, &page] {
        std::optional<QList<Line>> block = readAsBlock(engine, page);
        if (block) {
            for (Line& line : *block) {
                line.foundInBlock = true;
            }
        }
        return block;
    };
    const bool blockFirst = page.onWhiteGround();
    if (lines && lines->isEmpty() && blockFirst) {
        lines = pageAsBlock();
    }
    if (lines && page.capturedHeight <= lineCaptureHeight && !leftToTheScript &&
        std::none_of(lines->cbegin(), lines->cend(), [](const Line& line) { return line.readSurely(); })) {
        lines = readAsLine(engine, page, std::move(*lines));
    }
    if (lines && lines->isEmpty() && !blockFirst && page.backgroundShare >= capturedTextBackground) {
        lines = pageAsBlock();
    }
    if (lines && lines->isEmpty() && page.capturedHeight <= buttonCaptureHeight) {
        Page plain = page.onPlainGround();
        if (auto onPlainGround = readAsBlock(engine, plain)) {
            lines = std::move(onPlainGround);
            page = plain;
        }
    } else if (lines && !page.drawnDarkOnWhite && page.capturedHeight <= lineCaptureHeight &&
               PageEdges::groundCount(page.captured) > 1) {
        return readBesideAnotherGround(engine, page, std::move(*lines));
    }
    return lines;
}

// Text beside another ground, one line high (a button beside a line of text; see
// PageEdges::groundCount): the capture as it is shows the engine the text of one ground at
// most, its plain ground all of it. That is taken where it holds more words the engine
// read with fair confidence (the capture as it is may read the button's label too, unsure
// of it: "[No]"); a sign alone is no word (a button's rim read as ")").
std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::readBesideAnotherGround(tesseract::TessBaseAPI& engine, Page& page,
                                                 QList<Line> lines) {
    const auto fairWords = [](const QList<Line>& read) {
        qsizetype count = 0;
        for (const Line& line : read) {
            for (qsizetype index = 0; index < line.words.size(); ++index) {
                const QString& text = line.words.at(index).text;
                count +=
                    line.confidences.at(index) >= weakWordConfidence &&
                    std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
            }
        }
        return count;
    };
    Page plain = page.onPlainGround();
    auto onPlainGround = readAsBlock(engine, plain);
    if (onPlainGround && fairWords(*onPlainGround) > fairWords(lines)) {
        page = plain;
        return onPlainGround;
    }
    return lines;
}

// The engine's reading of the page as it is set on it, or none where it failed.
std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::read(tesseract::TessBaseAPI& engine, const Page& page, int mode) {
    engine.SetPageSegMode(tesseract::PageSegMode(mode));
    // Ink drawn dark on white is the right way round: there the engine's second, inverted
    // reading of each line it is unsure of (another script, a picture) is spent in vain.
    engine.SetVariable("invert_threshold", page.drawnDarkOnWhite ? "0" : invertedReadingBelow);
    if (engine.Recognize(nullptr) != 0) {
        return std::nullopt;
    }
    return linesOf(engine, page.tallestLetter());
}

// The page in the column layout; small text is enlarged first. Recognition keeps the
// layout the analysis found where the page stays as it is (laying it out again costs as
// much as reading a page of noise, and finds the same lines).
std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::readColumns(tesseract::TessBaseAPI& engine, Page& page) {
    engine.SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    page.setOn(engine);
    if (page.canEnlarge()) {
        const int height = medianWordHeight(engine);
        if (height == 0) {
            return QList<Line>{}; // recognition keeps that layout: it would find no word
        }
        if (height < smallWordHeight) {
            page.enlarge();
            page.setOn(engine);
        }
    }
    return read(engine, page, tesseract::PSM_SINGLE_COLUMN);
}

// A capture about one line high (a label, a button) that the column layout finds no sure
// line in, read as one line, on a plain ground and as captured: gradients, photos and
// dark grounds hide its line from the column layout. A reading as one line replaces the
// column layout's where that found no line, or where every word of it is read with fair
// confidence and the engine is surer of it (a line of another script read in part would
// hide the rest from that script's reading); only its words that are text count. Where
// the plain ground gives one line whose every word the engine is all but certain of, the
// capture as it is is not read too: it never reads such a line better, and on a dark or
// coloured ground it costs twice as much. Where neither finds a line, the capture's
// lightest greys are read as ink (white text with a shadow or outline over a photo, which
// no one grey of its ground sets apart), taken only where the engine reads every word of
// that with fair confidence: a photo's bright spots read so are letters it is unsure of.
std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::readAsLine(tesseract::TessBaseAPI& engine, Page& page, QList<Line> lines) {
    const auto certain = [](const QList<Line>& read) {
        return read.size() == 1 &&
               std::all_of(read.first().confidences.cbegin(), read.first().confidences.cend(),
                           [](float confidence) { return confidence >= certainConfidence; });
    };
    // Dark ink on a white ground is its own plain ground (that only doubles its contrast
    // and clears the glyphs that touch the edge): it is read as it is alone. The capture as
    // it is is not read as one line where the column layout read those very pixels (the
    // capture enlarged already) as one line: that reads the same words again.
    const bool onWhite = page.onWhiteGround();
    const bool readAsOneLineAlready = lines.size() == 1 && !lines.first().foundInBlock && !page.canEnlarge();
    QList<Page> readings;
    if (!onWhite) {
        readings.append(page.onPlainGround());
    }
    if (!readAsOneLineAlready) {
        readings.append(page);
    }
    for (Page line : readings) {
        if (certain(lines)) { // only ever after the plain ground's reading
            break;
        }
        bool whole = true;
        std::optional<QList<Line>> asLine = readOneLine(engine, line, whole);
        if (!asLine) {
            return std::nullopt;
        }
        if (!asLine->isEmpty() && (lines.isEmpty() || (whole && asLine->first().meanConfidence() >
                                                                    lines.first().meanConfidence()))) {
            lines = *asLine;
            page = line;
        }
    }
    if (lines.isEmpty() && !onWhite) {
        Page lightest = page.lightestAsInk();
        bool whole = true;
        std::optional<QList<Line>> asLine = readOneLine(engine, lightest, whole);
        if (!asLine) {
            return std::nullopt;
        }
        if (whole && !asLine->isEmpty()) {
            lines = *asLine;
            page = lightest;
        }
    }
    return lines;
}

// The page, enlarged where it can be, read as one line, with only its words that are
// text; whole tells whether the engine read every word of it with fair confidence.
std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::readOneLine(tesseract::TessBaseAPI& engine, Page& line, bool& whole) {
    if (line.canEnlarge()) {
        line.enlarge();
    }
    line.setOn(engine);
    std::optional<QList<Line>> asLine = read(engine, line, tesseract::PSM_SINGLE_LINE);
    if (!asLine) {
        return std::nullopt;
    }
    whole = true;
    for (Line& candidate : *asLine) {
        whole = whole && std::all_of(candidate.confidences.cbegin(), candidate.confidences.cend(),
                                     [](float confidence) { return confidence >= weakWordConfidence; });
        candidate.keepWords([&candidate](qsizetype index) { return candidate.isText(index); });
    }
    asLine->removeIf([](const Line& candidate) { return candidate.words.isEmpty(); });
    return asLine;
}

// The page as one block: the column layout finds no line in some small captures of a few
// lines (small kana with half a line between them), nor on a button's ground amid a page
// of another (readPage reads that on its plain ground). A picture without a background of
// its own (a photo, noise) is not read so as captured: the block finds lines in anything.
std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::readAsBlock(tesseract::TessBaseAPI& engine, const Page& page) {
    page.setOn(engine);
    return read(engine, page, tesseract::PSM_SINGLE_BLOCK);
}

// The sign borders taken out of the page, each a line of its own above the first line
// that stands below its middle. The engine's boxes of the rows between them reach into
// where the borders stood (a bracket read for a bar) and over the next cell: they are cut
// to their glyphs' rows and to where the next word begins, so that no row takes in a
// border and no cell runs into the next.
void TesseractTextRecognizer::addSignBorders(const Page& page, QList<Line>& lines) {
    if (!page.signBorders.isEmpty()) {
        for (Line& line : lines) {
            line.fitToInk(page);
            for (qsizetype index = 1; index < line.words.size(); ++index) {
                QRect& previous = line.words[index - 1].box;
                const QRect& next = line.words.at(index).box;
                if (previous.left() < next.left() && previous.right() >= next.left()) {
                    previous.setRight(next.left() - 1);
                }
            }
        }
    }
    for (const SignBorders::Border& border : page.signBorders) {
        Line line;
        line.appendWord(RecognizedWord{border.text, page.fromCaptured(border.box), true, true, true},
                        sureConfidence);
        const auto below = std::find_if(lines.begin(), lines.end(), [&line](const Line& other) {
            return other.core().first > line.box.center().y();
        });
        lines.insert(below, line);
    }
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
    // What the engine reads where the capture shows no marks is made up (see below): a
    // capture without a mark anywhere (a gradient, a photo blurred smooth) is not read at all.
    if (page.signBorders.isEmpty() && !PageEdges::showsMarks(page.captured, page.captured.rect())) {
        return OCRResult{};
    }
    auto lines = readPage(page, sets->first().languages, sets->size() > 1);
    if (!lines) {
        return lines.error();
    }
    // What the engine reads where the capture shows no marks is made up: it finds letters in
    // the rings of a gradient and in a blurred photo. Such words go before another script
    // reads them again, and that script's words where they show none.
    const auto dropUnmarked = [&page](QList<Line>& read) {
        for (Line& line : read) {
            line.keepWords([&](qsizetype index) {
                return PageEdges::showsMarks(page.captured, page.toCaptured(line.words.at(index).box));
            });
        }
        read.removeIf([](const Line& line) { return line.words.isEmpty(); });
    };
    dropUnmarked(*lines);
    for (qsizetype index = 1; index < sets->size(); ++index) {
        if (auto read = readUnsureLines(page, sets->at(index), *lines); !read) {
            return read.error();
        }
    }
    dropUnmarked(*lines);
    addSignBorders(page, *lines);
    // A text table drawn with signs is text whole: the engine reads its rows of cells
    // between bars poorly at small sizes, yet they are what the user captured.
    const bool textTable =
        std::any_of(lines->cbegin(), lines->cend(), [](const Line& line) { return line.showsTextTable(); });
    QList<RecognizedWord> words;
    for (Line& line : *lines) {
        line.keepWords([&line, textTable](qsizetype index) { return textTable || line.isText(index); });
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
