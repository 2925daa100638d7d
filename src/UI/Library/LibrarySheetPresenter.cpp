#include "UI/Library/LibrarySheetPresenter.h"

#include "Application/AppModel.h"
#include "Persistence/SettingsStore.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryItemActions.h"
#include "UI/Sheets/LibraryNoteEditorSheet.h"
#include "UI/Sheets/LibraryPartsPicker.h"
#include "UI/Sheets/LibraryPartsPickerView.h"
#include "UI/Sheets/OCRLanguageRetrySheet.h"

#include <QTimer>

namespace corvalo {

LibrarySheetPresenter::LibrarySheetPresenter(HistoryPanelView& view, LibraryItemActions& actions,
                                             QObject* parent)
    : QObject(parent), m_view(view), m_actions(actions) {
    connect(&m_actions, &LibraryItemActions::partsPickerRequested, this,
            &LibrarySheetPresenter::presentPartsPicker);
    connect(&m_actions, &LibraryItemActions::noteEditorRequested, this,
            &LibrarySheetPresenter::presentNoteEditor);
    connect(&m_actions, &LibraryItemActions::ocrRetryRequested, this,
            &LibrarySheetPresenter::presentOCRRetry);
    connect(&m_view.controller(), &LibraryPanelController::overlayCloseRequested, this,
            [this](LibraryPanelOverlay overlay) {
                if (overlay == LibraryPanelOverlay::partsPicker && m_partsPicker) {
                    m_partsPicker->dismiss();
                } else if (overlay == LibraryPanelOverlay::noteSheet && m_noteEditor) {
                    m_noteEditor->dismiss();
                } else if (overlay == LibraryPanelOverlay::ocrRetrySheet && m_ocrRetry) {
                    m_ocrRetry->dismiss();
                }
            });
}

ModalChildSheet* LibrarySheetPresenter::partsPickerSheet() const {
    return m_partsPicker;
}

LibraryNoteEditorSheet* LibrarySheetPresenter::noteEditorSheet() const {
    return m_noteEditor;
}

void LibrarySheetPresenter::presentPartsPicker(const LibraryPartsPickerRequest& request) {
    if (m_partsPicker) {
        m_partsPicker->dismiss();
    }
    LibraryPanelController& panel = m_view.controller();
    LibraryPartsPicker::Callbacks callbacks;
    // The sheet closes before the part is written, as the choice may hide the library.
    callbacks.onUse = [this, itemID = request.itemID](const ClipboardEntryPart& part, LibraryPartUse use) {
        if (m_partsPicker) {
            m_partsPicker->dismiss();
        }
        m_actions.usePart(part, itemID, use);
    };
    callbacks.onClose = [this] {
        if (m_partsPicker) {
            m_partsPicker->dismiss();
        }
    };
    auto* picker =
        new LibraryPartsPicker(request, panel.model().historySelectionMode(), std::move(callbacks));
    m_partsPicker = LibraryPartsPickerView::presentSheet(picker, &m_view);
    panel.setOverlayOpen(LibraryPanelOverlay::partsPicker, true);
    connect(m_partsPicker, &ModalChildSheet::dismissed, this, [this, &panel] {
        panel.setOverlayOpen(LibraryPanelOverlay::partsPicker, false);
        sheetDismissed();
    });
}

void LibrarySheetPresenter::presentNoteEditor(const LibraryNoteEditorRequest& request) {
    if (m_noteEditor) {
        m_noteEditor->dismiss();
    }
    LibraryPanelController& panel = m_view.controller();
    const bool isAIAvailable = panel.model().noteTagCoordinator().isAvailable();
    m_noteEditor = new LibraryNoteEditorSheet(
        request, isAIAvailable,
        [actions = QPointer<LibraryItemActions>(&m_actions)](const LibraryNoteEditorSubmission& submission) {
            return actions && actions->saveNote(submission);
        },
        &m_view);
    panel.setOverlayOpen(LibraryPanelOverlay::noteSheet, true);
    connect(m_noteEditor, &ModalChildSheet::dismissed, this, [this, &panel] {
        panel.setOverlayOpen(LibraryPanelOverlay::noteSheet, false);
        sheetDismissed();
    });
    m_noteEditor->open();
}

OCRLanguageRetrySheet* LibrarySheetPresenter::ocrRetrySheet() const {
    return m_ocrRetry;
}

void LibrarySheetPresenter::presentOCRRetry(const QUuid& itemID, bool isScreenshot) {
    if (m_ocrRetry) {
        m_ocrRetry->dismiss();
    }
    LibraryPanelController& panel = m_view.controller();
    RecognitionWorkflows& recognition = panel.model().recognition();
    m_ocrRetry = new OCRLanguageRetrySheet(
        recognition.ocrService().installedLanguageIdentifiers(),
        [recognition = QPointer<RecognitionWorkflows>(&recognition), itemID,
         isScreenshot](const QString& language, const TaskCancellation& task,
                       std::function<void(std::optional<OCRError>)> done) {
            if (recognition) {
                recognition->retryOCR(itemID, isScreenshot, language, std::move(done), task);
            }
        },
        &m_view,
        recognition.ocrService().missingLanguagePackages(
            panel.model().settingsStore().settings().preferredOCRLanguages));
    panel.setOverlayOpen(LibraryPanelOverlay::ocrRetrySheet, true);
    connect(m_ocrRetry, &ModalChildSheet::dismissed, this, [this, &panel] {
        panel.setOverlayOpen(LibraryPanelOverlay::ocrRetrySheet, false);
        sheetDismissed();
    });
    m_ocrRetry->open();
}

void LibrarySheetPresenter::sheetDismissed() {
    // Once the sheet has gone.
    QTimer::singleShot(0, &m_view, [view = QPointer<HistoryPanelView>(&m_view)] {
        if (view && view->isVisible()) {
            view->focusSearch();
        }
    });
}

} // namespace corvalo
