#pragma once

#include "Application/DelayScheduling.h"
#include "Application/FocusReturn.h"
#include "Application/HistoryLatency.h"
#include "Application/HistorySelectionCompleting.h"
#include "Application/PanelCoordinating.h"
#include "Application/SelectionCopyPolling.h"
#include "Application/ToastPresentation.h"
#include "Models/OnboardingSession.h"
#include "Platform/AccessibilityTrust.h"
#include "Platform/ApplicationWorkspace.h"
#include "Platform/KeystrokePosting.h"
#include "UI/Onboarding/OnboardingKeyboard.h"
#include "UI/ToastPanel.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QTimer>

#include <optional>

namespace corvalo {

class AppModel;
class CaptureActionPanel;
class CaptureActionViewModel;
class HistoryPanel;
class LibraryEditorView;
class LibraryItemActions;
class LibraryPalettePresenter;
class LibrarySheetPresenter;
class OnboardingKeyMonitor;
class OnboardingPanel;
class PinnedScreenshotPanel;
class TransformPanel;
struct TransformDefinition;

// Creates, places, shows and hides the program's floating panels, remembers the
// application the user was working in before a panel appeared, gives the focus back to
// it afterwards (pasting into it when the user asked for a paste), and shows the toasts
// through which every feature reports its outcome. Created once after launch by the
// application delegate, which keeps it; the model knows it without owning it.
// Main thread only.
//
// The library panel is created at its first presentation and kept for the run. It opens
// centred on the screen under the pointer the first time, then where the user left it
// (its frame is remembered in the user defaults), takes the keyboard with the search
// field focused, and hides whenever the program stops being the active application.
class PanelCoordinator final : public PanelCoordinating, public HistorySelectionCompleting {
    Q_OBJECT

public:
    // The user default that remembers the library panel's frame.
    static const QString historyPanelFrameName; // "Corvalo.HistoryPanel.v3"
    static constexpr QSize historyPanelDefaultSize{920, 600};
    static constexpr QSize historyPanelMinimumSize{760, 480};
    static constexpr std::chrono::milliseconds selectionCopyPollInterval{10};
    static constexpr std::chrono::milliseconds keyReadinessPollInterval{10};
    static constexpr int keyReadinessAttempts = 200;
    static constexpr std::chrono::milliseconds historyPanelPreparationDelay{400};

    // The platform layers the coordinator works through; all outlive it.
    struct Platform {
        ApplicationWorkspace& workspace;
        KeystrokePosting& keystrokes;
        const AccessibilityTrust& trust;
    };

    // The model must outlive the coordinator.
    PanelCoordinator(AppModel& model, Platform platform, QObject* parent = nullptr);
    ~PanelCoordinator() override;

    void showToast(const QString& message, const QString& symbol, ToastPresentationStyle style) override;
    // The same, answering the toast's panel.
    ToastPanel* presentToast(const QString& message, const QString& symbol, ToastPresentationStyle style);
    // The toast on screen, if any.
    ToastPanel* toastPanel() const { return m_toastPanel; }

    void showHistory(HistorySelectionMode mode, HistoryPresentationScope scope,
                     std::optional<quint64> startedAt, bool preservesSelectionCopyRequest) override;
    // Without permission to post keys (or with no application in front) the library
    // only opens to copy.
    void copySelectionAndShowHistory() override;
    // Shows the tutorial. Without a session a new one begins through the model (a
    // replay stores nothing) and the application in front is remembered to return to;
    // with the running session, what was remembered when it first opened is kept. The
    // tutorial panel is created once and gets a new view at every show; its key handling
    // lives while it is shown.
    void showOnboarding(bool replay, OnboardingSession* session) override;
    void closeTransientPanels() override;
    // Opens the transform panel on the text with a new run of the transform.
    void showTransform(const QString& sourceText, const TransformDefinition& definition);
    // Absent until the first transform is shown.
    TransformPanel* transformPanel() const { return m_transformPanel; }
    void rememberExternalFrontmostApplication() override;
    void finishOrdinaryCaptureSelection() override;
    void showCaptureActions(const ScreenshotCapturePayload& captured,
                            const ScreenshotEntry& screenshot) override;

    // Closes the capture-action panel (cancelling its extraction) and deletes it.
    void closeCapturePanel();
    // The capture-action panel on screen, if any.
    CaptureActionPanel* capturePanel() const;
    void showPin(const QImage& image) override;
    // The pinned screenshots on screen, oldest first.
    QList<PinnedScreenshotPanel*> pinPanels() const;
    std::optional<QString> chooseScreenshotSaveLocation(const QString& proposedName) override;
    // Replaces the save dialog (tests answer for the user).
    void setSaveLocationChooser(std::function<std::optional<QString>(const QString&)> chooser) {
        m_saveLocationChooser = std::move(chooser);
    }

    void completeHistorySelectionIfWritten(std::optional<bool> pasting, std::function<bool()> write) override;
    void dismissHistoryAndRestoreFocus() override;
    // Gives the focus back to the remembered application, which is then forgotten.
    void restoreReturnApplication(bool pasting);
    // Ends every pending key-readiness measurement, writing its timeout line.
    void cancelHistoryKeyReadyMeasurements();
    // Forgets the library panel's remembered frame; an existing panel goes back to its
    // default size, centred on the screen under the pointer.
    void resetWindowLayout() override;

