#include "Platform/TesseractTextRecognizer.h"

#include "Platform/TesseractLanguages.h"
#include "Platform/WordBoxTable.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QFileInfo>
#include <QPainter>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>

namespace corvalo {

namespace {

constexpr qsizetype maximumIdleEnginesPerSet = 2;
constexpr qsizetype maximumLanguageSets = 4;
// Screen text is small for the engine, which was trained on print: small images are
// read at twice their size.
constexpr qint64 maximumUpscaledPixels = 2'600'000;

// Whether a character belongs to a script written without spaces between words.
bool isUnspacedScript(uint codePoint) {
    return (codePoint >= 0x3000 && codePoint <= 0x30FF) || // CJK punctuation, kana
           (codePoint >= 0x3400 && codePoint <= 0x4DBF) || // CJK extension A
           (codePoint >= 0x4E00 && codePoint <= 0x9FFF) || // CJK unified ideographs
           (codePoint >= 0xF900 && codePoint <= 0xFAFF) || // CJK compatibility ideographs
           (codePoint >= 0xFF00 && codePoint <= 0xFFEF) || // full-width forms
           (codePoint >= 0x20000 && codePoint <= 0x2FFFF); // CJK supplementary planes
}

// The engine writes a space between neighbouring Japanese and Chinese characters, where
// the text has none.
QString withoutSpacesBetweenUnspacedScripts(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    QList<uint> kept;
    kept.reserve(codePoints.size());
    for (qsizetype index = 0; index < codePoints.size(); ++index) {
        const uint current = codePoints.at(index);
        if (current == ' ' && !kept.isEmpty() && isUnspacedScript(kept.last())) {
            qsizetype next = index;
            while (next < codePoints.size() && codePoints.at(next) == ' ') {
                ++next;
            }
            if (next < codePoints.size() && isUnspacedScript(codePoints.at(next))) {
                index = next - 1;
                continue;
            }
        }
        kept.append(current);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

// The engine spreads its work over OpenMP threads that wait by spinning; on a busy
// desktop that makes one line take seconds instead of milliseconds. Each recognition runs
// on one thread (several may run side by side on the thread pool).
void useOneThreadHere() {
#ifdef _OPENMP
    omp_set_dynamic(1);
    omp_set_num_threads(1);
#endif
}

// The transcript's lines without the blank lines the engine puts between blocks.
QString withoutBlankLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    return lines.join(QLatin1Char('\n'));
}

// Grey pixels on white (transparent areas become white), enlarged when small.
struct PreparedPage {
    QImage grey;
    int scale = 1;
};

PreparedPage prepared(const QImage& image) {
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    PreparedPage page;
    if (qint64(image.width()) * image.height() * 4 <= maximumUpscaledPixels) {
        page.scale = 2;
        opaque = opaque.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    page.grey = opaque.convertToFormat(QImage::Format_Grayscale8);
    return page;
}

void setPage(tesseract::TessBaseAPI& engine, const PreparedPage& page) {
    engine.SetImage(page.grey.constBits(), page.grey.width(), page.grey.height(), 1,
                    int(page.grey.bytesPerLine()));
    engine.SetSourceResolution(96 * page.scale);
}

QString ownedText(char* text) {
    const QString result = text ? QString::fromUtf8(text) : QString();
    delete[] text;
    return result;
}

QList<RecognizedWord> words(tesseract::TessBaseAPI& engine) {
    QList<RecognizedWord> result;
    std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
    if (!iterator) {
        return result;
    }
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!iterator->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
            continue;
        }
        const QString text =
            withoutSpacesBetweenUnspacedScripts(ownedText(iterator->GetUTF8Text(tesseract::RIL_WORD)));
        result.append(RecognizedWord{text, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))});
    } while (iterator->Next(tesseract::RIL_WORD));
    return result;
}

} // namespace

void TesseractTextRecognizer::EngineDeleter::operator()(tesseract::TessBaseAPI* engine) const {
    if (engine) {
        engine->End();
        delete engine;
    }
}

QString TesseractTextRecognizer::defaultDataPath() {
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) {
        return prefix;
    }
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath) : m_dataPath(std::move(dataPath)) {}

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

