// The tray menu as a widget: its items in order, their hints and keys, and what
// choosing one does.
#include "Application/MenuBarContent.h"
#include "Persistence/SettingsStore.h"
#include "support/TemporaryHome.h"
#include "support/TranslatedStringsBundle.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// The menu as it reads: "title | hint", "---" for a separator.
QStringList readMenu(const QMenu& menu) {
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        lines.append(action->isSeparator() ? QStringLiteral("---")
                                           : MenuBarContent::titleOf(action) + QStringLiteral(" | ") +
                                                 MenuBarContent::hintOf(action));
    }
    return lines;
}

TEST(MenuBarContent, ListsTheItemsInOrderWithTheirHintsAndKeys) {
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    MenuBarContent content(settings, {});
    EXPECT_EQ(readMenu(*content.menu()),
              QStringList({"Open Clipboard | Ctrl+Shift+C", "Paste from History | Ctrl+Shift+V",
                           "Snippets | Ctrl+Shift+B", "---", "Screenshot | Ctrl+Shift+S",
                           "OCR and Copy | Ctrl+Shift+O", "---", "Check for Updates… | Ctrl+U",
                           "About Corvalo | Ctrl+A", "Settings… | Ctrl+,", "Quit Corvalo | Ctrl+Q"}));
    QList<QList<QKeySequence>> keys;
    for (const QAction* action : content.menu()->actions()) {
        if (!action->isSeparator()) {
            keys.append(action->shortcuts());
        }
    }
    // Quit answers to Ctrl+Q as well: desktops keep Super+Q for themselves.
    EXPECT_EQ(keys, QList<QList<QKeySequence>>(
                        {{},
                         {},
                         {},
                         {},
                         {},
                         {QKeySequence(Qt::CTRL | Qt::Key_U)},
                         {QKeySequence(Qt::CTRL | Qt::Key_A)},
                         {QKeySequence(Qt::CTRL | Qt::Key_Comma)},
                         {QKeySequence(Qt::META | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_Q)}}));
}

TEST(MenuBarContent, ChoosingAnItemRunsItsCommand) {
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    QList<MenuBarCommand> performed;
    MenuBarContent content(settings, [&](MenuBarCommand command) { performed.append(command); });
    for (QAction* action : content.menu()->actions()) {
        if (!action->isSeparator()) {
            action->trigger();
        }
    }
    EXPECT_EQ(performed,
              QList<MenuBarCommand>({MenuBarCommand::openClipboard, MenuBarCommand::pasteFromHistory,
                                     MenuBarCommand::snippets, MenuBarCommand::screenshot,
                                     MenuBarCommand::ocr, MenuBarCommand::checkForUpdates,
                                     MenuBarCommand::about, MenuBarCommand::settings, MenuBarCommand::quit}));
}

TEST(MenuBarContent, AChangedHotKeyShowsAtOnce) {
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    MenuBarContent content(settings, {});
    AppSettings changed = settings.settings();
    changed.shortcuts[ShortcutAction::showClipboard] =
        ShortcutDescriptor{49, ShortcutDescriptor::optionModifier};
    changed.shortcuts.erase(ShortcutAction::captureOCR);
    settings.setSettings(changed);
    const QStringList lines = readMenu(*content.menu());
    EXPECT_EQ(lines.at(0), QStringLiteral("Open Clipboard | Alt+Space"));
    EXPECT_EQ(lines.at(5), QStringLiteral("OCR and Copy | Ctrl+Shift+O"));
}

TEST(MenuBarContent, OpeningTheMenuReadsTheDisplayLanguageAgain) {
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    MenuBarContent content(settings, {});
    corvalo::testing::TranslatedStringsBundle bundle(
        {{QStringLiteral("de"),
          QJsonObject{{QStringLiteral("menu.settings"), QStringLiteral("Einstellungen …")}}}});
    bundle.setDisplayLanguage(QStringLiteral("de"));
    content.menu()->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(content.menu()));
    EXPECT_EQ(readMenu(*content.menu()).at(9), QStringLiteral("Einstellungen … | Ctrl+,"));
    content.menu()->hide();
}

} // namespace
} // namespace corvalo
