#pragma once

#include "Platform/ScreenGrabbing.h"

namespace corvalo {

// The live screens as the X server shows them, read through Qt's screens (each
// QScreen is one X screen or one monitor of it). Needs a QGuiApplication.
class X11ScreenGrabber final : public ScreenGrabbing {
public:
    QList<CaptureDisplay> displays() const override;
    QImage grab(qsizetype displayIndex, const QRect& localRect) override;
};

} // namespace corvalo
