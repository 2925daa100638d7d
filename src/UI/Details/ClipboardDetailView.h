#pragma once

#include "UI/Details/ClipboardDetailPane.h"
#include "UI/Details/DetailPaneView.h"

class QListView;
class QStackedWidget;

namespace corvalo {

class DetailFileListModel;
class DetailImageView;
class DetailTextItem;
class LibraryPartsChipsRowView;
class ReadOnlyHistoryTextView;
class RecognizedTextBlockView;
class RecognizedValueListView;

// The detail pane of a clipboard entry: the shared sections, where a copied text came
// from, the entry itself (its text, its image with the recognised text, or its files), the
// parts chips, the recognised values with ⌘1..⌘9, and the action rows.
class ClipboardDetailView : public DetailPaneView {
    Q_OBJECT

public:
    explicit ClipboardDetailView(QWidget* parent = nullptr);

    // Shows the pane; parts that did not change (the image, the text's scroll position)
    // stay as they are.
    void setPane(const ClipboardDetailPane& pane);
    const ClipboardDetailPane& pane() const { return m_pane; }
    // Lets go of the entry's text, image and files while the pane is not shown.
    void releaseContent();

    DetailTextItem* sourceLine() const { return m_sourceLine; }
    ReadOnlyHistoryTextView* textPreview() const { return m_text; }
    DetailImageView* imageView() const { return m_image; }
    RecognizedTextBlockView* recognizedText() const { return m_recognizedText; }
    QListView* fileList() const { return m_files; }
    DetailFileListModel* fileListModel() const { return m_fileModel; }
    LibraryPartsChipsRowView* partsChips() const { return m_partsChips; }
    RecognizedValueListView* recognizedValues() const { return m_values; }

Q_SIGNALS:
    void semanticValueActivated(const QString& value);
    void partKindOpened(corvalo::ClipboardEntryPart::Kind kind);

private:
    void showPreview();

    ClipboardDetailPane m_pane;
    DetailTextItem* m_sourceLine;
    QStackedWidget* m_preview;
    ReadOnlyHistoryTextView* m_text;
    QWidget* m_imagePage;
    DetailImageView* m_image;
    RecognizedTextBlockView* m_recognizedText;
    QListView* m_files;
    DetailFileListModel* m_fileModel;
    LibraryPartsChipsRowView* m_partsChips;
    RecognizedValueListView* m_values;
};

} // namespace corvalo
