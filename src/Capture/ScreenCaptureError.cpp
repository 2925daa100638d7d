#include "Capture/ScreenCaptureError.h"

#include "UI/L10n.h"

namespace corvalo {

QString localizedDescription(ScreenCaptureError error) {
    switch (error) {
    case ScreenCaptureError::cancelled:
        return L10n::string(QStringLiteral("error.capture.cancelled"), QStringLiteral("Capture cancelled."));
    case ScreenCaptureError::noDisplay:
        return L10n::string(QStringLiteral("error.capture.no_display"),
                            QStringLiteral("The selected area is not on a connected display."));
    case ScreenCaptureError::noImage:
        return L10n::string(QStringLiteral("error.capture.no_image"),
                            QStringLiteral("The screen grab returned no image."));
    case ScreenCaptureError::encodingFailed:
        return L10n::string(QStringLiteral("error.capture.encoding_failed"),
                            QStringLiteral("The screenshot could not be encoded as PNG."));
    }
    return {};
}

QString caseName(ScreenCaptureError error) {
    switch (error) {
    case ScreenCaptureError::cancelled:
        return QStringLiteral("cancelled");
    case ScreenCaptureError::noDisplay:
        return QStringLiteral("noDisplay");
    case ScreenCaptureError::noImage:
        return QStringLiteral("noImage");
    case ScreenCaptureError::encodingFailed:
        return QStringLiteral("encodingFailed");
    }
    return {};
}

} // namespace corvalo
