#pragma once

#include "Models/AppSettings.h"

#include <QKeySequence>
#include <QList>
#include <QString>

namespace corvalo {

// What a tray menu item does.
enum class MenuBarCommand {
    openClipboard,
    pasteFromHistory,
    snippets,
    screenshot,
    ocr,
    checkForUpdates,
    about,
    settings,
    quit,
};

// One item of the tray menu as it reads now: its title in the display language, the key
// hint shown at its right and, for the last four items, the key that triggers it while
// the menu is open.
struct MenuBarItem {
    MenuBarCommand command = MenuBarCommand::openClipboard;
    QString title;
    // "⌃⇧C"-style glyphs; empty when the item has no hint.
    QString hint;
    QKeySequence keyEquivalent;
    // A separator line comes before this item.
    bool startsGroup = false;
    // A second key that does the same, where the desktop keeps the first (Super+Q).
    QKeySequence alternateKeyEquivalent;
};

// The tray menu, top to bottom. The hints of the first five items are the hot keys the
// settings hold for their actions, registered or not.
class MenuBarItems {
public:
    MenuBarItems() = delete;

    static QList<MenuBarItem> build(const AppSettings& settings);
};

} // namespace corvalo
