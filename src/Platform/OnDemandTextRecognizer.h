#pragma once

#include "Platform/TextRecognizing.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace corvalo {

// The program's text recognition engine: loads the recognition module the first time an
// image is to be read, and never before, then hands every recognition to it. The
// language questions are answered from the tessdata folder without loading anything. A
// module that is missing or does not load makes each recognition fail with the reason
// in the log and in the error (the module's path and the loader's reason); the next
// recognition looks for it again in each of its places, in order, and tries again. The
// module stays loaded until the program ends. Thread-safe.
class OnDemandTextRecognizer final : public TextRecognizing {
public:
    // Where the module may be, in the order looked at: beside the executable (the build
    // tree), then the program's library folder where an install puts it; never a path
    // outside the program's own folders.
    static QStringList defaultModulePaths();
    // The first of those that is there now, else the last.
    static QString defaultModulePath();
    // Tests point the program's recognizer at a module elsewhere (one that is not there);
    // none restores the default.
    static void setDefaultModulePathForTesting(const std::optional<QString>& path);

    // Each load uses the first of the paths that is there, else the last.
    explicit OnDemandTextRecognizer(QStringList modulePaths = defaultModulePaths(),
                                    QString dataPath = defaultDataPath());
    explicit OnDemandTextRecognizer(const QString& modulePath, QString dataPath = defaultDataPath());
    ~OnDemandTextRecognizer() override;

    Expected<OCRResult, OCRError> recognize(const QImage& image,
                                            const TextRecognitionLanguages& languages) override;
    QStringList installedLanguageIdentifiers() const override;
    QList<std::pair<QString, QString>> missingLanguagePackages(const QStringList& identifiers) const override;
    void releaseIdleEngines() override;

private:
    static QString defaultDataPath();
    // The module's engine, loaded by the first caller; the others wait for it.
    Expected<TextRecognizing*, OCRError> engine();

    const QStringList m_modulePaths;
    const QString m_dataPath;
    std::mutex m_loading;
    std::unique_ptr<TextRecognizing> m_loaded; // set once, guarded by m_loading
    std::atomic<TextRecognizing*> m_engine{nullptr};
};

} // namespace corvalo
