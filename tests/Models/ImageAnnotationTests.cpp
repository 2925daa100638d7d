#include "Models/ImageAnnotation.h"
#include "Models/ImageAnnotationGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvalo {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
const ImageAnnotationColor red = ImageAnnotationColor::standardRed();

void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

void expectPoint(QPointF actual, QPointF expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

ImageAnnotation connector(ImageAnnotationKind kind, QPointF start, QPointF end, double lineWidth) {
    auto annotation = ImageAnnotation::pen({start, end}, red, lineWidth);
    EXPECT_TRUE(annotation.has_value());
    annotation->kind = kind;
    return *annotation;
}

// The polygon elements of a path, in order: move-to starts a new subpath.
QList<QPointF> pathPoints(const QPainterPath& path) {
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        points.append(path.elementAt(i));
    }
    return points;
}

TEST(ImageAnnotationPenTest, RefusesWhatCannotBeDrawn) {
    const QList<QPointF> many(4097, QPointF(1, 1));
    struct Case {
        const char* name;
        QList<QPointF> points;
        double lineWidth;
    } cases[] = {
        {"no points", {}, 4},
        {"4097 points", many, 4},
        {"width 0", {QPointF(1, 1)}, 0},
        {"negative width", {QPointF(1, 1)}, -2},
        {"infinite width", {QPointF(1, 1)}, inf},
        {"NaN width", {QPointF(1, 1)}, nan},
        {"NaN coordinate", {QPointF(1, 1), QPointF(nan, 3)}, 4},
        {"infinite coordinate", {QPointF(inf, 1)}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ImageAnnotation::pen(c.points, red, c.lineWidth).has_value()) << c.name;
    }
    QList<QPointF> most;
    for (int i = 0; i < 4096; ++i) {
        most.append(QPointF(i % 100, i / 100));
    }
    const auto accepted = ImageAnnotation::pen(most, red, 4);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->points.size(), 4096);
}

TEST(ImageAnnotationPenTest, OnePointAndAStraightLine) {
    const auto dot = ImageAnnotation::pen({QPointF(10, 20)}, red, 3);
    ASSERT_TRUE(dot.has_value());
    EXPECT_EQ(dot->rect, QRectF(10, 20, 1, 1));
    EXPECT_EQ(dot->points, QList<QPointF>{QPointF(0, 0)});
    EXPECT_EQ(dot->kind, ImageAnnotationKind::pen);
    EXPECT_EQ(dot->fontSize, 24);
    EXPECT_TRUE(dot->text.isEmpty());
    expectRect(*dot->nativeContentBounds(), QRectF(10, 20, 0, 0));

    const auto line = ImageAnnotation::pen({QPointF(0, 5), QPointF(100, 5)}, red, 3);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->rect, QRectF(0, 5, 100, 1));
    EXPECT_EQ(line->points, (QList<QPointF>{QPointF(0, 0), QPointF(1, 0)}));
    EXPECT_NE(dot->id, line->id);
}

TEST(ImageAnnotationTest, PointContentIsValidOnlyWithinItsBox) {
    ImageAnnotation outside = connector(ImageAnnotationKind::arrow, QPointF(0, 0), QPointF(10, 10), 2);
    outside.points[1] = QPointF(1.5, 1);
    EXPECT_FALSE(outside.nativePoints().has_value());
    EXPECT_FALSE(outside.connectorPath().has_value());
    EXPECT_FALSE(outside.containsConnectorPoint(QPointF(0, 0), 10));

    ImageAnnotation flat = connector(ImageAnnotationKind::line, QPointF(0, 0), QPointF(10, 10), 2);
    flat.rect.setWidth(0);
    EXPECT_FALSE(flat.connectorPath().has_value());
    EXPECT_FALSE(flat.containsConnectorPoint(QPointF(0, 0), 10));

    ImageAnnotation box;
    box.kind = ImageAnnotationKind::rectangle;
    box.rect = QRectF(0, 0, 10, 10);
    EXPECT_FALSE(box.nativeContentBounds().has_value());
}

