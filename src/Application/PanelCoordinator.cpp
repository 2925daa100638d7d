#include "Application/PanelCoordinator.h"

#include "Application/AppModel.h"
#include "Application/CaptureActionViewModel.h"
#include "Application/OnboardingLibraryTransition.h"
#include "Application/PresenceWindows.h"
#include "Application/ScreenshotActions.h"
#include "Capture/CaptureLog.h"
#include "Clipboard/ClipboardController.h"
#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "UI/L10n.h"
#include "Persistence/UserDefaults.h"
#include "UI/Capture/CaptureActionPanel.h"
#include "UI/Capture/PinnedScreenshotPanel.h"
#include "UI/ImageEditor/ImageAnnotationPresenter.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryDetailActions.h"
#include "UI/Library/LibraryDetailFrame.h"
#include "UI/Library/LibraryEditorView.h"
#include "UI/Library/LibraryItemActions.h"
#include "UI/Library/LibraryPalettePresenter.h"
#include "UI/Library/LibrarySheetPresenter.h"
#include "UI/Onboarding/OnboardingActions.h"
#include "UI/Onboarding/OnboardingKeyMonitor.h"
#include "UI/Onboarding/OnboardingPanel.h"
#include "UI/Onboarding/OnboardingView.h"
#include "UI/ToastPanel.h"
#include "UI/Transform/TransformPanel.h"
#include "UI/Transform/TransformPanelView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

namespace corvalo {

namespace {

// How long the panel is helped to the keyboard: every 20 ms for half a second.
constexpr std::chrono::milliseconds activationInterval{20};
constexpr int activationAttempts = 25;
// Moves and resizes are saved once they have settled.
constexpr int frameSaveDelayMilliseconds = 300;

RunningApplication ownWindow(const QWidget* window) {
    RunningApplication application;
    application.window = window->winId();
    application.isThisProcess = true;
    return application;
}

} // namespace

const QString PanelCoordinator::historyPanelFrameName = QStringLiteral("Corvalo.HistoryPanel.v3");

PanelCoordinator::PanelCoordinator(AppModel& model, Platform platform, QObject* parent)
    : PanelCoordinating(parent), m_model(model), m_platform(platform), m_scheduler(this),
      m_focusReturn({platform.workspace, platform.keystrokes, platform.trust, m_scheduler},
                    {[this] { hideHistoryPanel(); },
                     [this] {
                         // The paste keystroke is posted through XTest; without it the
                         // program cannot type into the other window.
                         showToast(
                             L10n::string(QStringLiteral("paste.accessibility_required"),
                                          QStringLiteral("Pasting automatically needs the X server\u2019s "
                                                         "XTest extension. The item was copied.")),
                             QStringLiteral("keyboard"), ToastPresentationStyle::standard);
                     },
                     [this] { m_model.clipboardController().copyOwnTextToPrimarySelection(); }}) {
    m_frameSave.setSingleShot(true);
    m_frameSave.setInterval(frameSaveDelayMilliseconds);
    connect(&m_frameSave, &QTimer::timeout, this, &PanelCoordinator::saveHistoryPanelFrame);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &PanelCoordinator::applicationStateChanged);
    connect(&model, &AppModel::transformRequested, this, &PanelCoordinator::showTransform);
    // The model server's first probe starts now, so the first transform finds it ready.
    ModelServer::shared();
}

PanelCoordinator::~PanelCoordinator() {
    for (const QPointer<ToastPanel>& panel : std::as_const(m_toastPanels)) {
        delete panel.data();
    }
    if (m_historyPanel) {
        m_historyPanel->removeEventFilter(this);
        delete m_historyPanel;
    }
    for (const QPointer<PinnedScreenshotPanel>& pin : std::as_const(m_pinPanels)) {
        delete pin.data();
    }
    delete m_capturePanel.data();
    delete m_onboardingKeyMonitor;
    delete m_onboardingPanel;
    delete m_transformPanel;
}

