// The selection overlay on a real X display: the drag, the areas too small to count,
// and Escape taken from the application that has the focus, with xdotool as the user
// and the tests' window peer as that application.
#include "Capture/CaptureGeometry.h"
#include "Capture/FrozenScreens.h"
#include "Capture/ScreenCaptureService.h"
#include "Capture/ScreenSelectionController.h"
#include "Platform/X11EscapeKeyGrab.h"
#include "Platform/X11ScreenGrabber.h"
#include "Platform/X11WindowPixelPlacing.h"
#include "support/PatternedScreens.h"

#include "PeerProcess.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::PeerProcess;
using testing::processEventsFor;
using testing::runToEnd;
using testing::waitUntil;
using namespace std::chrono_literals;

const QString windowPeer = QStringLiteral(CORVALO_WINDOW_PEER);

void xdotool(const QStringList& arguments) {
    ASSERT_TRUE(runToEnd(QStringLiteral("xdotool"), arguments)) << qPrintable(arguments.join(u' '));
}

using testing::patternedScreen;

// A mouse event as the view gets it: the position in the view's own points, and the
// global position as the windowing system reports it, in the points of the screen
// under the pointer.
void sendMouse(QWidget* view, QEvent::Type type, const QPointF& position, const QPointF& global) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, position, global, Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}

TEST(ScreenSelectionAcrossScales, ADragCrossingScreensSelectsThePointsDraggedOver) {
    // 1600 × 1000 pixels at scale 1, and 1280 × 800 pixels at scale 2 to their right: the
    // second screen is 640 × 400 points from x = 1600.
    const CaptureDisplay left{1, QRect(0, 0, 1600, 1000), 1.0};
    const CaptureDisplay right{2, QRect(1600, 0, 640, 400), 2.0};
    FrozenScreens desk({{left, patternedScreen({1600, 1000})}, {right, patternedScreen({1280, 800})}});
    X11EscapeKeyGrab escapeGrab;
    X11WindowPixelPlacing placing;
    ScreenSelectionController controller{escapeGrab, desk, placing};

    struct Event {
        QEvent::Type type;
        qsizetype view; // the view the event is delivered to (the one holding the pointer)
        QPointF position;
        QPointF global;
    };
    struct Case {
        const char* name;
        QList<Event> events;
        QRect selected;
        QSize pixels;
    };
    const Case cases[] = {
        // From (1300, 500) on the left to the right screen's pixel (2000, 700): the drag is
        // kept on the left screen, down to y = 700.
        {"left to right",
         {{QEvent::MouseButtonPress, 0, {1300, 500}, {1300, 500}},
          {QEvent::MouseMove, 0, {2000, 700}, {1800, 350}},
          {QEvent::MouseButtonRelease, 0, {2000, 700}, {1800, 350}}},
         QRect(1300, 500, 300, 200),
         QSize(300, 200)},
        // From the right screen's pixel (2201, 201), half a point into (300, 100), to the
        // left screen's pixel (1400, 500): the drag is kept on the right screen, whose
        // points the left screen's pixel (1400, 500) stands at (-100, 250).
        {"right to left, from half a point",
         {{QEvent::MouseButtonPress, 1, {300.5, 100.5}, {1900.5, 100.5}},
          {QEvent::MouseMove, 1, {-100, 250}, {1400, 500}},
          {QEvent::MouseButtonRelease, 1, {-100, 250}, {1400, 500}}},
         QRect(1600, 100, 301, 150),
         QSize(602, 300)},
        // The same drag, while the pointer is held by the left screen's view.
        {"right to left, events on the left view",
         {{QEvent::MouseButtonPress, 0, {2201, 201}, {1900.5, 100.5}},
          {QEvent::MouseMove, 0, {1400, 500}, {1400, 500}},
          {QEvent::MouseButtonRelease, 0, {1400, 500}, {1400, 500}}},
         QRect(1600, 100, 301, 150),
         QSize(602, 300)},
    };
    for (const Case& c : cases) {
        QList<ScreenSelecting::Outcome> outcomes;
        controller.begin({QStringLiteral("Drag to select an area"), std::nullopt, std::nullopt},
                         [&](const ScreenSelecting::Outcome& outcome) { outcomes.append(outcome); });
        ASSERT_TRUE(waitUntil([&] { return controller.views().size() == 2; })) << c.name;
        const QList<ScreenSelectionView*> views = controller.views();
        for (const Event& event : c.events) {
            sendMouse(views.at(event.view), event.type, event.position, event.global);
            if (event.type == QEvent::MouseMove) {
                // What the overlay draws while the drag is under way.
                const ScreenSelectionView* dragged = views.at(c.selected.x() < 1600 ? 0 : 1);
                const QPointF origin = dragged == views.at(0) ? QPointF(0, 0) : QPointF(1600, 0);
                EXPECT_EQ(roundedOutward(dragged->drag().selectionRect().translated(origin)), c.selected)
                    << c.name;
            }
        }
        ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); })) << c.name;
        ASSERT_TRUE(outcomes.first().ok()) << c.name;
        EXPECT_EQ(outcomes.first()->rect, c.selected) << c.name;

        auto capture =
            ScreenCaptureService::capture(QRectF(outcomes.first()->rect), *outcomes.first()->screens);
        capture.waitForFinished();
        ASSERT_TRUE(capture.result().ok()) << c.name;
        EXPECT_EQ(capture.result()->sourceRect(), c.selected) << c.name;
        const QImage image = capture.result()->image();
        ASSERT_EQ(image.size(), c.pixels) << c.name;
        // The first pixel is the selection's top-left pixel on its screen.
        const qreal scale = c.selected.x() < 1600 ? 1.0 : 2.0;
        const QPoint firstPixel((c.selected.x() % 1600) * scale, c.selected.y() * scale);
        EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(patternedScreen({1600, 1000}).pixel(firstPixel)))
            << c.name;
    }
}

