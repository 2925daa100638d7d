// The rules of a capture that need no screen: which display a rectangle is taken from,
// how it is clipped and rounded, how a drag becomes a selection, where the overlay draws
// its parts, and the capture errors' messages.
#include "Capture/CaptureGeometry.h"
#include "Capture/ScreenCaptureError.h"
#include "Capture/ScreenSelectionDrag.h"
#include "Capture/SelectionOverlayLayout.h"

#include <gtest/gtest.h>

namespace corvalo {

void PrintTo(const QRect& rect, std::ostream* os) {
    *os << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << ")";
}
void PrintTo(const QRectF& rect, std::ostream* os) {
    *os << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << ")";
}

namespace {

TEST(CaptureDisplayChoice, LargestOverlapWinsAndTiesGoToTheFirstDisplay) {
    const QRect left(0, 0, 1000, 800);
    const QRect right(1000, 0, 1000, 800);
    const QRect above(0, -600, 1000, 600);
    struct Case {
        const char* name;
        QRectF rect;
        QList<QRect> frames;
        std::optional<qsizetype> expected;
    };
    const Case cases[] = {
        {"inside one display", {10, 10, 100, 100}, {left, right}, 0},
        {"more on the second", {900, 0, 300, 100}, {left, right}, 1},
        {"more on the first", {800, 0, 300, 100}, {left, right}, 0},
        {"equal overlap", {950, 0, 100, 100}, {left, right}, 0},
        {"equal overlap, other order", {950, 0, 100, 100}, {right, left}, 0},
        {"display above the primary", {10, -50, 100, 60}, {left, above}, 1},
        {"outside every display", {3000, 0, 100, 100}, {left, right}, std::nullopt},
        {"touching an edge only", {-100, 0, 100, 100}, {left, right}, std::nullopt},
        {"zero-height rectangle", {10, 10, 100, 0}, {left}, std::nullopt},
        {"no displays", {10, 10, 100, 100}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captureDisplayIndex(c.rect, c.frames), c.expected) << c.name;
    }
}

TEST(CapturePlan, ClipsToTheChosenDisplayRoundsOutwardAndScales) {
    const CaptureDisplay primary{1, QRect(0, 0, 1512, 982), 2.0};
    const CaptureDisplay external{2, QRect(1512, 0, 1920, 1080), 1.0};
    const CaptureDisplay leftOfPrimary{3, QRect(-1920, -200, 1920, 1080), 1.0};
    struct Case {
        const char* name;
        QRectF rect;
        QList<CaptureDisplay> displays;
        qsizetype index;
        QRect clipped;
        QRect local;
        QSize output;
    };
    const Case cases[] = {
        {"points at scale 2",
         {100, 50, 100, 50},
         {primary},
         0,
         {100, 50, 100, 50},
         {100, 50, 100, 50},
         {200, 100}},
        {"fractional edges at scale 1",
         {10.3, 20.6, 100.2, 50.2},
         {{4, QRect(0, 0, 1920, 1080), 1.0}},
         0,
         {10, 20, 101, 51},
         {10, 20, 101, 51},
         {101, 51}},
        {"fractional edges at scale 2",
         {10.3, 20.6, 100.2, 50.2},
         {primary},
         0,
         {10, 20, 101, 51},
         {10, 20, 101, 51},
         {202, 102}},
        {"spanning two displays keeps the larger part",
         {1400, 100, 400, 200},
         {primary, external},
         1,
         {1512, 100, 288, 200},
         {0, 100, 288, 200},
         {288, 200}},
        {"display with a negative origin",
         {-500, -100, 200, 50},
         {primary, leftOfPrimary},
         1,
         {-500, -100, 200, 50},
         {1420, 100, 200, 50},
         {200, 50}},
    };
    for (const Case& c : cases) {
        const auto plan = capturePlan(c.rect, c.displays);
        ASSERT_TRUE(plan.ok()) << c.name;
        EXPECT_EQ(*plan, (CapturePlan{c.index, c.clipped, c.local, c.output})) << c.name;
    }
}

TEST(CapturePlan, AnAreaOnNoDisplayOrUnderAPointIsNotOnADisplay) {
    const QList<CaptureDisplay> displays{{0, QRect(0, 0, 800, 600), 1.0}};
    for (const QRectF& rect : {QRectF(900, 0, 50, 50), QRectF(800, 0, 50, 50), QRectF(10, 10, 0, 40)}) {
        const auto plan = capturePlan(rect, displays);
        ASSERT_FALSE(plan.ok());
        EXPECT_EQ(plan.error(), ScreenCaptureError::noDisplay);
    }
    EXPECT_FALSE(capturePlan(QRectF(0, 0, 10, 10), {}).ok());
}

TEST(ScreenSelectionDragRule, ReportsOnlySelectionsOfAtLeastFourByFourWholePoints) {
    const QRectF bounds(0, 0, 1440, 900);
    struct Case {
        const char* name;
        QPointF from;
        QPointF to;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {"rounded outward", {100.4, 200.6}, {300.2, 250.9}, QRect(100, 200, 201, 51)},
        {"dragged up and left", {500, 400}, {100, 100}, QRect(100, 100, 400, 300)},
        {"a plain click", {50, 50}, {50, 50}, std::nullopt},
        {"three points wide", {10, 10}, {13, 110}, std::nullopt},
        {"exactly four by four", {10, 10}, {14, 14}, QRect(10, 10, 4, 4)},
        {"leaving the screen is clamped to its edge", {1400, 800}, {2000, 1200}, QRect(1400, 800, 40, 100)},
        {"leaving at the top-left", {30, 30}, {-400, -10}, QRect(0, 0, 30, 30)},
    };
    for (const Case& c : cases) {
        ScreenSelectionDrag drag(bounds);
        ASSERT_TRUE(drag.press(c.from)) << c.name;
        drag.move(c.to);
        EXPECT_EQ(drag.release(c.to), c.expected) << c.name;
        // A drag too small starts over: the user may drag again.
        EXPECT_EQ(drag.startPoint().has_value(), c.expected.has_value()) << c.name;
    }
}

TEST(ScreenSelectionDragRule, IgnoresPressesOutsideAndEventsAfterTheSelection) {
    ScreenSelectionDrag drag(QRectF(0, 0, 800, 600));
    EXPECT_FALSE(drag.press(QPointF(900, 10)));
    EXPECT_FALSE(drag.startPoint());
    drag.move(QPointF(100, 100));
    EXPECT_FALSE(drag.release(QPointF(200, 200)));

    ASSERT_TRUE(drag.press(QPointF(10, 10)));
    ASSERT_EQ(drag.release(QPointF(110, 60)), QRect(10, 10, 100, 50));
    drag.move(QPointF(400, 400));
    EXPECT_FALSE(drag.release(QPointF(400, 400)));
    EXPECT_EQ(drag.selectionRect(), QRectF(10, 10, 100, 50));
}

TEST(ScreenSelectionAcrossScalesRule, APointIsFoundOnAnotherScreenThroughItsPixel) {
    // 1600 × 1000 pixels at scale 1, and 1280 × 800 pixels at scale 2 to their right.
    const QList<CaptureDisplay> displays{{1, QRect(0, 0, 1600, 1000), 1.0},
                                         {2, QRect(1600, 0, 640, 400), 2.0}};
    const CaptureDisplay& left = displays.at(0);
    const CaptureDisplay& right = displays.at(1);
    EXPECT_EQ(desktopPixel(right, QPointF(300.5, 100.5)), QPointF(2201, 201));
    EXPECT_EQ(displayLocalPoint(left, QPointF(2201, 201)), QPointF(2201, 201));
    EXPECT_EQ(displayLocalPoint(right, QPointF(1400, 500)), QPointF(-100, 250));
    EXPECT_EQ(displayIndexHolding(QPointF(1599.5, 999), displays), 0);
    EXPECT_EQ(displayIndexHolding(QPointF(1600, 0), displays), 1);
    EXPECT_EQ(displayIndexHolding(QPointF(2000, 900), displays), std::nullopt); // below the right screen
    EXPECT_EQ(displayIndexHolding(QPointF(2880, 10), displays), std::nullopt);

    // A drag, as the overlay routes it: each event in the points of the view that got it,
    // taken to the screen the drag began on through the desktop's pixels.
    const struct {
        const char* name;
        qsizetype receiver;
        QPointF from;
        QPointF to;
        QRect selected;
        QSize pixels;
    } cases[] = {
        {"left to right", 0, {1300, 500}, {2000, 700}, QRect(1300, 500, 300, 200), QSize(300, 200)},
        {"right to left", 1, {300.5, 100.5}, {-100, 250}, QRect(1600, 100, 301, 150), QSize(602, 300)},
        {"right to left, the left view holding the pointer",
         0,
         {2201, 201},
         {1400, 500},
         QRect(1600, 100, 301, 150),
         QSize(602, 300)},
        {"within the right screen, half points outward",
         1,
         {10.5, 20.5},
         {110.5, 60.5},
         QRect(1610, 20, 101, 41),
         QSize(202, 82)},
    };
    for (const auto& c : cases) {
        const QPointF start = desktopPixel(displays.at(c.receiver), c.from);
        const std::optional<qsizetype> index = displayIndexHolding(start, displays);
        ASSERT_TRUE(index) << c.name;
        const CaptureDisplay& display = displays.at(*index);
        ScreenSelectionDrag drag(QRectF(QPointF(0, 0), QSizeF(display.frame.size())));
        ASSERT_TRUE(drag.press(displayLocalPoint(display, start))) << c.name;
        const std::optional<QRect> selection =
            drag.release(displayLocalPoint(display, desktopPixel(displays.at(c.receiver), c.to)));
        ASSERT_TRUE(selection) << c.name;
        const QRect selected = selection->translated(display.frame.topLeft());
        EXPECT_EQ(selected, c.selected) << c.name;
        const auto plan = capturePlan(QRectF(selected), displays);
        ASSERT_TRUE(plan.ok()) << c.name;
        EXPECT_EQ(plan->displayIndex, *index) << c.name;
        EXPECT_EQ(plan->outputSize, c.pixels) << c.name;
    }
}

// At a fractional scale the whole points of a display do not end where its pixels do:
// 1024 pixels at 1.5 are 682⅔ points, rounded by Qt to 683.
TEST(CaptureAtFractionalScales, APointRectangleTakesTheDisplaysPixelsItCoversAndNoMore) {
    const CaptureDisplay display{0, QRect(0, 0, 683, 400), 1.5, QSize(1024, 600)};
    const struct {
        const char* name;
        QRect points;
        QRect pixels;
    } cases[] = {
        {"the whole display", QRect(0, 0, 683, 400), QRect(0, 0, 1024, 600)},
        {"its last point, two thirds of it on the display", QRect(682, 399, 1, 1), QRect(1023, 599, 1, 1)},
        {"edges at half pixels", QRect(1, 1, 2, 2), QRect(2, 2, 3, 3)},
        {"inside", QRect(100, 50, 200, 100), QRect(150, 75, 300, 150)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayPixelRect(display, c.points), c.pixels) << c.name;
    }
    const auto plan = capturePlan(QRectF(0, 0, 683, 400), {display});
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan->outputSize, QSize(1024, 600));
    // Without the pixels told, the frame's size at the scale.
    EXPECT_EQ(displayPixelSize({0, QRect(0, 0, 640, 400), 2.0}), QSize(1280, 800));
}

TEST(CaptureAtFractionalScales, ThePointerOnTheLastPixelColumnOrRowReachesTheDisplaysEdge) {
    // A display right of another, at 1.5: its pixels 1024 to 2047 and 0 to 599.
    const CaptureDisplay display{1, QRect(1024, 0, 683, 400), 1.5, QSize(1024, 600)};
    const struct {
        const char* name;
        QPointF pixel;
        QPointF reached;
    } cases[] = {
        {"the last pixel column and row", {2047, 599}, {2048, 600}},
        {"the last column, inside the display", {2047, 300}, {2048, 300}},
        {"the last row, as a point times the scale", {1500, 1.5 * (599 / 1.5)}, {1500, 600}},
        {"the column before the last", {2046, 598}, {2046, 598}},
        {"the first pixel", {1024, 0}, {1024, 0}},
        {"past the display", {2048, 600}, {2048, 600}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reachingFarEdges(display, c.pixel), c.reached) << c.name;
    }
}

TEST(SelectionOverlayLayout, PlacesTheBannerSizeLabelCaptionAndCrosshairBands) {
    using namespace SelectionOverlayLayout;
    const QRectF screen(0, 0, 1440, 900);

    // The banner's top edge sits 28 points below the safe area's top, centred.
    EXPECT_EQ(bannerRect(screen, {172, 18}, 0), QRectF(620, 28, 200, 32));
    EXPECT_EQ(bannerRect(screen, {172, 18}, 32).top(), 60);
    EXPECT_EQ(bannerRect(screen, {172, 18}, -5).top(), 28);

    EXPECT_EQ(sizeLabelText({0, 0, 10.7, 3.2}), QStringLiteral("10 \u00D7 3"));
    EXPECT_EQ(sizeLabelText({5, 5, 320.6, 200}), QStringLiteral("320 \u00D7 200"));
    // Below the selection, but never closer than 4 points to the bottom of the screen.
    EXPECT_EQ(sizeLabelOrigin({100, 100, 200, 100}, 14, screen), QPointF(100, 206));
    EXPECT_EQ(sizeLabelOrigin({100, 700, 200, 200}, 14, screen), QPointF(100, 882));

    // The caption's top 16 points below the area's top; in a low area 10 above its bottom.
    EXPECT_EQ(highlightCaptionBox({100, 100, 400, 300}, {80, 18}), QRectF(114, 116, 104, 32));
    EXPECT_EQ(highlightCaptionBox({100, 100, 400, 40}, {80, 18}), QRectF(114, 98, 104, 32));

    const auto bands = crosshairBands({100.5, 40.4}, screen);
    EXPECT_EQ(bands[0], QRectF(0, 38, 1440, 5));
    EXPECT_EQ(bands[1], QRectF(99, 0, 5, 900));
    EXPECT_EQ(crosshairLineCoordinate(100.5), 101.5);
}

TEST(ScreenCaptureErrors, HaveTheirMessagesAndNames) {
    struct Case {
        ScreenCaptureError error;
        const char* message;
        const char* name;
    };
    const Case cases[] = {
        {ScreenCaptureError::cancelled, "Capture cancelled.", "cancelled"},
        {ScreenCaptureError::noDisplay, "The selected area is not on a connected display.", "noDisplay"},
        {ScreenCaptureError::noImage, "The screen grab returned no image.", "noImage"},
        {ScreenCaptureError::encodingFailed, "The screenshot could not be encoded as PNG.", "encodingFailed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizedDescription(c.error), QString::fromUtf8(c.message));
        EXPECT_EQ(caseName(c.error), QString::fromUtf8(c.name));
    }
}

} // namespace
} // namespace corvalo
