#include "Capture/ImageAnnotationRenderer.h"

#include "Models/ImageAnnotationGeometry.h"
#include "Platform/PNGEncoding.h"
#include "UI/L10n.h"

#include <QColorSpace>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace corvalo {

QString localizedDescription(ImageEditingError error) {
    switch (error) {
    case ImageEditingError::fileReadCorruptFile:
        return L10n::string(
            QStringLiteral("image_editor.error.corrupt_file"),
            QStringLiteral("The file couldn’t be opened because it isn’t in the correct format."));
    case ImageEditingError::fileReadTooLarge:
        return L10n::string(QStringLiteral("image_editor.error.too_large"),
                            QStringLiteral("The file couldn’t be opened because it is too large."));
    case ImageEditingError::coderInvalidValue:
        return L10n::string(
            QStringLiteral("image_editor.error.invalid_value"),
            QStringLiteral("The image couldn’t be drawn because it isn’t in the correct format."));
    case ImageEditingError::encodingFailed:
        return L10n::string(QStringLiteral("error.capture.encoding_failed"),
                            QStringLiteral("The screenshot could not be encoded as PNG."));
    }
    return {};
}

namespace ImageAnnotationRenderer {

namespace {

// Qt refuses to allocate more than 128 MB for one decoded image by default; a
// 40-megapixel image needs 160 MB at 8 bits a channel and 320 MB at 16.
void allowLargestEditableImage() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int neededMegabytes = 8 * maximumPixels / (1024 * 1024) + 1;
        const int current = QImageReader::allocationLimit();
        if (current != 0 && current < neededMegabytes) {
            QImageReader::setAllocationLimit(neededMegabytes);
        }
    });
}

// The fastest zlib level: a 4K screenshot encodes in a fraction of the default's time, and
// screenshots compress nearly as well.
constexpr int fastPNGQuality = 80;

bool withinPixelBudget(qint64 width, qint64 height) {
    qint64 pixels = 0;
    return !__builtin_mul_overflow(width, height, &pixels) && pixels <= maximumPixels;
}

QColor opaque(const ImageAnnotationColor& color) {
    return QColor::fromRgbF(float(color.redComponent()), float(color.greenComponent()),
                            float(color.blueComponent()), 1.0f);
}

} // namespace

Expected<QImage, ImageEditingError> load(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        return ImageEditingError::fileReadCorruptFile;
    }
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.width() <= 0 || stored.height() <= 0) {
        return ImageEditingError::fileReadCorruptFile;
    }
    if (!BoundedImageReader::isWithinLimits(stored)) {
        return ImageEditingError::fileReadTooLarge;
    }
    allowLargestEditableImage();
    reader.setAutoTransform(true); // the stored orientation turns the image upright
    QImage image = reader.read();
    if (image.isNull()) {
        return ImageEditingError::fileReadCorruptFile;
    }
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format) {
        image.convertTo(format);
    }
    if (image.isNull()) {
        return ImageEditingError::fileReadCorruptFile;
    }
    return image;
}

Expected<QImage, ImageEditingError> render(const QImage& source, const QList<ImageAnnotation>& annotations) {
    const qint64 width = source.width();
    const qint64 height = source.height();
    if (source.isNull() || width < 1 || height < 1 || !withinPixelBudget(width, height) ||
        annotations.size() > maximumAnnotations) {
        return ImageEditingError::coderInvalidValue;
    }
    // The source in sRGB becomes the bitmap the annotations are drawn on: one conversion
    // pass instead of clearing a new bitmap and compositing the source into it.
    QImage output = source;
    output.setDevicePixelRatio(1);
    if (output.colorSpace().isValid() && output.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
        output.convertToColorSpace(QColorSpace::SRgb);
    }
    if (output.format() == QImage::Format_RGB32) {
        output.detach(); // opaque pixels read the same premultiplied
        output.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        output.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    if (output.isNull() || output.size() != QSize(int(width), int(height))) {
        return ImageEditingError::coderInvalidValue;
    }
    output.setColorSpace(QColorSpace::SRgb);
    {
        QPainter painter(&output);
        if (!painter.isActive()) {
            return ImageEditingError::coderInvalidValue;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        drawAnnotations(annotations, painter);
    }
    if (!source.hasAlphaChannel()) {
        // Every pixel is opaque, so the premultiplied bytes are the straight ones: the PNG
        // encoder then takes them as they are instead of converting the whole bitmap.
        output.reinterpretAsFormat(QImage::Format_ARGB32);
    }
    return output;
}

Expected<QByteArray, ImageEditingError> encodePNG(const QImage& image) {
    QImage rgba = image;
    if (!rgba.hasAlphaChannel()) {
        rgba.convertTo(QImage::Format_ARGB32_Premultiplied); // always written as RGBA
    }
    auto png = encodedPNG(rgba, fastPNGQuality);
    if (!png) {
        return ImageEditingError::encodingFailed;
    }
    return *png;
}

void drawAnnotations(const QList<ImageAnnotation>& annotations, QPainter& painter) {
    const qsizetype count = std::min<qsizetype>(annotations.size(), maximumAnnotations);
    for (qsizetype i = 0; i < count; ++i) {
        const ImageAnnotation& annotation = annotations.at(i);
        const QRectF r = annotation.rect.normalized();
        if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.width()) ||
            !std::isfinite(r.height()) || !(r.width() > 0) || !(r.height() > 0)) {
            continue;
        }
        switch (annotation.kind) {
        case ImageAnnotationKind::pen:
        case ImageAnnotationKind::line:
        case ImageAnnotationKind::arrow:
        case ImageAnnotationKind::doubleArrow:
            drawStroke(annotation, painter);
            break;
        case ImageAnnotationKind::ellipse:
        case ImageAnnotationKind::rectangle:
            drawShape(annotation, r, painter);
            break;
        case ImageAnnotationKind::text:
            drawText(annotation, r, painter);
            break;
        }
    }
}

