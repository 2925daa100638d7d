#pragma once

#include "ScreenshotCaptureInterface/ScreenshotCapturePayload.h"

#include <QFuture>
#include <QString>

#include <functional>

namespace corvalo {

// How storing an annotated copy ended.
struct AnnotatedCopyStoreOutcome {
    enum class Status { stored, cancelled, failed };
    Status status = Status::failed;
    QString message; // the failure's description

    static AnnotatedCopyStoreOutcome stored() { return {Status::stored, {}}; }
    static AnnotatedCopyStoreOutcome cancelled() { return {Status::cancelled, {}}; }
    static AnnotatedCopyStoreOutcome failed(QString message) { return {Status::failed, std::move(message)}; }
};

// Where the editor's flattened image goes: a new screenshot entry of the history. The
// store asks `isCurrent` before it commits and gives up (cancelled) once it is false.
class AnnotatedCopyStoring {
public:
    virtual ~AnnotatedCopyStoring() = default;
    virtual QFuture<AnnotatedCopyStoreOutcome> storeAnnotatedCopy(const ScreenshotCapturePayload& payload,
                                                                  std::function<bool()> isCurrent) = 0;
};

// Puts the flattened image on the clipboard without recording it in the history.
class AnnotatedImageCopying {
public:
    virtual ~AnnotatedImageCopying() = default;
    virtual bool copyAnnotatedImage(const ScreenshotCapturePayload& payload) = 0;
};

} // namespace corvalo
