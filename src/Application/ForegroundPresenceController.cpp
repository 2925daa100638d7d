#include "Application/ForegroundPresenceController.h"

#include "Application/ForegroundPresence.h"
#include "Application/PresenceWindows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace corvalo {

ForegroundPresenceController::ForegroundPresenceController(QObject* parent) : QObject(parent) {}

ForegroundPresenceController::~ForegroundPresenceController() {
    stop();
}

void ForegroundPresenceController::start() {
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_announcements = connect(&PresenceWindows::instance(), &PresenceWindows::windowDidHide, this,
                                  [this] { refresh(); });
        m_watching = true;
    }
    refresh();
}

void ForegroundPresenceController::stop() {
    if (!m_watching) {
        return;
    }
    qApp->removeEventFilter(this);
    disconnect(m_announcements);
    m_watching = false;
}

bool ForegroundPresenceController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Close:
        if (auto* window = qobject_cast<QWidget*>(watched); window != nullptr && window->isWindow()) {
            // A window about to close still looks visible: leave it out of the count.
            refresh(event->type() == QEvent::Close ? window : nullptr);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ForegroundPresenceController::refresh(QWidget* excluded) {
    QTimer::singleShot(0, this, [this, excluded = QPointer<QWidget>(excluded)] {
        if (m_watching) {
            recount(excluded);
        }
    });
}

void ForegroundPresenceController::recount(const QPointer<QWidget>& excluded) {
    const QList<QWidget*> windows = PresenceWindows::windows();
    const QWidget* modal = QApplication::activeModalWidget();
    QList<PresenceWindowFacts> facts;
    QList<QWidget*> userFacing;
    for (QWidget* window : windows) {
        facts.append(PresenceWindows::factsOf(window, modal, excluded.data()));
        if (ForegroundPresence::isUserFacing(facts.constLast())) {
            userFacing.append(window);
        }
    }
    const ActivationPolicy target = ForegroundPresence::policyFor(userFacing.size());
    if (presenceLog().isInfoEnabled()) {
        qCInfo(presenceLog).noquote() << ForegroundPresence::refreshLogLine(facts, userFacing.size(), target);
    }
    PresenceWindows::applyPanelLevel(target == ActivationPolicy::accessory, windows);

    if (PresenceWindows::activationPolicy() != target) {
        PresenceWindows::setActivationPolicy(target);
        if (target == ActivationPolicy::regular) {
            // The window the user is in stays in front; else the last one opened.
            QWidget* front = userFacing.constLast();
            for (QWidget* window : userFacing) {
                if (window == QApplication::activeWindow()) {
                    front = window;
                    break;
                }
            }
            front->raise();
            front->activateWindow();
        }
    }
    Q_EMIT refreshed();
}

} // namespace corvalo
