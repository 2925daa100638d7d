#pragma once

#include "Platform/ApplicationWorkspace.h"

#include <QSet>

class QWidget;

namespace corvalo {

// Brings the program's floating panels to the front with the keyboard: centred on the
// screen under the pointer the first time they are shown in a run, then where they
// were left; helped to the keyboard by the window manager's activation until they have
// it. Shared by the coordinator's presenters. Main thread only.
class PanelPresentation {
public:
    // How long a panel is helped to the keyboard: every 20 ms for half a second.
    static constexpr int activationAttempts = 25;

    // The workspace outlives the presentation.
    explicit PanelPresentation(ApplicationWorkspace& workspace);

    // Shows the panel in front, activated, centred on the screen under the pointer unless
    // it already has a place in this run.
    void present(QWidget* panel);
    // Asks the window manager to activate the panel until it has the keyboard.
    void requestActivation(QWidget* panel, int attemptsRemaining = activationAttempts);
    // Centres the panel on the screen under the pointer.
    static void positionCenteredOnActiveScreen(QWidget* panel);

    // A panel with a place of its own (a remembered frame, or one shown before) is not
    // centred again when presented.
    bool isPositioned(const QWidget* panel) const { return m_positionedPanels.contains(panel); }
    void markPositioned(const QWidget* panel) { m_positionedPanels.insert(panel); }

private:
    // Whether the X server's active window is the panel's.
    bool holdsTheXFocus(const QWidget* panel);

    ApplicationWorkspace& m_workspace;
    QSet<const QWidget*> m_positionedPanels;
};

} // namespace corvalo
