#include "Application/PanelCoordinator.h"

#include "Application/AppModel.h"
#include "Application/CaptureWindowPresenter.h"
#include "Application/OnboardingLibraryTransition.h"
#include "Application/PresenceWindows.h"
#include "Application/ToastPresenter.h"
#include "Application/TutorialPresenter.h"
#include "Clipboard/ClipboardController.h"
#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "UI/L10n.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Transform/TransformPanel.h"
#include "UI/Transform/TransformPanelView.h"

#include <QApplication>
#include <QTimer>

namespace corvalo {

PanelCoordinator::PanelCoordinator(AppModel& model, Platform platform, QObject* parent)
    : PanelCoordinating(parent), m_model(model), m_platform(platform), m_presentation(platform.workspace),
      m_toasts(std::make_unique<ToastPresenter>(m_presentation, platform.toastClock)),
      m_library(std::make_unique<LibraryPanelPresenter>(
          model, *this, m_presentation,
          LibraryPanelPresenter::Requests{[this] { dropSelectionCopyRequest(); },
                                          [this] { return m_tutorial->librarySession() != nullptr; },
                                          [this] { dismissHistoryAndRestoreFocus(); }})),
      m_tutorial(std::make_unique<TutorialPresenter>(
          model, platform.workspace, m_presentation,
          [this] {
              showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
          })),
      m_captures(std::make_unique<CaptureWindowPresenter>(model, m_presentation,
                                                          [this] { finishOrdinaryCaptureSelection(); })),
      m_scheduler(this),
      m_focusReturn({platform.workspace, platform.keystrokes, platform.trust, m_scheduler},
                    {[this] { m_library->hide(); },
                     [this] {
                         // The paste keystroke is posted through XTest; without it the
                         // program cannot type into the other window.
                         showToast(
                             L10n::string(QStringLiteral("paste.accessibility_required"),
                                          QStringLiteral("Pasting automatically needs the X server\u2019s "
                                                         "XTest extension. The item was copied.")),
                             QStringLiteral("keyboard"), ToastPresentationStyle::standard);
                     },
                     [this] { m_model.clipboardController().copyOwnTextToPrimarySelection(); },
                     [this] {
                         showToast(L10n::string(QStringLiteral("paste.no_window"),
                                                QStringLiteral("No window to paste into was found. The item "
                                                               "was copied.")),
                                   QStringLiteral("keyboard"), ToastPresentationStyle::standard);
                     }}) {
    connect(&model, &AppModel::transformRequested, this, &PanelCoordinator::showTransform);
    // The model server's first probe starts now, so the first transform finds it ready.
    ModelServer::shared();
}

PanelCoordinator::~PanelCoordinator() {
    m_toasts.reset();
    m_library.reset();
    m_captures.reset();
    m_tutorial.reset();
    delete m_transformPanel;
}

// MARK: toasts

void PanelCoordinator::showToast(const QString& message, const QString& symbol,
                                 ToastPresentationStyle style) {
    m_toasts->present(message, symbol, style);
}

ToastPanel* PanelCoordinator::presentToast(const QString& message, const QString& symbol,
                                           ToastPresentationStyle style) {
    return m_toasts->present(message, symbol, style);
}

ToastPanel* PanelCoordinator::toastPanel() const {
    return m_toasts->panel();
}

// MARK: the application to return to

std::optional<RunningApplication> PanelCoordinator::externalFrontmostApplication() {
    // Neither the program itself nor the desktop (which has no active application
    // window) is an application to return to.
    return m_platform.workspace.externalFrontmostApplication();
}

void PanelCoordinator::rememberExternalFrontmostApplication() {
    if (std::optional<RunningApplication> frontmost = externalFrontmostApplication()) {
        m_returnApplication = std::move(frontmost);
    }
}

void PanelCoordinator::finishOrdinaryCaptureSelection() {
    for (const QWidget* window : PresenceWindows::windows()) {
        if (window->isVisible() && !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
            !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
            !window->windowFlags().testFlag(Qt::ToolTip)) {
            // Something of the program is still there to work with.
            return;
        }
    }
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
        restoreReturnApplication(false);
    }
}

void PanelCoordinator::showCaptureActions(const ScreenshotCapturePayload& captured,
                                          const ScreenshotEntry& screenshot) {
    m_captures->showCaptureActions(captured, screenshot);
}

