#pragma once

#include "Capture/OCRRequestCoordinator.h"
#include "Models/OCRResult.h"
#include "Platform/TextRecognizing.h"

#include <QImage>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvalo {

// The one place the program asks for text recognition: reads the text and the first
// table of an image on a worker thread and reports on the main thread. Knows nothing of
// stores, items or arbitration.
class OCRService : public QObject {
    Q_OBJECT

public:
    explicit OCRService(std::shared_ptr<TextRecognizing> engine, QObject* parent = nullptr);

    // `preferredLanguages` for ordinary recognition, or one `explicitLanguage` chosen by
    // the user. An image without text gives the empty text and no table, not an error.
    // `done` never runs once the service is gone.
    void recognize(const QImage& image, const QStringList& preferredLanguages,
                   const std::optional<QString>& explicitLanguage, OCRCompletion<OCRResult> done);

    // The languages that can be asked for explicitly.
    QStringList installedLanguageIdentifiers() const { return m_engine->installedLanguageIdentifiers(); }

private:
    std::shared_ptr<TextRecognizing> m_engine;
};

} // namespace corvalo
