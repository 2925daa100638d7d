#pragma once

#include "Capture/BarcodeDetectionService.h"
#include "Capture/DocumentOutputFormat.h"
#include "Capture/OCRRequestCoordinator.h"
#include "Capture/OCRService.h"
#include "Capture/TaskCancellation.h"
#include "Models/ClipboardEntry.h"
#include "Models/ScreenshotEntry.h"
#include "ScreenshotCaptureInterface/CaptureRecognizing.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

class ClipboardController;
class ClipboardStore;
class ScreenshotStore;
class SettingsStore;

// The application model's recognition of images: each newly copied image and each new
// screenshot in the background, one pass over the stored images at start-up, the OCR
// capture, a retry in a chosen language, and copying recognised text or a table. Every
// request goes through the one request coordinator; recognition and barcode detection
// run on worker threads. When recognition works again after its engine could not be
// loaded, the images still without text are read. Main thread only.
class RecognitionWorkflows : public QObject, public CaptureRecognizing {
    Q_OBJECT

public:
    // What the workflows work with; all of it outlives them.
    struct Environment {
        const SettingsStore& settings;
        ClipboardStore& clipboardStore;
        ScreenshotStore& screenshotStore;
        ClipboardController& clipboardController;
        // A toast in the standard style (skipped while there is no panel coordinator).
        std::function<void(const QString& message, const QString& symbol)> showToast;
        std::function<void(const QString& message)> setLastErrorMessage;
        // A longer toast with a warning symbol for a message that names a path or a reason.
        std::function<void(const QString& message)> showNotice;
    };

    // What a copy of recognised text is recorded as.
    static const QString transformName;

    RecognitionWorkflows(Environment environment, std::shared_ptr<TextRecognizing> textRecognizer,
                         std::shared_ptr<BarcodeReading> barcodeReader, QObject* parent = nullptr);

    OCRRequestCoordinator& ocrRequests() { return m_ocrRequests; }
    OCRService& ocrService() { return m_ocrService; }
    BarcodeDetectionService& barcodeDetection() { return m_barcodeDetection; }

    // One request for an image: text (with the settings' languages) and, for a stored
    // screenshot, barcodes, saved to that screenshot. A background request for a
    // screenshot that is gone or already has text fails as cancelled at once.
    void recognizeOCR(const QImage& image, const std::optional<QUuid>& screenshotID, bool isBackground,
                      OCRCompletion<OCRResult> done, const TaskCancellation& task = {});
    // The capture runs' recognition: the OCR capture's text (a request without an item,
    // nothing stored), its copy, and the background recognition of a new screenshot.
    void recognizeCapturedText(const ScreenshotCapturePayload& payload, TextCompletion completion) override;
    void copyRecognizedText(const QString& text) override { copyOCRText(text, true); }
    void recognizeStoredScreenshot(const ScreenshotCapturePayload& payload,
                                   const QUuid& screenshotID) override;
    // Recognises a clipboard image without text in the background, silently.
    void indexClipboardImage(const ClipboardEntry& entry, std::function<void()> finished = {});
    // The start-up pass: the clipboard images, then the screenshots without recognised
    // text, one after another, then the barcode backfill. Stops between items once the
    // task is cancelled.
    void indexExistingImages(std::function<void()> finished = {}, const TaskCancellation& task = {});
    // Recognises a stored image again in one chosen language and stores the result;
    // `done` gets the reason when nothing was stored.
    void retryOCR(const QUuid& entryID, bool isScreenshot, const QString& language,
                  std::function<void(std::optional<OCRError>)> done, const TaskCancellation& task = {});

    // Copies recognised text, recorded as "OCR" when it fits the history; the toast
    // tells the character count only when the clipboard took the text.
    void copyOCRText(const QString& text, bool showsToast);
    // The library's copy of an item's stored recognised text; without text, why not.
    void copyStoredOCRText(const std::optional<QString>& text);
    // A screenshot's table in the format (recorded as "OCR · CSV"…), else its text.
    void copyFormattedOCR(const ScreenshotEntry& screenshot, DocumentOutputFormat format);

private:
    void recognitionStep(const QImage& image, const QStringList& preferredLanguages, bool detectsBarcodes,
                         const TaskCancellation& task, OCRCompletion<OCRResult> done);
    void recognizeLoadedClipboardImage(const QUuid& entryID, const QImage& image,
                                       std::function<void()> finished);
    void indexNextClipboardImage(std::shared_ptr<QList<ClipboardEntry>> pending,
                                 std::function<void()> finished, TaskCancellation task);
    void indexNextScreenshot(std::shared_ptr<QList<QUuid>> pending, std::function<void()> finished,
                             TaskCancellation task);
    void showCopyFailed();
    void toast(const QString& message, const QString& symbol);

    Environment m_environment;
    OCRRequestCoordinator m_ocrRequests;
    OCRService m_ocrService;
    BarcodeDetectionService m_barcodeDetection;
};

} // namespace corvalo
