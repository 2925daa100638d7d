#include "Platform/ClipboardImageDecoding.h"

#include "Platform/PNGEncoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>

#include <algorithm>

namespace corvalo {

bool ClipboardImageDecoding::isSelfContainedFormat(const QByteArray& format) {
    // Raster formats only: each holds its pixels and refers to nothing outside it.
    static const QSet<QByteArray> formats{
        "png", "jpeg", "jpg", "bmp", "dib", "gif", "tiff", "tif",  "webp", "ico",  "cur",  "pbm",
        "pgm", "ppm",  "pnm", "xbm", "xpm", "tga", "wbmp", "icns", "heic", "heif", "avif", "jxl",
        "jp2", "j2k",  "qoi", "pcx", "ras", "sgi", "rgb",  "rgba", "bw",   "dds",  "hdr",  "exr",
    };
    return formats.contains(format.toLower());
}

bool ClipboardImageDecoding::isSelfContainedMimeType(const QByteArray& mimeType) {
    const QList<QByteArray> formats = QImageReader::imageFormatsForMimeType(mimeType.toLower());
    return !formats.isEmpty() && std::all_of(formats.begin(), formats.end(), isSelfContainedFormat);
}

BoundedImage ClipboardImageDecoding::read(const QByteArray& bytes, QByteArray* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The content decides, not the target's name: SVG offered as image/png is still SVG.
    const QByteArray content = QImageReader::imageFormat(&buffer);
    if (format != nullptr) {
        *format = content;
    }
    if (!isSelfContainedFormat(content) || !buffer.seek(0)) {
        return {};
    }
    QImageReader reader(&buffer, content);
    reader.setAutoDetectImageFormat(false);
    return BoundedImageReader::whole(reader);
}

QImage ClipboardImageDecoding::decoded(const QByteArray& bytes) {
    return read(bytes).image;
}

bool ClipboardImageDecoding::hasPNGHeader(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return false;
    }
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && !size.isEmpty();
}

std::optional<QByteArray> ClipboardImageDecoding::historyPNG(const QByteArray& bytes) {
    QByteArray format;
    const BoundedImage picture = read(bytes, &format);
    if (picture.isOversized()) {
        return format == "png" ? std::optional(bytes) : std::nullopt;
    }
    return encodedPNG(picture.image);
}

std::optional<QByteArray> ClipboardImageDecoding::offeredPNG(const QByteArray& bytes) {
    QByteArray format;
    const BoundedImage picture = read(bytes, &format);
    if (format == "png" && (picture.isRead() || picture.isOversized())) {
        return bytes;
    }
    return encodedPNG(picture.image);
}

} // namespace corvalo
