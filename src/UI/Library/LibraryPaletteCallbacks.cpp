#include "UI/Library/LibraryPaletteCallbacks.h"

#include "Application/AppModel.h"
#include "Application/PanelCoordinating.h"
#include "UI/Library/LibraryItemActions.h"
#include "UI/Library/LibraryPanelController.h"

namespace corvalo {

LibraryActionPaletteCallbacks
libraryPaletteCallbacks(LibraryPanelController& panel, LibraryItemActions& actions,
                        std::function<std::optional<LibraryItem>()> currentItem) {
    LibraryPanelController* controller = &panel;
    LibraryItemActions* executor = &actions;
    const auto onItem = [currentItem](std::function<void(const LibraryItem&)> act) {
        return [currentItem, act = std::move(act)] {
            if (const std::optional<LibraryItem> item = currentItem()) {
                act(*item);
            }
        };
    };
    const auto closePalette = [controller] { controller->setPaletteOpen(false); };
    const auto closePaletteForScreenshot = onItem([controller](const LibraryItem& item) {
        if (item.screenshot() != nullptr) {
            controller->setPaletteOpen(false);
        }
    });

    LibraryActionPaletteCallbacks callbacks;
    callbacks.onActivate =
        onItem([executor](const LibraryItem& item) { executor->activate(item, false, std::nullopt); });
    callbacks.onPlainPaste =
        onItem([executor](const LibraryItem& item) { executor->activate(item, true, true); });
    callbacks.onEdit = onItem([executor](const LibraryItem& item) { executor->beginEditing(item); });
    callbacks.onSaveSnippet = onItem([executor](const LibraryItem& item) { executor->saveAsSnippet(item); });
    callbacks.onNote = onItem([executor](const LibraryItem& item) { executor->openNoteEditor(item); });
    callbacks.onOCR = onItem([executor](const LibraryItem& item) { executor->copyOCR(item); });
    callbacks.onRetryOCR = onItem([executor](const LibraryItem& item) { executor->retryOCR(item); });
    callbacks.onParts = onItem([executor](const LibraryItem& item) { executor->openParts(item); });
    callbacks.onPin = closePaletteForScreenshot;
    callbacks.onSaveFile = closePaletteForScreenshot;
    callbacks.onTransform = [currentItem, executor](const TransformDefinition& definition) {
        if (const std::optional<LibraryItem> item = currentItem()) {
            executor->runTransform(definition, *item);
        }
    };
    callbacks.onNewSnippet = [controller, executor] {
        // The editor's field takes the keys from here on.
        controller->setPaletteOpen(false);
        executor->beginNewSnippet();
    };
    callbacks.onCapture = [executor] {
        executor->perform(LibraryPanelCommand{LibraryPanelAction::captureScreenshot}, std::nullopt);
    };
    callbacks.onSettings = closePalette;
    callbacks.onTutorial = libraryPaletteTutorialCallback(panel);
    callbacks.onDelete = onItem([executor](const LibraryItem& item) { executor->deleteItem(item); });
    return callbacks;
}

std::function<void()> libraryPaletteTutorialCallback(LibraryPanelController& panel) {
    return [controller = &panel] {
        controller->setPaletteOpen(false);
        if (PanelCoordinating* panels = controller->model().panelCoordinator()) {
            panels->showOnboarding(true, nullptr);
        }
    };
}

} // namespace corvalo
