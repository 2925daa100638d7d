#include "Application/PanelCoordinator.h"

#include "Application/AppModel.h"
#include "Clipboard/ClipboardController.h"
#include "UI/ToastPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace corvalo {

PanelCoordinator::PanelCoordinator(AppModel& model, ApplicationWorkspace& workspace, QObject* parent)
    : PanelCoordinating(parent), m_model(model), m_workspace(workspace) {}

PanelCoordinator::~PanelCoordinator() {
    for (const QPointer<ToastPanel>& panel : std::as_const(m_toastPanels)) {
        delete panel.data();
    }
}

void PanelCoordinator::showToast(const QString& message, const QString& symbol,
                                 ToastPresentationStyle style) {
    presentToast(message, symbol, style);
}

ToastPanel* PanelCoordinator::presentToast(const QString& message, const QString& symbol,
                                           ToastPresentationStyle style) {
    if (m_toastPanel) {
        // Hidden, not closed: its own removal still comes and finds it hidden.
        m_toastPanel->hide();
    }
    auto* panel = new ToastPanel(message, symbol, style);
    const ToastTimeline::Shown shown = m_toasts.show();
    m_toastPanel = panel;
    m_toastPanels.removeAll(nullptr);
    m_toastPanels.append(panel);
    positionToast(panel);
    panel->show();

    QPointer<ToastPanel> shownPanel(panel);
    QTimer::singleShot(ToastStyleMetrics::of(style).durationMilliseconds, this, [this, shownPanel, shown] {
        if (shownPanel) {
            shownPanel->hide();
            shownPanel->deleteLater();
        }
        if (m_toasts.expire(shown.id)) {
            m_toastPanel.clear();
        }
    });
    return panel;
}

void PanelCoordinator::positionToast(ToastPanel* panel) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    panel->move(toastFrame(available, panel->size()).topLeft());
}

std::optional<RunningApplication> PanelCoordinator::externalFrontmostApplication() {
    // Neither the program itself nor the desktop (which has no active application
    // window) is an application to return to.
    return m_workspace.externalFrontmostApplication();
}

void PanelCoordinator::rememberExternalFrontmostApplication() {
    if (std::optional<RunningApplication> frontmost = externalFrontmostApplication()) {
        m_returnApplication = std::move(frontmost);
    }
}

void PanelCoordinator::dropSelectionCopyRequest() {
    m_model.clipboardController().cancelSelectionCopy();
}

void PanelCoordinator::showHistory(HistorySelectionMode mode, HistoryPresentationScope scope,
                                   std::optional<quint64>, bool preservesSelectionCopyRequest) {
    // The start time is for the panel's latency lines, which come with the panel.
    if (!preservesSelectionCopyRequest) {
        dropSelectionCopyRequest();
    }
    m_returnApplication = externalFrontmostApplication();
    // The library panel itself comes with the library; until then a presentation only
    // publishes the model's presentation state, which the library view will follow.
    m_model.beginHistoryPresentation(mode, scope, false);
}

void PanelCoordinator::copySelectionAndShowHistory() {
    // Copying the selection first arrives with the library panel, which has to appear
    // only after the copy keystroke went out.
    showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
}

void PanelCoordinator::showOnboarding(bool, OnboardingSession*) {
    // The tutorial panel is not part of the program yet: nothing to show.
}

void PanelCoordinator::closeTransientPanels() {
    dropSelectionCopyRequest();
    // The library, transform, tutorial and capture panels are put away here once they
    // exist; toasts stay.
}

} // namespace corvalo
