#include "Platform/TesseractTextRecognizer.h"

#include "Platform/PageEdges.h"
#include "Platform/PageTranscript.h"
#include "Platform/SecondScriptWords.h"
#include "Platform/TesseractPageLines.h"
#include "Platform/WordBoxTable.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <QPolygon>

#include <algorithm>

namespace corvalo {

namespace {

// The engine spreads its work over OpenMP threads that wait by spinning; on a busy
// desktop that makes one line take seconds instead of milliseconds. Each recognition runs
// on one thread (several may run side by side on the thread pool).
void useOneThreadHere() {
#ifdef _OPENMP
    omp_set_dynamic(1);
    omp_set_num_threads(1);
#endif
}

// A capture of text shows its background in this share of its pixels at least (a dialog
// of two small lines 88 %, a toolbar of icons 85 %), a photo out of focus in 40 % at most.
constexpr double capturedTextBackground = 0.6;

// A capture at most this many pixels high at scale 1 holds one line of text at most: a
// label, a button, a caption captured around it.
constexpr int lineCaptureHeight = 48;
// Read as one line, a word the engine is less sure of is a shape of the capture's ground
// (its edges and bars read as signs and lone letters, or as words it has next to no
// confidence in), unless it is a run of letters read with some confidence: a word over a
// busy photo reads as itself at times with little more.
constexpr float lineWordConfidence = 50;
constexpr float lineLettersConfidence = 35;
// The fewest letters of such a run; the ground's shapes read as one or two at most.
constexpr qsizetype lettersOfAWord = 3;
bool keepsInALine(const QString& word, float confidence) {
    return confidence >= lineWordConfidence ||
           (confidence >= lineLettersConfidence && word.size() >= lettersOfAWord &&
            std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter(); }));
}

// The engine reads text whose lines are lower than this many pixels better at twice its
// size, and larger text better as it is (enlarged, its strokes blur into one another).
constexpr int smallLineHeight = 17;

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

// Whether a word shows a text table as drawn with signs: a row's cells between bars
// (|ab|cd|) or a border's corner beside its line (+--+). The engine is unsure of such
// words however clearly they are drawn, and it reads no picture's shapes so.
bool showsTextTable(const QString& word) {
    return word.count(QLatin1Char('|')) >= 2 || word.contains(QLatin1String("+-")) ||
           word.contains(QLatin1String("-+"));
}

// The letters of a script beyond Latin that a picture's shapes read as, surely, at most: a
// lone square shape reads as 回 at times (a QR code's finder square, an icon), and two of
// them side by side as two.
constexpr qsizetype pictureLettersBeyondLatin = 2;

} // namespace

void paintOverMatrixCodes(QImage& grey, uchar fill) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::MatrixCodes);
    // A matrix code reads the same turned; only linear codes need the turned passes.
    hints.setTryRotate(false);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::Results codes;
    try {
        codes = ZXing::ReadBarcodes(view, hints);
    } catch (...) {
        // Its detectors throw on some images (tiny gradients): those hold no code.
        return;
    }
    QPainter painter(&grey);
    for (const ZXing::Result& code : codes) {
        if (!code.isValid()) {
            continue;
        }
        QPolygon corners;
        for (const ZXing::PointI& corner : code.position()) {
            corners << QPoint(corner.x, corner.y);
        }
        // The corners are those of its outer modules' centres or edges: a margin of about
        // a module takes in the whole symbol and its smoothed edge.
        const QRect box = corners.boundingRect();
        const int margin = std::max(box.width(), box.height()) / 16 + 2;
        painter.fillRect(box.adjusted(-margin, -margin, margin, margin), QColor(fill, fill, fill));
    }
}

// Whether a reading is of text, not of a picture's shapes read as letters (icons, a QR
// code, whose words the engine is mostly unsure of). Text shows one of these:
// - most of its words read with fair confidence;
// - a text table drawn with signs;
// - more letters of another script read surely than a picture's shapes make: small text
//   of a script the languages cover only in part (Chinese read with the Japanese data)
//   reads as Latin letters of no word in places, but shows runs of its letters.
bool TesseractTextRecognizer::readsAsText(const QList<Line>& lines) {
    QList<float> confidences;
    qsizetype sureLetters = 0;
    for (const Line& line : lines) {
        for (qsizetype index = 0; index < line.words.size(); ++index) {
            const QString& text = line.words.at(index).text;
            if (showsTextTable(text)) {
                return true;
            }
            const float confidence = line.confidences.at(index);
            confidences.append(confidence);
            sureLetters += confidence >= sureConfidence ? lettersBeyondLatin(text) : 0;
        }
    }
    if (confidences.isEmpty()) {
        return false;
    }
    std::nth_element(confidences.begin(), confidences.begin() + confidences.size() / 2, confidences.end());
    return confidences.at(confidences.size() / 2) >= weakWordConfidence ||
           sureLetters > pictureLettersBeyondLatin;
}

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

