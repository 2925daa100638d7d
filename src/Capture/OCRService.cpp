#include "Capture/OCRService.h"

#include "Persistence/BackgroundWork.h"

#include <QThreadPool>

namespace corvalo {

OCRService::OCRService(std::shared_ptr<TextRecognizing> engine, QObject* parent,
                       std::chrono::milliseconds releaseAfter)
    : QObject(parent), m_engine(std::move(engine)) {
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(releaseAfter);
    connect(&m_releaseTimer, &QTimer::timeout, this, [engine = m_engine] {
        // Ending engines frees large blocks: off the main thread.
        QThreadPool::globalInstance()->start([engine] { engine->releaseIdleEngines(); });
    });
}

void OCRService::recognize(const QImage& image, const QStringList& preferredLanguages,
                           const std::optional<QString>& explicitLanguage, OCRCompletion<OCRResult> done) {
    m_releaseTimer.stop();
    runInBackground(
        this,
        [engine = m_engine, image,
         languages = TextRecognitionLanguages{preferredLanguages, explicitLanguage}] {
            return engine->recognize(image, languages);
        },
        [this, done = std::move(done)](Expected<OCRResult, OCRError> result) {
            releaseEnginesLater();
            m_availability.record(result);
            done(std::move(result));
        });
}

void OCRService::releaseEnginesLater() {
    m_releaseTimer.start();
}

} // namespace corvalo
