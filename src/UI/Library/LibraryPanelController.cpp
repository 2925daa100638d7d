#include "UI/Library/LibraryPanelController.h"

#include "Application/AppModel.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace corvalo {

namespace {

constexpr unsigned bit(LibraryPanelOverlay overlay) {
    return 1u << static_cast<unsigned>(overlay);
}

// The commands that act on an item; the others (capture, settings, a new snippet, the
// instruction composer) take none.
bool actsOnItem(LibraryPanelAction action) {
    switch (action) {
    case LibraryPanelAction::openNoteEditor:
    case LibraryPanelAction::pinScreenshot:
    case LibraryPanelAction::saveScreenshot:
    case LibraryPanelAction::runBuiltInTransform:
    case LibraryPanelAction::runCustomAction:
    case LibraryPanelAction::retryOCR:
    case LibraryPanelAction::copyOCR:
    case LibraryPanelAction::openParts:
    case LibraryPanelAction::beginEditing:
    case LibraryPanelAction::saveAsSnippet:
    case LibraryPanelAction::deleteItem:
        return true;
    default:
        return false;
    }
}

} // namespace

LibraryPanelController::LibraryPanelController(AppModel& model, QObject* parent)
    : QObject(parent), m_model(model),
      m_storeItems(model.clipboardStore(), model.screenshotStore(), model.snippetStore()),
      m_listState(LibraryListState::DefaultItemsUpdater{
          [this](LibrarySearch& search) { m_storeItems.updateDefaultItems(search); }}) {
    m_historyRead = model.clipboardStore().isOpen();
    // A store change keeps the paging window and keeps the selection while its row is
    // still listed.
    connect(&m_storeItems, &LibraryStoreItems::entriesChanged, this, [this] {
        // The last change of the clipboard history's read comes as it opens.
        const bool historyArriving = !std::exchange(m_historyRead, m_model.clipboardStore().isOpen());
        if (!m_listsFollowStores) {
            m_storesChangedMeanwhile = true;
            if (m_listState.isFilteredListReleased()) {
                m_listState.followStoresWithoutList();
            }
            return;
        }
        followStores(historyArriving);
    });
    connect(&m_model, &AppModel::historyPresentationIDChanged, this,
            &LibraryPanelController::presentationStarted);
    connect(&m_model, &AppModel::historyContentRefreshIDChanged, this,
            &LibraryPanelController::contentRefreshRequested);
    connect(&m_listState, &LibraryListState::inlineEditorCloseRequested, this,
            [this] { closeOverlay(LibraryPanelOverlay::inlineEditor); });
}

bool LibraryPanelController::isOverlayOpen(LibraryPanelOverlay overlay) const {
    return (m_openOverlays & bit(overlay)) != 0;
}

LibraryKeyContext LibraryPanelController::keyContext() const {
    LibraryKeyContext context;
    context.sheetOrWindowOpen = isOverlayOpen(LibraryPanelOverlay::ocrRetrySheet) ||
                                isOverlayOpen(LibraryPanelOverlay::partsPicker) ||
                                isOverlayOpen(LibraryPanelOverlay::noteSheet) ||
                                isOverlayOpen(LibraryPanelOverlay::imageEditor);
    context.inlineEditorOpen = isOverlayOpen(LibraryPanelOverlay::inlineEditor);
    context.paletteOpen = m_paletteOpen;
    if (const std::optional<LibraryItem> item = selectedItem()) {
        context.selectedItemKind = item->kind();
    }
    context.customActions = m_model.settingsStore().settings().customActions;
    return context;
}

std::optional<QUuid> LibraryPanelController::onboardingPracticeItemID() const {
    const std::optional<QUuid> practiceID = m_model.onboardingPracticeEntryID();
    if (!m_model.showsOnboardingLibraryGuidance() || !practiceID) {
        return std::nullopt;
    }
    const ClipboardRecords& entries = m_model.clipboardStore().entries();
    const bool listed = std::any_of(entries.cbegin(), entries.cend(),
                                    [&](const ClipboardEntry& entry) { return entry.id == *practiceID; });
    return listed ? practiceID : std::nullopt;
}

