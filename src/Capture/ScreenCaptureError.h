#pragma once

#include <QString>

namespace corvalo {

// The program's own capture failures. `cancelled` ends a selection by Escape; the
// others end a capture.
enum class ScreenCaptureError {
    cancelled,
    noDisplay,      // the area lies on no display, or less than a point of it does
    noImage,        // the screen grab gave no pixels
    encodingFailed, // the pixels could not be encoded as PNG
};

// The failure's message in the display language, looked up at each call.
QString localizedDescription(ScreenCaptureError error);
// The case's name, as the capture log writes it ("noDisplay").
QString caseName(ScreenCaptureError error);

} // namespace corvalo