class ScreenSelectionX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "700", "500"}));
        // Out of the way of the areas dragged below, whose pixels must not change.
        peer = std::make_unique<PeerProcess>(windowPeer, QStringList{"--position", "900,600"});
        ASSERT_TRUE(peer->waitForLine(QStringLiteral("ready ")));
        processEventsFor(200ms);
    }
    void TearDown() override { runToEnd(QStringLiteral("xdotool"), {"keyup", "shift", "ctrl", "Escape"}); }

    void begin() {
        controller.begin({QStringLiteral("Drag to select an area"), std::nullopt, std::nullopt},
                         [this](const ScreenSelecting::Outcome& outcome) { outcomes.append(outcome); });
        // The overlay is up once its windows are on screen and hold the pointer.
        ASSERT_TRUE(waitUntil([&] {
            const auto views = controller.views();
            return !views.isEmpty() && views.first()->windowHandle() != nullptr &&
                   views.first()->windowHandle()->isExposed();
        }));
        processEventsFor(150ms);
    }

    void drag(const QPoint& from, const QPoint& to) {
        const QPoint middle = (from + to) / 2;
        xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
                 "mousemove", QString::number(middle.x()), QString::number(middle.y()), "mousemove",
                 QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
    }

    // Presses a key in whichever window has the focus. A run of xdotool that fails or does
    // not end stops the test (each call is wrapped in ASSERT_NO_FATAL_FAILURE): the waits
    // after it would only add up past the test's time limit.
    void press(const QString& keys) { xdotool({"key", keys}); }

    X11EscapeKeyGrab escapeGrab;
    X11ScreenGrabber screens;
    X11WindowPixelPlacing placing;
    ScreenSelectionController controller{escapeGrab, screens, placing};
    QList<ScreenSelecting::Outcome> outcomes;
    std::unique_ptr<PeerProcess> peer;
};

TEST_F(ScreenSelectionX11, ADragSelectsTheAreaAsTheScreenShowedIt) {
    const QImage before = screens.grab(0, QRect(QPoint(0, 0), screens.displays().first().frame.size()));
    ASSERT_NO_FATAL_FAILURE(begin());
    ASSERT_EQ(controller.views().size(), screens.displays().size());
    EXPECT_EQ(controller.views().first()->instruction(), QStringLiteral("Drag to select an area"));
    EXPECT_TRUE(escapeGrab.isRunning());

    ASSERT_NO_FATAL_FAILURE(drag({100, 100}, {500, 400}));
    ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }));
    ASSERT_TRUE(outcomes.first().ok());
    const ScreenSelectionResult chosen = *outcomes.first();
    EXPECT_EQ(chosen.rect, QRect(100, 100, 400, 300));
    EXPECT_TRUE(controller.views().isEmpty());
    EXPECT_FALSE(escapeGrab.isRunning());

    auto capture = ScreenCaptureService::capture(QRectF(chosen.rect), *chosen.screens);
    capture.waitForFinished();
    ASSERT_TRUE(capture.result().ok());
    const QImage image = capture.result()->image();
    EXPECT_EQ(image.size(), QSize(400, 300));
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32),
              before.copy(100, 100, 400, 300).convertToFormat(QImage::Format_RGB32));
}

TEST_F(ScreenSelectionX11, AClickOrANarrowDragKeepsTheOverlayUp) {
    ASSERT_NO_FATAL_FAILURE(begin());
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "200", "200", "click", "1"}));
    ASSERT_NO_FATAL_FAILURE(drag({300, 300}, {303, 450}));
    processEventsFor(200ms);
    EXPECT_TRUE(outcomes.isEmpty());
    EXPECT_FALSE(controller.views().isEmpty());

    ASSERT_NO_FATAL_FAILURE(drag({300, 300}, {340, 330}));
    ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }));
    ASSERT_TRUE(outcomes.first().ok());
    EXPECT_EQ(outcomes.first()->rect, QRect(300, 300, 40, 30));
}

