#pragma once

#include "Models/SemanticCatalog.h"
#include "UI/Details/ScreenshotDetailPane.h"
#include "UI/Library/LibraryItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace corvalo {

class AppModel;
class ClipboardDetailView;
class DetailPaneScrollArea;
class DetailPaneView;
class EmptyHistoryView;
class LibraryPartsResolver;
class ScreenshotDetailView;
class SnippetDetailView;
class TextRecognitionAvailability;

// The library's right-hand pane: the detail view of the selected item's kind, rebuilt from
// the item, the panel's mode, the values the query's categories find in it and its parts,
// which are derived off the main thread and shown once they belong to the item, and
// whether text recognition can run. Without an item it shows the empty state. The views report what they ask
// for; the frame acts on nothing itself.
class LibraryDetailFrame : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the frame.
    explicit LibraryDetailFrame(AppModel& model, QWidget* parent = nullptr);

    // `semanticShortcutsEnabled` is false while the command palette is open.
    void setItem(const std::optional<LibraryItem>& item, const QSet<SemanticCategoryID>& semanticCategories,
                 bool semanticShortcutsEnabled);
    const std::optional<LibraryItem>& item() const { return m_item; }

    bool showsEmptyState() const;
    // The view shown now, or null with the empty state.
    DetailPaneView* shownView() const;
    // The scrolling column that holds a view.
    DetailPaneScrollArea* scrollAreaOf(DetailPaneView* view) const;
    ClipboardDetailView* clipboardView() const { return m_clipboard; }
    ScreenshotDetailView* screenshotView() const { return m_screenshot; }
    SnippetDetailView* snippetView() const { return m_snippet; }
    LibraryPartsResolver& partsResolver() const { return *m_parts; }
    // The text views that can take the keyboard focus, for the panel's keys to see first.
    QList<QWidget*> focusableTextWidgets() const;

private:
    void refresh();
    const TextRecognitionAvailability& recognitionAvailability() const;
    void showPane(DetailPaneView* view);
    // The automatic-tagging line of the shown pane, for its item.
    void showNoteTagStatus();

    AppModel& m_model;
    ScreenshotTableFormatChoice m_formatChoice;
    LibraryPartsResolver* m_parts;
    std::optional<LibraryItem> m_item;
    QSet<SemanticCategoryID> m_semanticCategories;
    bool m_semanticShortcutsEnabled = true;
    // The panel's mode the shown pane was built for.
    std::optional<HistorySelectionMode> m_shownMode;
    QStackedLayout* m_pages;
    EmptyHistoryView* m_empty;
    ClipboardDetailView* m_clipboard;
    ScreenshotDetailView* m_screenshot;
    SnippetDetailView* m_snippet;
    QHash<DetailPaneView*, DetailPaneScrollArea*> m_scrollAreas;
};

} // namespace corvalo
