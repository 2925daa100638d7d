#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

namespace corvalo {

// A captured or edited screenshot ready to be stored: the image, its PNG bytes and the
// screen rectangle it was taken from (empty for an edited image).
struct ScreenshotCapturePayload {
    QImage image;
    QByteArray pngData;
    QRectF sourceRect;
};

} // namespace corvalo
