#include "Capture/ScreenCaptureService.h"

#include "Capture/CaptureGeometry.h"
#include "Capture/CaptureLog.h"
#include "Platform/PNGEncoding.h"

#include <QStringList>
#include <QtConcurrent>

namespace corvalo {

namespace {

void logFailure(const QRectF& rect, ScreenCaptureError error) {
    qCWarning(captureLog, "capture failed for rect %s: %s", qUtf8Printable(captureLogText(rect)),
              qUtf8Printable(caseName(error)));
}

} // namespace

QFuture<ScreenCaptureService::Result> ScreenCaptureService::capture(const QRectF& rect,
                                                                    ScreenGrabbing& screens) {
    const QList<CaptureDisplay> displays = screens.displays();
    if (captureLog().isInfoEnabled()) {
        QStringList listed;
        for (const CaptureDisplay& display : displays) {
            listed.append(QString::number(display.identifier) + QLatin1Char(' ') +
                          captureLogText(QRectF(display.frame)));
        }
        qCInfo(captureLog, "displays: %s; selection: %s", qUtf8Printable(listed.join(QStringLiteral(" | "))),
               qUtf8Printable(captureLogText(rect)));
    }
    const Expected<CapturePlan, ScreenCaptureError> plan = capturePlan(rect, displays);
    if (!plan) {
        logFailure(rect, plan.error());
        return QtFuture::makeReadyFuture<Result>(plan.error());
    }
    const CaptureDisplay& display = displays.at(plan->displayIndex);
    qCInfo(captureLog, "capturing display %u local rect %s scale %f output %dx%d", display.identifier,
           qUtf8Printable(captureLogText(QRectF(plan->localRect))), display.scale, plan->outputSize.width(),
           plan->outputSize.height());

    QImage image = screens.grab(plan->displayIndex, plan->localRect);
    if (image.isNull()) {
        logFailure(rect, ScreenCaptureError::noImage);
        return QtFuture::makeReadyFuture<Result>(ScreenCaptureError::noImage);
    }
    if (image.size() != plan->outputSize) {
        // A fractional scale: the grab is resampled to the size the rectangle stands for.
        image = image.scaled(plan->outputSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    qCInfo(captureLog, "captured %dx%d", image.width(), image.height());

    const QRect sourceRect = plan->clippedRect;
    const qreal scale = display.scale;
    return QtConcurrent::run([image, sourceRect, rect, scale]() -> Result {
        std::optional<QByteArray> png = encodedPNG(image);
        if (!png) {
            logFailure(rect, ScreenCaptureError::encodingFailed);
            return ScreenCaptureError::encodingFailed;
        }
        return ScreenshotCapturePayload(image, std::move(*png), sourceRect, scale);
    });
}

} // namespace corvalo
