#include "Models/ImageAnnotationGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvalo {
namespace {

using Handle = ImageAnnotationResizeHandle;
namespace Geometry = ImageAnnotationGeometry;

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(ImageAnnotationGeometryTest, MovedAndViewRect) {
    expectRect(Geometry::moved(QRectF(10, 10, 50, 50), QPointF(-30, 500), QSizeF(200, 100)),
               QRectF(0, 50, 50, 50));
    expectRect(Geometry::moved(QRectF(0, 0, 500, 20), QPointF(5, 5), QSizeF(200, 100)),
               QRectF(0, 5, 200, 20));
    expectRect(Geometry::moved(QRectF(60, 60, -50, -50), QPointF(1, 1), QSizeF(200, 100)),
               QRectF(11, 11, 50, 50));

    expectRect(Geometry::viewRect(QRectF(100, 50, 200, 100), QRectF(20, 10, 500, 250), QSizeF(1000, 500)),
               QRectF(70, 35, 100, 50));
    expectRect(Geometry::viewRect(QRectF(100, 50, 200, 100), QRectF(20, 10, 500, 250), QSizeF(0, 500)),
               QRectF(0, 0, 0, 0));
}

TEST(ImageAnnotationGeometryTest, HandlesAndTheirAnchors) {
    const QRectF r(10, 20, 100, 50);
    struct Case {
        Handle handle;
        QPointF point;
        QPointF anchor;
    } cases[] = {
        {Handle::topLeft, {10, 20}, {110, 70}},     {Handle::top, {60, 20}, {60, 70}},
        {Handle::topRight, {110, 20}, {10, 70}},    {Handle::right, {110, 45}, {10, 45}},
        {Handle::bottomRight, {110, 70}, {10, 20}}, {Handle::bottom, {60, 70}, {60, 20}},
        {Handle::bottomLeft, {10, 70}, {110, 20}},  {Handle::left, {10, 45}, {110, 45}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Geometry::handlePoint(c.handle, r), c.point);
        EXPECT_EQ(Geometry::anchorPoint(c.handle, r), c.anchor);
    }
}

TEST(ImageAnnotationGeometryTest, AspectResizeScalesAboutTheAnchorWithinTheImage) {
    const QSizeF image(1000, 1000);
    struct Case {
        const char* name;
        QRectF rect;
        Handle handle;
        QPointF pointer;
        double minimum;
        QRectF expected;
    } cases[] = {
        {"corner", {10, 10, 100, 50}, Handle::bottomRight, {210, 60}, 1, {10, 10, 180, 90}},
        {"side", {100, 100, 200, 100}, Handle::top, {200, 50}, 1, {50, 50, 300, 150}},
        {"stops at the border", {100, 100, 200, 100}, Handle::top, {200, -500}, 1, {0, 0, 400, 200}},
        {"through the anchor: minimum scale",
         {10, 10, 100, 50},
         Handle::bottomRight,
         {0, 0},
         1,
         {10, 10, 2, 1}},
        {"pen content shrinks to the anchor",
         {10, 10, 100, 50},
         Handle::bottomRight,
         {-50, -50},
         0,
         {10, 10, 0, 0}},
        {"anchor outside the image",
         {1200, 10, 100, 50},
         Handle::bottomRight,
         {2000, 60},
         1,
         {1200, 10, 100, 50}},
        {"non-finite pointer",
         {10, 10, 100, 50},
         Handle::bottomRight,
         {std::numeric_limits<double>::quiet_NaN(), 5},
         1,
         {10, 10, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(Geometry::aspectResized(c.rect, c.handle, c.pointer, image, c.minimum), c.expected);
    }
}

TEST(ImageAnnotationGeometryTest, SnappedEndpointFollowsTheNearest45DegreeRay) {
    const QPointF anchor(100, 100);
    struct Case {
        QPointF pointer;
        QSizeF image;
        QPointF expected;
    } cases[] = {
        {{200, 190}, {1000, 1000}, {195, 195}}, {{300, 110}, {1000, 1000}, {300, 100}},
        {{50, 100}, {1000, 1000}, {50, 100}},   {{900, 900}, {300, 1000}, {300, 300}},
        {{100, 100}, {1000, 1000}, {100, 100}}, {{100, 20}, {1000, 1000}, {100, 20}}, // straight up
        {{300, 300}, {50, 1000}, {100, 100}}, // anchor outside the image
    };
    for (const Case& c : cases) {
        const QPointF snapped = Geometry::snappedEndpoint(c.pointer, anchor, c.image);
        EXPECT_NEAR(snapped.x(), c.expected.x(), 1e-9) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_NEAR(snapped.y(), c.expected.y(), 1e-9) << c.pointer.x() << "," << c.pointer.y();
    }
    EXPECT_EQ(Geometry::snappedEndpoint({5, 5}, {std::numeric_limits<double>::infinity(), 0}, {10, 10}),
              QPointF(0, 0));
}

} // namespace
} // namespace corvalo
