#pragma once

#include "Models/FailedWork.h"

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

namespace corvalo {

// What a bounded read gives back.
struct BoundedImage {
    enum class State {
        read,       // `image` holds the picture
        oversized,  // beyond the limits: nothing was decoded; shown as a placeholder
        unreadable, // no picture (missing file, unknown format, broken data)
    };
    State state = State::unreadable;
    QImage image;
    QSize sourceSize; // the picture's upright size, when it is known

    bool isRead() const { return state == State::read; }
    bool isOversized() const { return state == State::oversized; }
};

// Reads pictures no larger than they are used. A picture can be a few hundred bytes on
// disk and enormous once decoded or scaled: a 300000 × 1 line scaled to cover a 92 × 84
// tile becomes a 27-megapixel strip before it is cut. So the header decides first: a
// picture beyond the limits (pixel count, or sides too unequal for any preview to show
// more than a line) is never decoded, and callers keep its bytes as they are. One within
// them is cut to the part that is shown before it is scaled, and reduced by its decoder
// where the format allows, so no step builds an image larger than the decoded picture
// or the output.
template <> struct FailedWork<BoundedImage> {
    static BoundedImage result() { return {}; }
};

class BoundedImageReader {
public:
    BoundedImageReader() = delete;

    // 40 megapixels: 160 MB at 8 bits a channel, the largest picture decoded anywhere.
    static constexpr qint64 maximumPixels = 40'000'000;
    // Longer side over shorter side: beyond this any preview shows a line a pixel wide.
    static constexpr int maximumAspectRatio = 1000;

    enum class Fit {
        cover,  // fills the box exactly, centred, the overflow cut off (thumbnails)
        inside, // fits in the box with its proportions kept, never enlarged (previews)
    };

    static bool isWithinLimits(const QSize& size);

    // The picture reduced for a box of that many pixels.
    static BoundedImage reduced(QImageReader& reader, const QSize& box, Fit fit);
    static BoundedImage reduced(const QString& path, const QSize& box, Fit fit);
    // The whole picture at its own size, turned upright.
    static BoundedImage whole(QImageReader& reader);
    static BoundedImage whole(const QString& path);

    // The image at `size` (as QImage::scaled with smoothing). Qt scales an indexed or
    // one-bit image back into its own format, which dithers the result into dots; such an
    // image is scaled in full colour instead.
    static QImage scaled(const QImage& image, const QSize& size, Qt::AspectRatioMode mode);
};

} // namespace corvalo
