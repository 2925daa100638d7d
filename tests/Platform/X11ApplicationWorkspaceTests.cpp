// The frontmost application through EWMH, with real windows of the tests' own peer
// under a real window manager.
#include "Platform/X11ApplicationWorkspace.h"

#include "PeerProcess.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace corvalo;
using corvalo::testing::PeerProcess;
using corvalo::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString windowPeer = QStringLiteral(CORVALO_WINDOW_PEER);

// A peer window, active once it says so.
struct PeerWindow {
    std::unique_ptr<PeerProcess> process;
    quint64 window = 0;
};

PeerWindow openPeerWindow(const QStringList& arguments) {
    PeerWindow peer{std::make_unique<PeerProcess>(windowPeer, arguments), 0};
    const auto ready = peer.process->waitForLine(QStringLiteral("ready "));
    EXPECT_TRUE(ready) << "the peer window did not become active";
    if (ready) {
        peer.window = ready->section(u' ', 1).toULongLong();
    }
    return peer;
}

void writeDesktopFile(const QString& id, const QByteArray& contents) {
    const QDir applications(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications"));
    QDir().mkpath(applications.path());
    QFile file(applications.filePath(id + QStringLiteral(".desktop")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

TEST(X11ApplicationWorkspace, DescribesTheActiveWindowAndItsApplication) {
    corvalo::testing::TemporaryHome home;
    writeDesktopFile(QStringLiteral("org.example.PeerEditor"), "[Desktop Entry]\n"
                                                               "Type=Application\n"
                                                               "Name=Peer Editor\n"
                                                               "Exec=peer-editor %F\n"
                                                               "StartupWMClass=CorvaloPeer\n");
    X11ApplicationWorkspace workspace;
    const PeerWindow peer = openPeerWindow(
        {"-name", "corvalo-peer", "--class", "CorvaloPeer", "--title", "Quartalsbericht – Entwurf"});

    ASSERT_TRUE(waitUntil([&] {
        const auto frontmost = workspace.frontmostApplication();
        return frontmost && frontmost->window == peer.window;
    }));
    const auto frontmost = workspace.frontmostApplication();
    ASSERT_TRUE(frontmost);
    EXPECT_EQ(frontmost->processIdentifier, qint32(peer.process->processId()));
    EXPECT_EQ(frontmost->windowInstance, QStringLiteral("corvalo-peer"));
    EXPECT_EQ(frontmost->windowClass, QStringLiteral("CorvaloPeer"));
    EXPECT_EQ(frontmost->windowTitle, QStringLiteral("Quartalsbericht – Entwurf"));
    EXPECT_EQ(frontmost->localizedName, QStringLiteral("Peer Editor"));
    EXPECT_EQ(frontmost->bundleIdentifier, QStringLiteral("org.example.PeerEditor"));
    EXPECT_FALSE(frontmost->isTerminal);
    EXPECT_FALSE(frontmost->isThisProcess);
    EXPECT_EQ(workspace.externalFrontmostApplication(), frontmost);
}

TEST(X11ApplicationWorkspace, NamesAnApplicationWithoutDesktopFileAfterItsWindowClass) {
    corvalo::testing::TemporaryHome home;
    X11ApplicationWorkspace workspace;
    const PeerWindow plain = openPeerWindow({"-name", "corvalo-unlisted", "--class", "CorvaloUnlisted"});
    ASSERT_TRUE(waitUntil([&] {
        return workspace.frontmostApplication().value_or(RunningApplication{}).window == plain.window;
    }));
    const auto application = workspace.frontmostApplication();
    EXPECT_EQ(application->localizedName, QStringLiteral("CorvaloUnlisted"));
    EXPECT_EQ(application->bundleIdentifier, QStringLiteral("CorvaloUnlisted"));

    const PeerWindow terminal = openPeerWindow({"-name", "xterm", "--class", "XTerm"});
    ASSERT_TRUE(waitUntil([&] {
        return workspace.frontmostApplication().value_or(RunningApplication{}).window == terminal.window;
    }));
    EXPECT_TRUE(workspace.frontmostApplication()->isTerminal);
}

TEST(X11ApplicationWorkspace, NeverTakesThisProgramForThePreviousApplication) {
    X11ApplicationWorkspace workspace;
    QWidget own;
    own.setWindowTitle(QStringLiteral("Own panel"));
    own.show();
    own.activateWindow();
    ASSERT_TRUE(waitUntil([&] {
        const auto frontmost = workspace.frontmostApplication();
        return frontmost && frontmost->window == own.winId();
    }));
    EXPECT_TRUE(workspace.frontmostApplication()->isThisProcess);
    EXPECT_FALSE(workspace.externalFrontmostApplication());
}

TEST(X11ApplicationWorkspace, ActivatesAWindowAndFindsAProcesssWindowBehindOthers) {
    X11ApplicationWorkspace workspace;
    const PeerWindow first = openPeerWindow({"--title", "First"});
    const PeerWindow second = openPeerWindow({"--title", "Second"});
    ASSERT_TRUE(waitUntil([&] {
        return workspace.frontmostApplication().value_or(RunningApplication{}).window == second.window;
    }));

    const auto behind = workspace.frontWindowOfProcess(qint32(first.process->processId()));
    ASSERT_TRUE(behind);
    const auto front = workspace.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_TRUE(waitUntil([&] { return workspace.holdsKeyboard(*front); }));
    EXPECT_FALSE(workspace.holdsKeyboard(*behind));
    EXPECT_EQ(behind->window, first.window);
    EXPECT_EQ(behind->windowTitle, QStringLiteral("First"));
    EXPECT_FALSE(workspace.frontWindowOfProcess(qint32(::getpid() + 100000)));

    ASSERT_TRUE(workspace.activate(*behind));
    EXPECT_TRUE(waitUntil([&] {
        return workspace.frontmostApplication().value_or(RunningApplication{}).window == first.window;
    }));
    EXPECT_TRUE(waitUntil([&] { return workspace.holdsKeyboard(*behind); }));
    EXPECT_FALSE(workspace.holdsKeyboard(*front));
}

TEST(X11ApplicationWorkspace, NoticesThatAnApplicationQuit) {
    X11ApplicationWorkspace workspace;
    PeerWindow peer = openPeerWindow({"--title", "Short-lived"});
    ASSERT_TRUE(waitUntil([&] {
        return workspace.frontmostApplication().value_or(RunningApplication{}).window == peer.window;
    }));
    const RunningApplication application = *workspace.frontmostApplication();
    EXPECT_FALSE(workspace.isTerminated(application));

    peer.process.reset();
    EXPECT_TRUE(waitUntil([&] { return workspace.isTerminated(application); }));
    EXPECT_FALSE(workspace.activate(application));
}

TEST(X11ApplicationWorkspace, TellsWhereAWindowIsAndWhetherTheDesktopComposites) {
    X11ApplicationWorkspace workspace;
    const PeerWindow peer = openPeerWindow({"--title", "Placed", "--position", "300,200"});
    ASSERT_TRUE(waitUntil([&] {
        return workspace.frontmostApplication().value_or(RunningApplication{}).window == peer.window;
    }));
    const std::optional<QRect> frame = workspace.windowFrame(*workspace.frontmostApplication());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), QSize(400, 240));
    // The window manager's frame (title bar, borders) is around it.
    EXPECT_GE(frame->left(), 300);
    EXPECT_LT(frame->left(), 340);
    EXPECT_GE(frame->top(), 200);
    EXPECT_LT(frame->top(), 260);

    RunningApplication gone;
    gone.window = 0x7ffffff;
    EXPECT_FALSE(workspace.windowFrame(gone));
    // Openbox on Xvfb: no compositing manager.
    EXPECT_FALSE(workspace.hasCompositingManager());
}

} // namespace