bool LibraryPanelController::showsOnboardingRecopyGuidance() const {
    const OnboardingSession* session = m_model.onboardingSession();
    return m_model.showsOnboardingLibraryGuidance() && session != nullptr &&
           session->step() == OnboardingStep::recopyFromLibrary;
}

void LibraryPanelController::appeared() {
    m_storesChangedMeanwhile = false;
    m_listState.setScope(m_model.historyPresentationScope());
    m_listState.setQuery(m_query);
    m_listState.setSelectedID(onboardingPracticeItemID());
    m_listState.setDelayedCopyMaySelectFirst(true);
    m_listState.rebuildDefaultItemsAndRefreshSelection(true);
    Q_EMIT scopeChanged(scope());
    requestSearchFocus();
}

void LibraryPanelController::prepareLists() {
    m_storesChangedMeanwhile = false;
    m_listState.rebuildDefaultItemsAndRefreshSelection(true);
}

void LibraryPanelController::setListsFollowStores(bool follow) {
    m_listsFollowStores = follow;
    if (!follow) {
        // Once the panel has gone: whatever follows the list (the palette) changes after
        // the hiding, not in its middle.
        QTimer::singleShot(0, this, [this] {
            if (!m_listsFollowStores && !m_listState.isFilteredListReleased()) {
                m_listState.followStoresWithoutList();
            }
        });
        return;
    }
    const bool changedMeanwhile = std::exchange(m_storesChangedMeanwhile, false);
    if (changedMeanwhile || m_listState.isFilteredListReleased()) {
        followStores(false);
    }
}

void LibraryPanelController::followStores(bool historyArriving) {
    // The records read while the program starts come above the first row the panel
    // opened on: unless the user took the selection over, the panel starts again on the
    // newest row and the first page.
    const QList<LibraryItem>& items = m_listState.filteredItems();
    const std::optional<QUuid>& selected = m_listState.selectedID();
    const bool onFirstRow = !selected || (!items.isEmpty() && items.first().id() == *selected);
    if (historyArriving && onFirstRow && m_listState.isPlainState(listOverlays())) {
        m_listState.rebuildDefaultItemsAndRefreshSelection(true, true);
    } else {
        m_listState.rebuildDefaultItemsAndRefreshSelection(false);
    }
}

void LibraryPanelController::setQuery(const QString& text) {
    if (text == m_query) {
        return;
    }
    const QString oldText = m_query;
    m_query = text;
    queryChanged(oldText, text);
}

void LibraryPanelController::queryChanged(const QString& oldText, const QString& newText) {
    if (!newText.isEmpty()) {
        m_listState.setDelayedCopyMaySelectFirst(false);
    }
    m_listState.setQuery(newText);
    // Emptying the field in the whole library goes back to the newest row.
    const bool selectFirst =
        !oldText.isEmpty() && newText.isEmpty() && scope() == HistoryPresentationScope::all;
    m_listState.refreshItemsAndSelection(selectFirst, true);
    showKeptSelection();
}

void LibraryPanelController::showKeptSelection() {
    if (const std::optional<QUuid>& id = m_listState.selectedID()) {
        Q_EMIT keptSelectionScrollRequested(*id);
    }
}

void LibraryPanelController::setScope(HistoryPresentationScope newScope) {
    if (newScope == scope()) {
        return;
    }
    if (newScope != m_model.historyPresentationScope()) {
        m_listState.setDelayedCopyMaySelectFirst(false);
    }
    m_listState.setScope(newScope);
    m_listState.refreshItemsAndSelection(false, true);
    showKeptSelection();
    Q_EMIT scopeChanged(newScope);
}

void LibraryPanelController::setPaletteOpen(bool open) {
    if (open == m_paletteOpen) {
        return;
    }
    if (open) {
        m_paletteInput.reset();
        m_listState.setDelayedCopyMaySelectFirst(false);
    }
    m_paletteOpen = open;
    Q_EMIT paletteOpenChanged(open);
}

