// The rounded translucent panels on a desktop without a compositing manager (Xvfb with
// openbox): cut to their card, so that the window behind shows at their corners instead
// of black.
#include "AppModelHarness.h"
#include "ManualScheduling.h"

#include "Application/PanelCoordinator.h"
#include "Application/PresenceWindows.h"
#include "Platform/X11ApplicationWorkspace.h"
#include "UI/Capture/CaptureActionPanel.h"
#include "UI/ToastPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

class RoundedPanelShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
        // A plain red window under the panels, over most of the screen (a window the size
        // of the screen would count as full-screen and be raised above them).
        QPalette red;
        red.setColor(QPalette::Window, Qt::red);
        backdrop.setPalette(red);
        backdrop.setAutoFillBackground(true);
        backdrop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
        backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, -10, -10));
        backdrop.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    }

    // The screen's pixel at a point of the window.
    static QColor pixelOf(const QWidget* window, QPoint point) {
        QTest::qWait(300); // drawn and stacked by the window manager
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return screen.pixelColor(window->mapToGlobal(point));
    }

    testing::AppModelHarness harness;
    X11ApplicationWorkspace workspace;
    // Stands still: a toast stays however long a loaded machine takes to draw and grab it.
    testing::ManualScheduling toastClock;
    PanelCoordinator coordinator{*harness.model, PanelCoordinator::Platform{workspace, harness.keystrokes,
                                                                            harness.trust, &toastClock}};
    QWidget backdrop;
};

TEST_F(RoundedPanelShapeTest, WithoutACompositorAToastShowsOnlyItsRoundedCard) {
    ASSERT_FALSE(workspace.hasCompositingManager());
    ToastPanel* toast = coordinator.presentToast(QStringLiteral("Copied"), QStringLiteral("checkmark"),
                                                 ToastPresentationStyle::emphasized);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast));
    EXPECT_FALSE(toast->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(toast->mask().contains(toast->rect().center()));
    EXPECT_EQ(pixelOf(toast, QPoint(1, 1)), QColor(Qt::red)) << "the corner shows what is behind it";
    EXPECT_EQ(pixelOf(toast, QPoint(toast->width() - 2, toast->height() - 2)), QColor(Qt::red));
    EXPECT_NE(pixelOf(toast, QPoint(20, toast->height() / 2)), QColor(Qt::red));
}

TEST_F(RoundedPanelShapeTest, WithoutACompositorTheCapturePanelShowsOnlyItsRoundedCard) {
    const ScreenshotCapturePayload captured = testing::whiteScreenshot(QRect(100, 100, 640, 480));
    harness.model->setPanelCoordinator(&coordinator);
    coordinator.showCaptureActions(captured,
                                   *harness.model->screenshotStore().add(captured.pngData(), 640, 480));
    CaptureActionPanel* panel = coordinator.capturePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // Its card sits 8 pixels inside the window.
    EXPECT_FALSE(panel->mask().contains(QPoint(4, panel->height() / 2)));
    EXPECT_EQ(pixelOf(panel, QPoint(4, panel->height() / 2)), QColor(Qt::red));
    EXPECT_EQ(pixelOf(panel, QPoint(10, 10)), QColor(Qt::red)) << "outside the rounded corner";
    EXPECT_NE(pixelOf(panel, QPoint(40, panel->height() / 2)), QColor(Qt::red));
    coordinator.closeCapturePanel();
    harness.model->setPanelCoordinator(nullptr);
}

TEST_F(RoundedPanelShapeTest, WithACompositorTheWindowStaysWholeAndTranslucent) {
    harness.workspace.compositing = true;
    PanelCoordinator composited{
        *harness.model,
        PanelCoordinator::Platform{harness.workspace, harness.keystrokes, harness.trust, &toastClock}};
    ToastPanel* toast = composited.presentToast(QStringLiteral("Copied"), QStringLiteral("checkmark"),
                                                ToastPresentationStyle::standard);
    EXPECT_TRUE(toast->mask().isEmpty());
    EXPECT_TRUE(toast->testAttribute(Qt::WA_TranslucentBackground));
}

} // namespace
} // namespace corvalo
