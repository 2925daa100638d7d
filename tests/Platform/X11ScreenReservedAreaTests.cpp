// The room bars keep at the screen's edges, read from real windows on an X server of the
// test's own (no window manager: the bars are the test's windows).
#include "Platform/X11ScreenReservedArea.h"

#include "Application/PrivateDesktop.h"
#include "Platform/X11Connection.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <vector>

using namespace corvalo;

namespace {

struct ReservedCase {
    const char* name;
    // _NET_WM_STRUT_PARTIAL's twelve values, or _NET_WM_STRUT's four.
    std::vector<uint32_t> strut;
    bool mapped;
    QRect unreserved;
};

void PrintTo(const ReservedCase& row, std::ostream* out) {
    *out << row.name;
}

class X11ScreenReservedAreaTest : public ::testing::TestWithParam<ReservedCase> {
protected:
    corvalo::testing::PrivateDesktop desktop{QSize(1280, 800), corvalo::testing::WindowManager::none()};
};

TEST_P(X11ScreenReservedAreaTest, TakesOffTheRoomMappedBarsKeepOnTheScreen) {
    const ReservedCase& row = GetParam();
    ASSERT_TRUE(desktop.isReady());
    const QByteArray display = qgetenv("DISPLAY");
    const std::unique_ptr<X11Connection> connection = X11Connection::open(display);
    ASSERT_TRUE(connection);
    xcb_connection_t* x = connection->get();
    const xcb_window_t bar = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, bar, connection->root(), 0, 0, 100, 20, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const QByteArray name = row.strut.size() == 12 ? "_NET_WM_STRUT_PARTIAL" : "_NET_WM_STRUT";
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, bar, connection->atom(name), XCB_ATOM_CARDINAL, 32,
                        uint32_t(row.strut.size()), row.strut.data());
    if (row.mapped) {
        xcb_map_window(x, bar);
    }
    // A round trip: the bar is on the server before it is read.
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    X11ScreenReservedArea reserved(display);
    EXPECT_EQ(reserved.unreservedPartOf(QRect(0, 0, 1280, 800)), row.unreserved);
}

INSTANTIATE_TEST_SUITE_P(
    Bars, X11ScreenReservedAreaTest,
    ::testing::Values(
        ReservedCase{
            "TopBarAcrossTheScreen", {0, 0, 21, 0, 0, 0, 0, 0, 0, 1279, 0, 0}, true, QRect(0, 21, 1280, 779)},
        ReservedCase{"WholeEdgeDockAtTheBottom", {0, 0, 0, 30}, true, QRect(0, 0, 1280, 770)},
        ReservedCase{"LeftPanelAlongTheScreen",
                     {48, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0},
                     true,
                     QRect(48, 0, 1232, 800)},
        ReservedCase{"TopBarOfAnotherMonitor",
                     {0, 0, 40, 0, 0, 0, 0, 0, 1280, 2559, 0, 0},
                     true,
                     QRect(0, 0, 1280, 800)},
        ReservedCase{"UnmappedBar", {0, 0, 21, 0, 0, 0, 0, 0, 0, 1279, 0, 0}, false, QRect(0, 0, 1280, 800)}),
    [](const ::testing::TestParamInfo<ReservedCase>& info) { return std::string(info.param.name); });

} // namespace
