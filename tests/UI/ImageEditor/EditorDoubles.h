#pragma once

#include "UI/ImageEditor/ImageAnnotationEditorModel.h"
#include "UI/ImageEditor/ImageAnnotationOutput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo::testing {

// A screenshot history that records what it is asked to store; by default it stores at
// once, or it holds the request until the test answers it.
class RecordingAnnotatedCopyStore final : public AnnotatedCopyStoring {
public:
    QList<ScreenshotCapturePayload> stored;
    int requests = 0;
    bool holds = false;
    std::optional<AnnotatedCopyStoreOutcome> answer; // the outcome given at once
    std::shared_ptr<QPromise<AnnotatedCopyStoreOutcome>> pending;
    std::function<bool()> pendingIsCurrent;
    std::optional<ScreenshotCapturePayload> pendingPayload;

    QFuture<AnnotatedCopyStoreOutcome> storeAnnotatedCopy(const ScreenshotCapturePayload& payload,
                                                          std::function<bool()> isCurrent) override {
        ++requests;
        auto promise = std::make_shared<QPromise<AnnotatedCopyStoreOutcome>>();
        promise->start();
        if (holds) {
            pending = promise;
            pendingIsCurrent = std::move(isCurrent);
            pendingPayload = payload;
            return promise->future();
        }
        finish(*promise, payload, isCurrent);
        return promise->future();
    }

    // Answers a held request as the real store does: cancelled once no longer current.
    void release() {
        finish(*pending, *pendingPayload, pendingIsCurrent);
        pending.reset();
    }

private:
    void finish(QPromise<AnnotatedCopyStoreOutcome>& promise, const ScreenshotCapturePayload& payload,
                const std::function<bool()>& isCurrent) {
        AnnotatedCopyStoreOutcome outcome = answer.value_or(AnnotatedCopyStoreOutcome::stored());
        if (!isCurrent()) {
            outcome = AnnotatedCopyStoreOutcome::cancelled();
        }
        if (outcome.status == AnnotatedCopyStoreOutcome::Status::stored) {
            stored.append(payload);
        }
        promise.addResult(outcome);
        promise.finish();
    }
};

class RecordingImageCopier final : public AnnotatedImageCopying {
public:
    bool succeeds = true;
    QList<QImage> copied;
    int attempts = 0;

    bool copyAnnotatedImage(const ScreenshotCapturePayload& payload) override {
        ++attempts;
        if (succeeds) {
            copied.append(payload.image());
        }
        return succeeds;
    }
};

inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

inline QImage filledImage(int width, int height, QColor color = Qt::white) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace corvalo::testing