TEST(ImageAnnotationConnectorTest, ArrowHeadsFollowLengthAndWidth) {
    struct Case {
        ImageAnnotationKind kind;
        double length;
        double lineWidth;
        double head;
    } cases[] = {
        {ImageAnnotationKind::arrow, 100, 2, 8},      // max(8, 6) = 8
        {ImageAnnotationKind::arrow, 100, 10, 30},    // 3 × width
        {ImageAnnotationKind::doubleArrow, 20, 2, 7}, // 0.35 × length
        {ImageAnnotationKind::arrow, 10, 2, 5},       // half the length
    };
    for (const Case& c : cases) {
        const QPointF S(50, 50);
        const QPointF E(50 + c.length, 50);
        const auto path = connector(c.kind, S, E, c.lineWidth).connectorPath();
        ASSERT_TRUE(path.has_value());
        const QList<QPointF> points = pathPoints(*path);
        const double w = 0.55 * c.head;
        QList<QPointF> expected = {S, E, QPointF(E.x() - c.head, 50 - w), E, QPointF(E.x() - c.head, 50 + w)};
        if (c.kind == ImageAnnotationKind::doubleArrow) {
            expected += {QPointF(S.x() + c.head, 50 + w), S, QPointF(S.x() + c.head, 50 - w)};
        }
        ASSERT_EQ(points.size(), expected.size()) << c.length << " " << c.lineWidth;
        for (qsizetype i = 0; i < points.size(); ++i) {
            expectPoint(points.at(i), expected.at(i));
        }
    }
}

TEST(ImageAnnotationConnectorTest, HeadsOfASlantedArrowAndALine) {
    // Length 50 along (3, 4)/5 with width 2: head 8, half-width 4.4.
    const auto arrow =
        connector(ImageAnnotationKind::arrow, QPointF(0, 0), QPointF(30, 40), 2).connectorPath();
    const QList<QPointF> points = pathPoints(*arrow);
    ASSERT_EQ(points.size(), 5);
    const QPointF base(30 - 8 * 0.6, 40 - 8 * 0.8);
    const QPointF u(-0.6, -0.8);
    expectPoint(points.at(2), QPointF(base.x() - u.y() * 4.4, base.y() + u.x() * 4.4));
    expectPoint(points.at(4), QPointF(base.x() + u.y() * 4.4, base.y() - u.x() * 4.4));

    EXPECT_EQ(
        pathPoints(*connector(ImageAnnotationKind::line, QPointF(0, 0), QPointF(30, 40), 2).connectorPath())
            .size(),
        2);
    // A zero-length connector has no heads: nothing but its one point.
    const auto dot = connector(ImageAnnotationKind::arrow, QPointF(7, 7), QPointF(7, 7), 2).connectorPath();
    EXPECT_LE(dot->elementCount(), 2);
    EXPECT_EQ(dot->currentPosition(), QPointF(7, 7));
}

TEST(ImageAnnotationConnectorTest, HitTestUsesToleranceAndLineWidth) {
    const ImageAnnotation line = connector(ImageAnnotationKind::line, QPointF(10, 10), QPointF(110, 10), 4);
    struct Case {
        QPointF point;
        double tolerance;
        bool hit;
    } cases[] = {
        {QPointF(60, 10), 0, true},   {QPointF(60, 15.5), 4, true}, {QPointF(60, 16.5), 4, false},
        {QPointF(113, 10), 2, true},  {QPointF(117, 10), 2, false}, // round caps
        {QPointF(60, 13), -5, false}, {QPointF(nan, 10), 4, false}, {QPointF(60, 10), inf, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line.containsConnectorPoint(c.point, c.tolerance), c.hit)
            << c.point.x() << "," << c.point.y() << " t " << c.tolerance;
    }
    const ImageAnnotation dot = connector(ImageAnnotationKind::arrow, QPointF(50, 50), QPointF(50, 50), 4);
    EXPECT_TRUE(dot.containsConnectorPoint(QPointF(53, 54), 3));  // distance 5 = 3 + 2
    EXPECT_FALSE(dot.containsConnectorPoint(QPointF(54, 54), 3)); // distance 5.66
    // The heads are part of the connector.
    const ImageAnnotation arrow = connector(ImageAnnotationKind::arrow, QPointF(0, 50), QPointF(100, 50), 10);
    EXPECT_TRUE(arrow.containsConnectorPoint(QPointF(75, 64), 0));
    EXPECT_FALSE(line.containsConnectorPoint(QPointF(85, 24), 0));
}

