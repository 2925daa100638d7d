#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>

namespace corvalo {

// Smaller copies of stored pictures for the library. Qt scales an indexed or one-bit
// image back into its own format, which dithers the reduced picture into dots; such an
// image is scaled in full colour instead.
class ReducedImage {
public:
    ReducedImage() = delete;

    // The image at `size` (as QImage::scaled with smoothing), in full colour when it is
    // indexed or one-bit.
    static QImage scaled(const QImage& image, const QSize& size, Qt::AspectRatioMode mode);
    // Whether the reader may decode at a reduced size itself: not when it would scale an
    // indexed or one-bit picture in its own format.
    static bool readerMayReduce(QImageReader& reader);
};

} // namespace corvalo
