#include "UI/ImageEditor/ImageAnnotationCanvasLogic.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

namespace Logic = ImageAnnotationCanvasLogic;
using Handle = ImageAnnotationResizeHandle;

ImageAnnotation box(ImageAnnotationKind kind, const QRectF& rect) {
    ImageAnnotation annotation;
    annotation.id = QUuid::createUuid();
    annotation.kind = kind;
    annotation.rect = rect;
    return annotation;
}

TEST(ImageAnnotationCanvasLogicTest, FitsTheImageAndMapsPoints) {
    const QRectF fitted = Logic::fittedRect(QSizeF(1000, 500), QRectF(0, 0, 600, 600));
    EXPECT_EQ(fitted, QRectF(0, 150, 600, 300));
    EXPECT_EQ(Logic::imagePoint(QPointF(300, 300), fitted, QSizeF(1000, 500), false), QPointF(500, 250));
    EXPECT_EQ(Logic::imagePoint(QPointF(-60, 0), fitted, QSizeF(1000, 500), false), QPointF(-100, -250));
    EXPECT_EQ(Logic::imagePoint(QPointF(-60, 0), fitted, QSizeF(1000, 500), true), QPointF(0, 0));
    EXPECT_EQ(Logic::fittedRect(QSizeF(0, 500), QRectF(0, 0, 600, 600)), QRectF(0, 0, 0, 0));
}

TEST(ImageAnnotationCanvasLogicTest, HitsTopmostFirstWithFiveViewPointsOfTolerance) {
    const QRectF fitted(0, 0, 500, 250); // half scale: 5 view points are 10 pixels
    const QSizeF image(1000, 500);
    const ImageAnnotation below = box(ImageAnnotationKind::rectangle, QRectF(100, 100, 200, 100));
    const ImageAnnotation above = box(ImageAnnotationKind::ellipse, QRectF(150, 150, 200, 100));
    auto stroke =
        *ImageAnnotation::pen({QPointF(600, 100), QPointF(800, 100)}, ImageAnnotationColor(1, 0, 0), 4);
    const QList<ImageAnnotation> list{below, above, stroke};
    struct Case {
        QPointF point;
        std::optional<QUuid> hit;
    } cases[] = {
        {{160, 160}, above.id},     {{120, 120}, below.id},  {{299, 120}, below.id},
        {{300, 120}, std::nullopt}, {{700, 111}, stroke.id}, {{700, 113}, std::nullopt}, // 10 + 2 pixels
        {{50, 50}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto hit = Logic::hitAnnotation(c.point, list, fitted, image);
        EXPECT_EQ(hit ? std::optional(hit->id) : std::nullopt, c.hit) << c.point.x() << "," << c.point.y();
    }
    // Handles: the nearest wins where squares overlap; a straight stroke shows only two.
    const ImageAnnotation tiny = box(ImageAnnotationKind::rectangle, QRectF(100, 100, 6, 6)); // 3 view points
    EXPECT_EQ(Logic::hitHandle(QPointF(52.6, 52.6), tiny, fitted, image), Handle::bottomRight);
    EXPECT_EQ(Logic::resizeHandles(stroke), (QList<Handle>{Handle::left, Handle::right}));
}

TEST(ImageAnnotationCanvasLogicTest, FreeResizeNeverFlipsAndStopsAtTheBorder) {
    const QSizeF image(300, 200);
    EXPECT_EQ(Logic::freeResize(QRectF(100, 50, 80, 40), Handle::right, QPointF(20, 70), image, 1),
              QRectF(100, 50, 1, 40));
    EXPECT_EQ(Logic::freeResize(QRectF(100, 50, 80, 40), Handle::right, QPointF(20, 70), image, 0),
              QRectF(100, 50, 0, 40));
    EXPECT_EQ(Logic::freeResize(QRectF(100, 50, 80, 40), Handle::topLeft, QPointF(-50, -50), image, 1),
              QRectF(0, 0, 180, 90));
    EXPECT_EQ(Logic::freeResize(QRectF(100, 50, 80, 40), Handle::bottom, QPointF(999, 999), image, 1),
              QRectF(100, 50, 80, 150));
}

TEST(ImageAnnotationCanvasLogicTest, StrokesSkipTinyMovesAndHalveAtTheLimit) {
    QList<QPointF> stroke{QPointF(0, 0)};
    Logic::appendStrokePoint(stroke, QPointF(0.2, 0), false, 0.5);
    EXPECT_EQ(stroke.size(), 1);
    Logic::appendStrokePoint(stroke, QPointF(0.2, 0), true, 0.5); // the release point is kept
    EXPECT_EQ(stroke.size(), 2);
    Logic::appendStrokePoint(stroke, QPointF(0.2, 0), true, 0.5); // but never repeated
    EXPECT_EQ(stroke.size(), 2);

    QList<QPointF> full;
    for (int i = 0; i < 4096; ++i) {
        full.append(QPointF(i, 0));
    }
    Logic::appendStrokePoint(full, QPointF(5000, 0), false, 0.5);
    EXPECT_EQ(full.size(), 2050); // 4096 become 2049, then the new point
    EXPECT_EQ(full.at(2048), QPointF(4095, 0));
    EXPECT_EQ(full.last(), QPointF(5000, 0));
}

TEST(ImageAnnotationCanvasLogicTest, DragsRecomputeFromTheOriginal) {
    const QSizeF image(1000, 1000);
    Logic::Drag drag;
    drag.original = box(ImageAnnotationKind::rectangle, QRectF(10, 10, 100, 50));
    drag.id = drag.original.id;
    drag.preview = drag.original;
    drag.start = QPointF(110, 60); // on the bottom-right handle
    drag.kind = Logic::Drag::Kind::resize;
    drag.handle = Handle::bottomRight;
    drag.update(QPointF(210, 60), false, image);
    EXPECT_EQ(drag.preview.rect, QRectF(10, 10, 200, 50));
    drag.update(QPointF(210, 60), true, image); // Shift: proportional, at once
    EXPECT_EQ(drag.preview.rect, QRectF(10, 10, 180, 90));

    auto arrow =
        *ImageAnnotation::pen({QPointF(100, 100), QPointF(200, 100)}, ImageAnnotationColor(0, 0, 1), 6);
    arrow.kind = ImageAnnotationKind::arrow;
    Logic::Drag end;
    end.original = arrow;
    end.id = arrow.id;
    end.preview = arrow;
    end.start = QPointF(200, 100);
    end.kind = Logic::Drag::Kind::endpoint;
    end.endpoint = 1;
    end.update(QPointF(200, 190), true, image);
    const auto points = end.preview.nativePoints();
    EXPECT_NEAR(points->at(1).x(), 195, 1e-9);
    EXPECT_NEAR(points->at(1).y(), 195, 1e-9);
    EXPECT_EQ(end.preview.kind, ImageAnnotationKind::arrow);
    EXPECT_EQ(end.preview.id, arrow.id);
    EXPECT_EQ(end.preview.lineWidth, 6);
}

} // namespace
} // namespace corvalo
