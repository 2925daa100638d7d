#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

namespace corvalo {

// One display of the desktop: its frame in global points (origin at the primary
// screen's top-left corner, y growing downward) and its pixels per point.
struct CaptureDisplay {
    quint32 identifier = 0;
    QRect frame;
    qreal scale = 1.0;
    // Its size in its own pixels, where known: at a fractional scale the frame's whole
    // points do not tell it (1024 and 1025 pixels at 1.5 are both 683 points). Empty: the
    // frame's size at the scale, rounded.
    QSize pixels;

    friend bool operator==(const CaptureDisplay&, const CaptureDisplay&) = default;
};

// Reads the pixels of the desktop's displays. Main thread only.
class ScreenGrabbing {
public:
    virtual ~ScreenGrabbing() = default;

    // The displays in the system's order, the primary one first.
    virtual QList<CaptureDisplay> displays() const = 0;
    // The pixels of a display inside `localRect` (points relative to the display's
    // top-left corner) at the display's scale; a null image when they cannot be read.
    virtual QImage grab(qsizetype displayIndex, const QRect& localRect) = 0;
};

} // namespace corvalo
