#pragma once

#include "UI/Details/DetailPaneView.h"
#include "UI/Details/ScreenshotDetailPane.h"

namespace corvalo {

class DetailImageView;
class LibraryPartsChipsRowView;
class ScreenshotTextSectionView;

// The detail pane of a screenshot: the shared sections, the screenshot itself (read off
// the main thread at the size it is shown at, and left out when the file cannot be read),
// its recognised text with the table export, the parts chips and the action rows.
class ScreenshotDetailView : public DetailPaneView {
    Q_OBJECT

public:
    // `formatChoice` is the panel's; it keeps the table format from one screenshot to the next.
    explicit ScreenshotDetailView(ScreenshotTableFormatChoice* formatChoice, QWidget* parent = nullptr);

    // Shows the pane; the image is read again only when its file changed.
    void setPane(const ScreenshotDetailPane& pane);
    const ScreenshotDetailPane& pane() const { return m_pane; }

    DetailImageView* imageView() const { return m_image; }
    ScreenshotTextSectionView* textSection() const { return m_text; }
    LibraryPartsChipsRowView* partsChips() const { return m_partsChips; }

Q_SIGNALS:
    void partKindOpened(corvalo::ClipboardEntryPart::Kind kind);
    // The table Copy button or ⌃C: copy the recognised table in this format.
    void formattedOCRCopyRequested(corvalo::DocumentOutputFormat format);

protected:
    bool isSectionReady(DetailSection section) const override;

private:
    ScreenshotDetailPane m_pane;
    DetailImageView* m_image;
    ScreenshotTextSectionView* m_text;
    LibraryPartsChipsRowView* m_partsChips;
};

} // namespace corvalo
