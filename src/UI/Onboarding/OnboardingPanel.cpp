#include "UI/Onboarding/OnboardingPanel.h"

#include "Application/ForegroundPresence.h"
#include "Application/PresenceWindows.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/WindowScreenFit.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace corvalo {

OnboardingPanel::OnboardingPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    PresenceWindows::configureTransientPanel(this);
    // After the shared settings: the tutorial is a user-facing window.
    setObjectName(QString(ForegroundPresence::onboardingIdentifier));
    setWindowTitle(QStringLiteral("Corvalo"));
    setAttribute(Qt::WA_TranslucentBackground);
    WindowScreenFit::setUsualSizeLimits(this, minimumContentSize, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    resize(contentSize);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    AppLocalizedRoot::wrap(this);
}

void OnboardingPanel::setView(QWidget* view) {
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = view;
    if (view != nullptr) {
        view->setParent(this);
        layout()->addWidget(view);
        setFocusProxy(view);
        view->show();
    }
}

void OnboardingPanel::closeEvent(QCloseEvent* event) {
    if (!event->spontaneous()) {
        // The program closes it (quitting closes every window): it closes.
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    Q_EMIT closeRequested();
}

void OnboardingPanel::mousePressEvent(QMouseEvent* event) {
    // A press that no control took lands here: the background moves the window.
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace corvalo
