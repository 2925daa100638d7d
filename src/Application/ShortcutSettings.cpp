#include "Application/ShortcutSettings.h"

#include "Models/VirtualKeyCodes.h"
#include "UI/L10n.h"

namespace corvalo {

QString ShortcutSettings::displayName(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::showClipboard:
        return L10n::string(QStringLiteral("menu.clipboard"), QStringLiteral("Open Clipboard"));
    case ShortcutAction::pasteClipboard:
        return L10n::string(QStringLiteral("menu.paste_clipboard"), QStringLiteral("Paste from History"));
    case ShortcutAction::showSnippets:
        return L10n::string(QStringLiteral("menu.snippets"), QStringLiteral("Snippets"));
    case ShortcutAction::captureScreenshot:
        return L10n::string(QStringLiteral("menu.screenshot"), QStringLiteral("Screenshot"));
    case ShortcutAction::captureOCR:
        break;
    }
    return L10n::string(QStringLiteral("menu.ocr"), QStringLiteral("OCR and Copy"));
}

QString ShortcutSettings::symbol(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::showClipboard:
        return QStringLiteral("doc.on.clipboard");
    case ShortcutAction::pasteClipboard:
        return QStringLiteral("arrow.right.doc.on.clipboard");
    case ShortcutAction::showSnippets:
        return QStringLiteral("text.badge.star");
    case ShortcutAction::captureScreenshot:
        return QStringLiteral("camera.viewfinder");
    case ShortcutAction::captureOCR:
        break;
    }
    return QStringLiteral("text.viewfinder");
}

QString ShortcutSettings::displayName(const HotKeyRegistrationStatus& status) {
    switch (status.kind()) {
    case HotKeyRegistrationStatus::Kind::available:
        return L10n::string(QStringLiteral("shortcut.available"), QStringLiteral("Available"));
    case HotKeyRegistrationStatus::Kind::registered:
        return L10n::string(QStringLiteral("shortcut.registered"), QStringLiteral("Active"));
    case HotKeyRegistrationStatus::Kind::duplicate:
        return L10n::string(QStringLiteral("shortcut.duplicate"), QStringLiteral("Already used in Corvalo"));
    case HotKeyRegistrationStatus::Kind::reserved:
        return L10n::string(QStringLiteral("shortcut.reserved"), QStringLiteral("Reserved by the desktop"));
    case HotKeyRegistrationStatus::Kind::conflict:
        break;
    }
    // The display server's code means nothing to the user.
    return L10n::string(QStringLiteral("shortcut.conflict"), QStringLiteral("Could not register"));
}

QString ShortcutSettings::shortcutText(const AppSettings& settings, ShortcutAction action) {
    const auto found = settings.shortcuts.find(action);
    return found != settings.shortcuts.end() ? found->second.displayString() : QString(QChar(0x2014));
}

const QList<ShortcutDescriptor>& ShortcutSettings::presets() {
    static const QList<ShortcutDescriptor> combinations{
        {code(VirtualKey::C), ShortcutDescriptor::controlModifier | ShortcutDescriptor::shiftModifier},
        {code(VirtualKey::Space), ShortcutDescriptor::optionModifier},
        {code(VirtualKey::Semicolon), ShortcutDescriptor::controlModifier},
    };
    return combinations;
}

QString ShortcutSettings::presetTooltip(const ShortcutDescriptor& preset) {
    if (preset == presets().first()) {
        return L10n::string(QStringLiteral("settings.shortcut_recommended"), QStringLiteral("Recommended"));
    }
    return L10n::string(QStringLiteral("settings.shortcut_alternative"), QStringLiteral("Alternative"));
}

bool ShortcutSettings::hasRequiredModifier(const ShortcutDescriptor& combination) {
    return (combination.carbonModifiers &
            (ShortcutDescriptor::controlModifier | ShortcutDescriptor::optionModifier |
             ShortcutDescriptor::commandModifier)) != 0;
}

} // namespace corvalo
