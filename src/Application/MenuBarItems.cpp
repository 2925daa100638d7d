#include "Application/MenuBarItems.h"

#include "UI/L10n.h"

namespace corvalo {

namespace {

// The hot key of the action in the settings, or the given text when it has none.
QString hotKeyHint(const AppSettings& settings, ShortcutAction action, const QString& withoutHotKey) {
    const auto found = settings.shortcuts.find(action);
    return found != settings.shortcuts.end() ? found->second.displayString() : withoutHotKey;
}

} // namespace

QList<MenuBarItem> MenuBarItems::build(const AppSettings& settings) {
    return {
        {MenuBarCommand::openClipboard,
         L10n::string(QStringLiteral("menu.clipboard"), QStringLiteral("Open Clipboard")),
         hotKeyHint(settings, ShortcutAction::showClipboard, {}),
         {},
         false},
        {MenuBarCommand::pasteFromHistory,
         L10n::string(QStringLiteral("menu.paste_clipboard"), QStringLiteral("Paste from History")),
         hotKeyHint(settings, ShortcutAction::pasteClipboard, {}),
         {},
         false},
        {MenuBarCommand::snippets,
         L10n::string(QStringLiteral("menu.snippets"), QStringLiteral("Snippets")),
         hotKeyHint(settings, ShortcutAction::showSnippets, {}),
         {},
         false},
        {MenuBarCommand::screenshot,
         L10n::string(QStringLiteral("menu.screenshot"), QStringLiteral("Screenshot")),
         hotKeyHint(settings, ShortcutAction::captureScreenshot, QStringLiteral("⌃⇧S")),
         {},
         true},
        {MenuBarCommand::ocr,
         L10n::string(QStringLiteral("menu.ocr"), QStringLiteral("OCR and Copy")),
         hotKeyHint(settings, ShortcutAction::captureOCR, QStringLiteral("⌃⇧O")),
         {},
         false},
        {MenuBarCommand::checkForUpdates,
         L10n::string(QStringLiteral("menu.check_updates"), QStringLiteral("Check for Updates…")),
         QStringLiteral("⌃U"), QKeySequence(Qt::CTRL | Qt::Key_U), true},
        {MenuBarCommand::about, L10n::string(QStringLiteral("menu.about"), QStringLiteral("About Corvalo")),
         QStringLiteral("⌃A"), QKeySequence(Qt::CTRL | Qt::Key_A), false},
        {MenuBarCommand::settings, L10n::string(QStringLiteral("menu.settings"), QStringLiteral("Settings…")),
         QStringLiteral("⌃,"), QKeySequence(Qt::CTRL | Qt::Key_Comma), false},
        {MenuBarCommand::quit, L10n::string(QStringLiteral("menu.quit"), QStringLiteral("Quit Corvalo")),
         QStringLiteral("⌃Q"), QKeySequence(Qt::META | Qt::Key_Q), false, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
}

} // namespace corvalo
