#pragma once

#include "Application/PanelCoordinating.h"
#include "Application/ToastPresentation.h"
#include "Platform/ApplicationWorkspace.h"
#include "UI/ToastPanel.h"

#include <QList>
#include <QPointer>

#include <optional>

namespace corvalo {

class AppModel;

// Creates, places, shows and hides the program's floating panels, remembers the
// application the user was working in before a panel appeared, and shows the toasts
// through which every feature reports its outcome. Created once after launch by the
// application delegate, which keeps it; the model knows it without owning it.
// Main thread only.
class PanelCoordinator final : public PanelCoordinating {
    Q_OBJECT

public:
    // Both must outlive the coordinator.
    PanelCoordinator(AppModel& model, ApplicationWorkspace& workspace, QObject* parent = nullptr);
    ~PanelCoordinator() override;

    void showToast(const QString& message, const QString& symbol, ToastPresentationStyle style) override;
    // The same, answering the toast's panel.
    ToastPanel* presentToast(const QString& message, const QString& symbol, ToastPresentationStyle style);
    // The toast on screen, if any.
    ToastPanel* toastPanel() const { return m_toastPanel; }

    void showHistory(HistorySelectionMode mode, HistoryPresentationScope scope,
                     std::optional<quint64> startedAt, bool preservesSelectionCopyRequest) override;
    void copySelectionAndShowHistory() override;
    void showOnboarding(bool replay, OnboardingSession* session) override;
    void closeTransientPanels() override;
    void rememberExternalFrontmostApplication() override;

    // The application in front when it is another one worth returning to.
    std::optional<RunningApplication> externalFrontmostApplication();
    // The application to give the focus back to when a panel closes.
    const std::optional<RunningApplication>& returnApplication() const { return m_returnApplication; }

private:
    void dropSelectionCopyRequest();
    void positionToast(ToastPanel* panel);

    AppModel& m_model;
    ApplicationWorkspace& m_workspace;
    ToastTimeline m_toasts;
    QPointer<ToastPanel> m_toastPanel;
    // Every toast panel not yet removed (the one on screen and those replaced but not
    // yet due), so that none outlives the coordinator.
    QList<QPointer<ToastPanel>> m_toastPanels;
    std::optional<RunningApplication> m_returnApplication;
};

} // namespace corvalo
