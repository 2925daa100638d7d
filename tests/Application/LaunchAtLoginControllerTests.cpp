#include "Application/LaunchAtLoginController.h"

#include "Platform/XdgAutostartLaunchAtLoginService.h"
#include "support/TemporaryHome.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// A login-item service whose status and failures the test sets.
class ScriptedLoginItemService final : public LaunchAtLoginServicing {
public:
    int statusValue = notRegisteredValue;
    // What the status becomes after a successful call.
    int statusAfterRegister = enabledValue;
    int statusAfterUnregister = notRegisteredValue;
    std::optional<QString> failure;
    int registerCalls = 0;
    int unregisterCalls = 0;
    int openCalls = 0;

    int status() const override { return statusValue; }
    Expected<void, QString> registerLoginItem() override {
        ++registerCalls;
        return outcome(statusAfterRegister);
    }
    Expected<void, QString> unregisterLoginItem() override {
        ++unregisterCalls;
        return outcome(statusAfterUnregister);
    }
    void openLoginItemsSettings() override { ++openCalls; }

private:
    Expected<void, QString> outcome(int statusOnSuccess) {
        if (failure) {
            return *failure;
        }
        statusValue = statusOnSuccess;
        return {};
    }
};

struct Fixture {
    ScriptedLoginItemService* service;
    std::unique_ptr<LaunchAtLoginController> controller;
};

Fixture make(int initialStatus) {
    auto service = std::make_unique<ScriptedLoginItemService>();
    service->statusValue = initialStatus;
    ScriptedLoginItemService* observed = service.get();
    return {observed, std::make_unique<LaunchAtLoginController>(std::move(service))};
}

TEST(LaunchAtLoginController, MapsTheServiceStatusAndWhetherItCountsAsRequested) {
    const std::vector<std::tuple<int, LaunchAtLoginStatus, bool>> cases{
        {0, LaunchAtLoginStatus::notRegistered, false},   {1, LaunchAtLoginStatus::enabled, true},
        {2, LaunchAtLoginStatus::requiresApproval, true}, {3, LaunchAtLoginStatus::notFound, false},
        {4, LaunchAtLoginStatus::unavailable, false},     {-1, LaunchAtLoginStatus::unavailable, false},
    };
    for (const auto& [value, status, requested] : cases) {
        auto [service, controller] = make(value);
        EXPECT_EQ(controller->status(), status) << value;
        EXPECT_EQ(controller->isRequested(), requested) << value;
        EXPECT_FALSE(controller->lastErrorDescription().has_value());
    }
}

TEST(LaunchAtLoginController, SwitchingCallsTheServiceOnlyForARealChange) {
    auto [service, controller] = make(LaunchAtLoginServicing::notRegisteredValue);
    QSignalSpy statusChanges(controller.get(), &LaunchAtLoginController::statusChanged);

    controller->setRequested(false);
    EXPECT_EQ(service->unregisterCalls, 0);

    controller->setRequested(true);
    EXPECT_EQ(service->registerCalls, 1);
    EXPECT_EQ(controller->status(), LaunchAtLoginStatus::enabled);
    ASSERT_EQ(statusChanges.count(), 1);
    EXPECT_EQ(statusChanges.at(0).at(0).value<LaunchAtLoginStatus>(), LaunchAtLoginStatus::enabled);

    controller->setRequested(true);
    EXPECT_EQ(service->registerCalls, 1);

    controller->setRequested(false);
    EXPECT_EQ(service->unregisterCalls, 1);
    EXPECT_EQ(controller->status(), LaunchAtLoginStatus::notRegistered);
}

TEST(LaunchAtLoginController, AwaitingApprovalCountsAsOnWithoutAnError) {
    auto [service, controller] = make(LaunchAtLoginServicing::notRegisteredValue);
    service->statusAfterRegister = LaunchAtLoginServicing::requiresApprovalValue;
    controller->setRequested(true);

    EXPECT_EQ(controller->status(), LaunchAtLoginStatus::requiresApproval);
    EXPECT_TRUE(controller->isRequested());
    EXPECT_FALSE(controller->lastErrorDescription().has_value());
}

TEST(LaunchAtLoginController, AFailureKeepsItsTextUntilTheNextChangeOrRefresh) {
    auto [service, controller] = make(LaunchAtLoginServicing::notRegisteredValue);
    service->failure = QStringLiteral("/home/u/.config/autostart: Permission denied");
    controller->setRequested(true);

    EXPECT_EQ(controller->lastErrorDescription(), service->failure);
    EXPECT_EQ(controller->status(), LaunchAtLoginStatus::notRegistered) << "the status is read again";

    controller->setRequested(false);
    EXPECT_EQ(service->unregisterCalls, 0) << "already off";
    EXPECT_EQ(controller->lastErrorDescription(), service->failure) << "a no-op keeps the text";

    controller->refresh();
    EXPECT_FALSE(controller->lastErrorDescription().has_value());

    controller->setRequested(true);
    ASSERT_TRUE(controller->lastErrorDescription().has_value());
    service->failure.reset();
    controller->setRequested(true);
    EXPECT_FALSE(controller->lastErrorDescription().has_value()) << "a new attempt clears the old text";
    EXPECT_EQ(controller->status(), LaunchAtLoginStatus::enabled);
}

TEST(LaunchAtLoginController, AnUnknownStatusDisablesChanges) {
    auto [service, controller] = make(7);
    controller->setRequested(true);
    controller->setRequested(false);
    EXPECT_EQ(service->registerCalls + service->unregisterCalls, 0);
    EXPECT_FALSE(controller->lastErrorDescription().has_value());
}

TEST(LaunchAtLoginController, RefreshReadsChangesMadeOutsideTheProgram) {
    auto [service, controller] = make(LaunchAtLoginServicing::enabledValue);
    service->statusValue = LaunchAtLoginServicing::notFoundValue;
    EXPECT_EQ(controller->status(), LaunchAtLoginStatus::enabled) << "a snapshot until refreshed";
    controller->refresh();
    EXPECT_EQ(controller->status(), LaunchAtLoginStatus::notFound);

    controller->openLoginItemsSettings();
    EXPECT_EQ(service->openCalls, 1);
}

TEST(LaunchAtLoginController, TheSwitchWritesAndRemovesTheAutostartEntry) {
    corvalo::testing::TemporaryHome home;
    LaunchAtLoginController controller(std::make_unique<XdgAutostartLaunchAtLoginService>());
    ASSERT_EQ(controller.status(), LaunchAtLoginStatus::notRegistered);

    controller.setRequested(true);
    EXPECT_EQ(controller.status(), LaunchAtLoginStatus::enabled);
    EXPECT_TRUE(QFile::exists(XdgAutostartLaunchAtLoginService::autostartFilePath()));

    controller.setRequested(false);
    EXPECT_EQ(controller.status(), LaunchAtLoginStatus::notRegistered);
    EXPECT_FALSE(QFile::exists(XdgAutostartLaunchAtLoginService::autostartFilePath()));
}

} // namespace
} // namespace corvalo
