#pragma once

#include "Models/Expected.h"
#include "Models/OCRError.h"
#include "Models/OCRResult.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// Which languages to read an image in. With an explicit language that one alone is used;
// otherwise the preferred ones that are installed, in order; when none is, the engine
// finds the script of the text itself and picks an installed language for it.
struct TextRecognitionLanguages {
    QStringList preferred;                   // language identifiers ("ja-JP", "en-US")
    std::optional<QString> explicitLanguage; // a language identifier chosen by the user
};

// The text recognition engine: reads the text and the first table of one image. Blocking
// and safe to call from several worker threads at once; never call it on the GUI thread.
class TextRecognizing {
public:
    virtual ~TextRecognizing() = default;

    // The image's device pixel ratio is the scale it was captured at (1 for an image of
    // unknown origin). The transcript trimmed at both ends (empty when nothing was read) and the first
    // table with a non-blank cell; never barcodes.
    virtual Expected<OCRResult, OCRError> recognize(const QImage& image,
                                                    const TextRecognitionLanguages& languages) = 0;
    // The language identifiers whose data is installed, in the order a language list
    // shows them.
    virtual QStringList installedLanguageIdentifiers() const = 0;
    // The languages of the list whose data is not installed, each with the system
    // package that installs it, in list order.
    virtual QList<std::pair<QString, QString>>
    missingLanguagePackages(const QStringList& identifiers) const = 0;
    // Ends the engines kept warm between calls that have been idle for a while; called
    // some time after the last recognition.
    virtual void releaseIdleEngines() {}
};

} // namespace corvalo
