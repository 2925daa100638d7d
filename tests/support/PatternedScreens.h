#pragma once

#include <QImage>
#include <QSize>

namespace corvalo::testing {

// A screen's pixels whose colour at (x, y) encodes x and y, so that a capture shows
// which pixels it was cut from.
inline QImage patternedScreen(const QSize& pixels) {
    QImage image(pixels, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, ((x / 256) << 4) | (y / 256)));
        }
    }
    return image;
}

} // namespace corvalo::testing
