#pragma once

#include "Platform/TesseractEnginePool.h"
#include "Platform/TesseractLanguages.h"
#include "Platform/TextRecognizing.h"

#include <QString>

namespace corvalo {

// Text recognition over Tesseract 5, reading screenshots row by row (page segmentation
// mode 4). Small text is read at twice its size, whatever the scale it was captured at.
// With several preferred languages each script is read with its own: the page is read
// first with the Latin-script languages, and only the phrases they read poorly are read
// again with the languages of each other script in preference order (of Han, kana and
// Hangul only lines read poorly and the words that may show those glyphs, not icons and
// numbers; see SecondScriptWords); that reading replaces words where the engine is sure
// of it, surer than of the first, and it shows that script. The transcript keeps the
// engine's reading order and word spacing. A window's frame line along the capture's edge
// is not read, and glyphs that touch the edge get room around them. A capture about one
// line high (a label, a button) in which the column layout finds no sure line is read as
// one line, on a plain ground and as captured; a capture in which no layout finds a line
// is read as one block, as captured and, about a button high, on a plain ground (the
// colour around its text). What the user captured holds text, and losing words read right
// is worse than keeping a few junk characters: no figure of the page clears a reading
// whole, each word is kept or dropped on its own evidence of being text (Line::isText),
// which does not punish words no dictionary knows (paths, hashes, dates). A matrix code
// (a QR code) is painted over before anything is read, out to its outer modules and no
// farther. Engines come from a pool that ends them after a short idle time.
class TesseractTextRecognizer final : public TextRecognizing {
public:
    static QString defaultDataPath() { return TesseractLanguages::defaultDataPath(); }

    // `enginesEnded` runs after engines were ended (see TesseractEnginePool).
    explicit TesseractTextRecognizer(QString dataPath = defaultDataPath(),
                                     TesseractEnginePool::Clock clock = &std::chrono::steady_clock::now,
                                     std::function<void()> enginesEnded = {});
    ~TesseractTextRecognizer() override;

    Expected<OCRResult, OCRError> recognize(const QImage& image,
                                            const TextRecognitionLanguages& languages) override;
    QStringList installedLanguageIdentifiers() const override;
    QList<std::pair<QString, QString>> missingLanguagePackages(const QStringList& identifiers) const override;
    void releaseIdleEngines() override { m_engines.releaseIdle(); }

    // The engine language sets for a request, in the order they read the page ("eng",
    // then "jpn"), or why there are none. The image is only read when the script
    // must be detected.
    Expected<QList<TesseractLanguages::ScriptSet>, OCRError>
    languageSets(const QImage& page, const TextRecognitionLanguages& languages);

    const TesseractEnginePool& engines() const { return m_engines; }

private:
    struct Page;
    struct Line;

    Expected<OCRResult, OCRError> recognizeWithEngines(const QImage& image,
                                                       const TextRecognitionLanguages& languages);
    std::optional<QString> detectedScript(const QImage& page);
    // An engine for the language set that keeps its work on this thread, or why there is none.
    Expected<TesseractEnginePool::Engine, OCRError> takeEngine(const QString& languageSet);
    // `scriptFollows`: whether another script's language set reads the page's unsure lines
    // after this one.
    Expected<QList<Line>, OCRError> readPage(Page& page, const QString& languageSet, bool scriptFollows);
    static std::optional<QList<Line>> readLayouts(tesseract::TessBaseAPI& engine, Page& page,
                                                  bool scriptFollows);
    static std::optional<QList<Line>> readBesideAnotherGround(tesseract::TessBaseAPI& engine, Page& page,
                                                              QList<Line> lines);
    // `mode` is one of the engine's page segmentation modes.
    static std::optional<QList<Line>> read(tesseract::TessBaseAPI& engine, const Page& page, int mode);
    static std::optional<QList<Line>> readColumns(tesseract::TessBaseAPI& engine, Page& page);
    static std::optional<QList<Line>> readAsLine(tesseract::TessBaseAPI& engine, Page& page,
                                                 QList<Line> lines);
    static std::optional<QList<Line>> readOneLine(tesseract::TessBaseAPI& engine, Page& line, bool& whole);
    static std::optional<QList<Line>> readAsBlock(tesseract::TessBaseAPI& engine, const Page& page);
    Expected<void, OCRError> readUnsureLines(const Page& page, const TesseractLanguages::ScriptSet& set,
                                             QList<Line>& lines);
    // `tallestLetter`: see Page::tallestLetter.
    static QRect roomAround(const QRect& words, const Line& line, const QList<Line>& lines,
                            const QRect& bounds);
    static QList<QRect> partsToReadAgain(const Page& page, const QString& system, const Line& line);
    static QList<Line> linesOf(tesseract::TessBaseAPI& engine, int tallestLetter);
    static void addSignBorders(const Page& page, QList<Line>& lines);
    static bool takesWholeLine(const Line& read, const Line& other, const QString& system);
    static void takeSurerWords(Line& read, const Line& other, const QString& system);

    const QString m_dataPath;
    TesseractEnginePool m_engines;
};

} // namespace corvalo