// MARK: toasts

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
    closeCapturePanel();
    auto* viewModel = new CaptureActionViewModel(m_model, captured, screenshot, this);
    auto* panel = new CaptureActionPanel(*viewModel);
    m_capturePanel = panel;
    m_captureActionModel = viewModel;
    const QPointer<PanelCoordinator> self(this);
    connect(panel, &CaptureActionPanel::closeRequested, this, [self] {
        if (self) {
            self->closeCapturePanel();
            self->finishOrdinaryCaptureSelection();
        }
    });

    // Placed by the selection on the screen that shows it.
    const QRect selection = captured.sourceRect();
    QScreen* screen = QGuiApplication::screenAt(selection.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect visible = screen != nullptr ? screen->availableGeometry() : QRect();
    panel->move(ScreenshotActions::capturePanelOrigin(selection, visible, panel->size()));
    qCInfo(captureLog).noquote() << "capture panel shown at" << panel->geometry() << "for source"
                                 << selection;
    PresenceWindows::prepareForTransientPresentation();
    panel->show();
    panel->raise();
    panel->activateWindow();
    panel->setFocus();
    requestActivation(panel, activationAttempts);
}

CaptureActionPanel* PanelCoordinator::capturePanel() const {
    return m_capturePanel;
}

void PanelCoordinator::closeCapturePanel() {
    if (m_captureActionModel) {
        m_captureActionModel->cancelRecognition();
    }
    if (m_capturePanel) {
        m_capturePanel->hide();
        // It may be handling its own key or button right now.
        m_capturePanel->deleteLater();
    }
    if (m_captureActionModel) {
        m_captureActionModel->deleteLater();
    }
    m_capturePanel.clear();
    m_captureActionModel.clear();
}

void PanelCoordinator::showPin(const QImage& image) {
    auto* pin = new PinnedScreenshotPanel(image);
    m_pinPanels.removeAll(nullptr);
    m_pinPanels.append(pin);
    PresenceWindows::prepareForTransientPresentation();
    // Each pin opens centred on the screen under the pointer.
    positionCenteredOnActiveScreen(pin);
    pin->show();
    pin->raise();
    pin->activateWindow();
    requestActivation(pin, activationAttempts);
}

QList<PinnedScreenshotPanel*> PanelCoordinator::pinPanels() const {
    QList<PinnedScreenshotPanel*> open;
    for (const QPointer<PinnedScreenshotPanel>& pin : m_pinPanels) {
        if (pin) {
            open.append(pin);
        }
    }
    return open;
}

