// Giving the focus back to the application the user came from, and the paste that
// follows: when the keystroke goes out, to whom, and when it never does.
#include "ManualScheduling.h"

#include "Application/FocusReturn.h"

#include "FakeApplicationWorkspace.h"
#include "FixedAccessibilityTrust.h"
#include "RecordingKeystrokePoster.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvalo {
namespace {

using namespace std::chrono_literals;
using testing::testApplication;

class FocusReturnTest : public ::testing::Test {
protected:
    FocusReturnTest()
        : focusReturn(std::make_unique<FocusReturn>(
              FocusReturn::Platform{workspace, keystrokes, trust, clock},
              FocusReturn::Callbacks{[this] { ++hides; }, [this] { ++pasteUnavailableNotices; },
                                     [this] { sharedBeforeKeystrokes.append(keystrokes.requests.size()); },
                                     [this] { ++undeliverableNotices; }})) {}

    const RunningApplication editor = testApplication(0x400001, 4242, QStringLiteral("Editor"));
    const RunningApplication browser = testApplication(0x500001, 5151, QStringLiteral("Browser"));
    testing::FakeApplicationWorkspace workspace;
    testing::RecordingKeystrokePoster keystrokes;
    testing::FixedAccessibilityTrust trust{true};
    testing::ManualScheduling clock;
    std::unique_ptr<FocusReturn> focusReturn;
    int hides = 0;
    int pasteUnavailableNotices = 0;
    int undeliverableNotices = 0;
    // For each share with PRIMARY, how many keystrokes had been asked for before it.
    QList<qsizetype> sharedBeforeKeystrokes;
};

// Runs the clock in 1 ms steps and notes when each paste keystroke was asked for.
QList<std::chrono::milliseconds> pasteRequestTimes(testing::ManualScheduling& clock,
                                                   const testing::RecordingKeystrokePoster& keystrokes,
                                                   std::chrono::milliseconds until) {
    QList<std::chrono::milliseconds> times;
    qsizetype seen = keystrokes.requests.size();
    while (clock.now() < until) {
        clock.advance(1ms);
        for (; seen < keystrokes.requests.size(); ++seen) {
            times.append(clock.now());
        }
    }
    return times;
}

TEST_F(FocusReturnTest, TheApplicationIsActivatedOnTheNextTurnAndGetsOnePaste50MillisecondsAfterItIsInFront) {
    workspace.frontmost.reset();
    focusReturn->returnTo(editor, true);
    EXPECT_TRUE(workspace.activations.isEmpty()) << "activation waits for the next turn of the event loop";

    const auto times = pasteRequestTimes(clock, keystrokes, 2000ms);
    ASSERT_EQ(workspace.activations.size(), 1);
    EXPECT_EQ(workspace.activations.first(), editor);
    ASSERT_EQ(times.size(), 1);
    EXPECT_EQ(times.first(), 50ms);
    EXPECT_EQ(keystrokes.requests.first().keystroke, Keystroke::paste);
    EXPECT_EQ(keystrokes.requests.first().target, editor);
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(pasteUnavailableNotices, 0);
}

TEST_F(FocusReturnTest, TheFrontmostCheckRunsEvery30MillisecondsTwentyMoreTimes) {
    // The window manager brings the window forward on its own time, and the window takes
    // the keyboard on its own (later where it takes the focus itself when told to).
    struct Case {
        std::chrono::milliseconds inFrontAt;
        std::chrono::milliseconds keyboardAt;
        std::optional<std::chrono::milliseconds> pastedAt;
    };
    const Case cases[] = {
        {0ms, 0ms, 50ms},      // seen at the first check
        {1ms, 1ms, 80ms},      // seen at the check at 30 ms
        {100ms, 100ms, 170ms}, // seen at 120 ms
        {600ms, 600ms, 650ms}, // seen at the last check, the twentieth retry
        {601ms, 601ms, std::nullopt},
        {0ms, 100ms, 170ms}, // named active at once, the keys at 100 ms: seen at 120 ms
        {0ms, 601ms, std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.inFrontAt.count());
        SCOPED_TRACE(testCase.keyboardAt.count());
        testing::ManualScheduling caseClock;
        testing::FakeApplicationWorkspace caseWorkspace;
        caseWorkspace.ignoresActivation = true;
        caseWorkspace.frontmost = browser;
        testing::RecordingKeystrokePoster caseKeystrokes;
        FocusReturn caseReturn({caseWorkspace, caseKeystrokes, trust, caseClock}, {});
        // Scheduled before the return, so that at equal times the window is in front first.
        caseWorkspace.keyboardWindow = browser.window;
        caseClock.schedule(testCase.inFrontAt, [&] { caseWorkspace.frontmost = editor; });
        caseClock.schedule(testCase.keyboardAt, [&] { caseWorkspace.keyboardWindow = editor.window; });
        caseReturn.returnTo(editor, true);

        const auto times = pasteRequestTimes(caseClock, caseKeystrokes, 2000ms);
        if (testCase.pastedAt) {
            ASSERT_EQ(times.size(), 1);
            EXPECT_EQ(times.first(), *testCase.pastedAt);
        } else {
            EXPECT_TRUE(times.isEmpty()) << "never in front within the checks: nothing is pasted";
        }
        EXPECT_EQ(caseClock.pendingSteps(), 0) << "the waiting ends";
    }
}

TEST_F(FocusReturnTest, NothingIsPastedWhenTheUserMovedOnOrTheApplicationQuitDuringTheWait) {
    // Another application comes in front during the 50 ms before the keystroke.
    focusReturn->returnTo(editor, true);
    clock.advance(20ms);
    ASSERT_EQ(workspace.frontmost, editor);
    workspace.frontmost = browser;
    clock.runAll();
    EXPECT_TRUE(keystrokes.requests.isEmpty());

    // The application quits while the program waits for it to come forward.
    workspace.ignoresActivation = true;
    workspace.frontmost = browser;
    focusReturn->returnTo(editor, true);
    clock.advance(100ms);
    workspace.terminatedWindows.insert(editor.window);
    workspace.frontmost = editor; // a stale answer of the window manager
    clock.runAll();
    EXPECT_TRUE(keystrokes.requests.isEmpty());
    EXPECT_EQ(hides, 0);
}

TEST_F(FocusReturnTest, AnotherWindowOfTheSameProcessIsTheSameApplication) {
    RunningApplication otherWindow = editor;
    otherWindow.window = 0x400099;
    workspace.ignoresActivation = true;
    workspace.frontmost = otherWindow;
    focusReturn->returnTo(editor, true);
    clock.runAll();
    ASSERT_EQ(keystrokes.requests.size(), 1);
    EXPECT_EQ(keystrokes.requests.first().target, otherWindow) << "the keystroke goes to the window in front";

    RunningApplication withoutProcess = editor;
    withoutProcess.processIdentifier.reset();
    EXPECT_TRUE(FocusReturn::isSameApplication(withoutProcess, editor));
    withoutProcess.window = 0x400099;
    EXPECT_FALSE(FocusReturn::isSameApplication(withoutProcess, editor));
}

TEST_F(FocusReturnTest, WithoutPermissionToPostKeysTheUserIsToldInsteadOfAPaste) {
    trust.trusted = false;
    focusReturn->returnTo(editor, true);
    clock.runAll();
    EXPECT_EQ(workspace.activations.size(), 1) << "the focus still goes back";
    EXPECT_TRUE(keystrokes.requests.isEmpty());
    EXPECT_EQ(pasteUnavailableNotices, 1);
}

TEST_F(FocusReturnTest, ACopyOnlyReturnsTheFocus) {
    focusReturn->returnTo(editor, false);
    clock.runAll();
    EXPECT_EQ(workspace.activations.size(), 1);
    EXPECT_TRUE(keystrokes.requests.isEmpty());
    EXPECT_EQ(pasteUnavailableNotices, 0);
}

TEST_F(FocusReturnTest, WithNoApplicationToReturnToTheProgramHides) {
    focusReturn->returnTo(std::nullopt, true);
    workspace.terminatedWindows.insert(editor.window);
    focusReturn->returnTo(editor, true);
    clock.runAll();
    EXPECT_EQ(hides, 2);
    EXPECT_TRUE(workspace.activations.isEmpty());
    EXPECT_TRUE(keystrokes.requests.isEmpty());
}

// A paste that cannot be delivered is said, never silent; the item stays copied. A copy
// that only returns the focus, and a paste the user walked away from, say nothing.
TEST_F(FocusReturnTest, APasteThatCannotBeDeliveredIsSaid) {
    const struct {
        const char* what;
        std::function<void()> road;
        int notices;
    } cases[] = {
        {"no window to return to", [this] { focusReturn->returnTo(std::nullopt, true); }, 1},
        {"no window, copying only", [this] { focusReturn->returnTo(std::nullopt, false); }, 0},
        {"the application quit before the return",
         [this] {
             workspace.terminatedWindows.insert(editor.window);
             focusReturn->returnTo(editor, true);
         },
         1},
        {"the application quit while it was waited for",
         [this] {
             workspace.ignoresActivation = true;
             workspace.frontmost = browser;
             focusReturn->returnTo(editor, true);
             clock.advance(100ms);
             workspace.terminatedWindows.insert(editor.window);
         },
         1},
        {"it never came to the front",
         [this] {
             workspace.ignoresActivation = true;
             workspace.frontmost = browser;
             focusReturn->returnTo(editor, true);
         },
         1},
        {"the user moved on to another application",
         [this] {
             focusReturn->returnTo(editor, true);
             clock.advance(20ms);
             workspace.frontmost = browser;
         },
         0},
        {"pasted", [this] { focusReturn->returnTo(editor, true); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workspace.ignoresActivation = false;
        workspace.terminatedWindows.clear();
        workspace.frontmost.reset();
        undeliverableNotices = 0;
        c.road();
        clock.runAll();
        EXPECT_EQ(undeliverableNotices, c.notices);
    }
    EXPECT_EQ(keystrokes.requests.size(), 1) << "only the delivered paste was typed";
}

TEST_F(FocusReturnTest, StepsStillWaitingWhenTheObjectGoesDoNothing) {
    focusReturn->returnTo(editor, true);
    focusReturn.reset();
    clock.runAll();
    EXPECT_TRUE(workspace.activations.isEmpty());
    EXPECT_TRUE(keystrokes.requests.isEmpty());
}

TEST_F(FocusReturnTest, ATerminalThatPastesPrimaryGetsTheItemThereBeforeItsKeystroke) {
    struct Case {
        const char* instance;
        const char* windowClass;
        bool isTerminal;
        bool shared;
    };
    const Case cases[] = {
        {"xterm", "XTerm", true, true},
        {"xterm", "UXTerm", true, true},
        {"urxvt", "URxvt", true, true},
        {"gnome-terminal-server", "Gnome-terminal", true, false}, // pastes the clipboard
        {"editor", "Editor", false, false},
    };
    for (const Case& c : cases) {
        RunningApplication target = testApplication(0x600001, 6161, QString::fromLatin1(c.windowClass));
        target.windowInstance = QString::fromLatin1(c.instance);
        target.isTerminal = c.isTerminal;
        keystrokes.requests.clear();
        sharedBeforeKeystrokes.clear();
        workspace.frontmost = target;
        focusReturn->returnTo(target, true);
        clock.advance(100ms);
        ASSERT_EQ(keystrokes.requests.size(), 1) << c.windowClass;
        // An empty list is checked as empty: Qt 6.4 compares lists of numbers with memcmp,
        // which it hands the null data of an empty list.
        if (c.shared) {
            EXPECT_EQ(sharedBeforeKeystrokes, QList<qsizetype>{0}) << c.windowClass;
        } else {
            EXPECT_TRUE(sharedBeforeKeystrokes.isEmpty()) << c.windowClass;
        }
    }
}

} // namespace
} // namespace corvalo
