#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <optional>

namespace corvalo {

// An image as the PNG bytes the clipboard history keeps; none for a null image or
// when encoding fails. `quality` trades size for speed as QImageWriter's quality does
// (-1: the encoder's default compression).
inline std::optional<QByteArray> encodedPNG(const QImage& image, int quality = -1) {
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", quality)) {
        return std::nullopt;
    }
    return png;
}

} // namespace corvalo