TEST_F(ScreenSelectionX11, EscapeFromTheFocusedApplicationCancelsAndNeverReachesIt) {
    for (const QString& escape :
         {QStringLiteral("Escape"), QStringLiteral("shift+Escape"), QStringLiteral("ctrl+alt+Escape")}) {
        outcomes.clear();
        ASSERT_NO_FATAL_FAILURE(begin());
        // Other keys still reach the application.
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("a")));
        ASSERT_TRUE(peer->waitForLine(QStringLiteral("key A"))) << qPrintable(escape);
        ASSERT_NO_FATAL_FAILURE(press(escape));
        ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); })) << qPrintable(escape);
        ASSERT_FALSE(outcomes.first().ok());
        EXPECT_EQ(outcomes.first().error(), ScreenCaptureError::cancelled);
        EXPECT_TRUE(controller.views().isEmpty());
        // Escape belongs to the application again: the next press reaches it, and the
        // cancelling press never did.
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
        const auto next = peer->waitForLine(QStringLiteral("key "));
        ASSERT_TRUE(next) << qPrintable(escape);
        EXPECT_EQ(*next, QStringLiteral("key Esc")) << qPrintable(escape);
    }
}

TEST_F(ScreenSelectionX11, ANewSelectionReplacesTheOneUpWithoutItsCompletion) {
    int firstCalls = 0;
    controller.begin({QStringLiteral("first"), std::nullopt, std::nullopt},
                     [&](const ScreenSelecting::Outcome&) { ++firstCalls; });
    ASSERT_NO_FATAL_FAILURE(begin());
    EXPECT_EQ(controller.views().first()->instruction(), QStringLiteral("Drag to select an area"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }));
    processEventsFor(100ms);
    EXPECT_EQ(outcomes.size(), 1);
    EXPECT_EQ(firstCalls, 0);
}

TEST_F(ScreenSelectionX11, AWindowOfTheProgramThatJustClosedIsNotInTheFrozenScreen) {
    // A panel of the program over the application, put away as the capture starts (the
    // library's capture button): the application below must have repainted before the
    // screen is frozen, or the capture shows what was left of the panel.
    QString text;
    for (int line = 0; line < 20; ++line) {
        text += QStringLiteral("%1 The quick brown fox jumps over the lazy dog\n").arg(line);
    }
    peer = std::make_unique<PeerProcess>(
        windowPeer,
        QStringList{QStringLiteral("--text"), text, QStringLiteral("--position"), QStringLiteral("100,100")});
    ASSERT_TRUE(peer->waitForLine(QStringLiteral("ready ")));
    processEventsFor(300ms);
    QWidget panel(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    panel.setAutoFillBackground(true);
    panel.setPalette(QPalette(Qt::red));
    panel.setGeometry(150, 180, 200, 100);
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return panel.windowHandle()->isExposed(); }));
    processEventsFor(200ms);

    panel.hide();
    ASSERT_NO_FATAL_FAILURE(begin());
    ASSERT_NO_FATAL_FAILURE(drag({150, 180}, {350, 280}));
    ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }));
    ASSERT_TRUE(outcomes.first().ok());
    auto capture = ScreenCaptureService::capture(QRectF(outcomes.first()->rect), *outcomes.first()->screens);
    capture.waitForFinished();
    ASSERT_TRUE(capture.result().ok());
    const QImage captured = capture.result()->image().convertToFormat(QImage::Format_RGB32);
    processEventsFor(300ms);
    const QImage now = screens.grab(0, outcomes.first()->rect).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(captured.size(), now.size());
    int differing = 0;
    for (int y = 0; y < captured.height(); ++y) {
        for (int x = 0; x < captured.width(); ++x) {
            differing += captured.pixel(x, y) != now.pixel(x, y) ? 1 : 0;
        }
    }
    // The text cursor may have blinked meanwhile; nothing else differs.
    EXPECT_LT(differing, 60);
}

TEST_F(ScreenSelectionX11, StartingTheEscapeGrabAgainReplacesItsCallback) {
    X11EscapeKeyGrab grab;
    grab.stop();
    EXPECT_FALSE(grab.isRunning());
    QStringList calls;
    ASSERT_TRUE(grab.start([&] { calls.append(QStringLiteral("first")); }));
    ASSERT_TRUE(grab.start([&] { calls.append(QStringLiteral("second")); }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !calls.isEmpty(); }));
    processEventsFor(100ms);
    EXPECT_EQ(calls, QStringList{QStringLiteral("second")});

    // One stop gives Escape back: no second grab was left behind.
    grab.stop();
    grab.stop();
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    const auto line = peer->waitForLine(QStringLiteral("key "));
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, QStringLiteral("key Esc"));
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(ScreenSelectionX11, TheEscapeGrabEndsWithItsOwner) {
    {
        X11EscapeKeyGrab grab;
        ASSERT_TRUE(grab.start([] {}));
    }
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    const auto line = peer->waitForLine(QStringLiteral("key "));
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, QStringLiteral("key Esc"));
}

} // namespace
} // namespace corvalo
