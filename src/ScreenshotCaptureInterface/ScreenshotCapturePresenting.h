#pragma once

#include "Models/Expected.h"
#include "ScreenshotCaptureInterface/ScreenshotCapturePayload.h"

#include <QString>

namespace corvalo {

// Takes a finished capture into the program: stores it as a new screenshot and offers
// its actions. Fails with the store's error, in the display language, and then nothing
// opens.
class ScreenshotCapturePresenting {
public:
    virtual ~ScreenshotCapturePresenting() = default;

    virtual Expected<void, QString> presentScreenshot(const ScreenshotCapturePayload& payload) = 0;
};

} // namespace corvalo
