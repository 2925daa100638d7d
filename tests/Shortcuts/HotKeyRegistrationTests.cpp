#include "Shortcuts/HotKeyRegistration.h"

#include "Models/KeyText.h"
#include "Persistence/SettingsStore.h"
#include "support/TemporaryHome.h"
#include "support/TestHotKeyGrabber.h"
#include "support/TranslatedStringsBundle.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using Status = HotKeyRegistrationStatus;
using Action = ShortcutAction;
using namespace corvalo::testing::hotkeys;

const ShortcutDescriptor controlShiftC = combo(VirtualKey::C, control | shift);
const ShortcutDescriptor optionSpace = combo(VirtualKey::Space, option);
const ShortcutDescriptor controlSemicolon = combo(VirtualKey::Semicolon, control);

// The model's side of the hot keys over a simulated desktop, with settings on disk in
// a temporary home.
class HotKeyRegistrationTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    corvalo::testing::TestHotKeyGrabber desktop;
    GlobalHotKeyManager manager{desktop};
    SettingsStore settingsStore;
    HotKeyRegistration registration{manager, settingsStore};
    QStringList notices;

    void SetUp() override {
        registration.setNoticePresenter([this](const QString& text) { notices.append(text); });
    }

    void setStoredShortcut(Action action, const ShortcutDescriptor& combination) {
        AppSettings settings = settingsStore.settings();
        settings.shortcuts.insert_or_assign(action, combination);
        settingsStore.setSettings(settings);
    }

    // What a fresh start would read from settings.json.
    static ShortcutMap savedShortcuts() { return SettingsStore().settings().shortcuts; }

    std::optional<ShortcutDescriptor> heldFor(Action action) const {
        const auto held = desktop.held().find(GlobalHotKeyManager::identifier(action));
        if (held == desktop.held().end()) {
            return std::nullopt;
        }
        return held->second;
    }
};

// The English notice of a taken default, its key texts isolated.
QString englishNotice(const char* taken, const char* used) {
    return KeyText::isolated(QString::fromUtf8(taken)) + QStringLiteral(" was already in use. Using ") +
           KeyText::isolated(QString::fromUtf8(used)) + QStringLiteral(" instead.");
}

struct FallbackCase {
    const char* name;
    QSet<ShortcutDescriptor> takenByOthers;
    ShortcutDescriptor expectedShowClipboard;
    QString expectedNotice; // empty: none
    Status expectedStatus;
};

TEST_F(HotKeyRegistrationTest, ATakenDefaultGivesWayToTheFirstFreeFallback) {
    const std::vector<FallbackCase> cases{
        {"default free", {}, controlShiftC, {}, Status::registered()},
        {"default taken", {controlShiftC}, optionSpace, englishNotice("⌃⇧C", "⌥Space"), Status::registered()},
        {"default and first fallback taken",
         {controlShiftC, optionSpace},
         controlSemicolon,
         englishNotice("⌃⇧C", "⌃;"),
         Status::registered()},
        {"everything taken",
         {controlShiftC, optionSpace, controlSemicolon},
         controlShiftC,
         {},
         Status::conflict(HotKeyGrabbing::takenCode)},
    };
    for (const FallbackCase& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        corvalo::testing::TemporaryHome scenarioHome;
        corvalo::testing::TestHotKeyGrabber scenarioDesktop;
        scenarioDesktop.takenByOthers = scenario.takenByOthers;
        GlobalHotKeyManager scenarioManager(scenarioDesktop);
        SettingsStore store;
        HotKeyRegistration startup(scenarioManager, store);
        QStringList shown;
        startup.setNoticePresenter([&](const QString& text) { shown.append(text); });

        startup.registerShortcuts();
        startup.installHistoryShortcutFallbackIfNeeded();

        EXPECT_EQ(store.settings().shortcuts.at(Action::showClipboard), scenario.expectedShowClipboard);
        EXPECT_EQ(savedShortcuts().at(Action::showClipboard), scenario.expectedShowClipboard);
        EXPECT_EQ(startup.hotKeyStatuses().at(Action::showClipboard), scenario.expectedStatus);
        EXPECT_EQ(shown,
                  scenario.expectedNotice.isEmpty() ? QStringList{} : QStringList{scenario.expectedNotice});
        for (Action other :
             {Action::pasteClipboard, Action::showSnippets, Action::captureScreenshot, Action::captureOCR}) {
            EXPECT_EQ(startup.hotKeyStatuses().at(other), Status::registered());
        }
        EXPECT_EQ(scenarioDesktop.held().size(), scenario.expectedStatus == Status::registered() ? 5U : 4U)
            << "every hot key registered once, probes released";
    }
}

TEST_F(HotKeyRegistrationTest, AFallbackOneOfOurOwnActionsHoldsIsNotTaken) {
    setStoredShortcut(Action::pasteClipboard, optionSpace);
    desktop.takenByOthers = {controlShiftC};
    registration.registerShortcuts();
    registration.installHistoryShortcutFallbackIfNeeded();

    EXPECT_EQ(settingsStore.settings().shortcuts.at(Action::showClipboard), controlSemicolon);
    EXPECT_EQ(heldFor(Action::pasteClipboard), optionSpace);
    EXPECT_EQ(heldFor(Action::showClipboard), controlSemicolon);
}

