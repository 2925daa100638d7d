#pragma once

#include "Capture/ScreenCaptureError.h"
#include "Models/Expected.h"
#include "Platform/ScreenGrabbing.h"
#include "ScreenshotCaptureInterface/ScreenshotCapturePayload.h"

#include <QFuture>
#include <QRectF>

namespace corvalo {

// Turns one rectangle of the desktop into one still image and its PNG bytes: taken from
// the display the rectangle overlaps most, clipped to that display and rounded outward
// to whole points, at the display's pixel scale. Writes its steps to the capture log.
class ScreenCaptureService {
public:
    using Result = Expected<ScreenshotCapturePayload, ScreenCaptureError>;

    ScreenCaptureService() = delete;

    // Reads the pixels now, on the calling (main) thread, and encodes them on a worker
    // thread; the future finishes there. `rect` is in global points.
    static QFuture<Result> capture(const QRectF& rect, ScreenGrabbing& screens);
};

} // namespace corvalo
