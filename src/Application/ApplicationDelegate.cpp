#include "Application/ApplicationDelegate.h"

#include "Application/ForegroundPresence.h"
#include "Application/MenuBarContent.h"
#include "Application/PanelCoordinator.h"
#include "Application/PanelPresentation.h"
#include "Application/PresenceWindows.h"
#include "Application/SettingsController.h"
#include "Capture/ScreenSelectionController.h"
#include "Clipboard/X11ClipboardWatching.h"
#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "Platform/AccessibilityTrust.h"
#include "Platform/FreedesktopFolderRevealer.h"
#include "Platform/X11Display.h"
#include "Platform/X11EscapeKeyGrab.h"
#include "Platform/X11HotKeyGrabber.h"
#include "Platform/X11KeyboardFocusTaker.h"
#include "Platform/X11ScreenGrabber.h"
#include "Platform/X11ScreenReservedArea.h"
#include "Platform/X11WindowFrameExtents.h"
#include "Platform/X11WindowPixelPlacing.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/ImageEditor/ImageAnnotationWindow.h"
#include "UI/L10n.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/SymbolIcons.h"
#include "UI/WindowCloseKeys.h"
#include "UI/WindowScreenFit.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

namespace corvalo {

namespace {

const QString traySymbol = QStringLiteral("square.on.square.intersection.dashed");
constexpr int aboutIconSize = 64;

// A message box sizes itself to its texts and leaves 50 pixels beside its title for the
// window manager's title bar, which holds an icon and three buttons as well (openbox
// cut "About Corvalo" to "Abo… valo"): the box is made wide enough for the title in a
// bold face of the program's font beside six bar-high buttons.
void reserveTitleWidth(QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 6 * (metrics.height() + 8);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
}

} // namespace

ApplicationDelegate::ApplicationDelegate(QObject* parent)
    : QObject(parent), m_hotKeyGrabber(std::make_unique<X11HotKeyGrabber>()) {
    // Every window opens wholly on its screen, frame included, whatever its size and the
    // screen's scale.
    std::unique_ptr<WindowFrameExtents> frames;
    std::unique_ptr<ScreenReservedArea> reserved;
    if (const std::optional<QByteArray> display = x11::displayName()) {
        frames = std::make_unique<X11WindowFrameExtents>(*display);
        reserved = std::make_unique<X11ScreenReservedArea>(*display);
        m_keyboardFocusTaker = std::make_unique<X11KeyboardFocusTaker>(*display);
        ImageAnnotationWindow::setKeyboardFocusTaker(m_keyboardFocusTaker.get());
    }
    new WindowScreenFit(this, std::move(frames), std::move(reserved));
    m_model = std::make_unique<AppModel>(
        *m_hotKeyGrabber,
        [this](ClipboardStore& store, const SettingsStore& settings) {
            // Our own hot-key grabs step aside while a keystroke they hold is posted.
            std::shared_ptr<X11ClipboardWatching> layers =
                makeX11ClipboardController(store, settings, m_hotKeyGrabber.get());
            m_clipboardLayers = layers.get();
            return std::shared_ptr<ClipboardController>(layers, &layers->controller());
        },
        nullptr, ClipboardStore::Opening::inBackground);
    m_escapeKeyGrab = std::make_unique<X11EscapeKeyGrab>();
    m_screenGrabber = std::make_unique<X11ScreenGrabber>();
    m_overlayPlacing = std::make_unique<X11WindowPixelPlacing>();
    m_screenSelection =
        std::make_unique<ScreenSelectionController>(*m_escapeKeyGrab, *m_screenGrabber, *m_overlayPlacing);
    m_model->setScreenSelection(m_screenSelection.get());
    connect(m_model.get(), &AppModel::settingsRequested, this, [this] {
        prepareForSettings();
        showSettings();
    });
    // The software-update switch and the presence controller are members built after
    // the model; nothing of them runs before launching has finished.
    connect(&m_softwareUpdater, &SoftwareUpdateController::updateCheckUnavailable, this,
            [this](const QString& message) {
                showMessage(
                    L10n::string(QStringLiteral("menu.check_updates"), QStringLiteral("Check for Updates…")),
                    message);
            });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ApplicationDelegate::applicationWillTerminate);
}

