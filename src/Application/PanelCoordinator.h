#pragma once

#include "Application/DelayScheduling.h"
#include "Application/FocusReturn.h"
#include "Application/HistoryLatency.h"
#include "Application/HistorySelectionCompleting.h"
#include "Application/LibraryPanelPresenter.h"
#include "Application/PanelCoordinating.h"
#include "Application/PanelPresentation.h"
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

#include <memory>
#include <optional>

namespace corvalo {

class AppModel;
class CaptureActionPanel;
class CaptureWindowPresenter;
class HistoryPanel;
class LibraryEditorView;
class LibraryItemActions;
class LibraryPalettePresenter;
class LibrarySheetPresenter;
class OnboardingPanel;
class PinnedScreenshotPanel;
class ToastPresenter;
class TransformPanel;
class TutorialPresenter;
struct TransformDefinition;

// The one object the rest of the program asks to show its floating panels: it
// remembers the application the user was working in before a panel appeared, gives the
// focus back to it afterwards (pasting into it when the user asked for a paste), runs
// the copy-the-selection hot key and the library's latency measurements, and hands each
// family of panels to its presenter (toasts; the capture panel and pins; the tutorial;
// the library panel). Created once after launch by the application delegate, which
// keeps it; the model knows it without owning it. Main thread only.
class PanelCoordinator final : public PanelCoordinating, public HistorySelectionCompleting {
    Q_OBJECT

public:
    // The user default that remembers the library panel's frame.
    static inline const QString& historyPanelFrameName = LibraryPanelPresenter::frameName;
    static constexpr QSize historyPanelDefaultSize = LibraryPanelPresenter::defaultSize;
    static constexpr QSize historyPanelMinimumSize = LibraryPanelPresenter::minimumSize;
    static constexpr std::chrono::milliseconds selectionCopyPollInterval{10};
    static constexpr std::chrono::milliseconds keyReadinessPollInterval{10};
    static constexpr int keyReadinessAttempts = 200;
    static constexpr std::chrono::milliseconds historyPanelPreparationDelay =
        LibraryPanelPresenter::preparationDelay;

    // The platform layers the coordinator works through; all outlive it.
    struct Platform {
        ApplicationWorkspace& workspace;
        KeystrokePosting& keystrokes;
        const AccessibilityTrust& trust;
        // Times the toasts' removal; none: the event loop's timers.
        DelayScheduling* toastClock = nullptr;
    };

    // The model must outlive the coordinator.
    PanelCoordinator(AppModel& model, Platform platform, QObject* parent = nullptr);
    ~PanelCoordinator() override;

    void showToast(const QString& message, const QString& symbol, ToastPresentationStyle style) override;
    // The same, answering the toast's panel.
    ToastPanel* presentToast(const QString& message, const QString& symbol, ToastPresentationStyle style);
    // The toast on screen, if any.
    ToastPanel* toastPanel() const;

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
    void setSaveLocationChooser(std::function<std::optional<QString>(const QString&)> chooser);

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
    OnboardingPanel* onboardingPanel() const;
    bool hasOnboardingKeyMonitor() const;
    // The tutorial session that opened the library at one of its library steps.
    OnboardingSession* onboardingLibrarySession() const;
    const std::optional<RunningApplication>& onboardingReturnApplication() const;

    // The application in front when it is another one worth returning to.
    std::optional<RunningApplication> externalFrontmostApplication();
    // The application to give the focus back to when a panel closes.
    const std::optional<RunningApplication>& returnApplication() const { return m_returnApplication; }

    // Absent until the library is first shown.
    HistoryPanel* historyPanel() const { return m_library->panel(); }
    // What takes the keyboard for a window as the user's own action (outlives the
    // coordinator); none: the window manager's activation alone.
    void setKeyboardFocusTaking(KeyboardFocusTaking* taker) { m_presentation.setKeyboardFocusTaking(taker); }
    // Builds the library panel, hidden, once the program has been idle for a moment after
    // start, so that the first press of a hot key finds it ready. Its first presentation
    // keeps its own rules (centred, the remembered frame, the search field's focus).
    void prepareHistoryPanelWhenIdle();
    LibraryItemActions* itemActions() const { return m_library->itemActions(); }
    LibraryEditorView* editorView() const { return m_library->editorView(); }
    LibrarySheetPresenter* sheetPresenter() const { return m_library->sheetPresenter(); }
    LibraryPalettePresenter* palettePresenter() const { return m_library->palettePresenter(); }
    const SelectionCopyPollingState& selectionCopyPolling() const { return m_selectionCopyPolling; }
    // Replaces the windowing system's screens (tests lay out screens of their own).
    void setScreenLayoutSource(std::function<ScreenLayout()> source) {
        m_presentation.setScreenLayoutSource(std::move(source));
    }

private:
    void dropSelectionCopyRequest();
    void closeAuxiliaryWindows();
    void scheduleSelectionCopyCapture(const QUuid& id);
    void captureSelectionCopy(const QUuid& id);
    void measureHistoryKeyReadiness(const QUuid& id, int attemptsRemaining);

    AppModel& m_model;
    Platform m_platform;
    // Before the presenters, which use it until they are gone.
    PanelPresentation m_presentation;
    std::unique_ptr<ToastPresenter> m_toasts;
    std::unique_ptr<LibraryPanelPresenter> m_library;
    std::unique_ptr<TutorialPresenter> m_tutorial;
    std::unique_ptr<CaptureWindowPresenter> m_captures;
    TransformPanel* m_transformPanel = nullptr;

    HistoryKeyReadyMeasurementState m_historyKeyReadyMeasurement;
    SelectionCopyPollingState m_selectionCopyPolling;
    std::optional<RunningApplication> m_returnApplication;
    EventLoopScheduling m_scheduler;
    FocusReturn m_focusReturn;
};

} // namespace corvalo
