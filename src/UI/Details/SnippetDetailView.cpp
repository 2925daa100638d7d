#include "UI/Details/SnippetDetailView.h"

#include "UI/Details/ReadOnlyHistoryTextView.h"

namespace corvalo {

SnippetDetailView::SnippetDetailView(QWidget* parent)
    : DetailPaneView(SnippetDetailPane::inset, SnippetDetailPane::sectionSpacing, parent),
      m_text(new ReadOnlyHistoryTextView({int(SnippetDetailPane::textInset), 0.35, 12, std::nullopt}, this)) {
    addSection(DetailSection::text, m_text, 1);
}

void SnippetDetailView::setPane(const SnippetDetailPane& pane) {
    m_pane = pane;
    setHeader(pane.header);
    setAnnotations(pane.annotations);
    m_text->setText(pane.text);
    setActionRows(pane.actionRows);
    showSections(pane.sections);
}

} // namespace corvalo