ApplicationDelegate::~ApplicationDelegate() {
    applicationWillTerminate();
    ImageAnnotationWindow::setKeyboardFocusTaker(nullptr);
    m_settingsWindow.reset();
    m_settingsController.reset();
    if (m_aboutPanel) {
        delete m_aboutPanel.data();
    }
    m_trayIcon.reset();
    m_menuBarContent.reset();
    m_model->setPanelCoordinator(nullptr);
    m_coordinator.reset();
    m_model->setScreenSelection(nullptr);
    m_screenSelection.reset();
}

const AccessibilityTrust& ApplicationDelegate::accessibilityTrust() const {
    return m_clipboardLayers->accessibilityTrust();
}

void ApplicationDelegate::applicationDidFinishLaunching() {
    if (m_terminated) {
        // Asked to quit before launching finished: nothing is started any more.
        return;
    }
    buildMenuBarExtra();
    PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
    m_foregroundPresence.start();
    m_coordinator = std::make_unique<PanelCoordinator>(
        *m_model, PanelCoordinator::Platform{m_clipboardLayers->workspace(), m_clipboardLayers->keystrokes(),
                                             m_clipboardLayers->accessibilityTrust()});
    m_coordinator->setKeyboardFocusTaking(m_keyboardFocusTaker.get());
    m_model->setPanelCoordinator(m_coordinator.get());
    m_model->start();
    m_coordinator->prepareHistoryPanelWhenIdle();
    scheduleAutomaticOnboardingIfNeeded();
}

void ApplicationDelegate::buildMenuBarExtra() {
    m_menuBarContent = std::make_unique<MenuBarContent>(m_model->settingsStore(),
                                                        [this](MenuBarCommand command) { perform(command); });
    m_trayIcon = std::make_unique<QSystemTrayIcon>(SymbolIcons::icon(traySymbol));
    m_trayIcon->setToolTip(QStringLiteral("Corvalo"));
    m_trayIcon->setContextMenu(m_menuBarContent->menu());
    // A click opens the same menu as the context click: the tray icon is the menu.
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    m_menuBarContent->menu()->popup(QCursor::pos());
                }
            });
    m_trayIcon->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCWarning(presenceLog, "no system tray: the menu is not shown; the hot keys open everything");
    }
}

void ApplicationDelegate::scheduleAutomaticOnboardingIfNeeded() {
    if (m_initialExperienceScheduled) {
        return;
    }
    m_initialExperienceScheduled = true;
    if (!m_coordinator) {
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (!m_coordinator || m_terminated) {
            return;
        }
        if (m_model->shouldAutomaticallyPresentOnboarding()) {
            m_coordinator->showOnboarding(false, nullptr);
        } else {
            m_coordinator->showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all,
                                       std::nullopt, false);
        }
    });
}

void ApplicationDelegate::applicationWillTerminate() {
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    m_foregroundPresence.stop();
    m_model->stop();
}

bool ApplicationDelegate::applicationShouldHandleReopen(bool visibleWindows) {
    qCInfo(presenceLog, "reopen; visible windows: %s", visibleWindows ? "true" : "false");
    // A second launch may ask while quitting waits for the last copies: nothing opens then.
    if (!visibleWindows && m_coordinator && !m_terminated) {
        m_coordinator->showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt,
                                   false);
    }
    return false;
}

void ApplicationDelegate::reopen() {
    applicationShouldHandleReopen(hasVisibleWindows());
}

void ApplicationDelegate::terminate() {
    applicationWillTerminate();
    // Every event loop ends at once, whatever windows are open: quit() first asks each
    // window to close, and one that refuses would keep the program running.
    QCoreApplication::exit(0);
}

bool ApplicationDelegate::hasVisibleWindows() {
    const QWidget* modal = QApplication::activeModalWidget();
    for (const QWidget* window : PresenceWindows::windows()) {
        if (window->isVisible() &&
            (PresenceWindows::isFloatingPanel(window) ||
             ForegroundPresence::isUserFacing(PresenceWindows::factsOf(window, modal, nullptr)))) {
            return true;
        }
    }
    return false;
}

