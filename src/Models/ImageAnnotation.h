#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace corvalo {

// What an annotation draws. Pen and the three connectors are point-based; text,
// ellipse and rectangle are boxes.
enum class ImageAnnotationKind { text, ellipse, rectangle, pen, line, arrow, doubleArrow };

inline constexpr std::array<ImageAnnotationKind, 7> allImageAnnotationKinds = {
    ImageAnnotationKind::text,       ImageAnnotationKind::ellipse, ImageAnnotationKind::rectangle,
    ImageAnnotationKind::pen,        ImageAnnotationKind::line,    ImageAnnotationKind::arrow,
    ImageAnnotationKind::doubleArrow};

QString rawValue(ImageAnnotationKind kind);
std::optional<ImageAnnotationKind> imageAnnotationKind(const QString& rawValue);
bool isConnector(ImageAnnotationKind kind);
bool isPointBased(ImageAnnotationKind kind);

// An opaque sRGB colour; components are kept within 0...1, non-finite ones become 0.
class ImageAnnotationColor {
public:
    ImageAnnotationColor(double red, double green, double blue);

    // The colour of new annotations.
    static ImageAnnotationColor standardRed() { return ImageAnnotationColor(0.93, 0.16, 0.20); }

    double redComponent() const { return m_red; }
    double greenComponent() const { return m_green; }
    double blueComponent() const { return m_blue; }

    friend bool operator==(const ImageAnnotationColor&, const ImageAnnotationColor&) = default;

private:
    double m_red;
    double m_green;
    double m_blue;
};

// One annotation over an image, in image pixels (origin top left, y downwards). The
// points of pen strokes and connectors are stored normalised to `rect` (0...1).
struct ImageAnnotation {
    static constexpr int maximumPenPoints = 4096;

    QUuid id;
    ImageAnnotationKind kind = ImageAnnotationKind::rectangle;
    QRectF rect;
    QString text;
    ImageAnnotationColor color = ImageAnnotationColor::standardRed();
    bool filled = false;
    double lineWidth = 4;
    double fontSize = 24;
    QList<QPointF> points;

    // A point-based annotation from points in image pixels; none for 0 or more than
    // 4096 points, a line width that is not finite and positive, or a non-finite point.
    static std::optional<ImageAnnotation> pen(const QList<QPointF>& points, const ImageAnnotationColor& color,
                                              double lineWidth);

    // The points in image pixels; none unless the point content is valid.
    std::optional<QList<QPointF>> nativePoints() const;
    // The bounding box of the pixel points (a side may be 0); none for boxes.
    std::optional<QRectF> nativeContentBounds() const;
    // The polyline of a pen stroke.
    std::optional<QPainterPath> penPath() const;
    // The segment of a connector with its open arrow heads.
    std::optional<QPainterPath> connectorPath() const;

    bool containsConnectorPoint(QPointF point, double tolerance) const;
    // Moved and kept inside the image: the drawn points for point content, the box otherwise.
    ImageAnnotation moved(QPointF delta, QSizeF imageSize) const;
    QRectF clampedRect(QSizeF imageSize) const;
    ImageAnnotation clamped(QSizeF imageSize) const;
    // The point content mapped from one rectangle onto another.
    ImageAnnotation penMapping(const QRectF& source, const QRectF& target) const;

    // Every field compared exactly (Qt's own rectangle and point operators are fuzzy).
    friend bool operator==(const ImageAnnotation& a, const ImageAnnotation& b);
};

} // namespace corvalo
