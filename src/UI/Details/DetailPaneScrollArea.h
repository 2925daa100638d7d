#pragma once

#include <QScrollArea>

namespace corvalo {

class DetailPaneView;

// Holds a detail pane in the library's right-hand column. The pane fills the column while
// its sections fit, its preview taking what the others leave; when they do not (a small
// panel, a language with long button titles) the pane keeps the height its sections need
// at the column's width, and the column scrolls, so no section is squeezed over another.
class DetailPaneScrollArea : public QScrollArea {
    Q_OBJECT

public:
    DetailPaneScrollArea(DetailPaneView* pane, QWidget* parent = nullptr);

    DetailPaneView* pane() const { return m_pane; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the pane to the column's width and at least the height its sections need there.
    void fitPane();

    DetailPaneView* m_pane;
};

} // namespace corvalo
