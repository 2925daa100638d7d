// The frame a real window manager draws, learnt from it as the event loop runs.
#include "Platform/X11WindowFrameExtents.h"

#include "Application/PrivateDesktop.h"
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

// A window manager that starts after the program, is replaced, or ends: the frame is
// learnt afresh from each (and none while none runs); one that never answers the request
// for an unmapped window (fluxbox) is taken at the frame it gave a window of the program.
TEST(X11WindowFrameExtents, FollowsTheWindowManagerThatRunsNow) {
    std::optional<corvalo::testing::PrivateDesktop> desktop;
    desktop.emplace(QSize(1280, 800), corvalo::testing::WindowManager::openbox(), false);
    ASSERT_TRUE(desktop->isReady());
    const QByteArray privateDisplay = qgetenv("DISPLAY");
    X11WindowFrameExtents frames(privateDisplay);
    corvalo::testing::processEventsFor(200ms);
    EXPECT_EQ(frames.nativeExtents(), QMargins()) << "no window manager, no frame";

    ASSERT_TRUE(desktop->startWindowManager());
    ASSERT_TRUE(waitUntil([&] { return frames.nativeExtents().value_or(QMargins()).top() > 0; }, 20s))
        << "openbox, started after, tells its frame";
    const QMargins openbox = *frames.nativeExtents();

    const QMargins seen(1, 20, 1, 1);
    frames.noteFramedWindow(seen);
    EXPECT_EQ(frames.nativeExtents(), openbox) << "what the window manager told comes first";

    ASSERT_TRUE(desktop->replaceWindowManager(corvalo::testing::WindowManager::fluxbox()));
    ASSERT_TRUE(waitUntil([&] { return !frames.nativeExtents().has_value(); }, 20s))
        << "openbox's frame is forgotten once fluxbox runs";
    frames.noteFramedWindow(seen);
    EXPECT_EQ(frames.nativeExtents(), seen) << "fluxbox does not tell: the frame it gave a window";

    desktop->stopWindowManager();
    EXPECT_TRUE(waitUntil([&] { return frames.nativeExtents() == QMargins(); }, 20s))
        << "no window manager any more, no frame";
}

} // namespace