void LibraryPanelController::setOverlayOpen(LibraryPanelOverlay overlay, bool open) {
    if (open == isOverlayOpen(overlay)) {
        return;
    }
    if (open) {
        m_openOverlays |= bit(overlay);
        if (overlay == LibraryPanelOverlay::inlineEditor) {
            m_listState.setDelayedCopyMaySelectFirst(false);
        }
    } else {
        m_openOverlays &= ~bit(overlay);
    }
    Q_EMIT overlayOpenChanged(overlay, open);
}

void LibraryPanelController::closeOverlay(LibraryPanelOverlay overlay) {
    if (!isOverlayOpen(overlay)) {
        return;
    }
    setOverlayOpen(overlay, false);
    Q_EMIT overlayCloseRequested(overlay);
}

void LibraryPanelController::perform(const LibraryPanelCommand& command) {
    using Action = LibraryPanelAction;
    switch (command.action) {
    case Action::doNothing:
        return;
    case Action::closeInlineEditor:
        closeOverlay(LibraryPanelOverlay::inlineEditor);
        requestSearchFocus();
        return;
    case Action::closePaletteAndFocusSearch:
        setPaletteOpen(false);
        requestSearchFocus();
        return;
    case Action::dismissPanel:
        Q_EMIT dismissRequested();
        return;
    case Action::moveSelection:
        m_listState.moveSelection(command.offset);
        return;
    case Action::movePaletteSelection:
        sendPaletteInput(ActionPaletteInput::move(command.offset));
        return;
    case Action::openPalette:
        setPaletteOpen(true);
        return;
    case Action::openInstructionComposer:
        // Only for an item with text to apply an instruction to.
        if (const std::optional<LibraryItem> item = selectedItem(); !item || !item->hasActionText()) {
            return;
        }
        // Opening clears earlier palette input, so the composer request follows it.
        setPaletteOpen(true);
        sendPaletteInput(ActionPaletteInput::openInstruction());
        return;
    case Action::closePalette:
        setPaletteOpen(false);
        return;
    case Action::toggleScope:
        setScope(toggledScope(scope()));
        m_listState.repairSelection();
        return;
    case Action::activatePaletteCommand:
        sendPaletteInput(ActionPaletteInput::activate());
        return;
    case Action::activateSelected:
    case Action::pastePlainText:
    case Action::copyOnly:
        if (const std::optional<LibraryItem> item = selectedItem()) {
            const LibraryChooseStyle style =
                command.action == Action::activateSelected ? LibraryChooseStyle::selectionMode
                : command.action == Action::pastePlainText ? LibraryChooseStyle::plainTextPaste
                                                           : LibraryChooseStyle::copyOnly;
            Q_EMIT itemChosen(*item, style);
        }
        return;
    case Action::pinScreenshot:
    case Action::saveScreenshot:
        // The palette closes before the pin panel or the save dialog opens.
        setPaletteOpen(false);
        emitForSelectedItem(command);
        return;
    default:
        emitForSelectedItem(command);
        return;
    }
}

void LibraryPanelController::emitForSelectedItem(const LibraryPanelCommand& command) {
    Q_EMIT commandRequested(command, actsOnItem(command.action) ? selectedItem() : std::nullopt);
}

void LibraryPanelController::submitSearch() {
    perform(librarySearchSubmitCommand(keyContext()));
}

void LibraryPanelController::clearScope() {
    setScope(HistoryPresentationScope::all);
    requestSearchFocus();
}

void LibraryPanelController::toggleCommandsPalette() {
    if (!selectedItem()) {
        return;
    }
    setPaletteOpen(!m_paletteOpen);
}

void LibraryPanelController::rowClicked(const QUuid& id) {
    m_listState.setDelayedCopyMaySelectFirst(false);
    m_listState.setSelectedID(id);
    closeOverlay(LibraryPanelOverlay::inlineEditor);
    requestSearchFocus();
}

