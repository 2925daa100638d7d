#include "Platform/TesseractTextRecognizer.h"

#include "Platform/PageTranscript.h"
#include "Platform/WordBoxTable.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QPainter>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <cmath>

namespace corvalo {

namespace {

// Screen text is small for the engine, which was trained on print: text captured at
// scale 1 is read at twice its size, unless the image is very large.
constexpr qint64 maximumUpscaledPixels = 2'600'000;
// Text whose lines are lower than this many pixels is read enlarged whatever its scale.
constexpr int minimumLineHeight = 24;
// A word read with less confidence marks its line as possibly of another script.
constexpr float weakWordConfidence = 60;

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

// The share of a reading's letters that belong to a writing system other than Latin.
double writingSystemShare(const QString& text, const QString& system) {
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
    qsizetype letters = 0;
    qsizetype inSystem = 0;
    for (uint codePoint : text.toUcs4()) {
        if (QChar::isLetter(codePoint)) {
            ++letters;
            inSystem += wanted.contains(QChar::script(codePoint)) ? 1 : 0;
        }
    }
    return letters == 0 ? 0.0 : double(inSystem) / double(letters);
}

// A line mostly of another script replaces the poor reading of its place whole; a line
// with a few words of it (a Japanese name in an English sentence) lends only those words
// to the places the first reading read poorly.
constexpr double wholeLineShare = 1.0 / 3;

bool boxesMostlyOverlap(const QRect& a, const QRect& b) {
    const QRect common = a & b;
    const qint64 smaller = std::min(qint64(a.width()) * a.height(), qint64(b.width()) * b.height());
    return !common.isEmpty() && qint64(common.width()) * common.height() * 2 >= smaller;
}

} // namespace

// Grey pixels on white (transparent areas become white), perhaps enlarged, and the
// resolution the engine is told.
struct TesseractTextRecognizer::Page {
    QImage grey;
    bool enlarged = false;
    int dotsPerInch = 96;

    static Page of(const QImage& image, bool enlarge) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        {
            QPainter painter(&opaque);
            QImage pixels = image;
            pixels.setDevicePixelRatio(1);
            painter.drawImage(0, 0, pixels);
        }
        Page page;
        const qreal scale = std::max<qreal>(1, image.devicePixelRatio());
        page.enlarged = enlarge && canEnlarge(image);
        if (page.enlarged) {
            opaque = opaque.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        page.grey = opaque.convertToFormat(QImage::Format_Grayscale8);
        page.dotsPerInch = int(std::lround(96 * scale * (page.enlarged ? 2 : 1)));
        return page;
    }

    static bool canEnlarge(const QImage& image) {
        return qint64(image.width()) * image.height() * 4 <= maximumUpscaledPixels;
    }

    void setOn(tesseract::TessBaseAPI& engine) const {
        engine.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        engine.SetSourceResolution(dotsPerInch);
    }
};

// One line of a reading: its words in page pixels and whether one of them was read poorly.
struct TesseractTextRecognizer::Line {
    QRect box;
    QList<RecognizedWord> words;
    QList<bool> weakWords; // one for each word
    bool weak = false;

    QString text() const {
        QStringList texts;
        for (const RecognizedWord& word : words) {
            texts.append(word.text);
        }
        return texts.join(QLatin1Char(' '));
    }
    bool overlaps(const Line& other) const {
        return box.left() <= other.box.right() && other.box.left() <= box.right() &&
               ((box.center().y() >= other.box.top() && box.center().y() <= other.box.bottom()) ||
                (other.box.center().y() >= box.top() && other.box.center().y() <= box.bottom()));
    }
};

QString TesseractTextRecognizer::defaultDataPath() {
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) {
        return prefix;
    }
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath, TesseractEnginePool::Clock clock)
    : m_dataPath(std::move(dataPath)), m_engines(m_dataPath, std::move(clock)) {}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

QStringList TesseractTextRecognizer::installedLanguageIdentifiers() const {
    const QSet<QString> installed = TesseractLanguages::installedDataNames(m_dataPath);
    QStringList identifiers;
    for (const TesseractLanguages::Language& language : TesseractLanguages::table()) {
        if (installed.contains(language.dataName)) {
            identifiers.append(language.identifier);
        }
    }
    return identifiers;
}

