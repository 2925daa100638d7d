#pragma once

#include "Application/ScreenLayout.h"
#include "Platform/ApplicationWorkspace.h"

#include <QSet>

#include <functional>
#include <optional>

class QWidget;

namespace corvalo {

class KeyboardFocusTaking;

// Brings the program's floating panels to the front with the keyboard: centred on the
// screen under the pointer the first time they are shown in a run, then where they
// were left while that place is still on a screen; helped to the keyboard by the window
// manager's activation until they have it. Knows the main screen, the one the user
// works on. Shared by the coordinator's presenters. Main thread only.
class PanelPresentation {
public:
    // How long a panel is helped to the keyboard: every 20 ms for half a second.
    static constexpr int activationAttempts = 25;

    // The workspace outlives the presentation.
    explicit PanelPresentation(ApplicationWorkspace& workspace);

    // Whether a presentation kept the panel's place.
    enum class Placement { kept, centred };

    // Shows the panel in front, activated, centred on the screen under the pointer unless
    // it already has a place in this run that still lies on a screen. A place on a screen
    // that has gone since is dropped.
    Placement present(QWidget* panel);
    // Asks the window manager to activate the panel until it has the keyboard.
    void requestActivation(QWidget* panel, int attemptsRemaining = activationAttempts);
    // Gives the keyboard back to a panel on screen when a window of the program shown over
    // it closes: asked for as the user's own action, at the X server's time, as the image
    // editor is when the user's key opens it.
    void returnKeyboardTo(QWidget* panel);
    // What takes the keyboard for a window as the user's own action; none: the window
    // manager's activation alone. Outlives the presentation.
    void setKeyboardFocusTaking(KeyboardFocusTaking* taker) { m_keyboardFocus = taker; }
    // Centres the panel on the screen under the pointer.
    void positionCenteredOnActiveScreen(QWidget* panel);

    // The screens now; the windowing system's unless replaced.
    ScreenLayout screenLayout() const;
    // Replaces the windowing system's screens (tests lay out screens of their own).
    void setScreenLayoutSource(std::function<ScreenLayout()> source) {
        m_screenLayoutSource = std::move(source);
    }
    // The windowing system's screens and pointer.
    static ScreenLayout systemScreenLayout();
    // The screen the user works on: the active window's, else the pointer's.
    std::optional<ScreenLayout::Screen> mainScreen() const;
    // Whether a compositing manager runs: without one, translucent rounded panels are
    // cut to their card.
    bool desktopComposites() const { return m_workspace.hasCompositingManager(); }
    static std::optional<ScreenLayout::Screen> mainScreen(const ScreenLayout& layout,
                                                          ApplicationWorkspace& workspace);

    // A panel with a place of its own (a remembered frame, or one shown before) is not
    // centred again when presented.
    bool isPositioned(const QWidget* panel) const { return m_positionedPanels.contains(panel); }
    void markPositioned(const QWidget* panel) { m_positionedPanels.insert(panel); }

    // Whether the X server's active window is the panel's. Qt's own view lags it: it can
    // still hold a panel hidden a moment ago active, or one shown again inactive.
    bool holdsTheXFocus(const QWidget* panel);
    // Whether a window of another program is the X server's active window: not the panel's
    // nor another of this program's, and not while the keyboard has fallen to no window, as
    // when a window manager sets it on the root after a window closes.
    bool anotherApplicationHoldsTheXFocus(const QWidget* panel) const;

private:
    ApplicationWorkspace& m_workspace;
    KeyboardFocusTaking* m_keyboardFocus = nullptr;
    QSet<const QWidget*> m_positionedPanels;
    std::function<ScreenLayout()> m_screenLayoutSource;
};

} // namespace corvalo
