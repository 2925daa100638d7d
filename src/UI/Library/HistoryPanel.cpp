#include "UI/Library/HistoryPanel.h"

#include "Application/PresenceWindows.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/Library/HistoryPanelView.h"

#include <QVBoxLayout>

namespace corvalo {

HistoryPanel::HistoryPanel(AppModel& model)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_view(new HistoryPanelView(model, this)) {
    PresenceWindows::configureTransientPanel(this);
    setAttribute(Qt::WA_TranslucentBackground);
    // The list's and the detail pane's least widths, between the view's margins.
    setMinimumSize(2 * HistoryPanelView::margin + HistoryPanelView::listMinimumWidth +
                       HistoryPanelView::spacing + HistoryPanelView::detailMinimumWidth,
                   minimumHeight);
    resize(defaultSize);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_view);
    setFocusProxy(m_view);
    AppLocalizedRoot::wrap(this);
}

} // namespace corvalo
