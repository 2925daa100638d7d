// The frame a real window manager draws, learnt from it as the event loop runs.
#include "Platform/X11WindowFrameExtents.h"

#include "PeerProcess.h"
#include "Platform/X11Connection.h"
#include "Platform/X11Display.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace corvalo;
using corvalo::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

// The extents are those the window manager then gives a framed window of the program
// when it is shown.
TEST(X11WindowFrameExtents, TellsTheFrameTheWindowManagerGivesTheProgramsWindows) {
    const std::optional<QByteArray> display = x11::displayName();
    ASSERT_TRUE(display) << "needs an X display: scripts/test-desktop.sh x11-wm ...";
    X11WindowFrameExtents frames(*display);
    EXPECT_TRUE(waitUntil([&] { return frames.nativeExtents().has_value(); }, 10s))
        << "the answer is read as it arrives";

    QWidget window;
    window.resize(300, 200);
    window.show();
    const std::unique_ptr<X11Connection> connection = X11Connection::open(*display);
    ASSERT_TRUE(connection);
    const quint32 extentsAtom = connection->atom("_NET_FRAME_EXTENTS");
    QList<quint32> shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            shown = connection->cardinals(quint32(window.winId()), extentsAtom);
            return shown.size() == 4;
        },
        10s));
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    EXPECT_EQ(frames.nativeExtents(), QMargins(int(shown[0]), int(shown[2]), int(shown[1]), int(shown[3])));
    EXPECT_GT(shown[2], 0u) << "a title bar";
}

} // namespace
