#include "Capture/BarcodeDetectionService.h"

#include "Capture/ImageLoading.h"
#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/BackgroundWork.h"

#include <QPointer>

#include <algorithm>

namespace corvalo {

namespace {

// One run of the backfill, kept alive by the callbacks of its current item.
class BackfillRun : public std::enable_shared_from_this<BackfillRun> {
public:
    using Save = std::function<void(const QUuid&, const QList<DetectedBarcode>&)>;

    BackfillRun(BarcodeDetectionService& service, ClipboardStore& clipboardStore,
                ScreenshotStore& screenshotStore, OCRRequestCoordinator& coordinator,
                BarcodeDetectionService::Detector detect, std::function<void()> finished,
                TaskCancellation task)
        : m_service(&service), m_clipboardStore(clipboardStore), m_screenshotStore(screenshotStore),
          m_coordinator(coordinator), m_detect(std::move(detect)), m_finished(std::move(finished)),
          m_task(std::move(task)) {
        for (const ClipboardEntry& entry : clipboardStore.entries()) {
            if (entry.kind == ClipboardEntryKind::image && !entry.detectedBarcodes) {
                m_pending.append(entry.id);
            }
        }
    }

    // Takes the next item that still needs a scan and starts its scan; ends the run when
    // there is none or the task was cancelled.
    void next() {
        while (true) {
            if (m_index >= m_pending.size()) {
                if (m_inScreenshotPass || !startScreenshotPass()) {
                    finish();
                    return;
                }
                continue;
            }
            if (m_task.isCancelled()) {
                finish();
                return;
            }
            const QUuid id = m_pending.at(m_index++);
            if (std::optional<QString> path =
                    m_inScreenshotPass ? screenshotImagePath(id) : clipboardImagePath(id)) {
                scan(id, *path);
                return;
            }
        }
    }

private:
    bool startScreenshotPass() {
        m_inScreenshotPass = true;
        m_index = 0;
        m_pending.clear();
        for (const ScreenshotEntry& screenshot : m_screenshotStore.entries()) {
            if (!screenshot.detectedBarcodes) {
                m_pending.append(screenshot.id);
            }
        }
        return true;
    }

