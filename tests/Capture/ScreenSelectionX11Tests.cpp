// The selection overlay on a real X display: the drag, the areas too small to count,
// and Escape taken from the application that has the focus, with xdotool as the user
// and the tests' window peer as that application.
#include "Capture/ScreenCaptureService.h"
#include "Capture/ScreenSelectionController.h"
#include "Platform/X11EscapeKeyGrab.h"
#include "Platform/X11ScreenGrabber.h"

#include "PeerProcess.h"

#include <QApplication>
#include <QCursor>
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

class ScreenSelectionX11 : public ::testing::Test {
protected:
    void SetUp() override {
        xdotool({"mousemove", "700", "500"});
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

    // Presses a key in whichever window has the focus.
    void press(const QString& keys) { xdotool({"key", keys}); }

    X11EscapeKeyGrab escapeGrab;
    X11ScreenGrabber screens;
    ScreenSelectionController controller{escapeGrab, screens};
    QList<ScreenSelecting::Outcome> outcomes;
    std::unique_ptr<PeerProcess> peer;
};

TEST_F(ScreenSelectionX11, ADragSelectsTheAreaAsTheScreenShowedIt) {
    const QImage before = screens.grab(0, QRect(QPoint(0, 0), screens.displays().first().frame.size()));
    begin();
    ASSERT_EQ(controller.views().size(), screens.displays().size());
    EXPECT_EQ(controller.views().first()->instruction(), QStringLiteral("Drag to select an area"));
    EXPECT_TRUE(escapeGrab.isRunning());

    drag({100, 100}, {500, 400});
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
    begin();
    xdotool({"mousemove", "200", "200", "click", "1"});
    drag({300, 300}, {303, 450});
    processEventsFor(200ms);
    EXPECT_TRUE(outcomes.isEmpty());
    EXPECT_FALSE(controller.views().isEmpty());

    drag({300, 300}, {340, 330});
    ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }));
    ASSERT_TRUE(outcomes.first().ok());
    EXPECT_EQ(outcomes.first()->rect, QRect(300, 300, 40, 30));
}

TEST_F(ScreenSelectionX11, EscapeFromTheFocusedApplicationCancelsAndNeverReachesIt) {
    for (const QString& escape :
         {QStringLiteral("Escape"), QStringLiteral("shift+Escape"), QStringLiteral("ctrl+alt+Escape")}) {
        outcomes.clear();
        begin();
        // Other keys still reach the application.
        press(QStringLiteral("a"));
        ASSERT_TRUE(peer->waitForLine(QStringLiteral("key A"))) << qPrintable(escape);
        press(escape);
        ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); })) << qPrintable(escape);
        ASSERT_FALSE(outcomes.first().ok());
        EXPECT_EQ(outcomes.first().error(), ScreenCaptureError::cancelled);
        EXPECT_TRUE(controller.views().isEmpty());
        // Escape belongs to the application again: the next press reaches it, and the
        // cancelling press never did.
        press(QStringLiteral("Escape"));
        const auto next = peer->waitForLine(QStringLiteral("key "));
        ASSERT_TRUE(next) << qPrintable(escape);
        EXPECT_EQ(*next, QStringLiteral("key Esc")) << qPrintable(escape);
    }
}

TEST_F(ScreenSelectionX11, ANewSelectionReplacesTheOneUpWithoutItsCompletion) {
    int firstCalls = 0;
    controller.begin({QStringLiteral("first"), std::nullopt, std::nullopt},
                     [&](const ScreenSelecting::Outcome&) { ++firstCalls; });
    begin();
    EXPECT_EQ(controller.views().first()->instruction(), QStringLiteral("Drag to select an area"));
    press(QStringLiteral("Escape"));
    press(QStringLiteral("Escape"));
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
    begin();
    drag({150, 180}, {350, 280});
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
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([&] { return !calls.isEmpty(); }));
    processEventsFor(100ms);
    EXPECT_EQ(calls, QStringList{QStringLiteral("second")});

    // One stop gives Escape back: no second grab was left behind.
    grab.stop();
    grab.stop();
    press(QStringLiteral("Escape"));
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
    press(QStringLiteral("Escape"));
    const auto line = peer->waitForLine(QStringLiteral("key "));
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, QStringLiteral("key Esc"));
}

} // namespace
} // namespace corvalo