CaptureActionPanel* PanelCoordinator::capturePanel() const {
    return m_captures->capturePanel();
}

void PanelCoordinator::closeCapturePanel() {
    m_captures->closeCapturePanel();
}

void PanelCoordinator::showPin(const QImage& image) {
    m_captures->showPin(image);
}

QList<PinnedScreenshotPanel*> PanelCoordinator::pinPanels() const {
    return m_captures->pinPanels();
}

std::optional<QString> PanelCoordinator::chooseScreenshotSaveLocation(const QString& proposedName) {
    return m_captures->chooseScreenshotSaveLocation(proposedName);
}

void PanelCoordinator::setSaveLocationChooser(std::function<std::optional<QString>(const QString&)> chooser) {
    m_captures->setSaveLocationChooser(std::move(chooser));
}

void PanelCoordinator::restoreReturnApplication(bool pasting) {
    std::optional<RunningApplication> application = std::exchange(m_returnApplication, std::nullopt);
    m_focusReturn.returnTo(application, pasting);
}

// MARK: presenting the library

void PanelCoordinator::dropSelectionCopyRequest() {
    m_selectionCopyPolling.reset();
    m_model.clipboardController().cancelSelectionCopy();
}

void PanelCoordinator::showHistory(HistorySelectionMode mode, HistoryPresentationScope scope,
                                   std::optional<quint64> startedAt, bool preservesSelectionCopyRequest) {
    const quint64 start = startedAt.value_or(HistoryLatency::nowNanoseconds());
    if (!preservesSelectionCopyRequest) {
        dropSelectionCopyRequest();
    }
    // A presentation the tutorial asked for at its library step belongs to the tutorial.
    const bool guided = OnboardingLibraryTransition::isGuided(mode, scope);
    m_tutorial->libraryPresentationBegins(guided);
    m_returnApplication = externalFrontmostApplication();
    closeAuxiliaryWindows();
    m_tutorial->hidePanel();
    m_tutorial->removeKeyMonitor();
    PresenceWindows::prepareForTransientPresentation();
    m_model.beginHistoryPresentation(mode, scope, guided && m_tutorial->librarySession() != nullptr);

    std::optional<QUuid> measurement;
    if (HistoryLatency::logsHistoryLatency()) {
        measurement = QUuid::createUuid();
        m_historyKeyReadyMeasurement.begin(*measurement, start);
    }
    m_library->present();
    if (HistoryLatency::logsHistoryLatency()) {
        QTimer::singleShot(0, this,
                           [start] { HistoryLatency::report(HistoryLatency::Line::presentRequest, start); });
    }
    if (measurement) {
        QTimer::singleShot(
            0, this, [this, id = *measurement] { measureHistoryKeyReadiness(id, keyReadinessAttempts); });
    }
}

void PanelCoordinator::prepareHistoryPanelWhenIdle() {
    m_library->prepareWhenIdle();
}

void PanelCoordinator::closeAuxiliaryWindows() {
    // The settings window, the About panel and any other window of the program with a
    // title bar; never a floating panel.
    const QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* window : PresenceWindows::windows()) {
        if (window->isVisible() && !PresenceWindows::isFloatingPanel(window) &&
            PresenceWindows::factsOf(window, modal, nullptr).titled) {
            window->close();
        }
    }
}

// MARK: a choice, and closing without one

void PanelCoordinator::completeHistorySelectionIfWritten(std::optional<bool> pasting,
                                                         std::function<bool()> write) {
    const bool pastes = pasting.value_or(m_model.historySelectionMode() == HistorySelectionMode::paste);
    auto completion = [self = QPointer<PanelCoordinator>(this), pastes, write = std::move(write)] {
        if (!self) {
            return;
        }
        self->dropSelectionCopyRequest();
        if (!write()) {
            // The library stays open for another try; nothing is pasted.
            self->showToast(L10n::string(QStringLiteral("history.copy_failed"),
                                         QStringLiteral("The item could not be copied.")),
                            QStringLiteral("exclamationmark.triangle"), ToastPresentationStyle::standard);
            return;
        }
        self->cancelHistoryKeyReadyMeasurements();
        self->m_library->hide();
        if (self->finishOnboardingLibraryPresentationIfNeeded()) {
            return; // the tutorial takes over
        }
        self->restoreReturnApplication(pastes);
    };
    // Written only once a pending copy of the selection has been recorded or given up.
    if (!m_model.clipboardController().completeAfterSelectionCopy(completion)) {
        completion();
    }
}