void drawStroke(const ImageAnnotation& annotation, QPainter& painter) {
    const double width = annotation.lineWidth;
    if (!std::isfinite(width) || !(width > 0)) {
        return;
    }
    const bool connector = isConnector(annotation.kind);
    const auto path = connector ? annotation.connectorPath() : annotation.penPath();
    if (!path) {
        return;
    }
    const QColor color = opaque(annotation.color);
    painter.save();
    bool dot = false;
    if (connector) {
        const auto native = annotation.nativePoints();
        dot = native && ImageAnnotationGeometry::exactlyEqual(native->at(0), native->at(1));
    } else {
        dot = annotation.points.size() == 1;
    }
    if (dot) {
        const QPointF centre = path->currentPosition();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(centre.x() - width / 2, centre.y() - width / 2, width, width));
    } else {
        // Qt's pen defaults (square caps, bevel joins) would square off the ends.
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(*path);
    }
    painter.restore();
}

void drawShape(const ImageAnnotation& annotation, const QRectF& rect, QPainter& painter) {
    const double width = annotation.lineWidth > 0.5 ? annotation.lineWidth : 0.5;
    const QColor color = opaque(annotation.color);
    painter.save();
    QPainterPath path;
    if (annotation.kind == ImageAnnotationKind::ellipse) {
        path.addEllipse(rect);
    } else {
        path.addRect(rect);
    }
    if (annotation.filled) {
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, color);
    } else {
        // Sharp corners and flat ends, centred on the outline; Qt's default pen would
        // bevel the corners and leave their pixels unpainted.
        QPen pen(color, std::isfinite(width) ? width : 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

namespace {

// Whether an elided text keeps anything of the text besides its ellipsis.
bool keepsText(const QString& elided) {
    return std::any_of(elided.cbegin(), elided.cend(),
                       [](QChar c) { return c != QChar(0x2026) && c != QLatin1Char('.'); });
}

} // namespace

void drawText(const ImageAnnotation& annotation, const QRectF& rect, QPainter& painter) {
    if (annotation.text.isEmpty()) {
        return;
    }
    QPaintDevice* device = painter.device();
    const qreal dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
    const double size =
        std::isfinite(annotation.fontSize) && annotation.fontSize > 1 ? annotation.fontSize : 1.0;
    QFont font;
    font.setPointSizeF(size * 72.0 / dpi); // the size is in image pixels
    QString text = annotation.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font, device);
    const qreal leading = std::max(metrics.leading(), 0.0);
    QList<QTextLine> lines;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
        lines.append(line);
    }
    layout.endLayout();
    if (lines.isEmpty()) {
        return;
    }
    qsizetype visible = 0;
    while (visible < lines.size() && lines.at(visible).y() + lines.at(visible).height() <= rect.height()) {
        ++visible;
    }
    visible = std::max<qsizetype>(visible, 1);

    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(opaque(annotation.color));
    painter.setFont(font);
    // The image reads the same whatever the program's own language.
    painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    for (qsizetype i = 0; i < visible; ++i) {
        const QTextLine& line = lines.at(i);
        if (i == visible - 1 && visible < lines.size()) {
            // The last line that fits ends with an ellipsis when more text follows.
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, rect.width());
            if (keepsText(elided)) {
                painter.drawText(QPointF(rect.left(), rect.top() + line.y() + line.ascent()), elided);
            } else {
                // Not one character fits beside the ellipsis, which sits on the baseline,
                // below a box lower than the line: the line's own glyphs show instead, cut
                // at the box.
                line.draw(&painter, rect.topLeft());
            }
        } else {
            line.draw(&painter, rect.topLeft());
        }
    }
    painter.restore();
}

} // namespace ImageAnnotationRenderer
} // namespace corvalo
