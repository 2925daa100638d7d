#pragma once

#include "Models/Expected.h"
#include "Models/FailedWork.h"
#include "Models/ImageAnnotation.h"
#include "Persistence/BoundedImageReader.h"

#include <QImage>
#include <QList>
#include <QString>

class QPainter;

namespace corvalo {

// Why an image of the editor could not be opened, flattened or encoded.
enum class ImageEditingError {
    fileReadCorruptFile, // not an image, or nothing could be decoded
    fileReadTooLarge,    // more than 40,000,000 pixels, or one side over 1000 times the other
    coderInvalidValue,   // an image or an annotation list the renderer refuses
    encodingFailed,      // the PNG step failed
};

template <> struct FailedWork<ImageEditingError> {
    static ImageEditingError result() { return ImageEditingError::encodingFailed; }
};

// The user-visible description of the error.
QString localizedDescription(ImageEditingError error);

// Opens images for the editor and flattens annotations over them. No state: the same
// drawing serves the flattened copy and the editor's canvas.
namespace ImageAnnotationRenderer {

inline constexpr qint64 maximumPixels = BoundedImageReader::maximumPixels;
inline constexpr int maximumAnnotations = 100;

// The image upright (the file's orientation applied), refused before decoding when it is
// beyond the limits of BoundedImageReader (more than 40,000,000 pixels, or a line).
Expected<QImage, ImageEditingError> load(const QString& path);

// A new image of the source's pixel size in sRGB with the annotations drawn over it.
Expected<QImage, ImageEditingError> render(const QImage& source, const QList<ImageAnnotation>& annotations);

// The PNG bytes (8-bit RGBA) of a flattened image.
Expected<QByteArray, ImageEditingError> encodePNG(const QImage& image);

// Draws up to the first 100 annotations in order; the painter's user space is image
// pixels, origin top left.
void drawAnnotations(const QList<ImageAnnotation>& annotations, QPainter& painter);
void drawStroke(const ImageAnnotation& annotation, QPainter& painter);
void drawShape(const ImageAnnotation& annotation, const QRectF& rect, QPainter& painter);
void drawText(const ImageAnnotation& annotation, const QRectF& rect, QPainter& painter);

} // namespace ImageAnnotationRenderer
} // namespace corvalo
