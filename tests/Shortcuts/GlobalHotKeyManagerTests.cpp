#include "Shortcuts/GlobalHotKeyManager.h"

#include "support/TestHotKeyGrabber.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using Status = HotKeyRegistrationStatus;
using Action = ShortcutAction;
using namespace corvalo::testing::hotkeys;

const ShortcutDescriptor controlShiftC = combo(VirtualKey::C, control | shift);
const ShortcutDescriptor controlShiftV = combo(VirtualKey::V, control | shift);
const ShortcutDescriptor controlShiftK = combo(VirtualKey::K, control | shift);

ShortcutMap with(std::initializer_list<std::pair<const Action, ShortcutDescriptor>> changes) {
    ShortcutMap shortcuts = ShortcutDescriptor::defaults();
    for (const auto& [action, combination] : changes) {
        shortcuts.insert_or_assign(action, combination);
    }
    return shortcuts;
}

struct RegistrationCase {
    const char* name;
    ShortcutMap shortcuts;
    QSet<ShortcutDescriptor> takenByOthers;
    HotKeyStatuses expected;
};

class GlobalHotKeyManagerTest : public ::testing::Test {
protected:
    corvalo::testing::TestHotKeyGrabber grabber;
};

TEST_F(GlobalHotKeyManagerTest, ClassifiesEveryActionAndGrabsOnlyWhatItMay) {
    const std::vector<RegistrationCase> cases{
        {"defaults, all free",
         ShortcutDescriptor::defaults(),
         {},
         {{Action::showClipboard, Status::registered()},
          {Action::pasteClipboard, Status::registered()},
          {Action::showSnippets, Status::registered()},
          {Action::captureScreenshot, Status::registered()},
          {Action::captureOCR, Status::registered()}}},
        // The first action that holds a shared combination keeps it.
        {"two actions share a combination",
         with({{Action::showSnippets, controlShiftV}}),
         {},
         {{Action::showClipboard, Status::registered()},
          {Action::pasteClipboard, Status::registered()},
          {Action::showSnippets, Status::duplicate()},
          {Action::captureScreenshot, Status::registered()},
          {Action::captureOCR, Status::registered()}}},
        {"all five share one combination",
         with({{Action::pasteClipboard, controlShiftC},
               {Action::showSnippets, controlShiftC},
               {Action::captureScreenshot, controlShiftC},
               {Action::captureOCR, controlShiftC}}),
         {},
         {{Action::showClipboard, Status::registered()},
          {Action::pasteClipboard, Status::duplicate()},
          {Action::showSnippets, Status::duplicate()},
          {Action::captureScreenshot, Status::duplicate()},
          {Action::captureOCR, Status::duplicate()}}},
        {"a shared reserved combination stays reserved for its first holder",
         with({{Action::captureScreenshot, combo(VirtualKey::Digit3, command | shift)},
               {Action::captureOCR, combo(VirtualKey::Digit3, command | shift)}}),
         {},
         {{Action::showClipboard, Status::registered()},
          {Action::pasteClipboard, Status::registered()},
          {Action::showSnippets, Status::registered()},
          {Action::captureScreenshot, Status::reserved()},
          {Action::captureOCR, Status::duplicate()}}},
        {"reserved combinations, and their near neighbours that are not",
         with({{Action::showClipboard, combo(VirtualKey::Space, command)},
               {Action::pasteClipboard, combo(VirtualKey::Space, control)},
               {Action::showSnippets, combo(VirtualKey::Digit5, command | shift)},
               {Action::captureScreenshot, combo(VirtualKey::Space, command | option)},
               {Action::captureOCR, combo(VirtualKey::Space, control | shift)}}),
         {},
         {{Action::showClipboard, Status::reserved()},
          {Action::pasteClipboard, Status::reserved()},
          {Action::showSnippets, Status::reserved()},
          {Action::captureScreenshot, Status::registered()},
          {Action::captureOCR, Status::registered()}}},
        {"a combination another client holds",
         ShortcutDescriptor::defaults(),
         {controlShiftC},
         {{Action::showClipboard, Status::conflict(HotKeyGrabbing::takenCode)},
          {Action::pasteClipboard, Status::registered()},
          {Action::showSnippets, Status::registered()},
          {Action::captureScreenshot, Status::registered()},
          {Action::captureOCR, Status::registered()}}},
        {"actions without a combination have no status",
         {{Action::pasteClipboard, controlShiftV}},
         {},
         {{Action::pasteClipboard, Status::registered()}}},
        {"nothing to register", {}, {}, {}},
    };
    for (const RegistrationCase& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        corvalo::testing::TestHotKeyGrabber desktop;
        desktop.takenByOthers = scenario.takenByOthers;
        GlobalHotKeyManager manager(desktop);

        EXPECT_EQ(manager.registerHotKeys(scenario.shortcuts, {}), scenario.expected);
        EXPECT_TRUE(desktop.isListening()) << "presses are listened for even with nothing registered";

        std::map<quint32, ShortcutDescriptor> expectedHeld;
        for (const auto& [action, status] : scenario.expected) {
            if (status == Status::registered()) {
                expectedHeld.emplace(GlobalHotKeyManager::identifier(action), scenario.shortcuts.at(action));
            }
            if (status == Status::reserved()) {
                EXPECT_FALSE(desktop.grabAttempts.contains(scenario.shortcuts.at(action)))
                    << "never offered to the desktop: " << rawValue(action).toStdString();
            }
        }
        EXPECT_EQ(desktop.held(), expectedHeld);
    }
}

