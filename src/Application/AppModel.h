#pragma once

#include "Application/CaptureMode.h"
#include "Application/CaptureRunOwnership.h"
#include "Application/HistorySelectionMode.h"
#include "Application/PanelCoordinating.h"
#include "Application/RecognitionWorkflows.h"
#include "Capture/ScreenSelecting.h"
#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardStore.h"
#include "Intelligence/ClipboardSemanticAnalysisQueue.h"
#include "Intelligence/ClipboardSemanticModelClient.h"
#include "Intelligence/NoteTagCoordinator.h"
#include "Intelligence/TransformDefinition.h"
#include "Models/Onboarding.h"
#include "Models/OnboardingSession.h"
#include "Models/ShortcutDescriptor.h"
#include "Persistence/AppPaths.h"
#include "Persistence/SettingsStore.h"
#include "Persistence/SnippetStore.h"
#include "ScreenshotCaptureInterface/CaptureRecognizing.h"
#include "ScreenshotCaptureInterface/ScreenshotCapturePresenting.h"
#include "Shortcuts/GlobalHotKeyManager.h"
#include "Shortcuts/HotKeyRegistration.h"
#include "Shortcuts/HotKeyRegistrationStatus.h"
#include "UI/Library/HistoryPresentationScope.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

class ClipboardController;
class HotKeyGrabbing;

// The program's central object, created once at launch and alive for the whole run. It
// owns the settings, the three histories, the clipboard watcher and the global hot keys,
// publishes the little state the panels observe, and carries out what the hot keys and
// the menu ask for. Creating it loads the stores and starts nothing; start() starts
// watching and the hot keys, stop() ends both. Main thread only.
class AppModel : public QObject, public ScreenshotCapturePresenting {
    Q_OBJECT
    Q_PROPERTY(corvalo::HotKeyStatuses hotKeyStatuses READ hotKeyStatuses NOTIFY hotKeyStatusesChanged)
    Q_PROPERTY(std::optional<QString> lastErrorMessage READ lastErrorMessage NOTIFY lastErrorMessageChanged)
    Q_PROPERTY(QUuid historyPresentationID READ historyPresentationID NOTIFY historyPresentationIDChanged)
    Q_PROPERTY(
        QUuid historyContentRefreshID READ historyContentRefreshID NOTIFY historyContentRefreshIDChanged)
    Q_PROPERTY(corvalo::HistorySelectionMode historySelectionMode READ historySelectionMode NOTIFY
                   historySelectionModeChanged)
    Q_PROPERTY(corvalo::HistoryPresentationScope historyPresentationScope READ historyPresentationScope NOTIFY
                   historyPresentationScopeChanged)
    Q_PROPERTY(bool showsOnboardingLibraryGuidance READ showsOnboardingLibraryGuidance NOTIFY
                   showsOnboardingLibraryGuidanceChanged)
    Q_PROPERTY(
        corvalo::OnboardingSession* onboardingSession READ onboardingSession NOTIFY onboardingSessionChanged)

public:
    // Builds the clipboard watcher over the platform's clipboard once the stores exist;
    // the pointer may share ownership of the platform layers the watcher works through.
    using ClipboardControllerFactory = std::function<std::shared_ptr<ClipboardController>(
        ClipboardStore& store, const SettingsStore& settings)>;

    // How long after a screenshot is stored its text is recognised.
    static constexpr std::chrono::milliseconds screenshotRecognitionDelay{350};

    // The tutorial's practice text; a copy of exactly this text is the practice copy.
    static const QString onboardingPracticeText;

    // `hotKeyGrabber` must outlive the model. The program opens the clipboard history in
    // the background, so that it answers at once however long the history is.
    AppModel(HotKeyGrabbing& hotKeyGrabber, const ClipboardControllerFactory& makeClipboardController,
             QObject* parent = nullptr,
             ClipboardStore::Opening historyOpening = ClipboardStore::Opening::now);
    ~AppModel() override;

    SettingsStore& settingsStore() { return m_settingsStore; }
    ClipboardStore& clipboardStore() { return m_clipboardStore; }
    ClipboardSemanticAnalysisQueue& semanticAnalysisQueue() { return *m_semanticQueue; }
    // Suggested tags for saved notes; made on first use and kept.
    NoteTagCoordinator& noteTagCoordinator();
    ScreenshotStore& screenshotStore() { return m_screenshotStore; }
    SnippetStore& snippetStore() { return m_snippetStore; }
    ClipboardController& clipboardController() { return *m_clipboardController; }
    GlobalHotKeyManager& hotKeyManager() { return m_hotKeyManager; }
    // Text, table and barcode recognition of copied images and screenshots, the OCR
    // capture and the copies of recognised text; its coordinator arbitrates every
    // recognition request of the program.
    RecognitionWorkflows& recognition() { return *m_recognition; }
    OCRRequestCoordinator& ocrRequests() { return m_recognition->ocrRequests(); }