Expected<TesseractEnginePool::Engine, OCRError>
TesseractTextRecognizer::takeEngine(const QString& languageSet) {
    TesseractEnginePool::Engine engine = m_engines.take(languageSet);
    if (!engine) {
        return OCRError{OCRError::Code::engineFailed,
                        QStringLiteral("the language data \"%1\" could not be loaded").arg(languageSet)};
    }
    useOneThreadHere();
    return engine;
}

// The whole page with the first language set; small text is enlarged first.
Expected<QList<TesseractTextRecognizer::Line>, OCRError>
TesseractTextRecognizer::readPage(Page& page, const QString& languageSet) {
    auto taken = takeEngine(languageSet);
    if (!taken) {
        return taken.error();
    }
    TesseractEnginePool::Engine engine = std::move(*taken);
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
    if (read && page.capturedHeight <= lineCaptureHeight &&
        std::none_of(lines.cbegin(), lines.cend(), [](const Line& line) { return line.readSurely(); })) {
        // A capture about one line high (a label, a button) that the column layout finds
        // no sure line in: read as one line, on a plain ground and as captured, and the
        // reading the engine is surer of kept. Gradients, photos and dark grounds hide its
        // line from the column layout; as one line, only words the engine is fairly sure
        // of count (the shapes of a picture read as words it is not).
        for (Page line : {page.onPlainGround(), page}) {
            if (line.canEnlarge()) {
                line.enlarge();
            }
            engine->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
            line.setOn(*engine);
            read = engine->Recognize(nullptr) == 0;
            QList<Line> asLine = read ? linesOf(*engine) : QList<Line>{};
            bool whole = true;
            for (Line& candidate : asLine) {
                const qsizetype count = candidate.words.size();
                candidate.keepWords([](const RecognizedWord& word, float confidence) {
                    return keepsInALine(word.text, confidence);
                });
                whole = whole && candidate.words.size() == count &&
                        std::all_of(candidate.confidences.cbegin(), candidate.confidences.cend(),
                                    [](float confidence) { return confidence >= lineWordConfidence; });
            }
            // One character alone, not a digit, is an edge or a bar of the ground.
            asLine.removeIf(
                [](const Line& candidate) { return candidate.words.isEmpty() || candidate.isLoneSign(); });
            // It replaces a reading of the column layout only whole (a line of another
            // script read in part would hide the rest from that script's reading), where
            // the engine is surer of it.
            if (!asLine.isEmpty() && (lines.isEmpty() || (whole && asLine.first().meanConfidence() >
                                                                       lines.first().meanConfidence()))) {
                lines = asLine;
                page = line;
            }
        }
    }
    if (read && lines.isEmpty() && page.backgroundShare >= capturedTextBackground) {
        // The column layout finds no line in some small captures of a few lines (small
        // kana with half a line between them); read as one block, they read in full. A
        // picture without a background of its own (a photo, noise) is not read so: the
        // block finds lines in anything.
        engine->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        page.setOn(*engine);
        read = engine->Recognize(nullptr) == 0;
        lines = read ? linesOf(*engine) : QList<Line>{};
        // Of its lines only those of small text (the column layout misses no larger line;
        // the block takes a chart's lines or a gradient whole for a letter) read surely,
        // or mostly as runs of capitals (small kana read as Latin), may be text; the others
        // are shapes of the picture, not worth reading again in another script.
        const int smallLine = smallLineHeight * std::max(page.scale, page.enlargement);
        lines.removeIf([smallLine](const Line& line) {
            int capitalsWidth = 0;
            for (const RecognizedWord& word : line.words) {
                capitalsWidth += SecondScriptWords::readAsCapitals(word.text) ? word.box.width() : 0;
            }
            return line.box.height() >= smallLine ||
                   (!line.readSurely() && capitalsWidth * 2 < line.box.width());
        });
        for (Line& line : lines) {
            line.guessed = true;
        }
    }
    engine->Clear();
    m_engines.give(languageSet, std::move(engine));
    if (!read) {
        return OCRError{OCRError::Code::engineFailed, QStringLiteral("the image could not be read")};
    }
    return lines;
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
    // What the block reading made up in a picture: lines no pass read surely.
    lines->removeIf([](const Line& line) { return line.guessed && !line.readSurely(); });
    // One word alone that the engine is unsure of, or one character alone that is no digit,
    // in a capture over three times as wide, is a shape of a picture (a chart's bars or
    // slices, an icon): a capture of a label or a button is about as wide as its text.
    if (lines->size() == 1 && lines->first().words.size() == 1 &&
        (lines->first().unsure() || lines->first().isLoneSign()) &&
        lines->first().box.width() * 3 < page.grey.width()) {
        lines->clear();
    }
    if (!readsAsText(*lines)) {
        lines->clear();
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
