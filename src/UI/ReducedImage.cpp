#include "UI/ReducedImage.h"

namespace corvalo {

namespace {

bool isIndexed(QImage::Format format) {
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
           format == QImage::Format_Indexed8;
}

} // namespace

QImage ReducedImage::scaled(const QImage& image, const QSize& size, Qt::AspectRatioMode mode) {
    if (!isIndexed(image.format())) {
        return image.scaled(size, mode, Qt::SmoothTransformation);
    }
    const QImage colour = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                        : QImage::Format_RGB32);
    return colour.scaled(size, mode, Qt::SmoothTransformation);
}

bool ReducedImage::readerMayReduce(QImageReader& reader) {
    return !isIndexed(reader.imageFormat());
}

} // namespace corvalo