    // Published state.
    const HotKeyStatuses& hotKeyStatuses() const { return m_hotKeyRegistration.hotKeyStatuses(); }
    const std::optional<QString>& lastErrorMessage() const { return m_lastErrorMessage; }
    QUuid historyPresentationID() const { return m_historyPresentationID; }
    QUuid historyContentRefreshID() const { return m_historyContentRefreshID; }
    HistorySelectionMode historySelectionMode() const { return m_historySelectionMode; }
    HistoryPresentationScope historyPresentationScope() const { return m_historyPresentationScope; }
    bool showsOnboardingLibraryGuidance() const { return m_showsOnboardingLibraryGuidance; }
    OnboardingSession* onboardingSession() const { return m_onboardingSession; }
    std::optional<QUuid> onboardingPracticeEntryID() const { return m_onboardingPracticeEntryID; }

    // A workflow's error, in the display language; never cleared.
    void setLastErrorMessage(const QString& message);
    // The library must reload what it shows (the panel coordinator asks for it).
    void renewHistoryContentRefreshID();

    // Known, not owned: requests that need it are skipped while there is none.
    void setPanelCoordinator(PanelCoordinating* coordinator);
    PanelCoordinating* panelCoordinator() const { return m_panelCoordinator; }

    // Said once at start with what is said of the data folder, in a toast and the log.
    void addStartNotice(const QString& notice) { m_startNotices.append(notice); }

    // Watching and hot keys. start() runs once until stop(); each call in the other state
    // does nothing. stop() first records the copies the watcher had begun to take (for a
    // few seconds at most, see ClipboardController::stop) and returns once the history
    // holding them is saved.
    void start();
    void stop();
    bool featuresStarted() const { return m_featuresStarted; }

    // Hot keys (the settings window uses these too).
    void registerShortcuts();
    HotKeyRegistrationStatus updateShortcut(const ShortcutDescriptor& combination, ShortcutAction action);

    // The selection overlay and the text recognition the capture runs use; known, not
    // owned. Without an overlay no capture starts; without recognition an OCR capture
    // finds no text.
    void setScreenSelection(ScreenSelecting* selection) { m_screenSelection = selection; }
    void setCaptureRecognition(CaptureRecognizing* recognition) { m_captureRecognition = recognition; }

    // A capture run of the hot keys, the menu and the library: ends a selection that is
    // up, closes the transient panels (remembering the application in front to return
    // to) and opens the selection overlay. The chosen area is captured; a screenshot is
    // stored and its image put on the clipboard without a history entry, an OCR capture's
    // text is copied. Escape ends the run quietly.
    void beginCapture(CaptureMode mode);
    // The run in progress, from the opening of its selection to the end of its capture.
    const CaptureRunOwnership& screenSelectionRuns() const { return m_screenSelectionRuns; }

    // Stores the capture as a new screenshot, then offers its actions.
    Expected<void, QString> presentScreenshot(const ScreenshotCapturePayload& payload) override;

    // Each presentation of the library: the tutorial hears of a copy presentation of
    // everything, then the mode, scope, guidance and a new presentation identifier are
    // published.
    void beginHistoryPresentation(HistorySelectionMode mode, HistoryPresentationScope scope,
                                  bool showsOnboardingGuidance);
    // Whether launching shows the tutorial (not started or in progress) rather than the
    // library. Never while the data folder cannot be used: the settings that say whether
    // the user has been through it could not be read.
    bool shouldAutomaticallyPresentOnboarding() const;
    // A new tutorial session (a replay stores no progress), published and returned.
    OnboardingSession* beginOnboarding(bool replay);
    // Passes a tutorial event to the running session; when it finishes the tutorial, the
    // tutorial panel is shown again on the next turn of the event loop.
    void recordOnboardingEvent(OnboardingEvent event);
    // A clipboard entry was used again from the library: the tutorial hears of it when it
    // is the practice note.
    void recordHistoryItemActivation(const QUuid& entryID);
    // Puts the practice note on the clipboard as the program's own copy, recorded at the
    // top of the history under the program's name. When the history took it, that entry
    // becomes the practice entry and the tutorial hears of the practice copy; otherwise
    // (the clipboard refused it, or it exceeds the storage budget) the tutorial stays.
    void copyOnboardingPracticeText();
    // Opens the tutorial again from its first page, as a replay that stores nothing: the
    // tutorial command of the settings window and of the library.
    void replayOnboarding();
    // Asks for the settings window (the library's Settings command); the application
    // closes the transient panels first and shows it.
    void requestSettings() { Q_EMIT settingsRequested(); }

