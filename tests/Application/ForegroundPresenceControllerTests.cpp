// The switch between tray-only and regular presence as the program's windows come
// and go.
#include "PresenceLogLines.h"

#include "Application/ForegroundPresenceController.h"
#include "Application/PresenceWindows.h"

#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace corvalo {
namespace {

class ForegroundPresenceControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
        controller.start();
        settle();
    }
    void TearDown() override {
        controller.stop();
        PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
    }

    // Lets every scheduled recount run.
    void settle() {
        QSignalSpy refreshed(&controller, &ForegroundPresenceController::refreshed);
        while (refreshed.wait(100)) {
        }
    }

    // A floating panel like the library or a toast.
    std::unique_ptr<QWidget> panel() {
        auto panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        PresenceWindows::configureTransientPanel(panel.get());
        panel->resize(200, 100);
        return panel;
    }

    ForegroundPresenceController controller;
};

TEST_F(ForegroundPresenceControllerTest, ATitledWindowMakesTheProgramRegularUntilItCloses) {
    auto floating = panel();
    floating->show();
    settle();
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(floating->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QWidget settings;
    settings.setObjectName(QStringLiteral("org.corvalo.SettingsWindow"));
    settings.setWindowTitle(QStringLiteral("Settings"));
    settings.show();
    settle();
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::regular);
    EXPECT_FALSE(floating->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        << "panels drop to the normal level";
    EXPECT_TRUE(floating->isVisible()) << "and stay on screen";

    settings.close();
    settle();
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(floating->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(floating->isVisible());
}

TEST_F(ForegroundPresenceControllerTest, PanelsAndBorderlessWindowsNeverChangeThePresence) {
    std::vector<std::unique_ptr<QWidget>> panels;
    for (int i = 0; i < 3; ++i) {
        panels.push_back(panel());
        panels.back()->show();
    }
    QWidget borderless(nullptr, Qt::FramelessWindowHint);
    borderless.show();
    settle();
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::accessory);
}

TEST_F(ForegroundPresenceControllerTest, TheTutorialAndTheAboutPanelCountEvenWithoutATitleBar) {
    for (const QString& identifier :
         {QStringLiteral("corvalo.onboarding"), QStringLiteral("corvalo.about")}) {
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setObjectName(identifier);
        window.show();
        settle();
        EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::regular) << identifier.toStdString();
        window.hide();
        settle();
        EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::accessory)
            << identifier.toStdString();
    }
}

TEST_F(ForegroundPresenceControllerTest, AFileDialogCountsOnlyWhileVisible) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setObjectName(QStringLiteral("corvalo.transient"));
    settle();
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::accessory);
    dialog.show();
    settle();
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::regular);
    dialog.hide();
    settle();
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::accessory);
}

TEST_F(ForegroundPresenceControllerTest, BecomingRegularBringsTheKeyWindowOrElseTheLastOneToTheFront) {
    QWidget first;
    first.setWindowTitle(QStringLiteral("First"));
    QWidget second;
    second.setWindowTitle(QStringLiteral("Second"));
    first.show();
    second.show();
    settle();
    ASSERT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::regular);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&second)) << "none was key: the last one comes to the front";
}

TEST_F(ForegroundPresenceControllerTest, EachRecountIsLoggedWithTheVisibleWindows) {
    testing::PresenceLogLines log;
    QWidget about(nullptr, Qt::Dialog);
    about.setObjectName(QStringLiteral("corvalo.about"));
    about.setWindowTitle(QStringLiteral("About Corvalo"));
    about.show();
    settle();
    ASSERT_FALSE(testing::PresenceLogLines::lines().isEmpty());
    EXPECT_TRUE(testing::PresenceLogLines::lines().last().contains(
        QStringLiteral("corvalo.about[About Corvalo]; user-facing: 1; policy: regular")))
        << testing::PresenceLogLines::lines().last().toStdString();
}

TEST_F(ForegroundPresenceControllerTest, PreparingForAPanelMakesARegularProgramWithoutWindowsAnAccessory) {
    auto floating = panel();
    floating->show();
    PresenceWindows::setActivationPolicy(ActivationPolicy::regular);
    PresenceWindows::applyPanelLevel(false, PresenceWindows::windows());
    ASSERT_FALSE(floating->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    PresenceWindows::prepareForTransientPresentation();
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(floating->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(floating->isVisible());

    // With a user-facing window open, nothing changes.
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Settings"));
    settings.show();
    settle();
    ASSERT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::regular);
    PresenceWindows::prepareForTransientPresentation();
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::regular);
}

TEST_F(ForegroundPresenceControllerTest, AnAnnouncedHiddenPanelAndAStopAreHonoured) {
    QSignalSpy refreshed(&controller, &ForegroundPresenceController::refreshed);
    auto floating = panel();
    PresenceWindows::announceWindowDidHide(floating.get());
    EXPECT_TRUE(refreshed.wait(1000));

    controller.stop();
    refreshed.clear();
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Settings"));
    settings.show();
    EXPECT_FALSE(refreshed.wait(300));
    EXPECT_EQ(PresenceWindows::activationPolicy(), ActivationPolicy::accessory);
}

} // namespace
} // namespace corvalo
