#pragma once

#include "UI/Library/HistoryPresentationScope.h"
#include "UI/Library/LibraryContextMenu.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryKeyboard.h"
#include "UI/Library/LibraryListState.h"
#include "UI/Library/LibraryStoreItems.h"
#include "UI/Palette/ActionPaletteInput.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace corvalo {

class AppModel;

// How a chosen item goes to the clipboard.
enum class LibraryChooseStyle {
    selectionMode,  // copied, or pasted when the panel opened to paste (Return)
    paste,          // pasted whatever the mode (the context menu's Paste)
    plainTextPaste, // pasted as plain text whatever the mode (⇧↩)
    copyOnly,       // copied, never pasted (⌘↩)
};

// What the library panel can have open besides its command palette. The panel does not
// open them: whoever does says so, and closes them when the panel asks.
enum class LibraryPanelOverlay {
    inlineEditor,  // takes the detail pane's place; closes when the selection moves
    noteSheet,     // the title, note and tags sheet; survives a new presentation
    ocrRetrySheet, // the recognition-language sheet
    partsPicker,
    imageEditor, // the image annotation window
};

// The library panel's state and its reactions, without widgets: the search text, the
// scope, the list with its selection and paging, the palette's open state and input, and
// the overlays that take the keys. It follows the application model (each presentation
// starts afresh, a copy recorded after the panel opened may select the newest row) and
// the three stores, runs the key table's commands that concern the panel itself, and
// hands every item action on through `itemChosen` and `commandRequested`, for the code
// that writes to the clipboard and the stores. Main thread only.
class LibraryPanelController : public QObject {
    Q_OBJECT

public:
    // The model must outlive the controller.
    explicit LibraryPanelController(AppModel& model, QObject* parent = nullptr);

    AppModel& model() const { return m_model; }
    LibraryListState& listState() { return m_listState; }
    const LibraryListState& listState() const { return m_listState; }

    const QString& query() const { return m_query; }
    HistoryPresentationScope scope() const { return m_listState.scope(); }
    std::optional<LibraryItem> selectedItem() const { return m_listState.selectedItem(); }
    bool isPaletteOpen() const { return m_paletteOpen; }
    // The latest key press meant for the open palette; cleared whenever it opens.
    const std::optional<ActionPaletteInputEvent>& paletteInput() const { return m_paletteInput; }
    bool isOverlayOpen(LibraryPanelOverlay overlay) const;
    // What the key table needs to know of the panel now.
    LibraryKeyContext keyContext() const;

    // The tutorial's practice note, while the tutorial guides the library and the note is
    // still in the clipboard history.
    std::optional<QUuid> onboardingPracticeItemID() const;
    // The tutorial asks the user to copy the practice note again from the library.
    bool showsOnboardingRecopyGuidance() const;

    // The panel came on screen for the first time.
    void appeared();
    // Lists the library before the panel first comes on screen, so that its first
    // presentation only follows what changed since.
    void prepareLists();
    // While the panel is off screen it lists nothing, so that it keeps no record alive,
    // and a store change only brings the default list up to date (at the cost of the
    // records it touched): a copy made in another program costs the library next to
    // nothing, and a removed record is let go of at once. The shown list comes back when
    // the panel does (a presentation rebuilds it anyway). The lists follow every change
    // while it shows.
    void setListsFollowStores(bool follow);
    // The search field's text; an equal text changes nothing.
    void setQuery(const QString& text);
    void setScope(HistoryPresentationScope scope);
    // Opening the palette clears its pending input.
    void setPaletteOpen(bool open);
    void setOverlayOpen(LibraryPanelOverlay overlay, bool open);

    // A command of the key table, run on the selected item.
    void perform(const LibraryPanelCommand& command);
    // Return in the search field.
    void submitSearch();
    // Header buttons.
    void clearScope();
    void toggleCommandsPalette();
    // A click on a row selects it and closes the inline editor.
    void rowClicked(const QUuid& id);
    // An entry of a row's context menu, on that row's item; the selection stays.
    void contextActionChosen(LibraryContextAction action, const LibraryItem& item);
    // The user started scrolling the list.
    void userScrolled();
    // A row came on screen.
    void rowShown(const QUuid& id);

Q_SIGNALS:
    void itemChosen(const corvalo::LibraryItem& item, corvalo::LibraryChooseStyle style);
    // An item action, or a command that needs no item (capture, settings, new snippet,
    // the instruction composer), with the item it acts on: the selected item, or the row
    // of a context menu. Absent when nothing is selected or the command takes no item.
    void commandRequested(const corvalo::LibraryPanelCommand& command,
                          const std::optional<corvalo::LibraryItem>& item);
    // Escape with nothing open: hide the panel and return to the previous application.
    void dismissRequested();
    // On the next turn of the event loop, so that it lands after whatever asked for it.
    void searchFocusRequested();
    // A presentation emptied the search text.
    void queryCleared();
    void scopeChanged(corvalo::HistoryPresentationScope scope);
    void paletteOpenChanged(bool open);
    void paletteInputSent(const corvalo::ActionPaletteInputEvent& event);
    void overlayOpenChanged(corvalo::LibraryPanelOverlay overlay, bool open);
    // The panel closed the overlay (moving the selection, Escape, a new presentation).
    void overlayCloseRequested(corvalo::LibraryPanelOverlay overlay);
    // Bring the kept selection's row into view, just enough: the search text or the scope
    // changed and the selected row stayed selected wherever the new list placed it.
    void keptSelectionScrollRequested(const QUuid& id);
    // Scroll this row to the top of the list (after a presentation, or a copy recorded
    // after the panel opened), on the next turn of the event loop.
    void scrollToTopRequested(const QUuid& id);

private:
    void presentationStarted();
    void contentRefreshRequested();
    void queryChanged(const QString& oldText, const QString& newText);
    void closeOverlay(LibraryPanelOverlay overlay);
    void requestSearchFocus();
    void sendPaletteInput(ActionPaletteInput input);
    void emitForSelectedItem(const LibraryPanelCommand& command);
    void requestScrollToTop(bool onlyInPlainState);
    void showKeptSelection();
    LibraryOverlays listOverlays() const;
    // Rebuilds the lists after a store change; `historyArriving` when it brought the
    // clipboard history read at start.
    void followStores(bool historyArriving);

    AppModel& m_model;
    LibraryStoreItems m_storeItems;
    LibraryListState m_listState;
    QString m_query;
    bool m_listsFollowStores = true;
    bool m_storesChangedMeanwhile = false;
    bool m_historyRead = false; // the clipboard history was open at the last store change
    bool m_paletteOpen = false;
    std::optional<ActionPaletteInputEvent> m_paletteInput;
    unsigned m_openOverlays = 0;
};

} // namespace corvalo