QList<std::pair<QString, QString>>
TesseractTextRecognizer::missingLanguagePackages(const QStringList& identifiers) const {
    const QSet<QString> installed = TesseractLanguages::installedDataNames(m_dataPath);
    QList<std::pair<QString, QString>> missing;
    QSet<QString> listed;
    for (const QString& identifier : identifiers) {
        const auto language = TesseractLanguages::language(identifier);
        if (language && !installed.contains(language->dataName) && !listed.contains(language->dataName)) {
            listed.insert(language->dataName);
            missing.append({identifier, TesseractLanguages::packageName(language->dataName)});
        }
    }
    return missing;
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
    Page::of(image, true).setOn(*engine);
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

Expected<QList<TesseractTextRecognizer::Line>, OCRError>
TesseractTextRecognizer::readWith(const Page& page, const QString& languageSet) {
    TesseractEnginePool::Engine engine = m_engines.take(languageSet);
    if (!engine) {
        return OCRError{OCRError::Code::engineFailed,
                        QStringLiteral("the language data \"%1\" could not be loaded").arg(languageSet)};
    }
    useOneThreadHere();
    engine->SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    page.setOn(*engine);
    if (engine->Recognize(nullptr) != 0) {
        engine->Clear();
        m_engines.give(languageSet, std::move(engine));
        return OCRError{OCRError::Code::engineFailed, QStringLiteral("the image could not be read")};
    }
    QList<Line> lines;
    std::unique_ptr<tesseract::ResultIterator> iterator(engine->GetIterator());
    if (iterator) {
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!iterator->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
                continue;
            }
            if (lines.isEmpty() || iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                lines.append(Line{});
            }
            // A word has no spaces; the engine's Japanese data writes some between characters.
            QString text = ownedText(iterator->GetUTF8Text(tesseract::RIL_WORD)).simplified();
            text.remove(QLatin1Char(' '));
            if (text.isEmpty()) {
                continue;
            }
            const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
            Line& line = lines.last();
            line.words.append(RecognizedWord{
                text, box, line.words.isEmpty() && iterator->IsAtBeginningOf(tesseract::RIL_PARA)});
            line.box |= box;
            line.weakWords.append(iterator->Confidence(tesseract::RIL_WORD) < weakWordConfidence);
            line.weak = line.weak || line.weakWords.last();
        } while (iterator->Next(tesseract::RIL_WORD));
    }
    iterator.reset();
    engine->Clear();
    m_engines.give(languageSet, std::move(engine));
    lines.removeIf([](const Line& line) { return line.words.isEmpty(); });
    return lines;
}

// The poorly read words of `read` that words of the writing system cover in `other`
// give way to those words.
void TesseractTextRecognizer::takeWordsOfWritingSystem(Line& read, const Line& other, const QString& system) {
    QList<RecognizedWord> words;
    QList<bool> weakWords;
    QSet<qsizetype> taken; // each word of `other` is taken once
    for (qsizetype index = 0; index < read.words.size(); ++index) {
        const RecognizedWord& word = read.words.at(index);
        QList<RecognizedWord> covering;
        for (qsizetype candidate = 0; read.weakWords.at(index) && candidate < other.words.size();
             ++candidate) {
            const RecognizedWord& otherWord = other.words.at(candidate);
            if (!taken.contains(candidate) && boxesMostlyOverlap(word.box, otherWord.box) &&
                writingSystemShare(otherWord.text, system) > 0) {
                taken.insert(candidate);
                covering.append(otherWord);
            }
        }
        if (covering.isEmpty()) {
            words.append(word);
            weakWords.append(read.weakWords.at(index));
            continue;
        }
        covering.first().startsParagraph = word.startsParagraph;
        words.append(covering);
        weakWords.append(QList<bool>(covering.size(), false));
    }
    read.words = words;
    read.weakWords = weakWords;
    read.weak = weakWords.contains(true);
}

Expected<QList<TesseractTextRecognizer::Line>, OCRError>
TesseractTextRecognizer::read(const Page& page, const QList<TesseractLanguages::ScriptSet>& sets) {
    auto lines = readWith(page, sets.first().languages);
    if (!lines) {
        return lines.error();
    }
    for (qsizetype index = 1; index < sets.size(); ++index) {
        const bool unsure = lines->isEmpty() || std::any_of(lines->cbegin(), lines->cend(),
                                                            [](const Line& line) { return line.weak; });
        if (!unsure) {
            break;
        }
        const TesseractLanguages::ScriptSet& set = sets.at(index);
        auto other = readWith(page, set.languages);
        if (!other) {
            return other.error();
        }
        // Over a line read well nothing is taken.
        for (const Line& line : *other) {
            const double share = writingSystemShare(line.text(), set.writingSystem);
            const bool overWellRead = std::any_of(lines->cbegin(), lines->cend(), [&](const Line& read) {
                return !read.weak && read.overlaps(line);
            });
            if (share == 0 || overWellRead) {
                continue;
            }
            if (share >= wholeLineShare) {
                lines->removeIf([&](const Line& read) { return read.overlaps(line); });
                Line taken = line;
                taken.weak = false;
                taken.weakWords.fill(false);
                lines->append(taken);
                continue;
            }
            for (Line& read : *lines) {
                if (read.overlaps(line)) {
                    takeWordsOfWritingSystem(read, line, set.writingSystem);
                }
            }
        }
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
    const bool capturedAtScaleOne = image.devicePixelRatio() < 1.5;
    Page page = Page::of(image, capturedAtScaleOne);
    auto lines = read(page, *sets);
    if (!lines) {
        return lines.error();
    }
    // Small text at a high scale is read again at twice its size.
    if (!page.enlarged && !lines->isEmpty() && Page::canEnlarge(image)) {
        QList<int> heights;
        for (const Line& line : *lines) {
            heights.append(line.box.height());
        }
        std::sort(heights.begin(), heights.end());
        if (heights.at(heights.size() / 2) < minimumLineHeight) {
            page = Page::of(image, true);
            lines = read(page, *sets);
            if (!lines) {
                return lines.error();
            }
        }
    }
    QList<RecognizedWord> words;
    for (const Line& line : *lines) {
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
