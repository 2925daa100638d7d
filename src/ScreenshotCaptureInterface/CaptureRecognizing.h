#pragma once

#include "Models/Expected.h"
#include "ScreenshotCaptureInterface/ScreenshotCapturePayload.h"

#include <QString>
#include <QUuid>

#include <functional>

namespace corvalo {

// Why recognition failed, in the display language.
struct CaptureRecognitionFailure {
    QString localizedDescription;
    // It names what is missing and where (text recognition is not available): shown in
    // full and for longer.
    bool isDetailed = false;
};

// What the capture runs ask of text recognition. The recognition workflows implement
// it; the application model calls it on the main thread.
class CaptureRecognizing {
public:
    // The recognised text (empty when none was read), or why it could not be read.
    using TextResult = Expected<QString, CaptureRecognitionFailure>;
    using TextCompletion = std::function<void(const TextResult& textOrError)>;

    virtual ~CaptureRecognizing() = default;

    // The text of an OCR capture, recognised in the foreground with the preferred
    // recognition languages; nothing is stored. `completion` runs once, on the main
    // thread, on a later turn of the event loop.
    virtual void recognizeCapturedText(const ScreenshotCapturePayload& payload,
                                       TextCompletion completion) = 0;
    // Copies the recognised text of an OCR capture and says how many characters were
    // copied.
    virtual void copyRecognizedText(const QString& text) = 0;
    // A screenshot just stored: its text, table and barcodes are recognised in the
    // background and stored in its record. Nobody waits for the result.
    virtual void recognizeStoredScreenshot(const ScreenshotCapturePayload& payload,
                                           const QUuid& screenshotID) = 0;
};

} // namespace corvalo