    // Puts a screenshot's image on the clipboard (without a history entry) and says
    // "Copied"; false, and nothing said, when its file cannot be read or the clipboard
    // refuses the image.
    bool copyScreenshot(const ScreenshotEntry& screenshot);
    // Puts a captured image on the clipboard (without a history entry): "Copied" once the
    // clipboard took it, an error toast otherwise.
    bool copyScreenshot(const ScreenshotCapturePayload& captured);
    // Asks where to save the screenshot (proposing "Corvalo-yyyy-MM-dd-HHmmss.png") and
    // writes its PNG there atomically: "Saved" on success, nothing on cancel, and on a
    // failed read or write the error is published and shown, and the chosen path is left
    // as it was.
    void saveScreenshot(const ScreenshotCapturePayload& captured);
    void saveScreenshot(const ScreenshotEntry& screenshot);
    // Opens a pinned-screenshot panel for the stored image; nothing when it cannot be read.
    void pinScreenshot(const ScreenshotEntry& screenshot);
    // Asks for the transform panel on the text; blank text asks for nothing.
    void showTransform(const QString& sourceText, const TransformDefinition& definition);

Q_SIGNALS:
    void hotKeyStatusesChanged(const corvalo::HotKeyStatuses& statuses);
    void lastErrorMessageChanged(const std::optional<QString>& message);
    void historyPresentationIDChanged(const QUuid& identifier);
    void historyContentRefreshIDChanged(const QUuid& identifier);
    void historySelectionModeChanged(corvalo::HistorySelectionMode mode);
    void historyPresentationScopeChanged(corvalo::HistoryPresentationScope scope);
    void showsOnboardingLibraryGuidanceChanged(bool shows);
    void onboardingSessionChanged(corvalo::OnboardingSession* session);
    // The transform panel is to run the transform on the text.
    void transformRequested(const QString& sourceText, const corvalo::TransformDefinition& definition);
    // The settings window is to be shown.
    void settingsRequested();

private:
    static std::optional<DataFolderProblem> unusableDataFolder();
    HotKeyHandlers hotKeyHandlers();
    void textRecorded(const ClipboardEntry& entry);
    void presentDataFolderNotice();
    // A copy the clipboard history did not keep, and why: a toast and a line in the log.
    void presentCopyNotKept(const QString& reason);
    // What a history did not keep, or not yet: a toast and a log line.
    void presentNotKept(const QString& notice);
    void presentSettingsReadNotice();
    void presentHistoryReadNotice();

    void beginSelection(CaptureMode mode);
    void selectionEnded(const ScreenSelecting::Outcome& outcome, const QUuid& runID, CaptureMode mode);
    void capture(const ScreenSelectionResult& selection, CaptureMode mode, const QUuid& runID);
    void runOCR(const ScreenshotCapturePayload& payload);
    void recognizedCaptureText(const CaptureRecognizing::TextResult& textOrError);
    // The new record, or the store's failure in the display language.
    Expected<ScreenshotEntry, QString> storeScreenshot(const ScreenshotCapturePayload& payload);
    void showCaptureError(const QString& message);
    void saveScreenshotBytes(const std::function<std::optional<QByteArray>()>& readBytes);

    // Published state.
    std::optional<QString> m_lastErrorMessage;
    QUuid m_historyPresentationID = QUuid::createUuid();
    QUuid m_historyContentRefreshID = QUuid::createUuid();
    HistorySelectionMode m_historySelectionMode = HistorySelectionMode::copy;
    HistoryPresentationScope m_historyPresentationScope = HistoryPresentationScope::all;
    bool m_showsOnboardingLibraryGuidance = false;
    QPointer<OnboardingSession> m_onboardingSession;

    QPointer<PanelCoordinating> m_panelCoordinator;
    ScreenSelecting* m_screenSelection = nullptr;
    CaptureRecognizing* m_captureRecognition = nullptr;
    CaptureRunOwnership m_screenSelectionRuns;
    bool m_featuresStarted = false;
    bool m_settingsReadNoticeShown = false;
    bool m_historyReadNoticeShown = false;
    bool m_dataFolderNoticeShown = false;
    QStringList m_startNotices;
    std::optional<QUuid> m_onboardingPracticeEntryID;
    // Why the data folder cannot be used, as it was found before the stores opened it.
    std::optional<DataFolderProblem> m_dataFolderProblem = unusableDataFolder();

    // Collaborators, in the order they are created.
    SettingsStore m_settingsStore;
    ClipboardStore m_clipboardStore;
    ScreenshotStore m_screenshotStore;
    SnippetStore m_snippetStore;
    std::shared_ptr<ClipboardController> m_clipboardController;
    GlobalHotKeyManager m_hotKeyManager;
    HotKeyRegistration m_hotKeyRegistration;
    // Background semantic tags of newly recorded texts.
    std::shared_ptr<ClipboardSemanticAnalysisClient> m_semanticClient; // shared with running analyses
    ClipboardSemanticAnalysisQueue* m_semanticQueue = nullptr;
    NoteTagCoordinator* m_noteTagCoordinator = nullptr;
    std::unique_ptr<RecognitionWorkflows> m_recognition;
};

} // namespace corvalo
