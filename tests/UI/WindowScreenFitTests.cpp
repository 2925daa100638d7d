// Windows open wholly on their screen: the fitting rule on screens of given sizes and
// scales, and the fit applied to windows as they are shown.
#include "UI/WindowScreenFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// A screen's available area in the program's coordinates: its pixels divided by its scale.
QRect logicalArea(const QPoint& origin, const QSize& pixels, qreal scale, int topPanel = 0) {
    return QRect(origin, (QSizeF(pixels) / scale).toSize()).adjusted(0, topPanel, 0, 0);
}

QRect centredOn(const QRect& area, const QSize& size) {
    return QRect(area.center() + QPoint(1, 1) - QPoint(size.width() / 2, size.height() / 2), size);
}

TEST(WindowScreenFit, AWindowLargerThanAScaleTwoScreenIsMovedAndShrunkOntoIt) {
    const QRect big = logicalArea({0, 0}, {1600, 1000}, 2);         // 800 × 500
    const QRect small = logicalArea({1600, 0}, {1280, 800}, 2, 12); // 640 × 388, below a panel
    const QRect plain = logicalArea({0, 0}, {1920, 1080}, 1);
    const QMargins titled(4, 26, 4, 4);
    const QSize any(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const struct {
        const char* what;
        QRect frame;
        QMargins decorations;
        QSize minimum;
        QSize maximum;
        QRect available;
        QRect expected;
    } cases[] = {
        {"the library centred on 1600 × 1000 at scale 2 shrinks to the screen",
         centredOn(big, {920, 600}),
         {},
         {760, 480},
         any,
         big,
         QRect(0, 0, 800, 500)},
        {"a resizable window shrinks no further than its minimum, its corner on the screen",
         centredOn(small, {920, 600}),
         {},
         {760, 480},
         any,
         small,
         QRect(1600, 12, 760, 480)},
        {"a fixed-size titled window keeps its title bar on a smaller screen",
         centredOn(small, {708, 530}),
         titled,
         {700, 500},
         {700, 500},
         small,
         QRect(1600, 12, 708, 530)},
        {"a titled resizable window shrinks with its decorations counted",
         centredOn(big, {868, 640}),
         titled,
         {400, 300},
         any,
         big,
         QRect(0, 0, 800, 500)},
        {"a window off the right edge comes back whole",
         QRect(1700, 400, 400, 300),
         {},
         {200, 100},
         any,
         plain,
         QRect(1520, 400, 400, 300)},
        {"one above the top comes down",
         QRect(300, -80, 400, 300),
         titled,
         {},
         any,
         plain,
         QRect(300, 0, 400, 300)},
        {"a window that fits stays as it is",
         QRect(100, 100, 500, 400),
         titled,
         {},
         any,
         plain,
         QRect(100, 100, 500, 400)},
        {"no screen: nothing to fit into",
         QRect(-50, -50, 500, 400),
         {},
         {},
         any,
         QRect(),
         QRect(-50, -50, 500, 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect fitted =
            WindowScreenFit::fittedFrame(c.frame, c.decorations, c.minimum, c.maximum, c.available);
        EXPECT_EQ(fitted, c.expected);
        if (!c.available.isEmpty()) {
            EXPECT_TRUE(c.available.contains(fitted.topLeft())) << "the title bar is on the screen";
        }
    }
}

TEST(WindowScreenFit, WindowsAreFittedAsTheyAreShownButNotMenusOrTheCaptureOverlay) {
    WindowScreenFit fit;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setMinimumSize(200, 150);
    panel.setGeometry(available.left() - 100, available.top() - 60, available.width() + 300,
                      available.height() + 200);
    panel.show();
    EXPECT_TRUE(available.contains(panel.frameGeometry())) << "moved and shrunk onto the screen";
    EXPECT_EQ(panel.size(), available.size());
    panel.hide();
    panel.move(available.right() - 50, available.top() + 20);
    panel.show();
    EXPECT_TRUE(available.contains(panel.frameGeometry())) << "each time it is shown";

    QWidget overlay(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    const QRect covering = QGuiApplication::primaryScreen()->geometry().adjusted(-10, -10, 10, 10);
    overlay.setGeometry(covering);
    overlay.show();
    EXPECT_EQ(overlay.geometry(), covering) << "the overlay is placed by the program itself";
    EXPECT_FALSE(WindowScreenFit::isFitted(&overlay));

    QWidget menu(nullptr, Qt::Popup);
    EXPECT_FALSE(WindowScreenFit::isFitted(&menu));
    QWidget child(&panel);
    EXPECT_FALSE(WindowScreenFit::isFitted(&child));
}

} // namespace
} // namespace corvalo
