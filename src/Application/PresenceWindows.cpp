#include "Application/PresenceWindows.h"

#include <QApplication>
#include <QFileDialog>
#include <QWindow>

#include <algorithm>

namespace corvalo {

namespace {

constexpr const char* floatingPanelProperty = "corvalo.floatingPanel";

ActivationPolicy currentPolicy = ActivationPolicy::accessory;

// A window with a title bar: a framed ordinary window, dialog or tool window.
bool isTitled(const QWidget* window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        return false;
    }
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

} // namespace

PresenceWindows& PresenceWindows::instance() {
    static PresenceWindows presence;
    return presence;
}

ActivationPolicy PresenceWindows::activationPolicy() {
    return currentPolicy;
}

void PresenceWindows::setActivationPolicy(ActivationPolicy policy) {
    currentPolicy = policy;
}

void PresenceWindows::configureTransientPanel(QWidget* panel) {
    panel->setObjectName(QString(ForegroundPresence::transientIdentifier));
    panel->setProperty(floatingPanelProperty, true);
    panel->setWindowFlag(Qt::WindowStaysOnTopHint, currentPolicy != ActivationPolicy::regular);
}

bool PresenceWindows::isFloatingPanel(const QWidget* window) {
    return window->property(floatingPanelProperty).toBool();
}

QList<QWidget*> PresenceWindows::windows() {
    // Qt keeps the windows it created in creation order; the set of top-level widgets
    // has no order. Widgets that never had a window come last (they were never shown).
    QList<QWidget*> widgets;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow()) {
            widgets.append(widget);
        }
    }
    const QWindowList created = QGuiApplication::topLevelWindows();
    const auto position = [&created](const QWidget* widget) {
        const qsizetype index =
            widget->windowHandle() != nullptr ? created.indexOf(widget->windowHandle()) : -1;
        return index < 0 ? created.size() : index;
    };
    std::stable_sort(widgets.begin(), widgets.end(),
                     [&position](const QWidget* a, const QWidget* b) { return position(a) < position(b); });
    return widgets;
}

PresenceWindowFacts PresenceWindows::factsOf(const QWidget* window, const QWidget* modalWindow,
                                             const QWidget* excluded) {
    PresenceWindowFacts facts;
    if (!window->objectName().isEmpty()) {
        facts.identifier = window->objectName();
    }
    facts.title = window->windowTitle();
    facts.visible = window->isVisible();
    facts.titled = isTitled(window);
    facts.isModalWindow = window == modalWindow;
    facts.isFileDialog = qobject_cast<const QFileDialog*>(window) != nullptr;
    facts.excluded = window == excluded;
    return facts;
}

QList<QWidget*> PresenceWindows::userFacingWindows(const QWidget* excluded) {
    const QWidget* modal = QApplication::activeModalWidget();
    QList<QWidget*> userFacing;
    for (QWidget* window : windows()) {
        if (ForegroundPresence::isUserFacing(factsOf(window, modal, excluded))) {
            userFacing.append(window);
        }
    }
    return userFacing;
}

void PresenceWindows::applyPanelLevel(bool floating, const QList<QWidget*>& windows) {
    for (QWidget* window : windows) {
        if (!isFloatingPanel(window) ||
            window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == floating) {
            continue;
        }
        Qt::WindowFlags flags = window->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, floating);
        if (QWindow* handle = window->windowHandle(); handle != nullptr && window->isVisible()) {
            // A panel on screen changes its level where it is: setting the widget's flags
            // would take it off the screen and map it anew, and a window manager gives the
            // keys to a window it sees mapped (fluxbox took them from the editor just opened).
            window->overrideWindowFlags(flags);
            handle->setFlags(flags);
        } else {
            window->setWindowFlags(flags);
        }
    }
}

void PresenceWindows::prepareForTransientPresentation() {
    if (!userFacingWindows().isEmpty() || currentPolicy == ActivationPolicy::accessory) {
        return;
    }
    currentPolicy = ActivationPolicy::accessory;
    applyPanelLevel(true, windows());
}

void PresenceWindows::announceWindowDidHide(QWidget* panel) {
    Q_EMIT instance().windowDidHide(panel);
}

} // namespace corvalo
