#include "UI/Details/DetailPaneScrollArea.h"

#include "UI/Details/DetailPaneView.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace corvalo {

DetailPaneScrollArea::DetailPaneScrollArea(DetailPaneView* pane, QWidget* parent)
    : QScrollArea(parent), m_pane(pane) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setWidget(pane);
    // The library's glass shows through: neither the column nor the pane paints a background.
    pane->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    pane->installEventFilter(this);
    connect(pane, &DetailPaneView::shownWidgetsChanged, this, &DetailPaneScrollArea::fitPane);
}

void DetailPaneScrollArea::fitPane() {
    const int width = viewport()->width();
    const int height = std::max(viewport()->height(), m_pane->minimumHeightForWidth(width));
    if (m_pane->size() != QSize(width, height)) {
        m_pane->resize(width, height);
    }
}

void DetailPaneScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitPane();
}

bool DetailPaneScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // A section shown, hidden or changed: the height the pane needs may have changed.
    if (watched == m_pane && event->type() == QEvent::LayoutRequest) {
        fitPane();
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace corvalo
