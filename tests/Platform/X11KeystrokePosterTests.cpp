// Keystrokes posted with XTest into the tests' own peer window, with xdotool holding
// keys the way a user still holding the hot key does.
#include "Platform/X11KeystrokePoster.h"

#include "Platform/X11ApplicationWorkspace.h"
#include "Platform/X11Pasteboard.h"

#include "PeerProcess.h"

#include <QElapsedTimer>
#include <QKeySequence>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvalo;
using corvalo::testing::PeerProcess;
using corvalo::testing::processEventsFor;
using corvalo::testing::runToEnd;
using corvalo::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString windowPeer = QStringLiteral(CORVALO_WINDOW_PEER);

class RecordingGrabs final : public HotKeyGrabSuspending {
public:
    QStringList calls;
    void suspendGrab(QKeyCombination combination) override {
        calls.append(QStringLiteral("suspend ") +
                     QKeySequence(combination).toString(QKeySequence::PortableText));
    }
    void resumeGrab(QKeyCombination combination) override {
        calls.append(QStringLiteral("resume ") +
                     QKeySequence(combination).toString(QKeySequence::PortableText));
    }
};

class X11KeystrokePosterTest : public ::testing::Test {
protected:
    // Opens a peer window and waits until it is the frontmost application.
    RunningApplication openPeer(const QStringList& arguments) {
        peer = std::make_unique<PeerProcess>(windowPeer, arguments);
        const auto ready = peer->waitForLine(QStringLiteral("ready "));
        EXPECT_TRUE(ready);
        const quint64 window = ready ? ready->section(u' ', 1).toULongLong() : 0;
        EXPECT_TRUE(waitUntil([&] {
            const auto frontmost = workspace.frontmostApplication();
            return frontmost && frontmost->window == window;
        }));
        return workspace.frontmostApplication().value_or(RunningApplication{});
    }

    // Posts and waits for the completion.
    std::optional<bool> postAndWait(Keystroke keystroke, const RunningApplication& target) {
        std::optional<bool> posted;
        poster.post(keystroke, target, [&](bool result) { posted = result; });
        waitUntil([&] { return posted.has_value(); });
        return posted;
    }

    void TearDown() override {
        // Whatever a test held, nothing stays down for the next one.
        runToEnd(QStringLiteral("xdotool"), {"keyup", "shift", "alt", "ctrl"});
    }

    X11ApplicationWorkspace workspace;
    RecordingGrabs grabs;
    X11KeystrokePoster poster{workspace, &grabs, X11KeystrokePoster::Timing{300ms, 10ms}};
    std::unique_ptr<PeerProcess> peer;
};

TEST_F(X11KeystrokePosterTest, XTestIsThere) {
    EXPECT_TRUE(poster.isAvailable());
}

TEST_F(X11KeystrokePosterTest, CopyMakesTheApplicationCopyItsSelection) {
    X11Pasteboard pasteboard;
    const RunningApplication editor = openPeer({"--text", "the selected sentence"});
    const qint64 before = pasteboard.changeCount();

    EXPECT_EQ(postAndWait(Keystroke::copy, editor), true);
    EXPECT_TRUE(peer->waitForLine(QStringLiteral("key Ctrl+C")));
    EXPECT_TRUE(peer->waitForLine(QStringLiteral("copied")));
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() != before; }));
    EXPECT_EQ(pasteboard.string(QString(pasteboardtype::utf8PlainText)),
              QStringLiteral("the selected sentence"));
    EXPECT_EQ(grabs.calls, (QStringList{"suspend Ctrl+C", "resume Ctrl+C"}));
}

TEST_F(X11KeystrokePosterTest, EachApplicationGetsThePasteKeystrokeItAccepts) {
    struct Case {
        QStringList windowClass;
        QString keys;
    };
    const QList<Case> cases{
        {{"-name", "corvalo-editor", "--class", "CorvaloEditor"}, "key Ctrl+V"},
        {{"-name", "xterm", "--class", "XTerm"}, "key Shift+Ins"},
        {{"-name", "urxvt", "--class", "URxvt"}, "key Shift+Ins"},
        {{"-name", "kitty", "--class", "kitty"}, "key Ctrl+Shift+V"},
        {{"-name", "st-256color", "--class", "st-256color"}, "key Ctrl+Shift+V"},
        {{"-name", "gnome-terminal-server", "--class", "Gnome-terminal"}, "key Ctrl+Shift+V"},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.windowClass.join(u' ').toStdString());
        const RunningApplication target = openPeer(example.windowClass);
        EXPECT_EQ(postAndWait(Keystroke::paste, target), true);
        EXPECT_EQ(peer->waitForLine(QStringLiteral("key ")), example.keys);
    }
}

TEST_F(X11KeystrokePosterTest, CopyIsNeverSentToATerminal) {
    const RunningApplication terminal = openPeer({"-name", "xterm", "--class", "XTerm"});
    ASSERT_TRUE(terminal.isTerminal);
    EXPECT_EQ(postAndWait(Keystroke::copy, terminal), false);
    EXPECT_FALSE(peer->waitForLine(QStringLiteral("key "), 300ms));
    EXPECT_TRUE(grabs.calls.isEmpty());
}

TEST_F(X11KeystrokePosterTest, WaitsUntilTheUserLetsGoOfTheKeys) {
    const RunningApplication editor = openPeer({});
    // The user still holds Shift of the hot key.
    ASSERT_TRUE(runToEnd(QStringLiteral("xdotool"), {"keydown", "shift"}));
    std::optional<bool> posted;
    QElapsedTimer clock;
    clock.start();
    poster.post(Keystroke::paste, editor, [&](bool result) { posted = result; });
    processEventsFor(120ms);
    EXPECT_FALSE(posted);
    ASSERT_TRUE(runToEnd(QStringLiteral("xdotool"), {"keyup", "shift"}));

    ASSERT_TRUE(waitUntil([&] { return posted.has_value(); }));
    EXPECT_TRUE(*posted);
    EXPECT_GE(clock.elapsed(), 120);
    EXPECT_EQ(peer->waitForLine(QStringLiteral("key ")), QStringLiteral("key Ctrl+V"));
}

TEST_F(X11KeystrokePosterTest, ReleasesModifiersHeldPastTheWait) {
    const RunningApplication editor = openPeer({});
    ASSERT_TRUE(runToEnd(QStringLiteral("xdotool"), {"keydown", "alt"}));
    EXPECT_EQ(postAndWait(Keystroke::paste, editor), true);
    // Not Ctrl+Alt+V.
    EXPECT_EQ(peer->waitForLine(QStringLiteral("key ")), QStringLiteral("key Ctrl+V"));
}

TEST_F(X11KeystrokePosterTest, NothingIsPostedOnceTheTargetIsNoLongerInFront) {
    const RunningApplication first = openPeer({"--title", "First"});
    auto firstPeer = std::move(peer);
    const RunningApplication second = openPeer({"--title", "Second"});
    ASSERT_NE(first.window, second.window);

    EXPECT_EQ(postAndWait(Keystroke::paste, first), false);
    EXPECT_FALSE(peer->waitForLine(QStringLiteral("key "), 300ms));
    EXPECT_FALSE(firstPeer->waitForLine(QStringLiteral("key "), 100ms));
    EXPECT_TRUE(grabs.calls.isEmpty());
}

} // namespace