    std::optional<QString> clipboardImagePath(const QUuid& id) const {
        for (const ClipboardEntry& entry : m_clipboardStore.entries()) {
            if (entry.id == id) {
                if (entry.detectedBarcodes) {
                    return std::nullopt;
                }
                const std::optional<QUrl> url = m_clipboardStore.imageURL(entry);
                return url ? std::optional(url->toLocalFile()) : std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<QString> screenshotImagePath(const QUuid& id) const {
        for (const ScreenshotEntry& screenshot : m_screenshotStore.entries()) {
            if (screenshot.id == id) {
                if (screenshot.detectedBarcodes) {
                    return std::nullopt;
                }
                return m_screenshotStore.imageURL(screenshot).toLocalFile();
            }
        }
        return std::nullopt;
    }

    void scan(const QUuid& id, const QString& path) {
        if (!m_service) {
            return;
        }
        loadImageInBackground(m_service, path, [self = shared_from_this(), id](const BoundedImage& read) {
            const bool screenshot = self->m_inScreenshotPass;
            if (read.isOversized()) {
                // Too large to scan: it holds no code that could be read, now or later.
                self->save(id, screenshot, {});
            }
            if (!read.isRead()) {
                self->continueLater();
                return;
            }
            const QImage& image = read.image;
            self->m_coordinator.perform<QList<DetectedBarcode>>(
                id, true,
                [detect = self->m_detect, image, task = self->m_task](
                    OCRCompletion<QList<DetectedBarcode>> done) { detect(image, task, std::move(done)); },
                [self, id, screenshot](const QList<DetectedBarcode>& barcodes) -> std::optional<OCRError> {
                    self->save(id, screenshot, barcodes);
                    return std::nullopt;
                },
                [self](const Expected<QList<DetectedBarcode>, OCRError>&) { self->continueLater(); },
                self->m_task);
        });
    }

    // Stores only while the item's list is still absent; its answer does not matter here.
    void save(const QUuid& id, bool screenshot, const QList<DetectedBarcode>& barcodes) {
        if (screenshot) {
            m_screenshotStore.updateBarcodes(id, barcodes);
        } else {
            m_clipboardStore.updateBarcodes(id, barcodes);
        }
    }

    // The next item starts from the event loop, also after a request refused at once.
    void continueLater() {
        if (m_service) {
            QMetaObject::invokeMethod(
                m_service, [self = shared_from_this()] { self->next(); }, Qt::QueuedConnection);
        }
    }

    void finish() {
        if (m_finished) {
            std::exchange(m_finished, nullptr)();
        }
    }

    QPointer<BarcodeDetectionService> m_service;
    ClipboardStore& m_clipboardStore;
    ScreenshotStore& m_screenshotStore;
    OCRRequestCoordinator& m_coordinator;
    BarcodeDetectionService::Detector m_detect;
    std::function<void()> m_finished;
    TaskCancellation m_task;
    QList<QUuid> m_pending;
    qsizetype m_index = 0;
    bool m_inScreenshotPass = false;
};

} // namespace

BarcodeDetectionService::BarcodeDetectionService(std::shared_ptr<BarcodeReading> reader, QObject* parent)
    : QObject(parent), m_reader(std::move(reader)) {}

void BarcodeDetectionService::detect(const QImage& image, const TaskCancellation& task,
                                     OCRCompletion<QList<DetectedBarcode>> done) {
    if (task.isCancelled()) {
        done(OCRError::cancellation());
        return;
    }
    runInBackground(
        this,
        [reader = m_reader, image, task]() -> Expected<QList<DetectedBarcode>, OCRError> {
            QList<DetectedBarcode> found = barcodes(*reader, image);
            if (task.isCancelled()) {
                return OCRError::cancellation();
            }
            return found;
        },
        std::move(done));
}

BarcodeDetectionService::Detector BarcodeDetectionService::defaultDetector() {
    return [self = QPointer<BarcodeDetectionService>(this)](const QImage& image, const TaskCancellation& task,
                                                            OCRCompletion<QList<DetectedBarcode>> done) {
        if (self) {
            self->detect(image, task, std::move(done));
        }
    };
}

QList<DetectedBarcode> BarcodeDetectionService::barcodes(BarcodeReading& reader, const QImage& image) {
    return inReadingOrder(reader.read(image), image.height());
}

QList<DetectedBarcode> BarcodeDetectionService::inReadingOrder(QList<BarcodeSighting> sightings,
                                                               int imageHeight) {
    // Top edges first; then each line, anchored at its highest code, is read left to
    // right. Grouping lines explicitly keeps the order well defined where a "same line"
    // test between pairs would not be transitive.
    std::stable_sort(
        sightings.begin(), sightings.end(),
        [](const BarcodeSighting& a, const BarcodeSighting& b) { return a.box.top() < b.box.top(); });
    const qreal tolerance = lineTolerance * std::max(imageHeight, 1);
    QList<BarcodeSighting> ordered;
    for (qsizetype start = 0; start < sightings.size();) {
        qsizetype end = start + 1;
        while (end < sightings.size() &&
               sightings.at(end).box.top() - sightings.at(start).box.top() <= tolerance) {
            ++end;
        }
        QList<BarcodeSighting> line = sightings.mid(start, end - start);
        std::stable_sort(line.begin(), line.end(), [](const BarcodeSighting& a, const BarcodeSighting& b) {
            return a.box.left() < b.box.left();
        });
        ordered.append(line);
        start = end;
    }
    QList<DetectedBarcode> result;
    for (const BarcodeSighting& sighting : ordered) {
        if (sighting.payload) {
            result.append(DetectedBarcode{*sighting.payload, sighting.symbology});
        }
    }
    return DetectedBarcode::normalized(result).value_or(QList<DetectedBarcode>{});
}

void BarcodeDetectionService::backfillUnscannedImages(ClipboardStore& clipboardStore,
                                                      ScreenshotStore& screenshotStore,
                                                      OCRRequestCoordinator& coordinator, Detector detect,
                                                      std::function<void()> finished,
                                                      const TaskCancellation& task) {
    auto run = std::make_shared<BackfillRun>(*this, clipboardStore, screenshotStore, coordinator,
                                             std::move(detect), std::move(finished), task);
    run->next();
}

} // namespace corvalo
