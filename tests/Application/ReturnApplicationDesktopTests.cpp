// The application to return to and paste into, found on real desktops: through the window
// manager's active window where it keeps one, through the X input focus where it keeps
// none (twm, no window manager), and nothing where no window has the keys.
#include "PeerWindow.h"
#include "PrivateDesktop.h"

#include "Platform/X11ApplicationWorkspace.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::PeerWindow;
using testing::PrivateDesktop;
using testing::waitFor;
using testing::WindowManager;

struct Road {
    const char* what;
    WindowManager windowManager;
};

class ReturnApplication : public ::testing::TestWithParam<Road> {};

TEST_P(ReturnApplication, IsTheWindowWithTheKeysAndTakesThemBack) {
    PrivateDesktop desktop(QSize(1024, 600), GetParam().windowManager);
    ASSERT_TRUE(desktop.isReady());
    X11ApplicationWorkspace workspace;
    const PeerWindow first(QStringLiteral("First"));
    const PeerWindow second(QStringLiteral("Second"));
    ASSERT_NE(first.window(), 0U);
    ASSERT_NE(second.window(), 0U);
    const auto frontmost = [&] {
        return workspace.frontmostApplication().value_or(RunningApplication{}).window;
    };
    EXPECT_TRUE(waitFor([&] { return frontmost() == second.window(); }, 10000))
        << "the window opened last has the keys, not " << frontmost();

    RunningApplication back;
    back.window = first.window();
    ASSERT_TRUE(workspace.activate(back));
    EXPECT_TRUE(waitFor([&] { return frontmost() == first.window(); }, 10000))
        << "the window returned to has the keys, not " << frontmost();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ReturnApplication,
                         ::testing::Values(Road{"EwmhActiveWindow", WindowManager::openbox()},
                                           Road{"InputFocusUnderTwm", WindowManager::twm()},
                                           Road{"InputFocusWithoutWindowManager", WindowManager::none()}),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.what);
                         });

TEST(ReturnApplicationNoneFound, WhereNoWindowHasTheKeysThereIsNoneToReturnTo) {
    PrivateDesktop desktop(QSize(1024, 600), WindowManager::none());
    ASSERT_TRUE(desktop.isReady());
    X11ApplicationWorkspace workspace;
    EXPECT_FALSE(workspace.frontmostApplication()) << "the keys follow the pointer over the bare root window";
}

} // namespace
} // namespace corvalo
