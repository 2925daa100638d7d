#pragma once

#include "Platform/TextRecognizing.h"

#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace corvalo {

// Text recognition over Tesseract 5, reading screenshots row by row (page segmentation
// mode 4). Starting an engine for a set of languages costs a few hundred milliseconds,
// so engines are kept per language set and handed to one thread at a time; a few idle
// engines stay loaded for the next call.
class TesseractTextRecognizer final : public TextRecognizing {
public:
    // The tessdata folder: TESSDATA_PREFIX when set, else Debian's folder.
    static QString defaultDataPath();

    explicit TesseractTextRecognizer(QString dataPath = defaultDataPath());
    ~TesseractTextRecognizer() override;

    Expected<OCRResult, OCRError> recognize(const QImage& image,
                                            const TextRecognitionLanguages& languages) override;
    QStringList installedLanguageIdentifiers() const override;

    // The engine's language string for a request ("jpn+eng"), or why there is none. The
    // image is only read when the script must be detected.
    Expected<QString, OCRError> languageSet(const QImage& page, const TextRecognitionLanguages& languages);

private:
    struct EngineDeleter {
        void operator()(tesseract::TessBaseAPI* engine) const;
    };
    using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;

    // An idle engine for the language string, or a new one; null when it cannot start.
    Engine takeEngine(const QString& languageSet);
    void returnEngine(const QString& languageSet, Engine engine);
    std::optional<QString> detectedScript(const QImage& page);

    const QString m_dataPath;
    std::mutex m_mutex;
    std::map<QString, std::vector<Engine>> m_idle; // guarded by m_mutex
    QList<QString> m_recentSets;                   // most recent last; guarded by m_mutex
};

} // namespace corvalo
