#include "Application/AppModel.h"

#include "Intelligence/ClipboardSemanticAnalyzer.h"
#include "Intelligence/ModelServer.h"
#include "Intelligence/NoteTagGenerator.h"

#include "Application/CopyNotKeptNotice.h"
#include "Application/DataFolderNotice.h"
#include "Application/HistoryReadNotice.h"
#include "Application/PanelCoordinating.h"
#include "Application/ScreenshotActions.h"
#include "Application/SettingsReadNotice.h"
#include "Capture/ScreenCaptureService.h"
#include "Clipboard/ClipboardController.h"
#include "Models/OnboardingSession.h"
#include "Persistence/BoundedImageReader.h"
#include "Platform/FreedMemory.h"
#include "Platform/OnDemandTextRecognizer.h"
#include "Platform/ZXingBarcodeReader.h"
#include "UI/L10n.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <cstdio>

namespace corvalo {

const QString AppModel::onboardingPracticeText =
    QStringLiteral("Corvalo practice note \u2014 copied and ready to find.");

AppModel::AppModel(HotKeyGrabbing& hotKeyGrabber, const ClipboardControllerFactory& makeClipboardController,
                   QObject* parent, ClipboardStore::Opening historyOpening)
    : QObject(parent), m_clipboardStore(m_settingsStore, historyOpening),
      m_screenshotStore(m_settingsStore, historyOpening),
      m_clipboardController(makeClipboardController(m_clipboardStore, m_settingsStore)),
      m_hotKeyManager(hotKeyGrabber), m_hotKeyRegistration(m_hotKeyManager, m_settingsStore) {
    Q_ASSERT(m_clipboardController);
    m_semanticClient = std::make_shared<ModelServerClipboardSemanticClient>(ModelServer::shared());
    m_semanticQueue = new ClipboardSemanticAnalysisQueue(
        m_clipboardStore,
        [client = m_semanticClient](const QString& text, const QDateTime& at,
                                    const CancellationToken& token) {
            return ClipboardSemanticAnalyzer(*client).analyze(text, at, token);
        },
        this);
    QPointer<AppModel> self(this);
    m_recognition = std::make_unique<RecognitionWorkflows>(
        RecognitionWorkflows::Environment{
            m_settingsStore, m_clipboardStore, m_screenshotStore, *m_clipboardController,
            [self](const QString& message, const QString& symbol) {
                if (self && self->m_panelCoordinator) {
                    self->m_panelCoordinator->showToast(message, symbol, ToastPresentationStyle::standard);
                }
            },
            [self](const QString& message) {
                if (self) {
                    self->setLastErrorMessage(message);
                }
            },
            [self](const QString& message) {
                if (self && self->m_panelCoordinator) {
                    self->m_panelCoordinator->showToast(message, QStringLiteral("exclamationmark.triangle"),
                                                        ToastPresentationStyle::extended);
                }
            }},
        std::make_shared<OnDemandTextRecognizer>(), std::make_shared<ZXingBarcodeReader>());
    setCaptureRecognition(m_recognition.get());
    connect(&m_hotKeyRegistration, &HotKeyRegistration::hotKeyStatusesChanged, this,
            &AppModel::hotKeyStatusesChanged);
    // Every copy the history does not keep is said, once, as it happens.
    connect(&m_clipboardStore, &ClipboardStore::lastSkippedItemReasonChanged, this,
            [this](const std::optional<QString>& reason) {
                if (reason) {
                    presentCopyNotKept(*reason);
                }
            });
    // Once per run of failed saves (a full disk, a folder that became read-only).
    connect(&m_clipboardStore, &ClipboardStore::saveFailed, this, [this](const QString& reason) {
        presentNotKept(historyNotSavedNotice(HistoryKind::clipboard, reason));
    });
    connect(&m_screenshotStore, &ScreenshotStore::saveFailed, this, [this](const QString& reason) {
        presentNotKept(historyNotSavedNotice(HistoryKind::screenshots, reason));
    });
}

AppModel::~AppModel() {
    stop();
}

void AppModel::setLastErrorMessage(const QString& message) {
    m_lastErrorMessage = message;
    Q_EMIT lastErrorMessageChanged(m_lastErrorMessage);
}

void AppModel::renewHistoryContentRefreshID() {
    m_historyContentRefreshID = QUuid::createUuid();
    Q_EMIT historyContentRefreshIDChanged(m_historyContentRefreshID);
}

void AppModel::setPanelCoordinator(PanelCoordinating* coordinator) {
    m_panelCoordinator = coordinator;
}

void AppModel::start() {
    if (m_featuresStarted) {
        return;
    }
    m_featuresStarted = true;
    m_semanticQueue->reopen();

    QPointer<AppModel> self(this);
    m_clipboardController->onTextRecorded = [self](const ClipboardEntry& entry) {
        if (self) {
            self->textRecorded(entry);
        }
    };
    m_clipboardController->onImageRecorded = [self](const ClipboardEntry& entry) {
        if (self) {
            self->m_recognition->indexClipboardImage(entry);
        }
    };
    m_clipboardController->start();

    m_hotKeyRegistration.setHandlers(hotKeyHandlers());
    m_hotKeyRegistration.setNoticePresenter([self](const QString& text) {
        if (self && self->m_panelCoordinator) {
            self->m_panelCoordinator->showToast(text, QStringLiteral("keyboard"),
                                                ToastPresentationStyle::standard);
        }
    });
    m_hotKeyRegistration.registerShortcuts();
    m_hotKeyRegistration.installHistoryShortcutFallbackIfNeeded();
    presentDataFolderNotice();
    presentSettingsReadNotice();
    // Stored images that were never recognised, once both histories are read; the pass runs
    // to its end.
    const auto indexExistingImages = [self] {
        if (self) {
            self->presentHistoryReadNotice();
            self->m_recognition->indexExistingImages();
        }
    };
    const auto indexOnceBothOpen = [self, indexExistingImages] {
        if (self && self->m_clipboardStore.isOpen() && self->m_screenshotStore.isOpen()) {
            indexExistingImages();
        }
    };
    if (m_clipboardStore.isOpen() && m_screenshotStore.isOpen()) {
        QTimer::singleShot(0, this, indexExistingImages);
        return;
    }
    if (!m_clipboardStore.isOpen()) {
        connect(&m_clipboardStore, &ClipboardStore::opened, this, indexOnceBothOpen,
                Qt::SingleShotConnection);
    }
    if (!m_screenshotStore.isOpen()) {
        connect(&m_screenshotStore, &ScreenshotStore::opened, this, indexOnceBothOpen,
                Qt::SingleShotConnection);
    }
}

std::optional<DataFolderProblem> AppModel::unusableDataFolder() {
    return AppPaths::unusableFolder();
}

void AppModel::presentDataFolderNotice() {
    // Once a run: nothing is read from the folder or saved until the next start; an
    // image folder that cannot be written keeps no image until it can.
    if (m_dataFolderNoticeShown || !m_panelCoordinator) {
        return;
    }
    QStringList notices = m_startNotices;
    if (m_dataFolderProblem) {
        notices.append(dataFolderNotice(*m_dataFolderProblem));
    } else {
        for (const UnwritableFolder& folder : AppPaths::unwritableImageFolders()) {
            notices.append(unwritableFolderNotice(folder));
        }
    }
    if (notices.isEmpty()) {
        return;
    }
    m_dataFolderNoticeShown = true;
    for (const QString& notice : notices) {
        std::fprintf(stderr, "corvalo: %s\n", qUtf8Printable(notice)); // also for the session's log
    }
    m_panelCoordinator->showToast(notices.join(QLatin1Char(' ')), QStringLiteral("exclamationmark.triangle"),
                                  ToastPresentationStyle::extended);
}

void AppModel::presentCopyNotKept(const QString& reason) {
    presentNotKept(copyNotKeptNotice(reason));
}

void AppModel::presentNotKept(const QString& notice) {
    std::fprintf(stderr, "corvalo: %s\n", qUtf8Printable(notice));
    if (m_panelCoordinator) {
        m_panelCoordinator->showToast(notice, QStringLiteral("exclamationmark.triangle"),
                                      ToastPresentationStyle::extended);
    }
}

void AppModel::presentSettingsReadNotice() {
    // Once a run: the file stays as it is until the user changes a setting.
    if (m_settingsReadNoticeShown || !m_panelCoordinator) {
        return;
    }
    if (const std::optional<QString> notice = settingsReadNotice(m_settingsStore.settings())) {
        m_settingsReadNoticeShown = true;
        // Long enough to read which values stand in.
        m_panelCoordinator->showToast(*notice, QStringLiteral("exclamationmark.triangle"),
                                      ToastPresentationStyle::extended);
    }
}

void AppModel::presentHistoryReadNotice() {
    // Once a run, when all three histories are open.
    if (m_historyReadNoticeShown || !m_panelCoordinator || !m_clipboardStore.isOpen() ||
        !m_screenshotStore.isOpen()) {
        return;
    }
    const auto given = [](std::initializer_list<std::optional<QString>> texts) {
        QStringList present;
        for (const std::optional<QString>& text : texts) {
            if (text) {
                present.append(*text);
            }
        }
        return present;
    };
    const QStringList keptAt =
        given({m_clipboardStore.keptUnreadableAt(), m_screenshotStore.keptUnreadableAt(),
               m_snippetStore.keptUnreadableAt()});
    const QStringList notSavedBecause =
        given({m_clipboardStore.notSavedBecause(), m_screenshotStore.notSavedBecause(),
               m_snippetStore.notSavedBecause()});
    const bool droppedDuplicates = m_clipboardStore.droppedDuplicateRecords() ||
                                   m_screenshotStore.droppedDuplicateRecords() ||
                                   m_snippetStore.droppedDuplicateRecords();
    const QStringList keptAsideUnreadable =
        given({m_clipboardStore.keptAsideUnreadable(), m_screenshotStore.keptAsideUnreadable()});
    if (const std::optional<QString> notice =
            historyReadNotice(keptAt, notSavedBecause, droppedDuplicates, keptAsideUnreadable)) {
        m_historyReadNoticeShown = true;
        std::fprintf(stderr, "corvalo: %s\n", qUtf8Printable(*notice)); // also for the session's log
        // Long enough to read where the copy is.
        m_panelCoordinator->showToast(*notice, QStringLiteral("exclamationmark.triangle"),
                                      ToastPresentationStyle::extended);
    }
}

void AppModel::stop() {
    if (!m_featuresStarted) {
        return;
    }
    m_featuresStarted = false;
    // No selection or capture of this run acts any more.
    if (m_screenSelection) {
        m_screenSelection->tearDownSelection();
    }
    m_screenSelectionRuns.currentID.reset();
    m_semanticQueue->stop();
    noteTagCoordinator().stop();
    // No hot key acts while the watcher takes in the copies it had begun to take, which
    // are then saved with the rest.
    m_hotKeyManager.stop();
    m_clipboardController->stop();
    m_clipboardStore.waitForSaves();
}

NoteTagCoordinator& AppModel::noteTagCoordinator() {
    if (!m_noteTagCoordinator) {
        m_noteTagCoordinator =
            new NoteTagCoordinator(m_clipboardStore, m_screenshotStore, m_snippetStore,
                                   std::make_shared<NoteTagGenerator>(
                                       std::make_shared<ModelServerNoteTagClient>(ModelServer::shared())),
                                   this);
    }
    return *m_noteTagCoordinator;
}

void AppModel::textRecorded(const ClipboardEntry& entry) {
    m_semanticQueue->enqueue(entry);
    if (entry.text == onboardingPracticeText) {
        m_onboardingPracticeEntryID = entry.id;
        recordOnboardingEvent(OnboardingEvent::practiceCopy);
    }
}

HotKeyHandlers AppModel::hotKeyHandlers() {
    QPointer<AppModel> self(this);
    const auto withCoordinator = [self](auto request) {
        return [self, request] {
            if (self && self->m_panelCoordinator) {
                request(*self->m_panelCoordinator);
            }
        };
    };
    const auto capture = [self](CaptureMode mode) {
        return [self, mode] {
            if (self) {
                self->beginCapture(mode);
            }
        };
    };
    return {
        {ShortcutAction::showClipboard,
         withCoordinator([](PanelCoordinating& panels) { panels.copySelectionAndShowHistory(); })},
        {ShortcutAction::pasteClipboard, withCoordinator([](PanelCoordinating& panels) {
             panels.showHistory(HistorySelectionMode::paste, HistoryPresentationScope::all, std::nullopt,
                                false);
         })},
        {ShortcutAction::showSnippets, withCoordinator([](PanelCoordinating& panels) {
             panels.showHistory(HistorySelectionMode::paste, HistoryPresentationScope::snippets, std::nullopt,
                                false);
         })},
        {ShortcutAction::captureScreenshot, capture(CaptureMode::screenshot)},
        {ShortcutAction::captureOCR, capture(CaptureMode::ocr)},
    };
}

void AppModel::registerShortcuts() {
    m_hotKeyRegistration.setHandlers(hotKeyHandlers());
    m_hotKeyRegistration.registerShortcuts();
}

HotKeyRegistrationStatus AppModel::updateShortcut(const ShortcutDescriptor& combination,
                                                  ShortcutAction action) {
    m_hotKeyRegistration.setHandlers(hotKeyHandlers());
    return m_hotKeyRegistration.updateShortcut(combination, action);
}

void AppModel::beginCapture(CaptureMode mode) {
    if (m_screenSelection) {
        m_screenSelection->tearDownSelection();
    }
    m_screenSelectionRuns.currentID.reset();
    if (m_panelCoordinator) {
        m_panelCoordinator->rememberExternalFrontmostApplication();
        m_panelCoordinator->closeTransientPanels();
    }
    // Reading the screen needs no permission on X11: the selection opens at once.
    beginSelection(mode);
}

void AppModel::beginSelection(CaptureMode mode) {
    if (!m_screenSelection) {
        return;
    }
    const QUuid runID = QUuid::createUuid();
    m_screenSelectionRuns.currentID = runID;
    ScreenSelectionPresentation presentation;
    presentation.instruction =
        L10n::string(QStringLiteral("capture.selection_hint"), QStringLiteral("Drag to select an area"));
    QPointer<AppModel> self(this);
    m_screenSelection->begin(presentation, [self, runID, mode](const ScreenSelecting::Outcome& outcome) {
        if (self) {
            self->selectionEnded(outcome, runID, mode);
        }
    });
}

void AppModel::selectionEnded(const ScreenSelecting::Outcome& outcome, const QUuid& runID, CaptureMode mode) {
    if (!m_screenSelectionRuns.isCurrent(runID)) {
        return;
    }
    if (m_panelCoordinator) {
        m_panelCoordinator->finishOrdinaryCaptureSelection();
    }
    if (!outcome) {
        // Escape: the run ends without a word.
        m_screenSelectionRuns.finish(runID);
        return;
    }
    capture(*outcome, mode, runID);
}

void AppModel::capture(const ScreenSelectionResult& selection, CaptureMode mode, const QUuid& runID) {
    if (!m_screenSelectionRuns.isCurrent(runID) || !selection.screens) {
        m_screenSelectionRuns.finish(runID);
        return;
    }
    // The screens travel with the capture until it ends.
    std::shared_ptr<ScreenGrabbing> screens = selection.screens;
    QPointer<AppModel> self(this);
    ScreenCaptureService::capture(QRectF(selection.rect), *screens)
        .then(this, [self, screens, mode, runID](const ScreenCaptureService::Result& result) {
            // The frozen screens and the capture's image go once this returns.
            FreedMemory::giveBackSoon();
            if (!self || !self->m_screenSelectionRuns.finish(runID)) {
                // Replaced or stopped while it ran: nothing is stored, copied or said.
                return;
            }
            if (!result) {
                self->showCaptureError(localizedDescription(result.error()));
                return;
            }
            const ScreenshotCapturePayload& payload = *result;
            if (mode == CaptureMode::ocr) {
                self->runOCR(payload);
                return;
            }
            const Expected<ScreenshotEntry, QString> stored = self->storeScreenshot(payload);
            if (!stored) {
                self->showCaptureError(stored.error());
                return;
            }
            if (!self->m_clipboardController->copyImage(payload.image(), false) && self->m_panelCoordinator) {
                self->m_panelCoordinator->showCaptureActions(payload, *stored);
            }
        });
}

void AppModel::runOCR(const ScreenshotCapturePayload& payload) {
    if (!m_captureRecognition) {
        recognizedCaptureText(QString());
        return;
    }
    QPointer<AppModel> self(this);
    m_captureRecognition->recognizeCapturedText(payload,
                                                [self](const CaptureRecognizing::TextResult& textOrError) {
                                                    if (self) {
                                                        self->recognizedCaptureText(textOrError);
                                                    }
                                                });
}

void AppModel::recognizedCaptureText(const CaptureRecognizing::TextResult& textOrError) {
    FreedMemory::giveBackSoon(); // the recognition's pages and buffers are gone
    if (!textOrError) {
        setLastErrorMessage(textOrError.error().localizedDescription);
        if (m_panelCoordinator) {
            m_panelCoordinator->showToast(textOrError.error().localizedDescription,
                                          QStringLiteral("exclamationmark.triangle"),
                                          textOrError.error().isDetailed ? ToastPresentationStyle::extended
                                                                         : ToastPresentationStyle::standard);
        }
        return;
    }
    if (!textOrError->isEmpty() && m_captureRecognition) {
        m_captureRecognition->copyRecognizedText(*textOrError);
        return;
    }
    if (m_panelCoordinator) {
        m_panelCoordinator->showToast(
            L10n::string(QStringLiteral("ocr.no_text"), QStringLiteral("No text found")),
            QStringLiteral("text.magnifyingglass"), ToastPresentationStyle::standard);
    }
}

Expected<ScreenshotEntry, QString> AppModel::storeScreenshot(const ScreenshotCapturePayload& payload) {
    const Expected<ScreenshotEntry, FileError> stored = m_screenshotStore.add(
        payload.pngData(), payload.image().width(), payload.image().height(), payload.scale());
    if (!stored) {
        // Said by the caller, in a toast; the log hears of it here.
        const QString notice = screenshotNotKeptNotice(stored.error().message);
        std::fprintf(stderr, "corvalo: %s\n", qUtf8Printable(notice));
        return notice;
    }
    QPointer<AppModel> self(this);
    const QUuid screenshotID = stored->id;
    QTimer::singleShot(screenshotRecognitionDelay, this, [self, payload, screenshotID] {
        if (self && self->m_captureRecognition) {
            self->m_captureRecognition->recognizeStoredScreenshot(payload, screenshotID);
        }
    });
    return *stored;
}

Expected<void, QString> AppModel::presentScreenshot(const ScreenshotCapturePayload& payload) {
    const Expected<ScreenshotEntry, QString> stored = storeScreenshot(payload);
    if (!stored) {
        return stored.error();
    }
    if (m_panelCoordinator) {
        m_panelCoordinator->showCaptureActions(payload, *stored);
    }
    return {};
}

void AppModel::showCaptureError(const QString& message) {
    setLastErrorMessage(message);
    // Screen access is always granted on X11, so the message is shown as a toast.
    if (m_panelCoordinator) {
        m_panelCoordinator->showToast(message, QStringLiteral("exclamationmark.triangle"),
                                      ToastPresentationStyle::standard);
    }
}

void AppModel::beginHistoryPresentation(HistorySelectionMode mode, HistoryPresentationScope scope,
                                        bool showsOnboardingGuidance) {
    if (mode == HistorySelectionMode::copy && scope == HistoryPresentationScope::all) {
        recordOnboardingEvent(OnboardingEvent::libraryOpened);
    }
    if (m_historySelectionMode != mode) {
        m_historySelectionMode = mode;
        Q_EMIT historySelectionModeChanged(mode);
    }
    if (m_historyPresentationScope != scope) {
        m_historyPresentationScope = scope;
        Q_EMIT historyPresentationScopeChanged(scope);
    }
    if (m_showsOnboardingLibraryGuidance != showsOnboardingGuidance) {
        m_showsOnboardingLibraryGuidance = showsOnboardingGuidance;
        Q_EMIT showsOnboardingLibraryGuidanceChanged(showsOnboardingGuidance);
    }
    m_historyPresentationID = QUuid::createUuid();
    Q_EMIT historyPresentationIDChanged(m_historyPresentationID);
}

bool AppModel::shouldAutomaticallyPresentOnboarding() const {
    if (m_dataFolderProblem && !m_dataFolderProblem->inDataFolder) {
        return false;
    }
    const OnboardingStatus status = m_settingsStore.settings().onboardingProgress.status;
    return status == OnboardingStatus::notStarted || status == OnboardingStatus::inProgress;
}

OnboardingSession* AppModel::beginOnboarding(bool replay) {
    OnboardingProgress progress = m_settingsStore.settings().onboardingProgress;
    if (!replay && progress.completedBasicSteps.contains(OnboardingBasicStep::practiceCopy)) {
        m_onboardingPracticeEntryID.reset();
        for (const ClipboardEntry& entry : m_clipboardStore.entries()) {
            if (entry.text == onboardingPracticeText) {
                m_onboardingPracticeEntryID = entry.id;
                break;
            }
        }
        if (!m_onboardingPracticeEntryID) {
            // The practice copy has left the history: the tutorial starts over.
            progress = OnboardingProgress{OnboardingStatus::inProgress, progress.tutorialVersion, {}};
            AppSettings settings = m_settingsStore.settings();
            settings.onboardingProgress = progress;
            m_settingsStore.setSettings(settings);
        }
    }
    QPointer<AppModel> self(this);
    auto* session = new OnboardingSession(
        progress, replay,
        [self](const OnboardingProgress& changed) {
            if (self) {
                AppSettings settings = self->m_settingsStore.settings();
                settings.onboardingProgress = changed;
                self->m_settingsStore.setSettings(settings);
            }
        },
        this);
    if (m_onboardingSession) {
        // Views of the session it replaces may still hold it until they are rebuilt.
        m_onboardingSession->deleteLater();
    }
    m_onboardingSession = session;
    Q_EMIT onboardingSessionChanged(session);
    return session;
}

void AppModel::recordOnboardingEvent(OnboardingEvent event) {
    if (!m_onboardingSession || !m_onboardingSession->receive(event)) {
        return;
    }
    QTimer::singleShot(0, this, [this, finished = QPointer<OnboardingSession>(m_onboardingSession)] {
        if (finished && finished == m_onboardingSession && m_panelCoordinator) {
            m_panelCoordinator->showOnboarding(true, finished);
        }
    });
}

void AppModel::recordHistoryItemActivation(const QUuid& entryID) {
    if (m_onboardingPracticeEntryID && *m_onboardingPracticeEntryID == entryID) {
        recordOnboardingEvent(OnboardingEvent::historyItemReactivated);
    }
}

void AppModel::copyOnboardingPracticeText() {
    const ClipboardWriteResult result = m_clipboardController->copyText(onboardingPracticeText, true);
    if (!result.isWritten() || !result.recordedEntry()) {
        return;
    }
    m_onboardingPracticeEntryID = result.recordedEntry()->id;
    recordOnboardingEvent(OnboardingEvent::practiceCopy);
}

void AppModel::replayOnboarding() {
    if (m_panelCoordinator) {
        m_panelCoordinator->showOnboarding(true, nullptr);
    }
}

bool AppModel::copyScreenshot(const ScreenshotEntry& screenshot) {
    if (!m_clipboardController->copyImageFile(m_screenshotStore.imageURL(screenshot).toLocalFile())) {
        return false;
    }
    if (m_panelCoordinator) {
        m_panelCoordinator->showToast(
            L10n::string(QStringLiteral("transform.copied"), QStringLiteral("Copied")),
            QStringLiteral("checkmark"), ToastPresentationStyle::standard);
    }
    return true;
}

bool AppModel::copyScreenshot(const ScreenshotCapturePayload& captured) {
    const bool written = m_clipboardController->copyImage(captured.image(), false);
    if (m_panelCoordinator) {
        if (written) {
            m_panelCoordinator->showToast(
                L10n::string(QStringLiteral("transform.copied"), QStringLiteral("Copied")),
                QStringLiteral("checkmark"), ToastPresentationStyle::standard);
        } else {
            m_panelCoordinator->showToast(L10n::string(QStringLiteral("history.copy_failed"),
                                                       QStringLiteral("The item could not be copied.")),
                                          QStringLiteral("exclamationmark.triangle"),
                                          ToastPresentationStyle::standard);
        }
    }
    return written;
}

void AppModel::saveScreenshot(const ScreenshotCapturePayload& captured) {
    saveScreenshotBytes([png = captured.pngData()]() -> std::optional<QByteArray> { return png; });
}

void AppModel::saveScreenshot(const ScreenshotEntry& screenshot) {
    const QString path = m_screenshotStore.imageURL(screenshot).toLocalFile();
    // Read when the user has chosen where to save, as the file is at that moment.
    saveScreenshotBytes([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return file.readAll();
    });
}

void AppModel::saveScreenshotBytes(const std::function<std::optional<QByteArray>()>& readBytes) {
    if (!m_panelCoordinator) {
        return;
    }
    const std::optional<QString> target = m_panelCoordinator->chooseScreenshotSaveLocation(
        ScreenshotActions::defaultFileName(QDateTime::currentDateTime()));
    if (!target || target->isEmpty()) {
        return;
    }
    const std::optional<QByteArray> bytes = readBytes();
    std::optional<QString> failure;
    if (!bytes) {
        failure = L10n::string(QStringLiteral("screenshot.read_failed"),
                               QStringLiteral("The screenshot file could not be read."));
    } else {
        failure = ScreenshotActions::writeAtomically(*target, *bytes);
    }
    if (failure) {
        const QString message = L10n::string(QStringLiteral("screenshot.save_failed"),
                                             QStringLiteral("The screenshot could not be saved: %@"))
                                    .replace(QStringLiteral("%@"), *failure);
        setLastErrorMessage(message);
        if (m_panelCoordinator) {
            m_panelCoordinator->showToast(message, QStringLiteral("exclamationmark.triangle"),
                                          ToastPresentationStyle::standard);
        }
        return;
    }
    if (m_panelCoordinator) {
        m_panelCoordinator->showToast(L10n::string(QStringLiteral("status.saved"), QStringLiteral("Saved")),
                                      QStringLiteral("checkmark"), ToastPresentationStyle::standard);
    }
}

void AppModel::pinScreenshot(const ScreenshotEntry& screenshot) {
    BoundedImage read = BoundedImageReader::whole(m_screenshotStore.imageURL(screenshot).toLocalFile());
    if (!m_panelCoordinator || !(read.isRead() || read.isOversized())) {
        return;
    }
    // The pin shows the screenshot as large as it was on its screen; one too large to
    // show pins its placeholder.
    read.image.setDevicePixelRatio(screenshot.pixelsPerPoint);
    m_panelCoordinator->showPin(read.image);
}

void AppModel::showTransform(const QString& sourceText, const TransformDefinition& definition) {
    if (sourceText.trimmed().isEmpty()) {
        return;
    }
    Q_EMIT transformRequested(sourceText, definition);
}

} // namespace corvalo
