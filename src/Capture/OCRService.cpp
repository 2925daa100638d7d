#include "Capture/OCRService.h"

#include "Persistence/BackgroundWork.h"

namespace corvalo {

OCRService::OCRService(std::shared_ptr<TextRecognizing> engine, QObject* parent)
    : QObject(parent), m_engine(std::move(engine)) {}

void OCRService::recognize(const QImage& image, const QStringList& preferredLanguages,
                           const std::optional<QString>& explicitLanguage, OCRCompletion<OCRResult> done) {
    runInBackground(
        this,
        [engine = m_engine, image,
         languages = TextRecognitionLanguages{preferredLanguages, explicitLanguage}] {
            return engine->recognize(image, languages);
        },
        std::move(done));
}

} // namespace corvalo
