#include "Application/PanelPresentation.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace corvalo {

namespace {

constexpr std::chrono::milliseconds activationInterval{20};

RunningApplication ownWindow(const QWidget* window) {
    RunningApplication application;
    application.window = window->winId();
    application.isThisProcess = true;
    return application;
}

} // namespace

PanelPresentation::PanelPresentation(ApplicationWorkspace& workspace) : m_workspace(workspace) {}

void PanelPresentation::present(QWidget* panel) {
    if (!m_positionedPanels.contains(panel)) {
        // The native window exists before the panel is placed: a panel moved before it had
        // one (the tutorial at the first launch) was mapped at the screen's origin by the
        // window manager.
        panel->winId();
        positionCenteredOnActiveScreen(panel);
        m_positionedPanels.insert(panel);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
    requestActivation(panel);
}

void PanelPresentation::requestActivation(QWidget* panel, int attemptsRemaining) {
    // A window manager that keeps the focus from a program nobody clicked on still
    // honours an activation asked for as a pager asks. It is asked once the window is on
    // screen (before that it is ignored), and again until the panel has the keyboard.
    QTimer::singleShot(activationInterval, panel, [this, panel, attemptsRemaining] {
        if (!panel->isVisible() || panel->isActiveWindow()) {
            return;
        }
        if (QGuiApplication::focusWindow() == panel->windowHandle() && holdsTheXFocus(panel)) {
            // Shown again so soon after it was hidden that its window still counts as
            // the focus window: no activation arrives, so the widgets are told here. Only
            // when the X server agrees: Qt learns late that another application took the
            // focus meanwhile, and the keys would then go there.
            QApplication::setActiveWindow(panel);
            return;
        }
        if (panel->windowHandle() != nullptr && panel->windowHandle()->isExposed()) {
            m_workspace.activate(ownWindow(panel));
        }
        if (attemptsRemaining > 1) {
            requestActivation(panel, attemptsRemaining - 1);
        }
    });
}

bool PanelPresentation::holdsTheXFocus(const QWidget* panel) {
    const std::optional<RunningApplication> frontmost = m_workspace.frontmostApplication();
    return frontmost && frontmost->window == ownWindow(panel).window;
}

void PanelPresentation::positionCenteredOnActiveScreen(QWidget* panel) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect visible = screen->availableGeometry();
    panel->move(visible.x() + (visible.width() - panel->width()) / 2,
                visible.y() + (visible.height() - panel->height()) / 2);
}

} // namespace corvalo
