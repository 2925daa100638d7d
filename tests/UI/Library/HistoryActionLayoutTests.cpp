#include "UI/Library/HistoryActionLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvalo;

namespace {

HistoryActionLayout::Child fixed(qreal width, qreal height) {
    return {[=] { return QSizeF(width, height); }, [=](qreal) { return QSizeF(width, height); }};
}

// A wrapping label: as wide as offered up to its ideal width, taller when narrower.
HistoryActionLayout::Child wrapping(qreal idealWidth, qreal lineHeight) {
    return {[=] { return QSizeF(idealWidth, lineHeight); },
            [=](qreal width) {
                const qreal offered = std::min(width, idealWidth);
                return QSizeF(offered, lineHeight * std::ceil(idealWidth / std::max<qreal>(offered, 1)));
            }};
}

TEST(HistoryActionLayoutTest, FramesWrapAndOptionallyTrailTheLastItem) {
    const QList<QSizeF> sizes{{100, 20}, {100, 30}, {100, 20}};
    EXPECT_EQ(HistoryActionLayout(false, 8).frames(sizes, 250),
              (QList<QRectF>{{0, 0, 100, 20}, {108, 0, 100, 30}, {0, 38, 100, 20}}));
    EXPECT_EQ(HistoryActionLayout(true, 8).frames(sizes, 250),
              (QList<QRectF>{{0, 0, 100, 20}, {108, 0, 100, 30}, {150, 38, 100, 20}}));
    // On the same row the last item moves to the right edge.
    EXPECT_EQ(HistoryActionLayout(true, 8).frames({{50, 20}, {50, 20}}, 300),
              (QList<QRectF>{{0, 0, 50, 20}, {250, 0, 50, 20}}));
}

TEST(HistoryActionLayoutTest, EdgesOfTheWidth) {
    // Ending exactly at the width still fits.
    EXPECT_EQ(HistoryActionLayout(false, 8).frames({{120, 20}, {120, 20}}, 248),
              (QList<QRectF>{{0, 0, 120, 20}, {128, 0, 120, 20}}));
    // Too wide for any row: stays at the start and overflows, trailing or not.
    for (const bool trailing : {false, true}) {
        EXPECT_EQ(HistoryActionLayout(trailing, 8).frames({{300, 24}}, 200),
                  (QList<QRectF>{{0, 0, 300, 24}}));
    }
    EXPECT_TRUE(HistoryActionLayout(true, 8).frames({}, 200).isEmpty());
}

TEST(HistoryActionLayoutTest, SizesForAProposedWidth) {
    const HistoryActionLayout layout(false, 8);
    EXPECT_EQ(layout.sizeThatFits(300.0, {}), QSizeF(300, 0));
    EXPECT_EQ(layout.sizeThatFits(std::nullopt, {}), QSizeF(0, 0));

    // Unbounded: one row at the ideal widths.
    const QList<HistoryActionLayout::Child> buttons{fixed(100, 20), fixed(60, 30), fixed(80, 20)};
    EXPECT_EQ(layout.sizeThatFits(std::nullopt, buttons), QSizeF(256, 30));
    EXPECT_EQ(layout.sizeThatFits(std::numeric_limits<qreal>::infinity(), buttons), QSizeF(256, 30));
    // Rows top-aligned, the next below the tallest plus the spacing.
    EXPECT_EQ(layout.sizeThatFits(170.0, buttons), QSizeF(170, 58));
    EXPECT_EQ(layout.sizeThatFits(-5.0, {fixed(10, 10)}), QSizeF(0, 10));

    // A wrapping label narrower than its ideal width grows in height.
    EXPECT_EQ(HistoryActionLayout::measuredSizes({wrapping(300, 16), fixed(40, 20)}, 150),
              (QList<QSizeF>{{150, 32}, {40, 20}}));
    EXPECT_EQ(layout.sizeThatFits(150.0, {wrapping(300, 16), fixed(40, 20)}), QSizeF(150, 60));
}

TEST(HistoryActionLayoutTest, PlacementsAreFramesInsideTheBounds) {
    const HistoryActionLayout layout(true, 8);
    EXPECT_EQ(layout.placements(QRectF(10, 20, 250, 100), {fixed(100, 20), fixed(100, 30), fixed(100, 20)}),
              (QList<QRectF>{{10, 20, 100, 20}, {118, 20, 100, 30}, {160, 58, 100, 20}}));
}

} // namespace
