#pragma once

#include "Application/ForegroundPresence.h"

#include <QList>
#include <QObject>
#include <QWidget>

namespace corvalo {

// The presence rules applied to the program's Qt windows, and the program's presence
// right now, shared by the presence controller and the panel coordinator. On X11 the
// two presences differ in the level of the floating panels: above every other window
// (stays-on-top) while the program is an accessory, ordinary windows while it is
// regular. Transient panels are tool windows, which never show in the taskbar; the
// user-facing windows are ordinary windows, which do. Main thread only.
class PresenceWindows : public QObject {
    Q_OBJECT

public:
    // The one object that carries the announcement below.
    static PresenceWindows& instance();

    // The program's presence: accessory from launch on, switched by the controller.
    static ActivationPolicy activationPolicy();
    static void setActivationPolicy(ActivationPolicy policy);

    // Gives a panel the settings every transient panel shares: the identifier
    // "corvalo.transient", the floating-panel mark, and a level by the presence now
    // (floating unless the program is regular).
    static void configureTransientPanel(QWidget* panel);
    static bool isFloatingPanel(const QWidget* window);

    // The application's top-level windows, in the order they were created.
    static QList<QWidget*> windows();
    static PresenceWindowFacts factsOf(const QWidget* window, const QWidget* modalWindow,
                                       const QWidget* excluded);
    // The user-facing windows among the application's windows, the excluded one left out.
    static QList<QWidget*> userFacingWindows(const QWidget* excluded = nullptr);

    // Sets the level of every floating panel among the windows: above other windows when
    // `floating`, normal otherwise. Other windows are left alone.
    static void applyPanelLevel(bool floating, const QList<QWidget*>& windows);

    // Before a transient panel is presented: when no user-facing window is visible but
    // the program is still regular, it becomes an accessory with floating panels at once.
    static void prepareForTransientPresentation();

    // A panel was put away without being closed.
    static void announceWindowDidHide(QWidget* panel);

Q_SIGNALS:
    // "org.corvalo.Corvalo.userFacingWindowDidHide", with the panel put away.
    void windowDidHide(QWidget* panel);

private:
    PresenceWindows() = default;
};

} // namespace corvalo
