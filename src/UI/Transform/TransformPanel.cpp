#include "UI/Transform/TransformPanel.h"

#include "Application/PresenceWindows.h"
#include "Persistence/UserDefaults.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/ScrollingContent.h"
#include "UI/Transform/TransformPanelView.h"
#include "UI/WindowScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace corvalo {

const QString TransformPanel::frameName = QStringLiteral("Corvalo.TransformPanel.v3");

TransformPanel::TransformPanel() : QWidget(nullptr, Qt::Tool) {
    PresenceWindows::configureTransientPanel(this);
    WindowScreenFit::setUsualSizeLimits(this, TransformPanelView::minimumSize,
                                        QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // On a screen too small for the panel the view scrolls, every control within reach.
    m_scroll = ScrollingContent::vertical(new QWidget, this);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    box->addWidget(m_scroll);
    AppLocalizedRoot::wrap(this);
}

void TransformPanel::setView(TransformPanelView* view) {
    m_view = view;
    // The view before goes on the next turn, not inside a call that may come from it.
    if (QWidget* before = m_scroll->takeWidget(); before != nullptr && before != view) {
        before->hide();
        before->deleteLater();
    }
    m_scroll->setWidget(view);
    view->setAutoFillBackground(false);
    setFocusProxy(view);
}

void TransformPanel::restoreFrame() {
    const QRect frame = UserDefaults::value(frameName).toRect();
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        onScreen = onScreen || screen->availableGeometry().intersects(frame);
    }
    if (frame.width() >= minimumWidth() && frame.height() >= minimumHeight() && onScreen) {
        setGeometry(frame);
        return;
    }
    resize(defaultSize);
}

void TransformPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    UserDefaults::setValue(frameName, geometry());
}

} // namespace corvalo
