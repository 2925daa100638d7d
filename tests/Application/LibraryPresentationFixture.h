#pragma once

// The whole program in this process on a real X desktop with a window manager, and the
// window peer as the application the user works in: it reports every key it receives.
// xdotool types the hot keys and the keys in the library, as a user would.

#include "Application/ApplicationDelegate.h"
#include "Application/PanelCoordinator.h"
#include "Application/PresenceWindows.h"
#include "Persistence/SettingsStore.h"
#include "Platform/AccessibilityTrust.h"
#include "Platform/X11ApplicationWorkspace.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/ToastPanel.h"
#include "support/TemporaryHome.h"

#include "PeerProcess.h"

#include <QApplication>
#include <QLineEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace corvalo::testing {

using namespace std::chrono_literals;

class LibraryPresentationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "needs an X display with a window manager: scripts/test-desktop.sh atspi ...";
        PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
        peer = std::make_unique<PeerProcess>(QStringLiteral(CORVALO_WINDOW_PEER),
                                             QStringList{QStringLiteral("--class"), QStringLiteral("Peer"),
                                                         QStringLiteral("--title"),
                                                         QStringLiteral("Peer window")});
        const std::optional<QString> ready = peer->waitForLine(QStringLiteral("ready "));
        ASSERT_TRUE(ready.has_value()) << "the window peer did not start";
        peerWindow = ready->section(u' ', 1).toULongLong();

        // A user past the tutorial: launching opens the library, which the tests put away
        // before they begin.
        AppSettings settings;
        settings.onboardingProgress.status = OnboardingStatus::completed;
        SettingsStore().setSettings(settings);
        delegate = std::make_unique<ApplicationDelegate>();
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(waitUntil([&] { return panel() != nullptr && panel()->isVisible(); }));
        coordinator().closeTransientPanels();
        processEventsFor(100ms);
    }

    void TearDown() override {
        // Whatever a test held, nothing stays down for the next one.
        runToEnd(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift"),
                                             QStringLiteral("alt"), QStringLiteral("ctrl")});
        delegate.reset();
        peer.reset();
    }

    AppModel& model() { return delegate->model(); }
    PanelCoordinator& coordinator() { return *delegate->coordinator(); }
    HistoryPanel* panel() { return coordinator().historyPanel(); }

    // Waits for the accessibility bus's answer, which the program asks in the background.
    bool waitForTrust(bool trusted) {
        return waitUntil([&] { return delegate->accessibilityTrust().isTrusted() == trusted; }, 5s);
    }

    bool peerIsFrontmost() {
        const std::optional<RunningApplication> frontmost = workspace.frontmostApplication();
        return frontmost && frontmost->window == peerWindow;
    }

    void activatePeer() {
        runToEnd(QStringLiteral("xdotool"),
                 {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(peerWindow)});
        ASSERT_TRUE(waitUntil([&] { return peerIsFrontmost(); }));
    }

    // Types keys as xdotool names them ("ctrl+shift+v", "Return").
    void type(const QStringList& keys) {
        runToEnd(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    }

    // The library is on screen, has the keyboard, and its search field has the focus: the
    // X server's active window is the panel's and Qt has heard so itself (the program may
    // tell its widgets a moment earlier, and keys typed then could still reach the window
    // Qt last knew as the focus window).
    bool libraryIsReadyForKeys() {
        if (panel() == nullptr || !panel()->isVisible() || !panel()->isActiveWindow() ||
            QGuiApplication::focusWindow() != panel()->windowHandle() ||
            QApplication::focusWidget() != panel()->view()->searchField()->lineEdit()) {
            return false;
        }
        const std::optional<RunningApplication> frontmost = workspace.frontmostApplication();
        return frontmost && frontmost->window == panel()->winId();
    }

    // Opens the library from the peer with a hot key and waits until it takes keys.
    void openLibraryWith(const QString& hotKey) {
        activatePeer();
        type({hotKey});
        ASSERT_TRUE(waitUntil([&] { return libraryIsReadyForKeys(); }, 10s))
            << "after " << hotKey.toStdString() << " the library is "
            << (panel() && panel()->isVisible() ? "" : "not ") << "on screen and "
            << (panel() && panel()->isActiveWindow() ? "" : "not ") << "active";
    }

    // The next key the peer received, waiting up to `timeout` with the event loop turning.
    std::optional<QString> nextPeerKey(std::chrono::milliseconds timeout) {
        std::optional<QString> line;
        waitUntil(
            [&] {
                line = peer->waitForLine(QStringLiteral("key "), 1ms);
                return line.has_value();
            },
            timeout);
        return line;
    }

    QByteArray clipboard(const QString& target = QStringLiteral("UTF8_STRING")) {
        return runToEnd(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                  QStringLiteral("-o"), QStringLiteral("-t"), target})
            .value_or(QByteArray());
    }

    TemporaryHome home;
    X11ApplicationWorkspace workspace;
    std::unique_ptr<PeerProcess> peer;
    quint64 peerWindow = 0;
    std::unique_ptr<ApplicationDelegate> delegate;
};

} // namespace corvalo::testing
