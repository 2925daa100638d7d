#pragma once

#include "Capture/OCRRequestCoordinator.h"
#include "Capture/TextRecognitionAvailability.h"
#include "Models/OCRResult.h"
#include "Platform/TextRecognizing.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace corvalo {

// The one place the program asks for text recognition: reads the text and the first
// table of an image on a worker thread and reports on the main thread. Knows nothing of
// stores, items or arbitration. The engine's warm state is released once no recognition
// has run for `releaseAfter`. Each outcome tells whether recognition is available.
class OCRService : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultReleaseDelay{21'000};

    explicit OCRService(std::shared_ptr<TextRecognizing> engine, QObject* parent = nullptr,
                        std::chrono::milliseconds releaseAfter = defaultReleaseDelay);

    // `preferredLanguages` for ordinary recognition, or one `explicitLanguage` chosen by
    // the user. An image without text gives the empty text and no table, not an error.
    // `done` never runs once the service is gone.
    void recognize(const QImage& image, const QStringList& preferredLanguages,
                   const std::optional<QString>& explicitLanguage, OCRCompletion<OCRResult> done);

    // Whether recognition is available, as the last recognition found.
    const TextRecognitionAvailability& availability() const { return m_availability; }

    // The languages that can be asked for explicitly.
    QStringList installedLanguageIdentifiers() const { return m_engine->installedLanguageIdentifiers(); }
    // The preferred languages that cannot be used, each with the package to install.
    QList<std::pair<QString, QString>> missingLanguagePackages(const QStringList& preferred) const {
        return m_engine->missingLanguagePackages(preferred);
    }

private:
    void releaseEnginesLater();

    std::shared_ptr<TextRecognizing> m_engine;
    QTimer m_releaseTimer;
    TextRecognitionAvailability m_availability;
};

} // namespace corvalo
