#include "UI/Transform/TransformPanel.h"

#include "Application/PresenceWindows.h"
#include "Persistence/UserDefaults.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/Transform/TransformPanelView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace corvalo {

const QString TransformPanel::frameName = QStringLiteral("Corvalo.TransformPanel.v3");

TransformPanel::TransformPanel() : QWidget(nullptr, Qt::Tool) {
    PresenceWindows::configureTransientPanel(this);
    setMinimumSize(TransformPanelView::minimumSize);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    AppLocalizedRoot::wrap(this);
}

void TransformPanel::setView(TransformPanelView* view) {
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = view;
    view->setParent(this);
    layout()->addWidget(view);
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
