#include "UI/Library/TintedSymbol.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

// The tutorial's last page shows the filled check in the accent colour: the check must
// stay visible as a hole in the circle, not vanish under the tint.
TEST(TintedSymbol, AFilledSymbolKeepsItsDetailsAsHoles) {
    const QImage check = tintedSymbol(QStringLiteral("checkmark.circle.fill"), 48, Qt::blue, 1).toImage();
    ASSERT_EQ(check.size(), QSize(48, 48));
    // The symbol is drawn on a 24-point grid: the check's corner is at (10.8, 15.3), the
    // circle's upper part at (12, 6) has no detail.
    EXPECT_LT(check.pixelColor(22, 31).alpha(), 80) << "the check's corner";
    const QColor body = check.pixelColor(24, 12);
    EXPECT_EQ(body.alpha(), 255);
    EXPECT_EQ(body.rgb(), QColor(Qt::blue).rgb());

    // A plain outline symbol keeps all of its strokes.
    const QImage plain = tintedSymbol(QStringLiteral("pin"), 48, Qt::blue, 1).toImage();
    int opaque = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            opaque += plain.pixelColor(x, y).alpha() == 255;
        }
    }
    EXPECT_GT(opaque, 40);
}

} // namespace
