// Where the coordinator puts its panels on a desk of two monitors: toasts on the screen
// of the active window, and panels whose screen has gone back on the pointer's.
#include "AppModelHarness.h"

#include "Application/PanelCoordinator.h"
#include "Application/PresenceWindows.h"
#include "Persistence/UserDefaults.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Onboarding/OnboardingPanel.h"
#include "UI/ToastPanel.h"

#include <QTest>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

const QRect leftScreen(0, 0, 1600, 1000);
const QRect leftAvailable(0, 30, 1600, 970);
const QRect rightScreen(1600, 0, 1280, 800);

class PanelPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
        layout.screens = {{leftScreen, leftAvailable, 1}, {rightScreen, rightScreen, 1}};
        layout.pointer = QPoint(100, 100);
        coordinator.setScreenLayoutSource([this] { return layout; });
    }
    void TearDown() override { UserDefaults::remove(PanelCoordinator::historyPanelFrameName); }

    testing::AppModelHarness harness;
    PanelCoordinator coordinator{
        *harness.model, PanelCoordinator::Platform{harness.workspace, harness.keystrokes, harness.trust}};
    ScreenLayout layout;
};

TEST_F(PanelPlacementTest, AToastAppearsOnTheScreenOfTheActiveWindowElseOnThePointers) {
    const RunningApplication editor = testing::testApplication(0x400001, 4242, QStringLiteral("Editor"));
    harness.workspace.frontmost = editor;
    harness.workspace.windowFrames.insert(editor.window, QRect(2000, 200, 800, 500));

    // The pointer rests on the left monitor; the user types on the right one.
    ToastPanel* toast = coordinator.presentToast(QStringLiteral("Copied"), QStringLiteral("checkmark"),
                                                 ToastPresentationStyle::standard);
    EXPECT_EQ(toast->pos(), QPoint(1600 + 1280 / 2 - 150, rightScreen.top() + 48));

    harness.workspace.frontmost.reset();
    toast = coordinator.presentToast(QStringLiteral("Copied"), QStringLiteral("checkmark"),
                                     ToastPresentationStyle::standard);
    EXPECT_EQ(toast->pos(), QPoint(800 - 150, leftAvailable.top() + 48));
}

TEST_F(PanelPlacementTest, APlaceOnAScreenThatHasGoneIsDroppedAtTheNextPresentation) {
    const QPoint centredOnLeft(leftAvailable.x() + (leftAvailable.width() - 920) / 2,
                               leftAvailable.y() + (leftAvailable.height() - 600) / 2);

    // The library, moved to the right monitor and closed there.
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    HistoryPanel* library = coordinator.historyPanel();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->pos(), centredOnLeft);
    library->move(2000, 100);
    QTest::qWait(50);
    coordinator.dismissHistoryAndRestoreFocus();
    EXPECT_EQ(UserDefaults::value(PanelCoordinator::historyPanelFrameName).toRect().topLeft(),
              QPoint(2000, 100));

    // The right monitor is switched off; the window manager left a strip of the panel on
    // the left one. The next presentation centres it on the pointer's screen and forgets
    // the frame.
    layout.screens.removeLast();
    library->move(1508, 100);
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    EXPECT_EQ(library->pos(), centredOnLeft);
    EXPECT_NE(UserDefaults::value(PanelCoordinator::historyPanelFrameName).toRect().topLeft(),
              QPoint(2000, 100));
    coordinator.dismissHistoryAndRestoreFocus();

    // The tutorial too.
    layout.screens.append({rightScreen, rightScreen, 1});
    coordinator.showOnboarding(true, nullptr);
    OnboardingPanel* tutorial = coordinator.onboardingPanel();
    ASSERT_NE(tutorial, nullptr);
    tutorial->move(2000, 100);
    QTest::qWait(50);
    coordinator.closeOnboarding(false);
    coordinator.showOnboarding(false, harness.model->onboardingSession());
    EXPECT_EQ(tutorial->pos(), QPoint(2000, 100)) << "a place still on a screen is kept";
    coordinator.closeOnboarding(false);
    layout.screens.removeLast();
    coordinator.showOnboarding(false, harness.model->onboardingSession());
    EXPECT_EQ(tutorial->pos(), layout.centredOnPointerScreen(tutorial->size()));
    coordinator.closeOnboarding(false);
}

TEST_F(PanelPlacementTest, ARememberedFrameMostlyOffEveryScreenIsNotRestored) {
    layout.screens.removeLast();
    UserDefaults::setValue(PanelCoordinator::historyPanelFrameName, QRect(1508, 100, 920, 600));
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    EXPECT_EQ(coordinator.historyPanel()->geometry(),
              QRect(*layout.centredOnPointerScreen(QSize(920, 600)), QSize(920, 600)));
    coordinator.dismissHistoryAndRestoreFocus();
}

} // namespace
} // namespace corvalo