TEST_F(GlobalHotKeyManagerTest, IdentifiersFollowTheActionsOrderAcrossRegistrations) {
    GlobalHotKeyManager manager(grabber);
    manager.registerHotKeys(ShortcutDescriptor::defaults(), {});
    manager.registerHotKeys(ShortcutDescriptor::defaults(), {});

    std::map<quint32, ShortcutDescriptor> expected;
    quint32 number = 1;
    for (Action action : allCases<Action>()) {
        expected.emplace(number++, ShortcutDescriptor::defaults().at(action));
    }
    EXPECT_EQ(grabber.held(), expected);
    EXPECT_EQ(grabber.startListeningCalls, 1);
}

TEST_F(GlobalHotKeyManagerTest, ARegistrationReplacesTheEarlierOneAsAWhole) {
    GlobalHotKeyManager manager(grabber);
    manager.registerHotKeys(ShortcutDescriptor::defaults(), {});
    const HotKeyStatuses statuses = manager.registerHotKeys({{Action::captureOCR, controlShiftK}}, {});

    EXPECT_EQ(statuses, (HotKeyStatuses{{Action::captureOCR, Status::registered()}}));
    EXPECT_EQ(grabber.held(), (std::map<quint32, ShortcutDescriptor>{{5, controlShiftK}}));
    EXPECT_EQ(manager.registeredActions(), QList<Action>{Action::captureOCR});
}

TEST_F(GlobalHotKeyManagerTest, ListeningThatFailsRefusesEveryGrabAndIsRetriedNextTime) {
    grabber.listeningFailure = HotKeyGrabbing::noDisplayCode;
    GlobalHotKeyManager manager(grabber);
    const HotKeyStatuses failed =
        manager.registerHotKeys(with({{Action::showSnippets, combo(VirtualKey::Space, control)}}), {});

    EXPECT_EQ(failed.at(Action::showClipboard), Status::conflict(HotKeyGrabbing::noDisplayCode));
    EXPECT_EQ(failed.at(Action::showSnippets), Status::reserved())
        << "reserved comes before the listening failure";
    EXPECT_TRUE(grabber.held().empty());
    EXPECT_TRUE(grabber.grabAttempts.isEmpty());

    grabber.listeningFailure = 0;
    const HotKeyStatuses retried = manager.registerHotKeys(ShortcutDescriptor::defaults(), {});
    EXPECT_EQ(retried.at(Action::showClipboard), Status::registered());
    EXPECT_EQ(grabber.startListeningCalls, 2);
}

