#include "UI/Library/LibraryDetailFrame.h"

#include "Application/AppModel.h"
#include "UI/Details/ClipboardDetailView.h"
#include "UI/Details/DetailImageView.h"
#include "UI/Details/DetailPaneScrollArea.h"
#include "UI/Details/ReadOnlyHistoryTextView.h"
#include "UI/Details/RecognizedTextBlockView.h"
#include "UI/Details/ScreenshotDetailView.h"
#include "UI/Details/ScreenshotTextSectionView.h"
#include "UI/Details/SnippetDetailView.h"
#include "UI/Library/EmptyHistoryView.h"
#include "UI/Library/LibraryPartsResolver.h"
#include "UI/Sheets/LibraryNoteEditor.h"

#include <QPlainTextEdit>
#include <QStackedLayout>

namespace corvalo {

LibraryDetailFrame::LibraryDetailFrame(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_parts(new LibraryPartsResolver(this)),
      m_pages(new QStackedLayout(this)), m_empty(new EmptyHistoryView(this)),
      m_clipboard(new ClipboardDetailView(this)),
      m_screenshot(new ScreenshotDetailView(&m_formatChoice, this)), m_snippet(new SnippetDetailView(this)) {
    m_pages->addWidget(m_empty);
    // Each pane scrolls when its sections do not fit the column.
    for (DetailPaneView* pane :
         std::initializer_list<DetailPaneView*>{m_clipboard, m_screenshot, m_snippet}) {
        auto* scroll = new DetailPaneScrollArea(pane, this);
        m_pages->addWidget(scroll);
        m_scrollAreas.insert(pane, scroll);
    }
    m_pages->setCurrentWidget(m_empty);
    connect(m_parts, &LibraryPartsResolver::resolved, this, &LibraryDetailFrame::refresh);
    connect(&m_model.noteTagCoordinator(), &NoteTagCoordinator::latestChanged, this,
            &LibraryDetailFrame::showNoteTagStatus);
    // An image without text says whether recognition can run at all.
    connect(&recognitionAvailability(), &TextRecognitionAvailability::changed, this,
            &LibraryDetailFrame::refresh);
}

const TextRecognitionAvailability& LibraryDetailFrame::recognitionAvailability() const {
    return m_model.recognition().ocrService().availability();
}

void LibraryDetailFrame::showNoteTagStatus() {
    if (DetailPaneView* view = shownView(); view && m_item) {
        view->setNoteTagStatus(
            LibraryNoteTagStatus::make(m_model.noteTagCoordinator().latest(), noteTagTarget(*m_item)));
    }
}

void LibraryDetailFrame::setItem(const std::optional<LibraryItem>& item,
                                 const QSet<SemanticCategoryID>& semanticCategories,
                                 bool semanticShortcutsEnabled) {
    // A search keystroke that keeps the selection asks again for the pane it shows: built
    // anew, it would cost the keystroke as much as the list does.
    const bool sameRecord =
        item && m_item && item->id() == m_item->id() && item->revision() == m_item->revision();
    if (sameRecord && semanticCategories == m_semanticCategories &&
        semanticShortcutsEnabled == m_semanticShortcutsEnabled &&
        m_shownMode == m_model.historySelectionMode()) {
        return;
    }
    m_item = item;
    m_semanticCategories = semanticCategories;
    m_semanticShortcutsEnabled = semanticShortcutsEnabled;
    m_parts->resolve(item);
    refresh();
}

bool LibraryDetailFrame::showsEmptyState() const {
    return m_pages->currentWidget() == m_empty;
}

DetailPaneView* LibraryDetailFrame::shownView() const {
    const auto* scroll = qobject_cast<DetailPaneScrollArea*>(m_pages->currentWidget());
    return scroll != nullptr ? scroll->pane() : nullptr;
}

DetailPaneScrollArea* LibraryDetailFrame::scrollAreaOf(DetailPaneView* view) const {
    return m_scrollAreas.value(view);
}

void LibraryDetailFrame::showPane(DetailPaneView* view) {
    m_pages->setCurrentWidget(m_scrollAreas.value(view));
}

QList<QWidget*> LibraryDetailFrame::focusableTextWidgets() const {
    return {m_clipboard->textPreview()->textEdit(), m_clipboard->recognizedText()->textView()->textEdit(),
            m_screenshot->textSection()->block()->textView()->textEdit(), m_snippet->textView()->textEdit()};
}

void LibraryDetailFrame::refresh() {
    const HistorySelectionMode mode = m_model.historySelectionMode();
    m_shownMode = mode;
    m_formatChoice.detailShown(m_item ? std::optional(m_item->kind()) : std::nullopt);
    if (!m_item) {
        // Nothing listed (an empty search, or the panel put away): what the panes showed
        // goes, however large it was.
        m_pages->setCurrentWidget(m_empty);
        m_clipboard->releaseContent();
        m_screenshot->imageView()->setImage(QUrl());
        return;
    }
    if (const ClipboardEntry* entry = m_item->clipboardEntry()) {
        m_clipboard->setPane(ClipboardDetailPane::make(ClipboardDetailInput{
            *entry, mode, entry->semanticSearchCopyValues(m_semanticCategories), m_semanticShortcutsEnabled,
            m_parts->displayedParts(*m_item), m_model.clipboardStore().imageURL(*entry),
            recognitionAvailability().unavailable()}));
        showPane(m_clipboard);
    } else if (const ScreenshotEntry* screenshot = m_item->screenshot()) {
        ScreenshotDetailInput input;
        input.entry = *screenshot;
        input.selectionMode = mode;
        input.parts = m_parts->displayedParts(*m_item);
        input.imageURL = m_model.screenshotStore().imageURL(*screenshot);
        input.tableFormatterAvailable = true;
        input.recognitionUnavailable = recognitionAvailability().unavailable();
        m_screenshot->setPane(ScreenshotDetailPane::make(input));
        showPane(m_screenshot);
    } else if (const SnippetEntry* snippet = m_item->snippet()) {
        m_snippet->setPane(SnippetDetailPane::make(*snippet, mode));
        showPane(m_snippet);
    }
    showNoteTagStatus();
}

} // namespace corvalo