void LibraryPanelController::contextActionChosen(LibraryContextAction action, const LibraryItem& item) {
    const auto request = [&](LibraryPanelAction panelAction) {
        Q_EMIT commandRequested(LibraryPanelCommand{panelAction}, item);
    };
    switch (action) {
    case LibraryContextAction::paste:
        Q_EMIT itemChosen(item, LibraryChooseStyle::paste);
        return;
    case LibraryContextAction::pastePlainText:
        Q_EMIT itemChosen(item, LibraryChooseStyle::plainTextPaste);
        return;
    case LibraryContextAction::edit:
        request(LibraryPanelAction::beginEditing);
        return;
    case LibraryContextAction::copyOCR:
        request(LibraryPanelAction::copyOCR);
        return;
    case LibraryContextAction::retryOCR:
        request(LibraryPanelAction::retryOCR);
        return;
    case LibraryContextAction::copyPart:
        request(LibraryPanelAction::openParts);
        return;
    case LibraryContextAction::editDetails:
        request(LibraryPanelAction::openNoteEditor);
        return;
    case LibraryContextAction::deleteItem:
        request(LibraryPanelAction::deleteItem);
        return;
    }
}

void LibraryPanelController::userScrolled() {
    m_listState.setDelayedCopyMaySelectFirst(false);
}

void LibraryPanelController::rowShown(const QUuid& id) {
    m_listState.loadMoreHistoryItemsIfNeeded(id);
}

void LibraryPanelController::presentationStarted() {
    m_storesChangedMeanwhile = false;
    const bool noteSheetOpen = isOverlayOpen(LibraryPanelOverlay::noteSheet);
    const QString oldQuery = m_query;
    const HistoryPresentationScope oldScope = scope();

    m_query.clear();
    m_listState.setQuery(m_query);
    m_listState.setScope(m_model.historyPresentationScope());
    m_listState.setSelectedID(onboardingPracticeItemID());
    // Everything open closes but the title, note and tags sheet, which keeps the focus.
    closeOverlay(LibraryPanelOverlay::inlineEditor);
    setPaletteOpen(false);
    closeOverlay(LibraryPanelOverlay::ocrRetrySheet);
    closeOverlay(LibraryPanelOverlay::partsPicker);
    closeOverlay(LibraryPanelOverlay::imageEditor);
    m_listState.setDelayedCopyMaySelectFirst(true);
    m_listState.rebuildDefaultItemsAndRefreshSelection(true);
    if (!noteSheetOpen) {
        requestSearchFocus();
    }

    // What the emptied query and the new scope then change, in this order: emptying a
    // typed query in the whole library selects the newest row.
    if (!oldQuery.isEmpty()) {
        Q_EMIT queryCleared();
        queryChanged(oldQuery, m_query);
    }
    if (scope() != oldScope) {
        m_listState.refreshItemsAndSelection(false, true);
        Q_EMIT scopeChanged(scope());
    }
    requestScrollToTop(false);
}

void LibraryPanelController::contentRefreshRequested() {
    m_storesChangedMeanwhile = false;
    m_listState.rebuildDefaultItemsAndRefreshSelectingFirst(listOverlays());
    requestScrollToTop(true);
}

void LibraryPanelController::requestScrollToTop(bool onlyInPlainState) {
    QTimer::singleShot(0, this, [this, onlyInPlainState] {
        if (onlyInPlainState && !(m_query.isEmpty() && scope() == HistoryPresentationScope::all &&
                                  !isOverlayOpen(LibraryPanelOverlay::inlineEditor) && !m_paletteOpen &&
                                  m_listState.delayedCopyMaySelectFirst())) {
            return;
        }
        std::optional<QUuid> target = m_listState.selectedID();
        if (!target && !m_listState.filteredItems().isEmpty()) {
            target = m_listState.filteredItems().first().id();
        }
        if (target) {
            Q_EMIT scrollToTopRequested(*target);
        }
    });
}

void LibraryPanelController::requestSearchFocus() {
    QTimer::singleShot(0, this, [this] { Q_EMIT searchFocusRequested(); });
}

void LibraryPanelController::sendPaletteInput(ActionPaletteInput input) {
    m_paletteInput = ActionPaletteInputEvent::make(input);
    Q_EMIT paletteInputSent(*m_paletteInput);
}

LibraryOverlays LibraryPanelController::listOverlays() const {
    return LibraryOverlays{isOverlayOpen(LibraryPanelOverlay::inlineEditor),
                           isOverlayOpen(LibraryPanelOverlay::noteSheet), m_paletteOpen};
}

} // namespace corvalo
