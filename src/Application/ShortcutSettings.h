#pragma once

#include "Models/AppSettings.h"
#include "Models/ShortcutDescriptor.h"
#include "Shortcuts/HotKeyRegistrationStatus.h"

#include <QList>
#include <QString>

namespace corvalo {

// The texts and rules of the Shortcuts tab.
class ShortcutSettings {
public:
    ShortcutSettings() = delete;

    // The action's name as the tray menu shows it, and its symbol.
    static QString displayName(ShortcutAction action);
    static QString symbol(ShortcutAction action);
    // "Active", "Already used in Corvalo", "Reserved by the desktop", "Could not
    // register" or "Available", in the display language.
    static QString displayName(const HotKeyRegistrationStatus& status);

    // The action's combination in the settings ("⌃⇧C"), or "—" when it has none.
    static QString shortcutText(const AppSettings& settings, ShortcutAction action);

    // The suggested combinations for opening the clipboard: ⌃⇧C, ⌥Space, ⌃;.
    static const QList<ShortcutDescriptor>& presets();
    // "Recommended" for ⌃⇧C, "Alternative" for any other.
    static QString presetTooltip(const ShortcutDescriptor& preset);

    // A global hot key needs Ctrl, Alt or Super: with Shift alone it would take a
    // capital letter or a symbol away from every other application.
    static bool hasRequiredModifier(const ShortcutDescriptor& combination);
};

} // namespace corvalo
