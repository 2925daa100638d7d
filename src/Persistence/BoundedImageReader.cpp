#include "Persistence/BoundedImageReader.h"

#include <algorithm>

namespace corvalo {

namespace {

bool isIndexed(QImage::Format format) {
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
           format == QImage::Format_Indexed8;
}

// What part of the upright picture is shown, and at what size.
struct Reduction {
    QRect part;
    QSize target;
};

Reduction reductionFor(const QSize& picture, const QSize& box, BoundedImageReader::Fit fit) {
    if (fit == BoundedImageReader::Fit::inside) {
        const bool fits = picture.width() <= box.width() && picture.height() <= box.height();
        const QSize target = fits ? picture : picture.scaled(box, Qt::KeepAspectRatio);
        return {QRect(QPoint(0, 0), picture), target.expandedTo(QSize(1, 1))};
    }
    // The centre of the picture in the box's proportions.
    QSize part = picture;
    if (qint64(picture.width()) * box.height() > qint64(picture.height()) * box.width()) {
        part.setWidth(int(std::clamp<qint64>(qRound64(double(picture.height()) * box.width() / box.height()),
                                             1, picture.width())));
    } else {
        part.setHeight(int(std::clamp<qint64>(qRound64(double(picture.width()) * box.height() / box.width()),
                                              1, picture.height())));
    }
    const QPoint corner((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2);
    return {QRect(corner, part), box};
}

BoundedImage oversized(const QSize& size) {
    return {BoundedImage::State::oversized, {}, size};
}

// The picture's upright size from its header, or an invalid size when the format does
// not tell it before decoding.
QSize uprightSize(QImageReader& reader) {
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        return {};
    }
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed()
                                                                                     : stored;
}

// A picture the header did not measure is decoded under the decoder's own allocation
// limit and measured afterwards.
BoundedImage decodedUnmeasured(QImageReader& reader) {
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    if (!BoundedImageReader::isWithinLimits(image.size())) {
        return oversized(image.size());
    }
    const QSize size = image.size();
    return {BoundedImage::State::read, std::move(image), size};
}

QImage reducedInMemory(const QImage& image, const Reduction& reduction) {
    const QImage part =
        reduction.part == image.rect() ? image : image.copy(reduction.part); // shares when whole
    if (part.size() == reduction.target) {
        return part;
    }
    return BoundedImageReader::scaled(part, reduction.target, Qt::IgnoreAspectRatio);
}

} // namespace

bool BoundedImageReader::isWithinLimits(const QSize& size) {
    if (size.isEmpty()) {
        return false;
    }
    const qint64 shorter = std::min(size.width(), size.height());
    const qint64 longer = std::max(size.width(), size.height());
    return shorter * longer <= maximumPixels && longer <= shorter * maximumAspectRatio;
}

BoundedImage BoundedImageReader::reduced(QImageReader& reader, const QSize& box, Fit fit) {
    reader.setAutoTransform(true);
    const QSize picture = uprightSize(reader);
    if (picture.isValid() && !isWithinLimits(picture)) {
        return oversized(picture);
    }
    if (box.isEmpty()) {
        return {BoundedImage::State::unreadable, {}, picture};
    }
    if (!picture.isValid()) {
        BoundedImage decoded = decodedUnmeasured(reader);
        if (decoded.isRead()) {
            decoded.image = reducedInMemory(decoded.image, reductionFor(decoded.sourceSize, box, fit));
        }
        return decoded;
    }
    const Reduction reduction = reductionFor(picture, box, fit);
    // The reader works on the picture as stored, before it is turned upright; a centred
    // part stays centred whichever way the picture is turned or mirrored.
    const bool transposed = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize stored = transposed ? picture.transposed() : picture;
    const QSize storedPart = transposed ? reduction.part.size().transposed() : reduction.part.size();
    const QSize storedTarget = transposed ? reduction.target.transposed() : reduction.target;
    if (storedPart != stored) {
        reader.setClipRect(QRect(
            QPoint((stored.width() - storedPart.width()) / 2, (stored.height() - storedPart.height()) / 2),
            storedPart));
    }
    if (storedTarget != storedPart && !isIndexed(reader.imageFormat())) {
        reader.setScaledSize(storedTarget);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {BoundedImage::State::unreadable, {}, picture};
    }
    if (image.size() != reduction.target) {
        image = scaled(image, reduction.target, Qt::IgnoreAspectRatio);
    }
    return {BoundedImage::State::read, std::move(image), picture};
}

BoundedImage BoundedImageReader::reduced(const QString& path, const QSize& box, Fit fit) {
    QImageReader reader(path);
    return reduced(reader, box, fit);
}

BoundedImage BoundedImageReader::whole(QImageReader& reader) {
    reader.setAutoTransform(true);
    const QSize picture = uprightSize(reader);
    if (!picture.isValid()) {
        return decodedUnmeasured(reader);
    }
    if (!isWithinLimits(picture)) {
        return oversized(picture);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {BoundedImage::State::unreadable, {}, picture};
    }
    return {BoundedImage::State::read, std::move(image), picture};
}

BoundedImage BoundedImageReader::whole(const QString& path) {
    QImageReader reader(path);
    return whole(reader);
}

QImage BoundedImageReader::scaled(const QImage& image, const QSize& size, Qt::AspectRatioMode mode) {
    if (!isIndexed(image.format())) {
        return image.scaled(size, mode, Qt::SmoothTransformation);
    }
    const QImage colour = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                        : QImage::Format_RGB32);
    return colour.scaled(size, mode, Qt::SmoothTransformation);
}

} // namespace corvalo
