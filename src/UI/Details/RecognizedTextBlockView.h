#pragma once

#include "UI/Details/DetailPaneElements.h"
#include "UI/Details/ReadOnlyHistoryTextView.h"

#include <QWidget>

namespace corvalo {

class DetailTextItem;

// An image's recognised text: "Reading text…", "No readable text found" or why text
// recognition is not available, with their symbols, while there is nothing to show, else
// the text in a scroll area of limited height.
class RecognizedTextBlockView : public QWidget {
    Q_OBJECT

public:
    // `textLook` is how the text itself is drawn; its height limit comes from each block.
    explicit RecognizedTextBlockView(const ReadOnlyHistoryTextView::Look& textLook,
                                     QWidget* parent = nullptr);

    void setBlock(const RecognizedTextBlock& block);
    const RecognizedTextBlock& block() const { return m_block; }

    DetailTextItem* noteLabel() const { return m_note; }
    // Under the note while recognition is not available: the path and the reason.
    DetailTextItem* reasonLabel() const { return m_reason; }
    ReadOnlyHistoryTextView* textView() const { return m_text; }

private:
    RecognizedTextBlock m_block;
    DetailTextItem* m_note;
    DetailTextItem* m_reason;
    ReadOnlyHistoryTextView* m_text;
};

} // namespace corvalo
