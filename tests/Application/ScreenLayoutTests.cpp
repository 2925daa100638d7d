// Where panels go on a desk of several screens: the main screen, the pointer's screen
// and whether a frame still lies on a screen.
#include "Application/ScreenLayout.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// Two monitors side by side: 1600 × 1000 at scale 1, and 2560 × 1600 pixels at scale 2
// (1280 × 800 points) to its right.
ScreenLayout twoScreens(QPoint pointer) {
    ScreenLayout layout;
    layout.screens = {{QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970), 1},
                      {QRect(1600, 0, 1280, 800), QRect(1600, 0, 1280, 800), 2}};
    layout.pointer = pointer;
    return layout;
}

TEST(ScreenLayout, TheMainScreenHoldsTheActiveWindowElseThePointer) {
    struct Case {
        const char* what;
        QPoint pointer;
        std::optional<QRect> activeWindow; // in the X server's pixels
        QRect expected;
    };
    const QRect left(0, 0, 1600, 1000);
    const QRect right(1600, 0, 1280, 800);
    const Case cases[] = {
        {"window on the right, pointer on the left", QPoint(100, 100), QRect(2000, 200, 800, 600), right},
        // The right screen spans 1600..4160 pixels at scale 2: a window at 3500 is on it,
        // although 3500 lies beyond its 1280 points.
        {"window far right in pixels", QPoint(100, 100), QRect(3400, 900, 400, 300), right},
        {"window on the left, pointer on the right", QPoint(2000, 300), QRect(100, 100, 600, 400), left},
        {"no active window", QPoint(2000, 300), std::nullopt, right},
        {"window off every screen", QPoint(2000, 300), QRect(9000, 9000, 100, 100), right},
        {"pointer off every screen", QPoint(-500, -500), std::nullopt, left},
    };
    for (const Case& c : cases) {
        const std::optional<ScreenLayout::Screen> screen = twoScreens(c.pointer).mainScreen(c.activeWindow);
        ASSERT_TRUE(screen.has_value()) << c.what;
        EXPECT_EQ(screen->geometry, c.expected) << c.what;
    }
    EXPECT_FALSE(ScreenLayout{}.mainScreen(QRect(0, 0, 10, 10)).has_value());
}

TEST(ScreenLayout, AFrameLiesOnAScreenWhileItsCentreDoes) {
    ScreenLayout layout = twoScreens(QPoint(100, 100));
    EXPECT_TRUE(layout.holds(QRect(2000, 100, 920, 600)));
    EXPECT_TRUE(layout.holds(QRect(1200, 100, 920, 600))); // across both
    // The right monitor switched off: the panel left on it is mostly off screen, even
    // where the window manager pulled a strip of it back onto the left one.
    layout.screens.removeLast();
    EXPECT_FALSE(layout.holds(QRect(2000, 100, 920, 600)));
    EXPECT_FALSE(layout.holds(QRect(1508, 100, 920, 600)));
    EXPECT_TRUE(layout.holds(QRect(300, 100, 920, 600)));
    EXPECT_FALSE(ScreenLayout{}.holds(QRect(0, 0, 10, 10)));
}

TEST(ScreenLayout, APanelIsCentredOnTheAvailableAreaOfThePointersScreen) {
    EXPECT_EQ(twoScreens(QPoint(2000, 300)).centredOnPointerScreen(QSize(920, 600)), QPoint(1600 + 180, 100));
    EXPECT_EQ(twoScreens(QPoint(10, 10)).centredOnPointerScreen(QSize(920, 600)), QPoint(340, 30 + 185));
    EXPECT_FALSE(ScreenLayout{}.centredOnPointerScreen(QSize(920, 600)).has_value());
}

} // namespace
} // namespace corvalo
