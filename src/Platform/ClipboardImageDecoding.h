#pragma once

#include <QByteArray>
#include <QImage>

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
    // other format, and for bytes that do not decode.
    static QImage decoded(const QByteArray& bytes);
};

} // namespace corvalo