    // Puts the tutorial away; with `restoreFocus`, gives the focus back to the
    // application remembered when it opened.
    void closeOnboarding(bool restoreFocus);
    void performOnboardingKeyboardCommand(OnboardingKeyboardCommand command, OnboardingSession& session);
    // When the library that the tutorial opened goes away: at the re-copy step the
    // tutorial comes back; at the re-copy step or once finished, true (the tutorial takes
    // over and the library gives no focus back); otherwise false.
    bool finishOnboardingLibraryPresentationIfNeeded();
    // Absent until the tutorial is first shown.
    OnboardingPanel* onboardingPanel() const { return m_onboardingPanel; }
    bool hasOnboardingKeyMonitor() const { return m_onboardingKeyMonitor != nullptr; }
    // The tutorial session that opened the library at one of its library steps.
    OnboardingSession* onboardingLibrarySession() const { return m_onboardingLibrarySession; }
    const std::optional<RunningApplication>& onboardingReturnApplication() const {
        return m_onboardingReturnApplication;
    }

    // The application in front when it is another one worth returning to.
    std::optional<RunningApplication> externalFrontmostApplication();
    // The application to give the focus back to when a panel closes.
    const std::optional<RunningApplication>& returnApplication() const { return m_returnApplication; }

    // Absent until the library is first shown.
    HistoryPanel* historyPanel() const { return m_historyPanel; }
    // Builds the library panel, hidden, once the program has been idle for a moment after
    // start, so that the first press of a hot key finds it ready. Its first presentation
    // keeps its own rules (centred, the remembered frame, the search field's focus).
    void prepareHistoryPanelWhenIdle();
    LibraryItemActions* itemActions() const { return m_itemActions; }
    LibraryEditorView* editorView() const { return m_editorView; }
    LibrarySheetPresenter* sheetPresenter() const { return m_sheetPresenter; }
    LibraryPalettePresenter* palettePresenter() const { return m_palettePresenter; }
    const SelectionCopyPollingState& selectionCopyPolling() const { return m_selectionCopyPolling; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void positionToast(ToastPanel* panel);
    void dropSelectionCopyRequest();
    void createHistoryPanel();
    void placeEditorInDetailPane();
    void restoreFrameIfAvailable();
    void present(QWidget* panel);
    void requestActivation(QWidget* panel, int attemptsRemaining);
    // Whether the X server's active window is the panel's.
    bool holdsTheXFocus(const QWidget* panel);
    void positionCenteredOnActiveScreen(QWidget* panel);
    void hideHistoryPanel();
    bool historyPanelIsKey() const;
    void saveHistoryPanelFrame();
    void closeAuxiliaryWindows();
    void applicationStateChanged(Qt::ApplicationState state);
    void scheduleSelectionCopyCapture(const QUuid& id);
    void captureSelectionCopy(const QUuid& id);
    void measureHistoryKeyReadiness(const QUuid& id, int attemptsRemaining);
    void hideOnboardingPanel();
    void installOnboardingKeyMonitor(OnboardingSession& session);
    void removeOnboardingKeyMonitor();
    void restoreOnboardingReturnApplication();
    void onboardingPanelCloseRequested();
    void showGuidedLibraryFromOnboarding();

    AppModel& m_model;
    Platform m_platform;
    ToastTimeline m_toasts;
    QPointer<ToastPanel> m_toastPanel;
    // Every toast panel not yet removed (the one on screen and those replaced but not
    // yet due), so that none outlives the coordinator.
    QList<QPointer<ToastPanel>> m_toastPanels;

    HistoryPanel* m_historyPanel = nullptr;
    TransformPanel* m_transformPanel = nullptr;
    LibraryItemActions* m_itemActions = nullptr;
    LibraryEditorView* m_editorView = nullptr;
    LibrarySheetPresenter* m_sheetPresenter = nullptr;
    LibraryPalettePresenter* m_palettePresenter = nullptr;
    // Panels that have a place in this run and are not centred again when shown.
    QSet<const QWidget*> m_positionedPanels;
    QTimer m_frameSave;
    // The library panel has had the keyboard since it was last shown: only then does the
    // program's deactivation hide it (closing another window of the program to show it
    // must not).
    bool m_historyPanelHasBeenKey = false;

    HistoryKeyReadyMeasurementState m_historyKeyReadyMeasurement;
    SelectionCopyPollingState m_selectionCopyPolling;
    std::optional<RunningApplication> m_returnApplication;
    EventLoopScheduling m_scheduler;
    FocusReturn m_focusReturn;

    OnboardingPanel* m_onboardingPanel = nullptr;
    OnboardingKeyMonitor* m_onboardingKeyMonitor = nullptr;
    std::optional<RunningApplication> m_onboardingReturnApplication;
    QPointer<OnboardingSession> m_onboardingLibrarySession;

    QPointer<CaptureActionPanel> m_capturePanel;
    QPointer<CaptureActionViewModel> m_captureActionModel;
    // Each deletes itself when closed.
    QList<QPointer<PinnedScreenshotPanel>> m_pinPanels;
    std::function<std::optional<QString>(const QString&)> m_saveLocationChooser;
};

} // namespace corvalo
