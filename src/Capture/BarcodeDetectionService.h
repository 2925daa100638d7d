#pragma once

#include "Capture/OCRRequestCoordinator.h"
#include "Capture/TaskCancellation.h"
#include "Models/DetectedBarcode.h"
#include "Platform/BarcodeReading.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace corvalo {

class ClipboardStore;
class ScreenshotStore;

// Finds the barcodes of an image and lists them in reading order, and once per start
// fills in the barcode lists of stored images that have none yet.
class BarcodeDetectionService : public QObject {
    Q_OBJECT

public:
    // A detector as the backfill runs it: an image to a barcode list, reported on the
    // main thread.
    using Detector = std::function<void(const QImage& image, const TaskCancellation& task,
                                        OCRCompletion<QList<DetectedBarcode>>)>;

    // Reading order: a code whose top edge is more than this share of the image's height
    // above another's comes first; codes closer than that form one line, read left to right.
    static constexpr qreal lineTolerance = 0.01;

    explicit BarcodeDetectionService(std::shared_ptr<BarcodeReading> reader, QObject* parent = nullptr);

    // Reads the image on a worker thread: the codes in reading order, without those that
    // carry no text, normalised (at most ten distinct payloads). Fails as cancelled when
    // the task is cancelled before or after the reading. `done` never runs once the
    // service is gone.
    void detect(const QImage& image, const TaskCancellation& task,
                OCRCompletion<QList<DetectedBarcode>> done);
    Detector defaultDetector();

    // The same, on the calling thread (the worker's part of `detect`).
    static QList<DetectedBarcode> barcodes(BarcodeReading& reader, const QImage& image);
    static QList<DetectedBarcode> inReadingOrder(QList<BarcodeSighting> sightings, int imageHeight);

    // The start-up backfill: the clipboard images, then the screenshots, whose barcode
    // list is absent, one at a time, each as a background request of the coordinator,
    // stored with the store's barcode update. Nothing fails outward; `finished` runs when
    // both passes are done or the task was cancelled. The stores and the coordinator must
    // outlive the pass.
    void backfillUnscannedImages(ClipboardStore& clipboardStore, ScreenshotStore& screenshotStore,
                                 OCRRequestCoordinator& coordinator, Detector detect,
                                 std::function<void()> finished, const TaskCancellation& task = {});

private:
    std::shared_ptr<BarcodeReading> m_reader;
};

} // namespace corvalo
