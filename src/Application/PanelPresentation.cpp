#include "Application/PanelPresentation.h"

#include "Platform/KeyboardFocusTaking.h"
#include "UI/WindowScreenFit.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace corvalo {

namespace {

constexpr std::chrono::milliseconds activationInterval{20};

RunningApplication ownWindow(const QWidget* window) {
    RunningApplication application;
    application.window = window->winId();
    application.isThisProcess = true;
    return application;
}

bool messageShownBeside(const QWidget* panel) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [panel](const QWidget* window) {
        return window != panel && window->isVisible() && window->windowType() == Qt::Dialog;
    });
}

} // namespace

PanelPresentation::PanelPresentation(ApplicationWorkspace& workspace) : m_workspace(workspace) {}

PanelPresentation::Placement PanelPresentation::present(QWidget* panel) {
    Placement placement = Placement::kept;
    if (m_positionedPanels.contains(panel) && !screenLayout().holds(panel->geometry())) {
        // Its screen has gone (switched off or unplugged) since it was placed there.
        m_positionedPanels.remove(panel);
    }
    if (!m_positionedPanels.contains(panel)) {
        placement = Placement::centred;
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
    // A window manager that keeps a new window from the keyboard (herbstluftwm) honours the
    // user's own action: the panel is asked for so, once it is mapped, unless the user has
    // turned elsewhere by then. A message of the program on screen keeps the keys and its
    // place above.
    if (m_keyboardFocus != nullptr && !messageShownBeside(panel)) {
        m_keyboardFocus->takeFocusWhenMappedUnlessItMoved(panel->winId());
    }
    requestActivation(panel);
    return placement;
}

void PanelPresentation::requestActivation(QWidget* panel, int attemptsRemaining) {
    // A window manager that keeps the focus from a program nobody clicked on still
    // honours an activation asked for as a pager asks. It is asked once the window is on
    // screen (before that it is ignored), and again until the panel has the keyboard.
    QTimer::singleShot(activationInterval, panel, [this, panel, attemptsRemaining] {
        if (!panel->isVisible() || panel->isActiveWindow()) {
            return;
        }
        if (holdsTheXFocus(panel)) {
            // The X server made it the active window but Qt has not heard (shown again so
            // soon after it was hidden that its window still counts as the focus window, or
            // a first show whose focus event Qt took for another window): the widgets are
            // told here, so that the panel's keys work from its first show. Only when the
            // X server agrees: Qt learns late that another application took the focus
            // meanwhile, and the keys would then go there.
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

void PanelPresentation::returnKeyboardTo(QWidget* panel) {
    if (!panel->isVisible()) {
        return;
    }
    panel->raise();
    panel->activateWindow();
    if (m_keyboardFocus != nullptr) {
        m_keyboardFocus->takeFocusWhenMapped(panel->winId());
    }
    requestActivation(panel);
}

bool PanelPresentation::holdsTheXFocus(const QWidget* panel) {
    const std::optional<RunningApplication> frontmost = m_workspace.frontmostApplication();
    return frontmost && frontmost->window == ownWindow(panel).window;
}

bool PanelPresentation::anotherApplicationHoldsTheXFocus(const QWidget* panel) const {
    const std::optional<RunningApplication> frontmost = m_workspace.frontmostApplication();
    return frontmost && frontmost->window != ownWindow(panel).window &&
           frontmost->processIdentifier != QCoreApplication::applicationPid();
}

void PanelPresentation::positionCenteredOnActiveScreen(QWidget* panel) {
    const std::optional<ScreenLayout::Screen> screen = screenLayout().pointerScreen();
    if (!screen) {
        return;
    }
    // Sized for that screen first (smaller where it is small), then centred on it.
    WindowScreenFit::centreInto(panel, screen->available);
}

ScreenLayout PanelPresentation::screenLayout() const {
    return m_screenLayoutSource ? m_screenLayoutSource() : systemScreenLayout();
}

ScreenLayout PanelPresentation::systemScreenLayout() {
    ScreenLayout layout;
    // The primary screen first: it stands in for the pointer's when the pointer is off
    // every screen.
    for (const QScreen* screen : QGuiApplication::screens()) {
        layout.screens.append(
            {screen->geometry(), WindowScreenFit::availableArea(screen), screen->devicePixelRatio()});
    }
    layout.pointer = QCursor::pos();
    return layout;
}

std::optional<ScreenLayout::Screen> PanelPresentation::mainScreen() const {
    return mainScreen(screenLayout(), m_workspace);
}

std::optional<ScreenLayout::Screen> PanelPresentation::mainScreen(const ScreenLayout& layout,
                                                                  ApplicationWorkspace& workspace) {
    const std::optional<RunningApplication> active = workspace.frontmostApplication();
    return layout.mainScreen(active ? workspace.windowFrame(*active) : std::nullopt);
}

} // namespace corvalo