std::optional<QString> PanelCoordinator::chooseScreenshotSaveLocation(const QString& proposedName) {
    if (m_saveLocationChooser) {
        return m_saveLocationChooser(proposedName);
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PNG (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setDirectory(folder);
    dialog.selectFile(proposedName);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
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
    OnboardingSession* session = m_model.onboardingSession();
    if (session != nullptr &&
        OnboardingLibraryTransition::takesLibraryFromTutorial(
            guided, m_onboardingPanel != nullptr && m_onboardingPanel->isVisible(), session->step())) {
        m_onboardingLibrarySession = session;
    } else if (!guided) {
        m_onboardingLibrarySession.clear();
    }
    m_returnApplication = externalFrontmostApplication();
    closeAuxiliaryWindows();
    hideOnboardingPanel();
    removeOnboardingKeyMonitor();
    PresenceWindows::prepareForTransientPresentation();
    m_model.beginHistoryPresentation(mode, scope, guided && m_onboardingLibrarySession);
    if (!m_historyPanel) {
        createHistoryPanel();
    }

    std::optional<QUuid> measurement;
    if (HistoryLatency::logsHistoryLatency()) {
        measurement = QUuid::createUuid();
        m_historyKeyReadyMeasurement.begin(*measurement, start);
    }
    present(m_historyPanel);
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
    // Start-up work (the tray, the hot keys, the stores' first publications) goes first.
    QTimer::singleShot(historyPanelPreparationDelay, this, [this] {
        if (m_historyPanel) {
            return;
        }
        createHistoryPanel();
        m_historyPanel->view()->prepareForFirstPresentation();
    });
}

void PanelCoordinator::createHistoryPanel() {
    auto* panel = new HistoryPanel(m_model);
    panel->setWindowTitle(QStringLiteral("Corvalo"));
    panel->setMinimumSize(historyPanelMinimumSize);
    m_historyPanel = panel;
    restoreFrameIfAvailable();
    panel->installEventFilter(this);

    HistoryPanelView* view = panel->view();
    m_itemActions = new LibraryItemActions(view->controller(), *this, panel);
    m_itemActions->setPartsResolver(&view->detailFrame()->partsResolver());
    connect(view, &HistoryPanelView::itemChosen, m_itemActions, &LibraryItemActions::choose);
    connect(view, &HistoryPanelView::commandRequested, m_itemActions, &LibraryItemActions::perform);
    connect(view, &HistoryPanelView::dismissRequested, this,
            &PanelCoordinator::dismissHistoryAndRestoreFocus);
    m_sheetPresenter = new LibrarySheetPresenter(*view, *m_itemActions, m_itemActions);
    new ImageAnnotationPresenter(*panel, view->controller(), *m_itemActions, m_model, m_itemActions);
    // The detail views' buttons, values and part chips act through the item actions.
    new LibraryDetailActions(*view->detailFrame(), *m_itemActions, m_itemActions);
    m_palettePresenter = new LibraryPalettePresenter(*view, *m_itemActions, m_itemActions);
    placeEditorInDetailPane();
}

void PanelCoordinator::placeEditorInDetailPane() {
    // The inline editor takes the detail pane's place while it is open.
    LibraryDetailFrame* detail = m_historyPanel->view()->detailFrame();
    auto* pane = detail->parentWidget();
    auto* box = pane != nullptr ? qobject_cast<QBoxLayout*>(pane->layout()) : nullptr;
    if (box == nullptr) {
        return;
    }
    m_editorView = new LibraryEditorView(m_itemActions->editor(), *m_itemActions, pane);
    m_editorView->hide();
    box->addWidget(m_editorView);
    const auto showEditor = [this, detail](bool open) {
        m_editorView->setVisible(open);
        detail->setVisible(!open);
    };
    connect(&m_itemActions->editor(), &LibraryInlineEditor::opened, m_editorView,
            [showEditor] { showEditor(true); });
    connect(&m_itemActions->editor(), &LibraryInlineEditor::closed, m_editorView,
            [showEditor] { showEditor(false); });
}

void PanelCoordinator::restoreFrameIfAvailable() {
    QWidget* panel = m_historyPanel;
    const QVariant stored = UserDefaults::value(historyPanelFrameName);
    const QRect frame = stored.toRect();
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        onScreen = onScreen || screen->availableGeometry().intersects(frame);
    }
    if (stored.isValid() && frame.width() >= panel->minimumWidth() &&
        frame.height() >= panel->minimumHeight() && onScreen) {
        panel->setGeometry(frame);
        m_positionedPanels.insert(panel);
        return;
    }
    // Too small, off every screen, or never saved: forgotten, and centred when shown.
    UserDefaults::remove(historyPanelFrameName);
    panel->resize(historyPanelDefaultSize);
}

void PanelCoordinator::present(QWidget* panel) {
    if (!m_positionedPanels.contains(panel)) {
        // The native window exists before the panel is placed: a panel moved before it had
        // one (the tutorial at the first launch) was mapped at the screen's origin by the
        // window manager.
        panel->winId();
        positionCenteredOnActiveScreen(panel);
        m_positionedPanels.insert(panel);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
    // The title, note and tags sheet stays open across presentations and keeps the keys.
    if (panel == m_historyPanel &&
        !m_historyPanel->view()->controller().isOverlayOpen(LibraryPanelOverlay::noteSheet)) {
        m_historyPanel->view()->focusSearch();
    }
    requestActivation(panel, activationAttempts);
}

void PanelCoordinator::requestActivation(QWidget* panel, int attemptsRemaining) {
    // A window manager that keeps the focus from a program nobody clicked on still
    // honours an activation asked for as a pager asks. It is asked once the window is on
    // screen (before that it is ignored), and again until the panel has the keyboard.
    QTimer::singleShot(activationInterval, panel, [this, panel, attemptsRemaining] {
        if (!panel->isVisible() || panel->isActiveWindow()) {
            return;
        }
        if (QGuiApplication::focusWindow() == panel->windowHandle() && holdsTheXFocus(panel)) {
            // Shown again so soon after it was hidden that its window still counts as
            // the focus window: no activation arrives, so the widgets are told here. Only
            // when the X server agrees: Qt learns late that another application took the
            // focus meanwhile, and the keys would then go there.
            QApplication::setActiveWindow(panel);
            return;
        }
        if (panel->windowHandle() != nullptr && panel->windowHandle()->isExposed()) {
            m_platform.workspace.activate(ownWindow(panel));
        }
        if (attemptsRemaining > 1) {
            requestActivation(panel, attemptsRemaining - 1);
        }
    });
}

bool PanelCoordinator::holdsTheXFocus(const QWidget* panel) {
    const std::optional<RunningApplication> frontmost = m_platform.workspace.frontmostApplication();
    return frontmost && frontmost->window == ownWindow(panel).window;
}

void PanelCoordinator::positionCenteredOnActiveScreen(QWidget* panel) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect visible = screen->availableGeometry();
    panel->move(visible.x() + (visible.width() - panel->width()) / 2,
                visible.y() + (visible.height() - panel->height()) / 2);
}

void PanelCoordinator::hideHistoryPanel() {
    if (m_historyPanel && m_historyPanel->isVisible()) {
        m_historyPanel->hide();
    }
}

bool PanelCoordinator::historyPanelIsKey() const {
    return m_historyPanel && m_historyPanel->isVisible() && m_historyPanel->isActiveWindow();
}

void PanelCoordinator::saveHistoryPanelFrame() {
    m_frameSave.stop();
    if (m_historyPanel && m_positionedPanels.contains(m_historyPanel)) {
        UserDefaults::setValue(historyPanelFrameName, m_historyPanel->geometry());
    }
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

bool PanelCoordinator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_historyPanel) {
        switch (event->type()) {
        case QEvent::Show:
            // Shown again so soon after it was hidden that it still has the keyboard, no
            // new activation comes: it counts as having had it.
            m_historyPanelHasBeenKey = m_historyPanel->isActiveWindow();
            break;
        case QEvent::WindowActivate:
            m_historyPanelHasBeenKey = true;
            break;
        case QEvent::Close:
            if (m_onboardingLibrarySession && event->spontaneous()) {
                // During the tutorial's library step the window manager's close is
                // Escape: the tutorial decides what comes next, and the panel does not
                // close by itself. (The program's own close, when quitting, goes on.)
                event->ignore();
                dismissHistoryAndRestoreFocus();
                return true;
            }
            dropSelectionCopyRequest();
            break;
        case QEvent::WindowDeactivate:
            // The library lost the keyboard, or was closed without a choice: a pending
            // copy of the selection is given up; nothing is pasted, no focus returned.
            dropSelectionCopyRequest();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_historyPanel->isVisible()) {
                m_frameSave.start();
            }
            break;
        case QEvent::Hide:
            if (m_frameSave.isActive()) {
                saveHistoryPanelFrame();
            }
            break;
        default:
            break;
        }
    }
    return PanelCoordinating::eventFilter(watched, event);
}