void PanelCoordinator::dismissHistoryAndRestoreFocus() {
    dropSelectionCopyRequest();
    cancelHistoryKeyReadyMeasurements();
    m_library->hide();
    if (finishOnboardingLibraryPresentationIfNeeded()) {
        return; // the tutorial takes over
    }
    restoreReturnApplication(false);
}

void PanelCoordinator::closeTransientPanels() {
    dropSelectionCopyRequest();
    cancelHistoryKeyReadyMeasurements();
    m_library->hide();
    m_tutorial->hidePanel();
    m_tutorial->forgetLibrarySession();
    m_tutorial->removeKeyMonitor();
    if (m_transformPanel) {
        m_transformPanel->hide();
    }
    m_captures->closeCapturePanel();
    // Toasts and pinned screenshots stay; no focus is returned.
}

void PanelCoordinator::resetWindowLayout() {
    m_library->resetFrame();
    showToast(
        L10n::string(QStringLiteral("settings.window_layout_reset"), QStringLiteral("Window layout reset")),
        QStringLiteral("rectangle.center.inset.filled"), ToastPresentationStyle::standard);
}

// MARK: the tutorial

void PanelCoordinator::showOnboarding(bool replay, OnboardingSession* session) {
    m_tutorial->show(replay, session);
}

void PanelCoordinator::closeOnboarding(bool restoreFocus) {
    m_tutorial->close(restoreFocus);
}

void PanelCoordinator::performOnboardingKeyboardCommand(OnboardingKeyboardCommand command,
                                                        OnboardingSession& session) {
    m_tutorial->performKeyboardCommand(command, session);
}

bool PanelCoordinator::finishOnboardingLibraryPresentationIfNeeded() {
    return m_tutorial->finishLibraryPresentationIfNeeded();
}

OnboardingPanel* PanelCoordinator::onboardingPanel() const {
    return m_tutorial->panel();
}

bool PanelCoordinator::hasOnboardingKeyMonitor() const {
    return m_tutorial->hasKeyMonitor();
}

OnboardingSession* PanelCoordinator::onboardingLibrarySession() const {
    return m_tutorial->librarySession();
}

const std::optional<RunningApplication>& PanelCoordinator::onboardingReturnApplication() const {
    return m_tutorial->returnApplication();
}

// MARK: the show-clipboard hot key

void PanelCoordinator::copySelectionAndShowHistory() {
    const quint64 start = HistoryLatency::nowNanoseconds();
    dropSelectionCopyRequest();
    const std::optional<RunningApplication> source = externalFrontmostApplication();
    if (!source || !m_platform.trust.isTrusted()) {
        showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, start, true);
        return;
    }
    const QUuid run = QUuid::createUuid();
    m_selectionCopyPolling.currentID = run;
    m_selectionCopyPolling.sourceProcessIdentifier = source->processIdentifier;
    const QPointer<PanelCoordinator> self(this);
    // The copy keystroke goes out only while the source is still the active window, so
    // the library, which takes the focus, opens once it has gone out (or could not).
    m_model.clipboardController().copySelection(
        *source,
        [self] {
            if (self) {
                self->m_model.renewHistoryContentRefreshID();
            }
        },
        [self, run, start](bool posted) {
            if (!self || self->m_selectionCopyPolling.currentID != run) {
                return; // a later request or presentation took over
            }
            if (!posted) {
                self->m_selectionCopyPolling.reset();
            }
            self->showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, start, true);
            if (posted && self->m_selectionCopyPolling.currentID == run) {
                self->m_selectionCopyPolling.hasAcquiredKey = self->m_library->isKey();
                self->scheduleSelectionCopyCapture(run);
            }
        });
}

void PanelCoordinator::scheduleSelectionCopyCapture(const QUuid& id) {
    QTimer::singleShot(selectionCopyPollInterval, this, [this, id] { captureSelectionCopy(id); });
}