TEST_F(GlobalHotKeyManagerTest, APressRunsTheHandlerOfItsActionOnly) {
    GlobalHotKeyManager manager(grabber);
    QList<Action> ran;
    HotKeyHandlers handlers;
    handlers[Action::showClipboard] = [&] { ran.append(Action::showClipboard); };
    handlers[Action::captureOCR] = [&] { ran.append(Action::captureOCR); };
    manager.registerHotKeys(ShortcutDescriptor::defaults(), handlers);
    QSignalSpy pressed(&manager, &GlobalHotKeyManager::hotKeyPressed);

    ASSERT_TRUE(grabber.press(ShortcutDescriptor::defaults().at(Action::captureOCR)));
    ASSERT_TRUE(grabber.press(ShortcutDescriptor::defaults().at(Action::pasteClipboard)));

    EXPECT_EQ(ran, QList<Action>{Action::captureOCR}) << "an action without a handler runs nothing";
    ASSERT_EQ(pressed.count(), 2);
    EXPECT_EQ(pressed.at(0).at(0).value<Action>(), Action::captureOCR);
    EXPECT_EQ(pressed.at(1).at(0).value<Action>(), Action::pasteClipboard);
}

TEST_F(GlobalHotKeyManagerTest, AHandlerMayRegisterTheHotKeysAgain) {
    GlobalHotKeyManager manager(grabber);
    int runs = 0;
    HotKeyHandlers handlers;
    handlers[Action::showClipboard] = [&] {
        ++runs;
        // Replaces the table that holds this very handler.
        manager.registerHotKeys({{Action::pasteClipboard, controlShiftV}}, {});
    };
    manager.registerHotKeys(ShortcutDescriptor::defaults(), handlers);

    ASSERT_TRUE(grabber.press(controlShiftC));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(grabber.press(controlShiftC));
}

TEST_F(GlobalHotKeyManagerTest, ValidationProbesWithoutKeepingOrDisturbing) {
    GlobalHotKeyManager manager(grabber);
    grabber.takenByOthers = {controlShiftK};
    manager.registerHotKeys({{Action::showClipboard, controlShiftC}}, {});
    const auto heldBefore = grabber.held();
    const auto free = combo(VirtualKey::J, control | option);

    EXPECT_EQ(manager.validate(free), Status::available());
    EXPECT_EQ(grabber.held(), heldBefore) << "the probe is released at once";
    EXPECT_EQ(manager.validate(controlShiftK), Status::conflict(HotKeyGrabbing::takenCode));
    EXPECT_EQ(manager.validate(controlShiftC), Status::conflict(HotKeyGrabbing::takenCode))
        << "a combination one of our own actions holds is not free";
    const int attempts = grabber.grabAttempts.size();
    EXPECT_EQ(manager.validate(combo(VirtualKey::Digit4, command | shift)), Status::reserved());
    EXPECT_EQ(grabber.grabAttempts.size(), attempts) << "reserved combinations are never probed";
    EXPECT_EQ(grabber.held(), heldBefore);

    EXPECT_EQ(manager.registerHotKeys({{Action::showClipboard, free}}, {}).at(Action::showClipboard),
              Status::registered());
}

TEST_F(GlobalHotKeyManagerTest, StopReleasesEverythingAndARegistrationWorksAgain) {
    GlobalHotKeyManager manager(grabber);
    int runs = 0;
    manager.registerHotKeys(ShortcutDescriptor::defaults(), {{Action::showClipboard, [&] { ++runs; }}});
    manager.stop();

    EXPECT_TRUE(grabber.held().empty());
    EXPECT_FALSE(grabber.isListening());
    EXPECT_FALSE(grabber.press(controlShiftC));

    manager.registerHotKeys(ShortcutDescriptor::defaults(), {{Action::showClipboard, [&] { ++runs; }}});
    ASSERT_TRUE(grabber.press(controlShiftC));
    EXPECT_EQ(runs, 1);
}

TEST_F(GlobalHotKeyManagerTest, AManagerThatIsGoneHoldsNothing) {
    {
        GlobalHotKeyManager manager(grabber);
        manager.registerHotKeys(ShortcutDescriptor::defaults(), {});
    }
    EXPECT_TRUE(grabber.held().empty());
    EXPECT_FALSE(grabber.isListening());
}

} // namespace
} // namespace corvalo
