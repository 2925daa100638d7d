#pragma once

#include "Application/AppModel.h"
#include "Application/ForegroundPresenceController.h"
#include "Application/MenuBarItems.h"
#include "Application/SoftwareUpdateController.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMessageBox;
class QSystemTrayIcon;

namespace corvalo {

class AccessibilityTrust;
class MenuBarContent;
class PanelCoordinator;
class ScreenSelectionController;
class X11EscapeKeyGrab;
class X11KeyboardFocusTaker;
class X11ScreenGrabber;
class X11WindowPixelPlacing;
class FreedesktopFolderRevealer;
class SettingsController;
class SettingsWindow;
class X11ClipboardWatching;
class X11HotKeyGrabber;

// The program's shell: creates the long-lived objects over the real X11 layers and runs
// launch, reopen and termination, and the tray menu's commands. Main thread only.
//
// Creating it builds the model (which loads the stores), the update switch and the
// presence controller, and starts nothing. applicationDidFinishLaunching() puts the menu
// in the tray, starts the presence controller, creates the panel coordinator, starts the
// model and, on the next turn of the event loop, opens the tutorial or the library once.
class ApplicationDelegate : public QObject {
    Q_OBJECT

public:
    explicit ApplicationDelegate(QObject* parent = nullptr);
    ~ApplicationDelegate() override;

    AppModel& model() { return *m_model; }
    SoftwareUpdateController& softwareUpdater() { return m_softwareUpdater; }
    ForegroundPresenceController& foregroundPresence() { return m_foregroundPresence; }
    // Absent until launching has finished.
    PanelCoordinator* coordinator() const { return m_coordinator.get(); }
    MenuBarContent* menuBarContent() const { return m_menuBarContent.get(); }
    // Whether keystrokes may be posted to other applications (the automatic paste).
    const AccessibilityTrust& accessibilityTrust() const;
    QSystemTrayIcon* trayIcon() const { return m_trayIcon.get(); }
    // Absent until the settings window was first opened.
    SettingsWindow* settingsWindow() const { return m_settingsWindow.get(); }

    void applicationDidFinishLaunching();
    // Stops the presence controller, then the model (watching and hot keys); only the
    // first call does anything.
    void applicationWillTerminate();
    // The user opened the program again while it runs: with no window visible the library
    // opens to copy. Always false: nothing else is done.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // A second launch asked this one to reopen.
    void reopen();
    // Quit: everything stops and is saved, then the event loop ends.
    void terminate();

    // A tray menu command.
    void perform(MenuBarCommand command);

    // Whether one of the program's windows is on screen: a user-facing window or a panel.
    static bool hasVisibleWindows();

private:
    void buildMenuBarExtra();
    void scheduleAutomaticOnboardingIfNeeded();
    void checkForUpdates();
    void showAbout();
    void prepareForSettings();
    void showSettings();
    void showMessage(const QString& title, const QString& text);
    // Brings a window the user opened to the front with the keyboard.
    void activate(QWidget* window);

    std::unique_ptr<X11HotKeyGrabber> m_hotKeyGrabber;
    std::unique_ptr<X11KeyboardFocusTaker> m_keyboardFocusTaker;
    // Owned by the model, which owns the clipboard watcher built over these layers.
    X11ClipboardWatching* m_clipboardLayers = nullptr;
    std::unique_ptr<AppModel> m_model;
    // The selection overlay over the desktop's Escape grab and screen grab.
    std::unique_ptr<X11EscapeKeyGrab> m_escapeKeyGrab;
    std::unique_ptr<X11ScreenGrabber> m_screenGrabber;
    std::unique_ptr<X11WindowPixelPlacing> m_overlayPlacing;
    std::unique_ptr<ScreenSelectionController> m_screenSelection;
    SoftwareUpdateController m_softwareUpdater;
    std::unique_ptr<PanelCoordinator> m_coordinator;
    bool m_initialExperienceScheduled = false;
    ForegroundPresenceController m_foregroundPresence;
    std::unique_ptr<MenuBarContent> m_menuBarContent;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    QPointer<QMessageBox> m_aboutPanel;
    std::unique_ptr<FreedesktopFolderRevealer> m_folderRevealer;
    std::unique_ptr<SettingsController> m_settingsController;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    bool m_terminated = false;
};

} // namespace corvalo
