#include "Platform/ClipboardImageDecoding.h"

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

QImage ClipboardImageDecoding::decoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The content decides, not the target's name: SVG offered as image/png is still SVG.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!isSelfContainedFormat(format) || !buffer.seek(0)) {
        return {};
    }
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace corvalo