void PanelCoordinator::applicationStateChanged(Qt::ApplicationState state) {
    // The library disappears whenever the program stops being the active application.
    if (state != Qt::ApplicationActive && m_historyPanelHasBeenKey) {
        hideHistoryPanel();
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
        self->hideHistoryPanel();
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
    hideHistoryPanel();
    if (finishOnboardingLibraryPresentationIfNeeded()) {
        return; // the tutorial takes over
    }
    restoreReturnApplication(false);
}

void PanelCoordinator::closeTransientPanels() {
    dropSelectionCopyRequest();
    cancelHistoryKeyReadyMeasurements();
    hideHistoryPanel();
    hideOnboardingPanel();
    m_onboardingLibrarySession.clear();
    removeOnboardingKeyMonitor();
    if (m_transformPanel) {
        m_transformPanel->hide();
    }
    closeCapturePanel();
    // Toasts and pinned screenshots stay; no focus is returned.
}

void PanelCoordinator::resetWindowLayout() {
    UserDefaults::remove(historyPanelFrameName);
    if (m_historyPanel) {
        m_historyPanel->resize(historyPanelDefaultSize);
        positionCenteredOnActiveScreen(m_historyPanel);
        m_positionedPanels.insert(m_historyPanel);
        saveHistoryPanelFrame();
    }
    showToast(
        L10n::string(QStringLiteral("settings.window_layout_reset"), QStringLiteral("Window layout reset")),
        QStringLiteral("rectangle.center.inset.filled"), ToastPresentationStyle::standard);
}

// MARK: the tutorial

void PanelCoordinator::showOnboarding(bool replay, OnboardingSession* session) {
    if (session != nullptr) {
        if (!m_onboardingReturnApplication) {
            m_onboardingReturnApplication = externalFrontmostApplication();
        }
    } else {
        m_onboardingReturnApplication = externalFrontmostApplication();
        session = m_model.beginOnboarding(replay);
    }
    if (m_onboardingPanel == nullptr) {
        m_onboardingPanel = new OnboardingPanel();
        connect(m_onboardingPanel, &OnboardingPanel::closeRequested, this,
                &PanelCoordinator::onboardingPanelCloseRequested);
    }
    const QPointer<PanelCoordinator> self(this);
    m_onboardingPanel->setView(new OnboardingView(
        m_model, *session,
        [self] {
            if (self) {
                self->closeOnboarding(true);
            }
        },
        [self] {
            if (self) {
                self->showGuidedLibraryFromOnboarding();
            }
        },
        m_onboardingPanel));
    m_onboardingPanel->resize(OnboardingPanel::contentSize);
    present(m_onboardingPanel);
    installOnboardingKeyMonitor(*session);
}

void PanelCoordinator::showGuidedLibraryFromOnboarding() {
    showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    closeOnboarding(false);
}

void PanelCoordinator::hideOnboardingPanel() {
    if (m_onboardingPanel != nullptr && m_onboardingPanel->isVisible()) {
        m_onboardingPanel->hide();
        PresenceWindows::announceWindowDidHide(m_onboardingPanel);
    }
}

void PanelCoordinator::closeOnboarding(bool restoreFocus) {
    hideOnboardingPanel();
    removeOnboardingKeyMonitor();
    if (restoreFocus) {
        restoreOnboardingReturnApplication();
    }
}

void PanelCoordinator::installOnboardingKeyMonitor(OnboardingSession& session) {
    removeOnboardingKeyMonitor();
    const QPointer<PanelCoordinator> self(this);
    const QPointer<OnboardingSession> watched(&session);
    m_onboardingKeyMonitor =
        new OnboardingKeyMonitor(m_onboardingPanel, [self, watched](OnboardingKeyboardCommand command) {
            if (self && watched) {
                self->performOnboardingKeyboardCommand(command, *watched);
            }
        });
}

void PanelCoordinator::removeOnboardingKeyMonitor() {
    if (m_onboardingKeyMonitor != nullptr) {
        // It may be running its own handler right now: it goes once that is over.
        std::exchange(m_onboardingKeyMonitor, nullptr)->remove();
    }
}

void PanelCoordinator::performOnboardingKeyboardCommand(OnboardingKeyboardCommand command,
                                                        OnboardingSession& session) {
    const QPointer<PanelCoordinator> self(this);
    OnboardingActions{m_model, session,
                      [self] {
                          if (self) {
                              self->closeOnboarding(true);
                          }
                      },
                      [self] {
                          if (self) {
                              self->showGuidedLibraryFromOnboarding();
                          }
                      }}
        .perform(onboardingAction(command, session.step()));
}

void PanelCoordinator::onboardingPanelCloseRequested() {
    // The window manager's close: the tutorial is skipped (a completed one stays so).
    if (OnboardingSession* session = m_model.onboardingSession()) {
        session->skip();
    }
    closeOnboarding(true);
}

void PanelCoordinator::restoreOnboardingReturnApplication() {
    if (std::optional<RunningApplication> application =
            std::exchange(m_onboardingReturnApplication, std::nullopt)) {
        if (m_platform.workspace.isTerminated(*application)) {
            return; // it has quit: the tutorial simply closes
        }
        m_scheduler.schedule(std::chrono::milliseconds(0),
                             [this, target = *application] { m_platform.workspace.activate(target); });
        return;
    }
    // No application to go back to: the program steps back unless another of its
    // windows is on screen. Its panels are hidden already; there is nothing more to hide.
}

bool PanelCoordinator::finishOnboardingLibraryPresentationIfNeeded() {
    OnboardingSession* session = std::exchange(m_onboardingLibrarySession, nullptr);
    using After = OnboardingLibraryTransition::AfterLibrary;
    const After after = OnboardingLibraryTransition::afterLibraryCloses(
        session != nullptr ? std::optional(session->step()) : std::nullopt);
    if (after == After::showTutorialAgain) {
        showOnboarding(false, session);
    }
    // Once finished, the model brings the tutorial back by itself on the next turn.
    return after != After::returnFocus;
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
                self->m_selectionCopyPolling.hasAcquiredKey = self->historyPanelIsKey();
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
        id, historyPanelIsKey(), frontmost ? frontmost->processIdentifier : std::nullopt,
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
    if (historyPanelIsKey()) {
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
    connect(&view->model(), &TransformPanelModel::closeRequested, m_transformPanel, &QWidget::hide);
    connect(&view->model(), &TransformPanelModel::copyCompleted, this, [this] {
        m_transformPanel->hide();
        hideHistoryPanel();
        restoreReturnApplication(false);
    });
    m_transformPanel->setView(view);
    if (!created && (m_transformPanel->width() < TransformPanelView::minimumSize.width() ||
                     m_transformPanel->height() < TransformPanelView::minimumSize.height())) {
        m_transformPanel->resize(m_transformPanel->size().expandedTo(TransformPanelView::minimumSize));
    }
    present(m_transformPanel);
    view->setFocus();
}

} // namespace corvalo
