#include "UI/Details/RecognizedTextBlockView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/Details/DetailTextItem.h"

#include <QVBoxLayout>

namespace corvalo {

RecognizedTextBlockView::RecognizedTextBlockView(const ReadOnlyHistoryTextView::Look& textLook,
                                                 QWidget* parent)
    : QWidget(parent), m_note(new DetailTextItem(this)), m_reason(new DetailTextItem(this)),
      m_text(new ReadOnlyHistoryTextView(textLook, this)) {
    m_note->setFont(DetailFonts::callout(font()));
    m_note->setTone(DetailTextItem::Tone::secondary);
    // A path and the loader's words can be long: room for them, the whole in the tooltip.
    m_reason->setFont(DetailFonts::callout(font()));
    m_reason->setTone(DetailTextItem::Tone::tertiary);
    m_reason->setMaximumLines(4);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_note);
    column->addWidget(m_reason);
    column->addWidget(m_text);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_text->hide();
    m_reason->hide();
}

void RecognizedTextBlockView::setBlock(const RecognizedTextBlock& block) {
    m_block = block;
    const bool showsText = block.state == RecognizedTextBlock::State::text;
    m_note->setVisible(!showsText);
    m_text->setVisible(showsText);
    if (showsText) {
        m_text->setMaximumTextHeight(int(block.maximumTextHeight));
        m_text->setText(block.text);
    } else {
        m_note->setSymbol(block.symbol);
        m_note->setText(block.label);
    }
    m_reason->setVisible(block.state == RecognizedTextBlock::State::unavailable);
    m_reason->setText(block.reason);
    m_reason->setToolTip(block.reason);
}

} // namespace corvalo
