#pragma once

#include "UI/Library/LibraryItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvalo {

// What an entry of a row's context menu does to that row's item (not to the selection).
enum class LibraryContextAction {
    paste,          // pastes, whatever the panel's mode
    pastePlainText, // pastes as plain text, whatever the panel's mode
    edit,           // the inline editor, or the image annotation window for an image
    copyOCR,
    retryOCR,
    copyPart, // the parts picker, nothing preselected
    editDetails,
    deleteItem,
};

// One line of the menu: an entry, or a divider (no action, no texts).
struct LibraryContextMenuEntry {
    std::optional<LibraryContextAction> action;
    QString title;
    // The same symbol and key the command palette shows for the command, for views that
    // draw them; the menu itself is plain text. No key for Paste: Return pastes only in
    // paste mode.
    QString symbol;
    std::optional<QString> keyHint;
    bool destructive = false;

    bool isDivider() const { return !action.has_value(); }

    friend bool operator==(const LibraryContextMenuEntry&, const LibraryContextMenuEntry&) = default;
};

// The entries for one item, in menu order; the entries that do not apply to it are left
// out. Titles are in the display language.
QList<LibraryContextMenuEntry> libraryContextMenu(const LibraryItem& item);

} // namespace corvalo