void PanelCoordinator::captureSelectionCopy(const QUuid& id) {
    ClipboardController& watcher = m_model.clipboardController();
    if (!watcher.hasPendingSelectionCopy()) {
        // Recorded, concealed, timed out or dropped.
        m_selectionCopyPolling.finish(id);
        return;
    }
    const std::optional<RunningApplication> frontmost = m_platform.workspace.frontmostApplication();
    const SelectionCopyPollingAction action = m_selectionCopyPolling.action(
        id, m_library->isKey(), frontmost ? frontmost->processIdentifier : std::nullopt,
        watcher.selectionCopyHasExpired());
    switch (action) {
    case SelectionCopyPollingAction::stale:
        return;
    case SelectionCopyPollingAction::pollAgain:
        scheduleSelectionCopyCapture(id);
        return;
    case SelectionCopyPollingAction::captureNow:
        if (watcher.captureSelectionCopyIfNeeded() || !watcher.hasPendingSelectionCopy()) {
            m_selectionCopyPolling.finish(id);
        } else {
            scheduleSelectionCopyCapture(id);
        }
        return;
    case SelectionCopyPollingAction::captureOrdinary:
        if (watcher.cancelSelectionCopyAndCapture()) {
            m_model.renewHistoryContentRefreshID();
        }
        return;
    case SelectionCopyPollingAction::giveUp:
        dropSelectionCopyRequest();
        return;
    }
}

// MARK: latency

void PanelCoordinator::measureHistoryKeyReadiness(const QUuid& id, int attemptsRemaining) {
    if (!m_historyKeyReadyMeasurement.isPending(id)) {
        return; // consumed or cancelled
    }
    if (m_library->isKey()) {
        const quint64 start = *m_historyKeyReadyMeasurement.consume(id);
        QTimer::singleShot(0, this,
                           [start] { HistoryLatency::report(HistoryLatency::Line::keyReady, start); });
        return;
    }
    if (attemptsRemaining < 1) {
        HistoryLatency::report(HistoryLatency::Line::keyReadyTimeout,
                               *m_historyKeyReadyMeasurement.consume(id));
        return;
    }
    QTimer::singleShot(keyReadinessPollInterval, this, [this, id, attemptsRemaining] {
        measureHistoryKeyReadiness(id, attemptsRemaining - 1);
    });
}

void PanelCoordinator::cancelHistoryKeyReadyMeasurements() {
    for (const quint64 start : m_historyKeyReadyMeasurement.takeAll()) {
        HistoryLatency::report(HistoryLatency::Line::keyReadyTimeout, start);
    }
}

// MARK: transform panel

void PanelCoordinator::showTransform(const QString& sourceText, const TransformDefinition& definition) {
    const bool created = m_transformPanel == nullptr;
    if (created) {
        m_transformPanel = new TransformPanel();
        m_transformPanel->restoreFrame();
    }
    m_transformPanel->setWindowTitle(definition.name);
    ClipboardController* clipboard = &m_model.clipboardController();
    auto model = std::make_unique<TransformPanelModel>(
        sourceText, definition,
        TransformPanelModel::Services{ModelServer::shared(), LocalTranslation::shared(),
                                      m_model.settingsStore().settings().preferredTranslationLanguages,
                                      [clipboard](const QString& text, const QString& transformName) {
                                          return clipboard->copyText(text, true, transformName).isWritten();
                                      }});
    auto* view = new TransformPanelView(std::move(model));
    connect(&view->model(), &TransformPanelModel::closeRequested, this, [this] {
        m_transformPanel->hide();
        // Closed over the library: the keys go back to it, as the user's own action.
        if (HistoryPanel* library = historyPanel(); library != nullptr && library->isVisible()) {
            m_presentation.returnKeyboardTo(library);
        }
    });
    connect(&view->model(), &TransformPanelModel::copyCompleted, this, [this] {
        m_transformPanel->hide();
        m_library->hide();
        restoreReturnApplication(false);
    });
    m_transformPanel->setView(view);
    if (!created && (m_transformPanel->width() < TransformPanelView::minimumSize.width() ||
                     m_transformPanel->height() < TransformPanelView::minimumSize.height())) {
        m_transformPanel->resize(m_transformPanel->size().expandedTo(TransformPanelView::minimumSize));
    }
    m_presentation.present(m_transformPanel);
    view->setFocus();
}

} // namespace corvalo
