#include "UI/Onboarding/OnboardingKeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>

namespace corvalo {

OnboardingKeyMonitor::OnboardingKeyMonitor(QWidget* panel, Handler handler, QObject* parent)
    : QObject(parent), m_panel(panel), m_handler(std::move(handler)) {
    qApp->installEventFilter(this);
}

OnboardingKeyMonitor::~OnboardingKeyMonitor() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

void OnboardingKeyMonitor::remove() {
    qApp->removeEventFilter(this);
    m_panel.clear();
    deleteLater();
}

bool OnboardingKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    // A press that reaches the panel's widgets was typed into the panel: the X server
    // sends keys to the window with the input focus. Qt's own idea of the active window
    // is not asked: it may not yet know, at the first show, what the server has done.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!m_panel || widget == nullptr || widget->window() != m_panel || !m_panel->isVisible()) {
        return false;
    }
    const std::optional<OnboardingKeyboardCommand> command =
        onboardingKeyboardCommand(LibraryKeyPress::fromEvent(static_cast<const QKeyEvent&>(*event)));
    if (!command) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Claims the press before any shortcut of the window; it comes back as a key press.
        event->accept();
        return true;
    }
    // The handler may put the panel away and remove this monitor: it goes only later.
    const Handler handler = m_handler;
    handler(*command);
    return true;
}

} // namespace corvalo
