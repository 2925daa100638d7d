#include "UI/Details/ScreenshotDetailView.h"

#include "UI/Details/DetailImageView.h"
#include "UI/Details/ScreenshotTextSectionView.h"
#include "UI/Sheets/LibraryPartsChipsRowView.h"

namespace corvalo {

ScreenshotDetailView::ScreenshotDetailView(ScreenshotTableFormatChoice* formatChoice, QWidget* parent)
    : DetailPaneView(ScreenshotDetailPane::inset, ScreenshotDetailPane::sectionSpacing, parent),
      m_image(new DetailImageView({true, DetailImage::cornerRadius}, this)),
      m_text(new ScreenshotTextSectionView(formatChoice, this)),
      m_partsChips(new LibraryPartsChipsRowView(this)) {
    connect(m_image, &DetailImageView::imageChanged, this, &ScreenshotDetailView::refreshSections);
    connect(m_text, &ScreenshotTextSectionView::formattedCopyRequested, this,
            &ScreenshotDetailView::formattedOCRCopyRequested);
    connect(m_partsChips, &LibraryPartsChipsRowView::kindOpened, this, &ScreenshotDetailView::partKindOpened);
    addSection(DetailSection::image, m_image, 1);
    addSection(DetailSection::recognizedText, m_text);
    addSection(DetailSection::partsChips, m_partsChips);
}

void ScreenshotDetailView::setPane(const ScreenshotDetailPane& pane) {
    m_pane = pane;
    setHeader(pane.header);
    setAnnotations(pane.annotations);
    m_image->setImage(pane.image.url, pane.image.maximumHeight
                                          ? std::optional<int>(int(*pane.image.maximumHeight))
                                          : std::nullopt);
    m_text->setSection(pane.recognizedText);
    if (pane.partsChips) {
        m_partsChips->setRow(*pane.partsChips);
    }
    setActionRows(pane.actionRows);
    showSections(pane.sections);
}

bool ScreenshotDetailView::isSectionReady(DetailSection section) const {
    if (section == DetailSection::image) {
        return m_image->hasPreview();
    }
    return DetailPaneView::isSectionReady(section);
}

} // namespace corvalo
