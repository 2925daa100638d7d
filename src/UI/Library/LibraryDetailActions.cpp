#include "UI/Library/LibraryDetailActions.h"

#include "UI/Details/ClipboardDetailView.h"
#include "UI/Details/ScreenshotDetailView.h"
#include "UI/Details/SnippetDetailView.h"
#include "UI/Library/LibraryDetailFrame.h"
#include "UI/Library/LibraryItemActions.h"

namespace corvalo {

LibraryDetailActions::LibraryDetailActions(LibraryDetailFrame& frame, LibraryItemActions& actions,
                                           QObject* parent)
    : QObject(parent), m_frame(frame), m_actions(actions) {
    connectPane(frame.clipboardView());
    connectPane(frame.screenshotView());
    connectPane(frame.snippetView());

    connect(frame.clipboardView(), &ClipboardDetailView::semanticValueActivated, this,
            [this](const QString& value) {
                if (const std::optional<LibraryItem>& item = m_frame.item()) {
                    m_actions.activate(*item, false, std::nullopt, value);
                }
            });
    const auto openParts = [this](ClipboardEntryPart::Kind kind) {
        if (const std::optional<LibraryItem>& item = m_frame.item()) {
            m_actions.openParts(*item, kind);
        }
    };
    connect(frame.clipboardView(), &ClipboardDetailView::partKindOpened, this, openParts);
    connect(frame.screenshotView(), &ScreenshotDetailView::partKindOpened, this, openParts);
    connect(frame.screenshotView(), &ScreenshotDetailView::formattedOCRCopyRequested, this,
            [this](DocumentOutputFormat format) {
                if (const std::optional<LibraryItem>& item = m_frame.item()) {
                    m_actions.copyFormattedOCR(*item, format);
                }
            });
}

void LibraryDetailActions::connectPane(DetailPaneView* view) {
    connect(view, &DetailPaneView::actionTriggered, this, [this](DetailAction action) {
        const std::optional<LibraryItem> item = m_frame.item();
        if (!item) {
            return;
        }
        switch (action) {
        case DetailAction::activate:
            m_actions.activate(*item, false, std::nullopt);
            return;
        case DetailAction::plainPaste:
            m_actions.activate(*item, true, true);
            return;
        case DetailAction::edit:
            m_actions.beginEditing(*item);
            return;
        case DetailAction::deleteItem:
            m_actions.deleteItem(*item);
            return;
        case DetailAction::openParts:
            m_actions.openParts(*item);
            return;
        case DetailAction::editDetails:
            m_actions.openNoteEditor(*item);
            return;
        case DetailAction::copyOCR:
            m_actions.copyOCR(*item);
            return;
        case DetailAction::retryOCR:
            m_actions.retryOCR(*item);
            return;
        case DetailAction::transform: // arrives through `transformTriggered`
        case DetailAction::pinScreenshot:
        case DetailAction::saveScreenshot:
            return;
        }
    });
    connect(view, &DetailPaneView::transformTriggered, this, [this](const TransformDefinition& transform) {
        if (const std::optional<LibraryItem> item = m_frame.item()) {
            m_actions.runTransform(transform, *item);
        }
    });
}

} // namespace corvalo
