#pragma once

#include "Application/HistorySelectionMode.h"
#include "UI/Details/DetailPaneElements.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryPanelController.h"

#include <QWidget>

#include <optional>

class QStackedLayout;

namespace corvalo {

class DetailActionRowsView;
class DetailImageView;
class EmptyHistoryView;
class ReadOnlyHistoryTextView;

// The library's right-hand pane for the selected item: its image scaled to fit, or its
// text in a selectable, read-only view, above a row with the primary use, the plain-text
// paste (for items with a text) and Delete. Without an item it shows the empty state. Its
// buttons report what they ask for; the pane acts on nothing itself.
class LibraryDetailFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr int margin = 14;

    explicit LibraryDetailFrame(QWidget* parent = nullptr);

    // The image file is that of a copied image or a screenshot (`libraryImagePath`).
    void setItem(const std::optional<LibraryItem>& item, const std::optional<QString>& imagePath,
                 HistorySelectionMode selectionMode);
    const std::optional<LibraryItem>& item() const { return m_item; }

    // What the text view shows for an item: its text, or its recognised text, or the
    // paths of its files; absent for an item shown as an image.
    static std::optional<QString> shownText(const LibraryItem& item);

    bool showsEmptyState() const;
    bool showsImage() const;
    ReadOnlyHistoryTextView* textView() const { return m_text; }
    DetailImageView* imageView() const { return m_image; }
    DetailActionRowsView* actionRows() const { return m_actions; }

Q_SIGNALS:
    void itemChosen(const corvalo::LibraryItem& item, corvalo::LibraryChooseStyle style);
    void deleteRequested(const corvalo::LibraryItem& item);

private:
    void buttonTriggered(DetailAction action);

    std::optional<LibraryItem> m_item;
    std::optional<HistorySelectionMode> m_selectionMode;
    QStackedLayout* m_pages;
    EmptyHistoryView* m_empty;
    QWidget* m_content;
    QStackedLayout* m_body;
    ReadOnlyHistoryTextView* m_text;
    DetailImageView* m_image;
    DetailActionRowsView* m_actions;
};

} // namespace corvalo