Expected<QString, OCRError> TesseractTextRecognizer::languageSet(const QImage& page,
                                                                 const TextRecognitionLanguages& languages) {
    const QSet<QString> installed = TesseractLanguages::installedDataNames(m_dataPath);
    if (languages.explicitLanguage) {
        const auto language = TesseractLanguages::language(*languages.explicitLanguage);
        if (!language || !installed.contains(language->dataName)) {
            // Shown to the user: a stored identifier of any length is cut short.
            return OCRError{OCRError::Code::languageNotInstalled, languages.explicitLanguage->left(32)};
        }
        return language->dataName;
    }
    const QStringList names = TesseractLanguages::dataNames(languages.preferred, installed);
    if (!names.isEmpty()) {
        return names.join(QLatin1Char('+'));
    }
    const std::optional<QString> script =
        installed.contains(QStringLiteral("osd")) ? detectedScript(page) : std::nullopt;
    if (auto name = TesseractLanguages::dataNameForScript(script.value_or(QString()), installed)) {
        return *name;
    }
    return OCRError{OCRError::Code::noLanguageData, {}};
}

std::optional<QString> TesseractTextRecognizer::detectedScript(const QImage& image) {
    const QString osd = QStringLiteral("osd");
    Engine engine = takeEngine(osd);
    if (!engine) {
        return std::nullopt;
    }
    useOneThreadHere();
    engine->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    const PreparedPage page = prepared(image);
    setPage(*engine, page);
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
    returnEngine(osd, std::move(engine));
    return script;
}

Expected<OCRResult, OCRError> TesseractTextRecognizer::recognize(const QImage& image,
                                                                 const TextRecognitionLanguages& languages) {
    auto set = languageSet(image, languages);
    if (!set) {
        return set.error();
    }
    if (image.isNull() || image.width() < 3 || image.height() < 3) {
        return OCRResult{};
    }
    Engine engine = takeEngine(*set);
    if (!engine) {
        return OCRError{OCRError::Code::engineFailed,
                        QStringLiteral("the language data \"%1\" could not be loaded").arg(*set)};
    }
    useOneThreadHere();
    engine->SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    const PreparedPage page = prepared(image);
    setPage(*engine, page);
    if (engine->Recognize(nullptr) != 0) {
        engine->Clear();
        returnEngine(*set, std::move(engine));
        return OCRError{OCRError::Code::engineFailed, QStringLiteral("the image could not be read")};
    }
    OCRResult result;
    result.text =
        withoutBlankLines(withoutSpacesBetweenUnspacedScripts(ownedText(engine->GetUTF8Text()))).trimmed();
    result.table = WordBoxTable::firstTable(words(*engine));
    engine->Clear();
    returnEngine(*set, std::move(engine));
    return result;
}

TesseractTextRecognizer::Engine TesseractTextRecognizer::takeEngine(const QString& languageSet) {
    {
        std::lock_guard lock(m_mutex);
        m_recentSets.removeAll(languageSet);
        m_recentSets.append(languageSet);
        auto idle = m_idle.find(languageSet);
        if (idle != m_idle.end() && !idle->second.empty()) {
            Engine engine = std::move(idle->second.back());
            idle->second.pop_back();
            return engine;
        }
    }
    Engine engine(new tesseract::TessBaseAPI);
    // The engine's own messages ("Estimating resolution…") are of no use to the user.
    engine->SetVariable("debug_file", "/dev/null");
    const QByteArray path = QFileInfo(m_dataPath).absoluteFilePath().toLocal8Bit();
    const QByteArray language = languageSet.toLatin1();
    const bool legacyOnly = languageSet == QStringLiteral("osd");
    if (engine->Init(path.constData(), language.constData(),
                     legacyOnly ? tesseract::OEM_TESSERACT_ONLY : tesseract::OEM_LSTM_ONLY) != 0 &&
        engine->Init(path.constData(), language.constData(), tesseract::OEM_DEFAULT) != 0) {
        return nullptr;
    }
    return engine;
}

void TesseractTextRecognizer::returnEngine(const QString& languageSet, Engine engine) {
    std::vector<Engine> released; // ended outside the lock
    std::lock_guard lock(m_mutex);
    std::vector<Engine>& idle = m_idle[languageSet];
    if (qsizetype(idle.size()) < maximumIdleEnginesPerSet) {
        idle.push_back(std::move(engine));
    } else {
        released.push_back(std::move(engine));
    }
    // Only the most recently used language sets keep engines loaded.
    while (qsizetype(m_idle.size()) > maximumLanguageSets) {
        const auto oldest = std::find_if(m_recentSets.cbegin(), m_recentSets.cend(),
                                         [this](const QString& set) { return m_idle.count(set) > 0; });
        if (oldest == m_recentSets.cend()) {
            break;
        }
        const auto stale = m_idle.find(*oldest);
        for (Engine& engine : stale->second) {
            released.push_back(std::move(engine));
        }
        m_idle.erase(stale);
    }
}

} // namespace corvalo