void ApplicationDelegate::perform(MenuBarCommand command) {
    switch (command) {
    case MenuBarCommand::openClipboard:
    case MenuBarCommand::pasteFromHistory:
    case MenuBarCommand::snippets:
        if (PanelCoordinating* panels = m_model->panelCoordinator()) {
            const HistorySelectionMode mode = command == MenuBarCommand::openClipboard
                                                  ? HistorySelectionMode::copy
                                                  : HistorySelectionMode::paste;
            const HistoryPresentationScope scope = command == MenuBarCommand::snippets
                                                       ? HistoryPresentationScope::snippets
                                                       : HistoryPresentationScope::all;
            panels->showHistory(mode, scope, std::nullopt, false);
        }
        break;
    case MenuBarCommand::screenshot:
        m_model->beginCapture(CaptureMode::screenshot);
        break;
    case MenuBarCommand::ocr:
        m_model->beginCapture(CaptureMode::ocr);
        break;
    case MenuBarCommand::checkForUpdates:
        checkForUpdates();
        break;
    case MenuBarCommand::about:
        showAbout();
        break;
    case MenuBarCommand::settings:
        prepareForSettings();
        showSettings();
        break;
    case MenuBarCommand::quit:
        terminate();
        break;
    }
}

void ApplicationDelegate::checkForUpdates() {
    // The answer comes back as updateCheckUnavailable and is shown in front.
    m_softwareUpdater.checkForUpdates();
}

void ApplicationDelegate::showAbout() {
    if (PanelCoordinating* panels = m_model->panelCoordinator()) {
        panels->closeTransientPanels();
    }
    if (!m_aboutPanel) {
        const QString version = SettingsController::versionDescription();
        m_aboutPanel = new QMessageBox(
            QMessageBox::NoIcon, L10n::string(QStringLiteral("menu.about"), QStringLiteral("About Corvalo")),
            QStringLiteral("Corvalo"), QMessageBox::Ok);
        m_aboutPanel->setObjectName(QString(ForegroundPresence::aboutIdentifier));
        m_aboutPanel->setInformativeText(version);
        m_aboutPanel->setIconPixmap(SymbolIcons::applicationIcon().pixmap(QSize(aboutIconSize, aboutIconSize),
                                                                          m_aboutPanel->devicePixelRatioF()));
        reserveTitleWidth(*m_aboutPanel);
        m_aboutPanel->setWindowModality(Qt::NonModal);
        m_aboutPanel->setAttribute(Qt::WA_DeleteOnClose);
        // Escape closes a message box by itself.
        WindowCloseKeys::install(m_aboutPanel, WindowCloseKeys::Escape::ignored);
        AppLocalizedRoot::wrap(m_aboutPanel);
    }
    m_aboutPanel->show();
    activate(m_aboutPanel);
}

void ApplicationDelegate::prepareForSettings() {
    if (PanelCoordinating* panels = m_model->panelCoordinator()) {
        panels->closeTransientPanels();
    }
}

void ApplicationDelegate::showSettings() {
    if (!m_settingsWindow) {
        m_folderRevealer = std::make_unique<FreedesktopFolderRevealer>();
        SettingsServices services =
            SettingsServices::forProgram(ModelServer::shared(), LocalTranslation::shared(),
                                         m_model->recognition().ocrService(), accessibilityTrust());
        services.folderRevealer = m_folderRevealer.get();
        m_settingsController =
            std::make_unique<SettingsController>(*m_model, m_softwareUpdater, std::move(services));
        m_settingsWindow = std::make_unique<SettingsWindow>(*m_settingsController);
    }
    if (!m_settingsWindow->isVisible()) {
        // It opens on the screen the user works on, not on the primary monitor.
        if (const std::optional<ScreenLayout::Screen> screen = PanelPresentation::mainScreen(
                PanelPresentation::systemScreenLayout(), m_clipboardLayers->workspace())) {
            // Sized for that screen first (smaller where it is small), then centred on it.
            WindowScreenFit::centreInto(m_settingsWindow.get(), screen->available);
        }
    }
    m_settingsWindow->show();
    activate(m_settingsWindow.get());
}

void ApplicationDelegate::activate(QWidget* window) {
    window->raise();
    window->activateWindow();
    // Opened by the user's key or click: the keys go to it under every window manager.
    if (m_keyboardFocusTaker) {
        m_keyboardFocusTaker->takeFocusWhenMapped(window->winId());
    }
}

void ApplicationDelegate::showMessage(const QString& title, const QString& text) {
    auto* message = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
    message->setWindowModality(Qt::NonModal);
    message->setAttribute(Qt::WA_DeleteOnClose);
    AppLocalizedRoot::wrap(message);
    message->show();
    activate(message);
}

} // namespace corvalo
