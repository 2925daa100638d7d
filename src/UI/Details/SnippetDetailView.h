#pragma once

#include "UI/Details/DetailPaneView.h"
#include "UI/Details/SnippetDetailPane.h"

namespace corvalo {

class ReadOnlyHistoryTextView;

// The detail pane of a snippet: the header titled with its name, its tags and note, its
// text taking the height left over, and the action rows.
class SnippetDetailView : public DetailPaneView {
    Q_OBJECT

public:
    explicit SnippetDetailView(QWidget* parent = nullptr);

    void setPane(const SnippetDetailPane& pane);
    const SnippetDetailPane& pane() const { return m_pane; }

    ReadOnlyHistoryTextView* textView() const { return m_text; }

private:
    SnippetDetailPane m_pane;
    ReadOnlyHistoryTextView* m_text;
};

} // namespace corvalo
