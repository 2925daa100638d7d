#pragma once

#include "Persistence/BoundedImageReader.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace corvalo {

// Images offered by other programs are decoded only in formats that hold their whole
// picture themselves. A format that can refer to other resources (SVG and SVGZ with
// their <image href>, and the like) would make the program open a file or a URL the
// clipboard's owner names, so it is never decoded, whatever the target claims.
class ClipboardImageDecoding {
public:
    ClipboardImageDecoding() = delete;

    // Whether an image format name ("png", "svg") is self-contained.
    static bool isSelfContainedFormat(const QByteArray& format);
    // Whether a MIME type ("image/png", "image/svg+xml") names only self-contained formats.
    static bool isSelfContainedMimeType(const QByteArray& mimeType);
    // The picture of the bytes, in the format their content shows; a null image for any
    // other format, for bytes that do not decode and for a picture beyond the limits of
    // BoundedImageReader.
    static QImage decoded(const QByteArray& bytes);
    // The bytes read as far as BoundedImageReader goes: a picture beyond its limits is
    // measured from its header and not decoded. `format` receives the content's format.
    static BoundedImage read(const QByteArray& bytes, QByteArray* format = nullptr);

    // Whether the bytes are a PNG whose header gives the picture's size (the body is not
    // read).
    static bool hasPNGHeader(const QByteArray& bytes);

    // The PNG the history keeps of an image another program offers: the picture written
    // again as PNG, whatever format it came in. A PNG beyond the limits is kept as it is,
    // byte for byte, since it is never decoded; a picture of another format beyond them,
    // and bytes that do not decode, give none.
    static std::optional<QByteArray> historyPNG(const QByteArray& bytes);
    // The PNG the program offers for image bytes it writes: a PNG whose picture reads is
    // offered as it is, so that a stored image copies back byte for byte; a picture of
    // another format is written as PNG.
    static std::optional<QByteArray> offeredPNG(const QByteArray& bytes);
};

} // namespace corvalo
