// The shell's rules that need no widgets: the toast styles and placement, which
// windows make the program a regular application, and the tray menu's items.
#include "Application/ForegroundPresence.h"
#include "Application/MenuBarItems.h"
#include "Application/ToastPresentation.h"
#include "Persistence/SettingsStore.h"
#include "support/TemporaryHome.h"
#include "support/TranslatedStringsBundle.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

TEST(ToastPresentation, EachStyleHasItsTimeSizeAndLineLimit) {
    struct Case {
        ToastPresentationStyle style;
        int milliseconds;
        QSize size;
        int lines;
    };
    for (const Case& expected : {Case{ToastPresentationStyle::standard, 1800, {300, 52}, 2},
                                 Case{ToastPresentationStyle::emphasized, 2800, {420, 64}, 2},
                                 Case{ToastPresentationStyle::extended, 5000, {600, 140}, 6}}) {
        const ToastStyleMetrics metrics = ToastStyleMetrics::of(expected.style);
        EXPECT_EQ(metrics.durationMilliseconds, expected.milliseconds);
        EXPECT_EQ(metrics.size, expected.size);
        EXPECT_EQ(metrics.lineLimit, expected.lines);
    }
}

TEST(ToastPresentation, AToastIsCentredHorizontally48PixelsBelowTheTopOfTheAvailableArea) {
    struct Case {
        QRect available;
        QSize size;
        QRect frame;
    };
    for (const Case& testCase : {
             Case{{0, 0, 1920, 1080}, {300, 52}, {810, 48, 300, 52}},
             Case{{0, 24, 1920, 1056}, {560, 84}, {680, 72, 560, 84}},    // below a top panel
             Case{{1920, 0, 1280, 1024}, {420, 64}, {2350, 48, 420, 64}}, // a screen to the right
             Case{{}, {300, 52}, {-150, 48, 300, 52}},                    // no screen at all
         }) {
        EXPECT_EQ(toastFrame(testCase.available, testCase.size), testCase.frame);
    }
}

TEST(ToastTimeline, ANewToastReplacesTheOneOnScreenWhoseRemovalThenLeavesTheSlotAlone) {
    ToastTimeline toasts;
    const ToastTimeline::Shown first = toasts.show();
    EXPECT_FALSE(first.replaced.has_value());
    EXPECT_EQ(toasts.current(), first.id);

    const ToastTimeline::Shown second = toasts.show();
    EXPECT_EQ(second.replaced, first.id) << "the first is hidden at once";
    EXPECT_FALSE(toasts.expire(first.id)) << "the first one's time runs out later";
    EXPECT_EQ(toasts.current(), second.id) << "and the second stays for its own time";

    EXPECT_TRUE(toasts.expire(second.id));
    EXPECT_FALSE(toasts.current().has_value());
    EXPECT_FALSE(toasts.expire(second.id));
    EXPECT_FALSE(toasts.show().replaced.has_value());
}

PresenceWindowFacts window(std::optional<QString> identifier, bool visible, bool titled) {
    PresenceWindowFacts facts;
    facts.identifier = std::move(identifier);
    facts.visible = visible;
    facts.titled = titled;
    return facts;
}

TEST(ForegroundPresence, WhichWindowsAreUserFacing) {
    const QString transient = QStringLiteral("corvalo.transient");
    PresenceWindowFacts hiddenModal = window(std::nullopt, false, true);
    hiddenModal.isModalWindow = true;
    PresenceWindowFacts visibleFileDialog = window(transient, true, false);
    visibleFileDialog.isFileDialog = true;
    PresenceWindowFacts hiddenFileDialog = window(std::nullopt, false, true);
    hiddenFileDialog.isFileDialog = true;
    PresenceWindowFacts closingSettings = window(QStringLiteral("SettingsWindow"), true, true);
    closingSettings.excluded = true;
    PresenceWindowFacts visibleModal = window(transient, true, false);
    visibleModal.isModalWindow = true;

    struct Case {
        const char* what;
        PresenceWindowFacts facts;
        bool userFacing;
    };
    const QList<Case> cases{
        {"a titled window without identifier", window(std::nullopt, true, true), true},
        {"a borderless window without identifier", window(std::nullopt, true, false), false},
        {"a hidden titled window", window(std::nullopt, false, true), false},
        {"a transient panel, even titled", window(transient, true, true), false},
        {"the tutorial, even borderless", window(QStringLiteral("corvalo.onboarding"), true, false), true},
        {"the About panel", window(QStringLiteral("corvalo.about"), true, false), true},
        {"a hidden tutorial", window(QStringLiteral("corvalo.onboarding"), false, true), false},
        {"the settings window", window(QStringLiteral("org.corvalo.SettingsWindow"), true, false), true},
        {"\"settings\" in lower case is no settings window",
         window(QStringLiteral("user-settings"), true, false), false},
        {"a titled window with another identifier", window(QStringLiteral("Properties"), true, true), true},
        {"a borderless window with another identifier", window(QStringLiteral("Properties"), true, false),
         false},
        {"a visible file dialog, whatever else it is", visibleFileDialog, true},
        {"a hidden file dialog", hiddenFileDialog, false},
        {"the visible modal window", visibleModal, true},
        {"a hidden modal window", hiddenModal, false},
        {"the window about to close", closingSettings, false},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(ForegroundPresence::isUserFacing(testCase.facts), testCase.userFacing) << testCase.what;
    }
}