TEST(ImageAnnotationTest, MovingPointContentKeepsTheDrawnPointsInside) {
    const auto stroke = ImageAnnotation::pen({QPointF(10, 40), QPointF(50, 60)}, red, 4);
    const QSizeF image(100, 100);
    struct Case {
        QPointF delta;
        double dx;
        double dy;
    } cases[] = {
        {QPointF(-30, 0), -10, 0}, {QPointF(80, 0), 50, 0},  {QPointF(inf, 5), 0, 5},
        {QPointF(0, nan), 0, 0},   {QPointF(0, 100), 0, 40},
    };
    for (const Case& c : cases) {
        const ImageAnnotation moved = stroke->moved(c.delta, image);
        expectRect(moved.rect, stroke->rect.translated(c.dx, c.dy));
        EXPECT_EQ(moved.points, stroke->points);
    }
    ImageAnnotation box;
    box.kind = ImageAnnotationKind::rectangle;
    box.rect = QRectF(10, 10, 50, 50);
    expectRect(box.moved(QPointF(-30, 500), QSizeF(200, 100)).rect, QRectF(0, 50, 50, 50));
}

TEST(ImageAnnotationTest, ClampedRectLimitsSidesBeforeTheOrigin) {
    struct Case {
        QRectF rect;
        QSizeF image;
        QRectF expected;
    } cases[] = {
        {QRectF(-20, -20, 500, 500), QSizeF(300, 200), QRectF(0, 0, 300, 200)},
        {QRectF(290, 10, 0.2, 50), QSizeF(300, 200), QRectF(290, 10, 1, 50)},
        {QRectF(295, 10, 20, 50), QSizeF(300, 200), QRectF(280, 10, 20, 50)},
        {QRectF(nan, 10, inf, 50), QSizeF(300, 200), QRectF(0, 10, 1, 50)},
        {QRectF(10, 10, 20, 20), QSizeF(0, 200), QRectF(0, 0, 0, 0)},
        {QRectF(10, 10, 20, 20), QSizeF(300, 0), QRectF(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        ImageAnnotation box;
        box.rect = c.rect;
        expectRect(box.clampedRect(c.image), c.expected);
    }
}

TEST(ImageAnnotationTest, PenMappingScalesOnlyAxesWithExtent) {
    const auto vertical = ImageAnnotation::pen({QPointF(20, 10), QPointF(20, 50)}, red, 4);
    const QRectF source = *vertical->nativeContentBounds();
    const ImageAnnotation mapped = vertical->penMapping(source, QRectF(20, 10, 30, 80));
    const auto points = mapped.nativePoints();
    ASSERT_TRUE(points.has_value());
    expectPoint(points->at(0), QPointF(20, 10));
    expectPoint(points->at(1), QPointF(20, 90));
    EXPECT_EQ(mapped.id, vertical->id);

    const auto stroke = ImageAnnotation::pen({QPointF(0, 0), QPointF(10, 20)}, red, 4);
    const ImageAnnotation wider = stroke->penMapping(QRectF(0, 0, 10, 20), QRectF(5, 0, 20, 20));
    expectPoint(wider.nativePoints()->at(1), QPointF(25, 20));
    EXPECT_EQ(stroke->penMapping(QRectF(0, 0, 10, 20), QRectF(0, 0, 10, 20)), *stroke);
}

TEST(ImageAnnotationTest, EqualityComparesEveryFieldExactly) {
    const auto a = ImageAnnotation::pen({QPointF(0, 0), QPointF(10, 10)}, red, 4);
    ImageAnnotation b = *a;
    EXPECT_EQ(*a, b);
    b.id = QUuid::createUuid();
    EXPECT_FALSE(*a == b);
    b = *a;
    b.rect.setWidth(b.rect.width() + 1e-12); // Qt's fuzzy comparison would call these equal
    EXPECT_FALSE(*a == b);
    b = *a;
    b.points[1].setX(1 - 1e-13);
    EXPECT_FALSE(*a == b);
    b = *a;
    b.color = ImageAnnotationColor(0.93, 0.16, 0.21);
    EXPECT_FALSE(*a == b);
}

TEST(ImageAnnotationColorTest, ComponentsAreClampedAndKindsRoundTrip) {
    const ImageAnnotationColor color(-1, 2, nan);
    EXPECT_EQ(color, ImageAnnotationColor(0, 1, 0));
    for (ImageAnnotationKind kind : allImageAnnotationKinds) {
        EXPECT_EQ(imageAnnotationKind(rawValue(kind)), kind);
    }
    EXPECT_EQ(rawValue(ImageAnnotationKind::doubleArrow), QStringLiteral("doubleArrow"));
    EXPECT_FALSE(imageAnnotationKind(QStringLiteral("circle")).has_value());
}

} // namespace
} // namespace corvalo
