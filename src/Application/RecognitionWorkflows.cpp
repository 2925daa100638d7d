#include "Application/RecognitionWorkflows.h"

#include "Capture/DocumentFormatter.h"
#include "Capture/ImageLoading.h"
#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardController.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/SettingsStore.h"
#include "UI/L10n.h"

#include <QTextBoundaryFinder>

namespace corvalo {

namespace {

qint64 characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

const ClipboardEntry* clipboardEntry(const ClipboardStore& store, const QUuid& id) {
    for (const ClipboardEntry& entry : store.entries()) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

const ScreenshotEntry* screenshot(const ScreenshotStore& store, const QUuid& id) {
    for (const ScreenshotEntry& entry : store.entries()) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// Runs `step` from the event loop: a chain of items never nests calls, also when an
// item ends at once.
void later(QObject* context, std::function<void()> step) {
    QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
}

// What recognition of a picture too large to decode records: no text, no codes.
OCRResult nothingReadable() {
    return OCRResult{QString(), std::nullopt, QList<DetectedBarcode>()};
}

void call(const std::function<void()>& callback) {
    if (callback) {
        callback();
    }
}

} // namespace

const QString RecognitionWorkflows::transformName = QStringLiteral("OCR");

RecognitionWorkflows::RecognitionWorkflows(Environment environment,
                                           std::shared_ptr<TextRecognizing> textRecognizer,
                                           std::shared_ptr<BarcodeReading> barcodeReader, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_ocrService(std::move(textRecognizer)),
      m_barcodeDetection(std::move(barcodeReader)) {
    // Queued: the recognition that found the engine again stores its own result first.
    connect(
        &m_ocrService.availability(), &TextRecognitionAvailability::restored, this,
        [this] { indexExistingImages(); }, Qt::QueuedConnection);
}

void RecognitionWorkflows::recognitionStep(const QImage& image, const QStringList& preferredLanguages,
                                           bool detectsBarcodes, const TaskCancellation& task,
                                           OCRCompletion<OCRResult> done) {
    m_ocrService.recognize(
        image, preferredLanguages, std::nullopt,
        [this, image, detectsBarcodes, task,
         done = std::move(done)](Expected<OCRResult, OCRError> recognized) {
            if (!recognized || !detectsBarcodes) {
                done(std::move(recognized));
                return;
            }
            m_barcodeDetection.detect(
                image, task, [result = *recognized, done](Expected<QList<DetectedBarcode>, OCRError> found) {
                    OCRResult withBarcodes = result;
                    if (found) {
                        withBarcodes.barcodes = *found;
                    } else if (found.error().isCancellation()) {
                        done(found.error());
                        return;
                    }
                    // Any other detection failure leaves the list absent.
                    done(withBarcodes);
                });
        });
}

void RecognitionWorkflows::recognizeOCR(const QImage& image, const std::optional<QUuid>& screenshotID,
                                        bool isBackground, OCRCompletion<OCRResult> done,
                                        const TaskCancellation& task) {
    if (isBackground && screenshotID) {
        const ScreenshotEntry* stored = screenshot(m_environment.screenshotStore, *screenshotID);
        if (!stored || stored->recognizedText) {
            done(OCRError::cancellation());
            return;
        }
    }
    const QStringList languages = m_environment.settings.settings().preferredOCRLanguages;
    m_ocrRequests.perform<OCRResult>(
        screenshotID, isBackground,
        [this, image, languages, withBarcodes = screenshotID.has_value(),
         task](OCRCompletion<OCRResult> finish) {
            recognitionStep(image, languages, withBarcodes, task, std::move(finish));
        },
        [this, screenshotID](const OCRResult& result) -> std::optional<OCRError> {
            if (screenshotID) {
                m_environment.screenshotStore.updateOCR(*screenshotID, result);
            }
            return std::nullopt;
        },
        std::move(done), task);
}

void RecognitionWorkflows::recognizeCapturedText(const ScreenshotCapturePayload& payload,
                                                 TextCompletion completion) {
    recognizeOCR(payload.imageAtScale(), std::nullopt, false,
                 [completion](Expected<OCRResult, OCRError> outcome) {
                     if (!outcome) {
                         const OCRError& error = outcome.error();
                         completion(CaptureRecognitionFailure{
                             error.description(), error.code == OCRError::Code::engineUnavailable});
                         return;
                     }
                     completion(outcome->text);
                 });
}

void RecognitionWorkflows::recognizeStoredScreenshot(const ScreenshotCapturePayload& payload,
                                                     const QUuid& screenshotID) {
    recognizeOCR(payload.imageAtScale(), screenshotID, true, [](const Expected<OCRResult, OCRError>&) {});
}

void RecognitionWorkflows::indexClipboardImage(const ClipboardEntry& entry, std::function<void()> finished) {
    const ClipboardEntry* stored = clipboardEntry(m_environment.clipboardStore, entry.id);
    const std::optional<QUrl> url =
        stored && stored->kind == ClipboardEntryKind::image && !stored->recognizedText
            ? m_environment.clipboardStore.imageURL(*stored)
            : std::nullopt;
    if (entry.kind != ClipboardEntryKind::image || !url) {
        call(finished);
        return;
    }
    loadImageInBackground(this, url->toLocalFile(),
                          [this, id = entry.id, finished](const BoundedImage& read) {
                              if (read.isOversized()) {
                                  // Too large to work on: nothing can be read in it, now or at a later start.
                                  m_environment.clipboardStore.updateOCR(id, nothingReadable());
                              }
                              if (!read.isRead()) {
                                  call(finished);
                                  return;
                              }
                              recognizeLoadedClipboardImage(id, read.image, finished);
                          });
}

void RecognitionWorkflows::recognizeLoadedClipboardImage(const QUuid& entryID, const QImage& image,
                                                         std::function<void()> finished) {
    const QStringList languages = m_environment.settings.settings().preferredOCRLanguages;
    m_ocrRequests.perform<OCRResult>(
        entryID, true,
        [this, image, languages](OCRCompletion<OCRResult> finish) {
            recognitionStep(image, languages, true, {}, std::move(finish));
        },
        [this, entryID](const OCRResult& result) -> std::optional<OCRError> {
            // A clipboard image keeps the text and barcodes, never a table.
            m_environment.clipboardStore.updateOCR(entryID, result);
            return std::nullopt;
        },
        [finished](const Expected<OCRResult, OCRError>&) { call(finished); });
}

void RecognitionWorkflows::indexExistingImages(std::function<void()> finished, const TaskCancellation& task) {
    auto images = std::make_shared<QList<ClipboardEntry>>();
    for (const ClipboardEntry& entry : m_environment.clipboardStore.entries()) {
        if (entry.kind == ClipboardEntryKind::image && !entry.recognizedText) {
            images->append(entry);
        }
    }
    indexNextClipboardImage(images, std::move(finished), task);
}

void RecognitionWorkflows::indexNextClipboardImage(std::shared_ptr<QList<ClipboardEntry>> pending,
                                                   std::function<void()> finished, TaskCancellation task) {
    if (task.isCancelled()) {
        call(finished);
        return;
    }
    if (pending->isEmpty()) {
        auto screenshots = std::make_shared<QList<QUuid>>();
        for (const ScreenshotEntry& entry : m_environment.screenshotStore.entries()) {
            if (!entry.recognizedText) {
                screenshots->append(entry.id);
            }
        }
        indexNextScreenshot(screenshots, std::move(finished), std::move(task));
        return;
    }
    const ClipboardEntry entry = pending->takeFirst();
    indexClipboardImage(entry, [this, pending, finished, task] {
        later(this, [this, pending, finished, task] { indexNextClipboardImage(pending, finished, task); });
    });
}

void RecognitionWorkflows::indexNextScreenshot(std::shared_ptr<QList<QUuid>> pending,
                                               std::function<void()> finished, TaskCancellation task) {
    if (task.isCancelled()) {
        call(finished);
        return;
    }
    if (pending->isEmpty()) {
        m_barcodeDetection.backfillUnscannedImages(m_environment.clipboardStore,
                                                   m_environment.screenshotStore, m_ocrRequests,
                                                   m_barcodeDetection.defaultDetector(), finished, task);
        return;
    }
    const QUuid id = pending->takeFirst();
    const auto next = [this, pending, finished, task] {
        later(this, [this, pending, finished, task] { indexNextScreenshot(pending, finished, task); });
    };
    const ScreenshotEntry* stored = screenshot(m_environment.screenshotStore, id);
    if (!stored) {
        next();
        return;
    }
    // A capture is read at the scale it was taken at, as it was when it was captured.
    const qreal scale = stored->pixelsPerPoint;
    loadImageInBackground(this, m_environment.screenshotStore.imageURL(*stored).toLocalFile(),
                          [this, id, next, task, scale](BoundedImage read) {
                              if (read.isOversized()) {
                                  m_environment.screenshotStore.updateOCR(id, nothingReadable());
                              }
                              if (!read.isRead()) {
                                  next();
                                  return;
                              }
                              QImage image = std::move(read.image);
                              image.setDevicePixelRatio(scale);
                              recognizeOCR(
                                  image, id, true, [next](const Expected<OCRResult, OCRError>&) { next(); },
                                  task);
                          });
}

void RecognitionWorkflows::retryOCR(const QUuid& entryID, bool isScreenshot, const QString& language,
                                    std::function<void(std::optional<OCRError>)> done,
                                    const TaskCancellation& task) {
    std::optional<QString> path;
    qreal scale = 1.0;
    if (isScreenshot) {
        if (const ScreenshotEntry* stored = screenshot(m_environment.screenshotStore, entryID)) {
            path = m_environment.screenshotStore.imageURL(*stored).toLocalFile();
            scale = stored->pixelsPerPoint;
        }
    } else if (const ClipboardEntry* stored = clipboardEntry(m_environment.clipboardStore, entryID);
               stored && stored->kind == ClipboardEntryKind::image) {
        if (const std::optional<QUrl> url = m_environment.clipboardStore.imageURL(*stored)) {
            path = url->toLocalFile();
        }
    }
    const OCRError unreadable{OCRError::Code::fileReadNoSuchFile, {}};
    if (!path) {
        done(unreadable);
        return;
    }
    loadImageInBackground(this, *path, [=, this](BoundedImage read) {
        if (!read.isRead()) {
            // A picture too large to work on holds nothing a retry could read.
            done(read.isOversized() ? OCRError{OCRError::Code::noText, {}} : unreadable);
            return;
        }
        QImage image = std::move(read.image);
        image.setDevicePixelRatio(scale);
        m_ocrRequests.perform<OCRResult>(
            entryID, false,
            [this, image, language](OCRCompletion<OCRResult> finish) {
                m_ocrService.recognize(image, {}, language, [finish](Expected<OCRResult, OCRError> result) {
                    if (result && result->text.isEmpty()) {
                        finish(OCRError{OCRError::Code::noText, {}});
                        return;
                    }
                    finish(std::move(result));
                });
            },
            [this, entryID, isScreenshot](const OCRResult& result) -> std::optional<OCRError> {
                const bool stored = isScreenshot ? m_environment.screenshotStore.updateOCR(entryID, result)
                                                 : m_environment.clipboardStore.updateOCR(entryID, result);
                if (stored) {
                    return std::nullopt;
                }
                // A store that still holds the item declined for lack of room.
                const bool stillThere =
                    isScreenshot ? screenshot(m_environment.screenshotStore, entryID) != nullptr
                                 : clipboardEntry(m_environment.clipboardStore, entryID) != nullptr;
                return OCRError{stillThere ? OCRError::Code::overBudget : OCRError::Code::itemChanged, {}};
            },
            [done](const Expected<OCRResult, OCRError>& outcome) {
                done(outcome ? std::nullopt : std::optional(outcome.error()));
            },
            task);
    });
}

void RecognitionWorkflows::copyOCRText(const QString& text, bool showsToast) {
    if (!m_environment.clipboardController.copyText(text, true, transformName).isWritten()) {
        showCopyFailed();
        return;
    }
    if (showsToast) {
        toast(L10n::count(
                  QStringLiteral("ocr.characters_copied"), characterCount(text),
                  QStringLiteral("{count, plural, one {# character copied} other {# characters copied}}")),
              QStringLiteral("checkmark"));
    }
}

void RecognitionWorkflows::copyStoredOCRText(const std::optional<QString>& text) {
    if (text && !text->isEmpty()) {
        copyOCRText(*text, true);
        return;
    }
    // Not read because it cannot be: waiting would not help.
    if (const std::optional<OCRError>& unavailable = m_ocrService.availability().unavailable();
        unavailable && !text) {
        if (m_environment.showNotice) {
            m_environment.showNotice(unavailable->description());
        }
        return;
    }
    toast(L10n::string(QStringLiteral("ocr.copy_unavailable"),
                       QStringLiteral("No OCR text to copy yet. Wait or retry OCR.")),
          QStringLiteral("text.magnifyingglass"));
}

void RecognitionWorkflows::copyFormattedOCR(const ScreenshotEntry& screenshot, DocumentOutputFormat format) {
    QString text;
    QString recordedAs = transformName;
    if (screenshot.table) {
        text = DocumentFormatter::format(*screenshot.table, format);
        recordedAs = transformName + QStringLiteral(" \u00B7 ") + documentOutputFormatLabel(format);
    } else if (screenshot.recognizedText && !screenshot.recognizedText->isEmpty()) {
        text = *screenshot.recognizedText;
    } else {
        return;
    }
    if (!m_environment.clipboardController.copyText(text, true, recordedAs).isWritten()) {
        showCopyFailed();
        return;
    }
    toast(L10n::string(QStringLiteral("transform.copied"), QStringLiteral("Copied")),
          QStringLiteral("checkmark"));
}

void RecognitionWorkflows::showCopyFailed() {
    toast(
        L10n::string(QStringLiteral("history.copy_failed"), QStringLiteral("The item could not be copied.")),
        QStringLiteral("exclamationmark.triangle"));
}

void RecognitionWorkflows::toast(const QString& message, const QString& symbol) {
    if (m_environment.showToast) {
        m_environment.showToast(message, symbol);
    }
}

} // namespace corvalo