TEST(ForegroundPresence, ThePolicyFollowsTheCountAndTheRefreshIsLogged) {
    const QList<PresenceWindowFacts> windows{
        window(QStringLiteral("corvalo.transient"), true, false),
        window(std::nullopt, true, true),
        window(QStringLiteral("corvalo.about"), false, true),
    };
    QList<PresenceWindowFacts> titled = windows;
    titled[1].title = QStringLiteral("Check for Updates");
    EXPECT_EQ(ForegroundPresence::userFacingCount(titled), 1);
    EXPECT_EQ(ForegroundPresence::policyFor(0), ActivationPolicy::accessory);
    EXPECT_EQ(ForegroundPresence::policyFor(2), ActivationPolicy::regular);
    EXPECT_EQ(ForegroundPresence::refreshLogLine(titled, 1, ActivationPolicy::regular),
              QStringLiteral("visible windows: corvalo.transient[] -[Check for Updates]; user-facing: 1; "
                             "policy: regular"));
    EXPECT_EQ(ForegroundPresence::refreshLogLine({}, 0, ActivationPolicy::accessory),
              QStringLiteral("visible windows: ; user-facing: 0; policy: accessory"));
    EXPECT_EQ(ForegroundPresence::windowDidHideNotificationName(),
              QStringLiteral("org.corvalo.Corvalo.userFacingWindowDidHide"));
}

QStringList titles(const QList<MenuBarItem>& items) {
    QStringList titles;
    for (const MenuBarItem& item : items) {
        titles.append((item.startsGroup ? QStringLiteral("| ") : QString()) + item.title);
    }
    return titles;
}

QStringList hints(const QList<MenuBarItem>& items) {
    QStringList hints;
    for (const MenuBarItem& item : items) {
        hints.append(item.hint);
    }
    return hints;
}

TEST(MenuBarItems, TheMenuListsTheCommandsInOrderWithTheHotKeysOfTheSettings) {
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    const QList<MenuBarItem> items = MenuBarItems::build(settings.settings());
    EXPECT_EQ(titles(items),
              QStringList({"Open Clipboard", "Paste from History", "Snippets", "| Screenshot", "OCR and Copy",
                           "| Check for Updates…", "About Corvalo", "Settings…", "Quit Corvalo"}));
    EXPECT_EQ(hints(items), QStringList({"⌃⇧C", "⌃⇧V", "⌃⇧B", "⌃⇧S", "⌃⇧O", "⌃U", "⌃A", "⌃,", "⌃Q"}));
    QList<QKeySequence> keys;
    for (const MenuBarItem& item : items) {
        keys.append(item.keyEquivalent);
    }
    EXPECT_EQ(keys, QList<QKeySequence>({{},
                                         {},
                                         {},
                                         {},
                                         {},
                                         QKeySequence(Qt::CTRL | Qt::Key_U),
                                         QKeySequence(Qt::CTRL | Qt::Key_A),
                                         QKeySequence(Qt::CTRL | Qt::Key_Comma),
                                         QKeySequence(Qt::META | Qt::Key_Q)}));
    QList<MenuBarCommand> commands;
    for (const MenuBarItem& item : items) {
        commands.append(item.command);
    }
    EXPECT_EQ(commands,
              QList<MenuBarCommand>({MenuBarCommand::openClipboard, MenuBarCommand::pasteFromHistory,
                                     MenuBarCommand::snippets, MenuBarCommand::screenshot,
                                     MenuBarCommand::ocr, MenuBarCommand::checkForUpdates,
                                     MenuBarCommand::about, MenuBarCommand::settings, MenuBarCommand::quit}));
}

TEST(MenuBarItems, HintsShowTheCurrentCombinationOrTheirStandInWhenThereIsNone) {
    AppSettings settings;
    settings.shortcuts = {
        {ShortcutAction::pasteClipboard, ShortcutDescriptor{49, ShortcutDescriptor::optionModifier}},
    };
    EXPECT_EQ(hints(MenuBarItems::build(settings)).mid(0, 5), QStringList({"", "⌥Space", "", "⌃⇧S", "⌃⇧O"}));
}

TEST(MenuBarItems, TitlesFollowTheDisplayLanguage) {
    corvalo::testing::TemporaryHome home;
    corvalo::testing::TranslatedStringsBundle bundle(
        {{QStringLiteral("de"),
          QJsonObject{{QStringLiteral("menu.clipboard"), QStringLiteral("Zwischenablage öffnen")},
                      {QStringLiteral("menu.quit"), QStringLiteral("Corvalo beenden")}}}});
    bundle.setDisplayLanguage(QStringLiteral("de"));
    const QStringList shown = titles(MenuBarItems::build(AppSettings()));
    EXPECT_EQ(shown.first(), QStringLiteral("Zwischenablage öffnen"));
    EXPECT_EQ(shown.last(), QStringLiteral("Corvalo beenden"));
    EXPECT_EQ(shown.at(2), QStringLiteral("Snippets")) << "a key the table lacks keeps its English text";
}

} // namespace
} // namespace corvalo
