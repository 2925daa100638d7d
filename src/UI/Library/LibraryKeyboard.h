#pragma once

#include "Models/TransformActions.h"
#include "UI/Library/HistoryPresentationScope.h"
#include "UI/Library/LibraryItem.h"

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace corvalo {

// One key press as the panel's key table reads it. Letter and punctuation commands go by
// the press's characters, lower-cased; Escape, Return and the arrows by the key.
struct LibraryKeyPress {
    int key = 0; // a Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text; // what the press would type, as the key event reports it

    static LibraryKeyPress fromEvent(const QKeyEvent& event);

    // The characters that name the command, lower-cased. With Control held the typed text
    // is a control character, so a letter is taken from the key instead; empty for keys
    // that type nothing (arrows, function keys).
    QString characters() const;
    // Control, Shift, Alt (⌥) and Super (⌘) only: Caps Lock, keypad and group flags never
    // take part in a test.
    Qt::KeyboardModifiers commandModifiers() const;
};

// ⌃⇧N or ⌃⇧M: open the title, note and tags sheet.
struct LibraryNoteShortcut {
    static bool matches(const QString& characters, Qt::KeyboardModifiers modifiers);
};

// What the key table needs to know of the panel.
struct LibraryKeyContext {
    // The OCR-language sheet, the parts picker, the title, note and tags sheet or the
    // image annotation window: each takes every key, Escape included.
    bool sheetOrWindowOpen = false;
    bool inlineEditorOpen = false;
    bool paletteOpen = false;
    // The palette's instruction composer has the keyboard: its text field keeps its keys.
    bool instructionComposerFocused = false;
    // Absent when nothing is selected (the list is empty).
    std::optional<LibraryItemKind> selectedItemKind;
    // As the settings keep them, in stored order.
    QList<CustomTransformAction> customActions;
};

// Everything a key of the panel or the search field's Return can do. Actions on "the
// item" act on the selected item; the key table gives them only when an item is selected.
enum class LibraryPanelAction {
    doNothing, // the press is taken, and nothing happens
    closeInlineEditor,
    closePaletteAndFocusSearch,
    dismissPanel, // hide the panel and return to the previous application, no paste
    moveSelection,
    movePaletteSelection,
    openPalette, // with no palette input pending
    closePalette,
    openNoteEditor,
    beginNewSnippet,
    pinScreenshot,  // closes the palette first
    saveScreenshot, // closes the palette first, then the save dialog
    runBuiltInTransform,
    runCustomAction,
    captureScreenshot,
    captureOCR,
    retryOCR,
    copyOCR,
    openParts,
    beginEditing,
    toggleScope, // then the selection is repaired
    saveAsSnippet,
    openInstructionComposer,
    deleteItem,
    openSettings,
    pastePlainText,         // paste as plain text, whatever the panel's mode
    copyOnly,               // copy without pasting, whatever the panel's mode
    activateSelected,       // copy or paste as the panel's mode says
    activatePaletteCommand, // the open palette runs its selected command
};

struct LibraryPanelCommand {
    LibraryPanelAction action = LibraryPanelAction::doNothing;
    int offset = 0; // rows, for the two moves
    std::optional<BuiltInTransform> transform;
    std::optional<CustomTransformAction> customAction;

    friend bool operator==(const LibraryPanelCommand&, const LibraryPanelCommand&) = default;
};

// The panel's key table: the command for a press, or absent when the panel leaves the
// press alone so that the focused control (the search field) gets it. A plain Return is
// left alone: the search field submits it (librarySearchSubmitCommand). The search field
// must ask this before its own editing keys, so that ⌃K, ⌃U, ⌃E or ⌃D act on the panel.
std::optional<LibraryPanelCommand> libraryPanelCommand(const LibraryKeyPress& press,
                                                       const LibraryKeyContext& context);

// Return in the search field: the palette's command while it is open, else the selected
// item in the panel's mode; nothing without a selection.
LibraryPanelCommand librarySearchSubmitCommand(const LibraryKeyContext& context);

// ⌃⇧B: the snippets become the whole library, anything else the snippets.
HistoryPresentationScope toggledScope(HistoryPresentationScope scope);

} // namespace corvalo