TEST_F(HotKeyRegistrationTest, ACombinationTheUserChoseIsNeverReplaced) {
    const ShortcutDescriptor chosen = combo(VirtualKey::X, control | shift);
    setStoredShortcut(Action::showClipboard, chosen);
    desktop.takenByOthers = {chosen};
    registration.registerShortcuts();
    registration.installHistoryShortcutFallbackIfNeeded();

    EXPECT_EQ(settingsStore.settings().shortcuts.at(Action::showClipboard), chosen);
    EXPECT_FALSE(desktop.grabAttempts.contains(optionSpace));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(HotKeyRegistrationTest, StatusesArePublishedWholeAtEveryRegistration) {
    QSignalSpy published(&registration, &HotKeyRegistration::hotKeyStatusesChanged);
    desktop.takenByOthers = {controlShiftC};
    registration.registerShortcuts();
    registration.installHistoryShortcutFallbackIfNeeded();

    ASSERT_EQ(published.count(), 2);
    const auto last = published.last().at(0).value<HotKeyStatuses>();
    EXPECT_EQ(last, registration.hotKeyStatuses());
    EXPECT_EQ(last.size(), 5U);
}

TEST_F(HotKeyRegistrationTest, UpdatingOneShortcutChangesTheSettingsOnlyWhenItCanBeRegistered) {
    const ShortcutDescriptor takenElsewhere = combo(VirtualKey::K, control | shift);
    const ShortcutDescriptor free = combo(VirtualKey::J, control | option);
    struct UpdateCase {
        const char* name;
        ShortcutDescriptor combination;
        Status expected;
        bool stored;
    };
    const std::vector<UpdateCase> cases{
        {"held by another action", ShortcutDescriptor::defaults().at(Action::captureOCR), Status::duplicate(),
         false},
        {"reserved", combo(VirtualKey::Digit3, command | shift), Status::reserved(), false},
        {"taken by another client", takenElsewhere, Status::conflict(HotKeyGrabbing::takenCode), false},
        {"free", free, Status::registered(), true},
    };
    for (const UpdateCase& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        corvalo::testing::TemporaryHome scenarioHome;
        corvalo::testing::TestHotKeyGrabber scenarioDesktop;
        scenarioDesktop.takenByOthers = {takenElsewhere};
        GlobalHotKeyManager scenarioManager(scenarioDesktop);
        SettingsStore store;
        HotKeyRegistration editor(scenarioManager, store);
        editor.registerShortcuts();
        const ShortcutMap before = store.settings().shortcuts;

        EXPECT_EQ(editor.updateShortcut(scenario.combination, Action::showSnippets), scenario.expected);

        ShortcutMap expected = before;
        if (scenario.stored) {
            expected.insert_or_assign(Action::showSnippets, scenario.combination);
        }
        EXPECT_EQ(store.settings().shortcuts, expected);
        EXPECT_EQ(savedShortcuts(), expected);
        EXPECT_EQ(scenarioDesktop.held().size(), 5U) << "all five held, no probe left behind";
        if (scenario.stored) {
            EXPECT_EQ(scenarioDesktop.held().at(GlobalHotKeyManager::identifier(Action::showSnippets)),
                      scenario.combination);
        }
    }
}

TEST_F(HotKeyRegistrationTest, RecordingTheCurrentCombinationAgainAnswersRegisteredAtOnce) {
    desktop.takenByOthers = {controlShiftC};
    registration.registerShortcuts();
    ASSERT_EQ(registration.hotKeyStatuses().at(Action::showClipboard),
              Status::conflict(HotKeyGrabbing::takenCode));
    const int attempts = desktop.grabAttempts.size();

    EXPECT_EQ(registration.updateShortcut(controlShiftC, Action::showClipboard), Status::registered());
    EXPECT_EQ(desktop.grabAttempts.size(), attempts);
}

TEST_F(HotKeyRegistrationTest, PressesRunTheHandlersGivenForTheNextRegistration) {
    QList<Action> ran;
    registration.setHandlers({{Action::showSnippets, [&] { ran.append(Action::showSnippets); }}});
    registration.registerShortcuts();

    ASSERT_TRUE(desktop.press(ShortcutDescriptor::defaults().at(Action::showSnippets)));
    EXPECT_EQ(ran, QList<Action>{Action::showSnippets});
}

TEST_F(HotKeyRegistrationTest, TheNoticeFollowsTheDisplayLanguageAndItsPlaceholderOrder) {
    corvalo::testing::TranslatedStringsBundle bundle(
        {{QStringLiteral("de"), QJsonObject{{QStringLiteral("shortcut.fallback_used"),
                                             QStringLiteral("Statt %1$@ (belegt) gilt jetzt %2$@.")}}},
         {QStringLiteral("ja"), QJsonObject{{QStringLiteral("shortcut.fallback_used"),
                                             QStringLiteral("%2$@ を使います（%1$@ は使用中）。")}}}});
    bundle.setDisplayLanguage(QStringLiteral("de"));
    // The key texts are isolated, so they read left to right inside any sentence.
    const auto keys = [](const char* glyphs) { return KeyText::isolated(QString::fromUtf8(glyphs)); };
    EXPECT_EQ(HotKeyRegistration::fallbackNotice(controlShiftC, optionSpace),
              QStringLiteral("Statt ") + keys("⌃⇧C") + QStringLiteral(" (belegt) gilt jetzt ") +
                  keys("⌥Space") + QStringLiteral("."));
    bundle.setDisplayLanguage(QStringLiteral("ja"));
    EXPECT_EQ(HotKeyRegistration::fallbackNotice(controlShiftC, controlSemicolon),
              keys("⌃;") + QStringLiteral(" を使います（") + keys("⌃⇧C") + QStringLiteral(" は使用中）。"));
}

} // namespace
} // namespace corvalo
