// The copy-the-selection request of the show-clipboard hot key, over an in-memory
// pasteboard and recorded keystrokes.
#include "ClipboardControllerFixture.h"

namespace corvalo {
namespace {

using namespace std::chrono_literals;
using corvalo::testing::testApplication;
using corvalo::testing::waitUntil;

class SelectionCopyTest : public ClipboardControllerTest {
protected:
    const RunningApplication browser = testApplication(22, 5151, QStringLiteral("Browser"));
    const ClipboardSourceMetadata browserSource = ClipboardSourceMetadata::of(browser);
    QStringList events;

    // Begins a request from the browser whose callbacks note themselves in `events`.
    void begin(std::chrono::milliseconds timeout = ClipboardController::selectionCopyTimeout) {
        controller->beginSelectionCopy(browserSource, timeout,
                                       [this] { events.append(QStringLiteral("capture")); });
        ASSERT_TRUE(
            controller->completeAfterSelectionCopy([this] { events.append(QStringLiteral("complete")); }));
    }

    static Clock::time_point later(std::chrono::milliseconds offset) { return Clock::now() + offset; }
};

TEST_F(SelectionCopyTest, TheCopyIsRecordedOnceUnderTheRequestsSource) {
    begin();
    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded());
    EXPECT_TRUE(controller->hasPendingSelectionCopy());

    // The editor is in front by now; the copy still came from the browser.
    pasteboard.simulateTextCopy(QStringLiteral("selected words"));
    controller->poll(); // the timer leaves a pending request's copy alone
    EXPECT_TRUE(store.entries().isEmpty());

    EXPECT_TRUE(controller->captureSelectionCopyIfNeeded());
    EXPECT_FALSE(controller->hasPendingSelectionCopy());
    EXPECT_EQ(events, (QStringList{"capture", "complete"}));
    ASSERT_EQ(history(), QStringList{QStringLiteral("selected words")});
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("Browser"));
    EXPECT_EQ(store.entries().first().sourceBundleIdentifier, QStringLiteral("org.example.Browser"));

    controller->poll();
    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded());
    EXPECT_EQ(store.entries().size(), 1);
    EXPECT_EQ(events.size(), 2);
}

TEST_F(SelectionCopyTest, WithoutACopyTheRequestEndsAtItsDeadline) {
    begin(750ms);
    EXPECT_FALSE(controller->selectionCopyHasExpired());
    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded(later(700ms)));
    EXPECT_TRUE(controller->hasPendingSelectionCopy());
    EXPECT_TRUE(events.isEmpty());

    EXPECT_TRUE(controller->selectionCopyHasExpired(later(760ms)));
    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded(later(760ms)));
    EXPECT_FALSE(controller->hasPendingSelectionCopy());
    EXPECT_FALSE(controller->selectionCopyHasExpired(later(760ms)));
    EXPECT_EQ(events, QStringList{QStringLiteral("complete")});
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST_F(SelectionCopyTest, ACopyThatArrivedBeforeAPollPastTheDeadlineIsStillRecorded) {
    begin(750ms);
    pasteboard.simulateTextCopy(QStringLiteral("late but there"));
    EXPECT_TRUE(controller->captureSelectionCopyIfNeeded(later(2s)));
    EXPECT_EQ(events, (QStringList{"capture", "complete"}));
    EXPECT_EQ(history(), QStringList{QStringLiteral("late but there")});
}

TEST_F(SelectionCopyTest, AConcealedCopyEndsTheRequestAtOnceWithoutRecording) {
    begin();
    pasteboard.simulateCopy(
        {{QString(pasteboardtype::utf8PlainText), "hunter2"}, {QString(pasteboardtype::concealed), ""}});
    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded());
    EXPECT_FALSE(controller->hasPendingSelectionCopy());
    EXPECT_EQ(events, QStringList{QStringLiteral("complete")});
    EXPECT_TRUE(store.entries().isEmpty());
    // The watcher has seen the change: its own poll does not look at it again.
    watched.reads = 0;
    controller->poll();
    EXPECT_EQ(watched.reads, 0);
}

TEST_F(SelectionCopyTest, ARemoteCopyIsRecordedApartAndTheRequestKeepsWaiting) {
    begin();
    pasteboard.simulateCopy({{QString(pasteboardtype::utf8PlainText), "from the phone"},
                             {QString(pasteboardtype::remoteClipboard), ""}});
    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded());
    EXPECT_TRUE(controller->hasPendingSelectionCopy());
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("Remote Clipboard"));

    pasteboard.simulateTextCopy(QStringLiteral("the selection"));
    EXPECT_TRUE(controller->captureSelectionCopyIfNeeded());
    EXPECT_EQ(history(), (QStringList{"the selection", "from the phone"}));
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("Browser"));
}

TEST_F(SelectionCopyTest, ADeclinedCopyOnlyMovesTheBaseline) {
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 8; });
    begin(750ms);
    pasteboard.simulateTextCopy(QStringLiteral("far too long for the budget"));
    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded(later(100ms)));
    EXPECT_TRUE(controller->hasPendingSelectionCopy());
    EXPECT_EQ(store.lastSkippedItemReason(), ClipboardStore::overBudgetMessage);

    watched.reads = 0;
    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded(later(200ms)));
    EXPECT_EQ(watched.reads, 0); // the same copy is not looked at twice
    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded(later(800ms)));
    EXPECT_EQ(events, QStringList{QStringLiteral("complete")});
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST_F(SelectionCopyTest, DroppedRequestsRunNoCallbacks) {
    struct Drop {
        const char* name;
        std::function<void()> drop;
    };
    const QList<Drop> drops{
        {"cancel", [&] { controller->cancelSelectionCopy(); }},
        {"stop", [&] { controller->stop(); }},
        {"a new request", [&] { controller->beginSelectionCopy(browserSource, 750ms); }},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.name);
        events.clear();
        begin();
        drop.drop();
        pasteboard.simulateTextCopy(QString::fromLatin1(drop.name));
        controller->captureSelectionCopyIfNeeded(later(2s));
        controller->cancelSelectionCopy();
        EXPECT_TRUE(events.isEmpty());
    }
}

TEST_F(SelectionCopyTest, CompletionCallbacksNeedARequestAndTheLastOneWins) {
    bool ran = false;
    EXPECT_FALSE(controller->completeAfterSelectionCopy([&] { ran = true; }));
    EXPECT_FALSE(controller->selectionCopyHasExpired());

    controller->beginSelectionCopy(browserSource, 750ms);
    EXPECT_TRUE(controller->completeAfterSelectionCopy([&] { events.append(QStringLiteral("first")); }));
    EXPECT_TRUE(controller->completeAfterSelectionCopy([&] { events.append(QStringLiteral("second")); }));
    controller->captureSelectionCopyIfNeeded(later(1s));
    EXPECT_EQ(events, QStringList{QStringLiteral("second")});
    EXPECT_FALSE(ran);
}

TEST_F(SelectionCopyTest, CancelAndCaptureTreatsTheClipboardAsAnOrdinaryCopy) {
    begin();
    pasteboard.simulateTextCopy(QStringLiteral("copied after all"));
    EXPECT_TRUE(controller->cancelSelectionCopyAndCapture());
    EXPECT_FALSE(controller->hasPendingSelectionCopy());
    EXPECT_TRUE(events.isEmpty());
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("Editor")); // the one in front

    EXPECT_FALSE(controller->cancelSelectionCopyAndCapture()); // nothing new
}

TEST_F(SelectionCopyTest, CopySelectionPostsTheCopyKeystrokeToTheSource) {
    std::optional<bool> posted;
    controller->copySelection(
        browser, [this] { events.append(QStringLiteral("capture")); }, [&](bool result) { posted = result; });
    ASSERT_EQ(keystrokes.requests.size(), 1);
    EXPECT_EQ(keystrokes.requests.first().keystroke, Keystroke::copy);
    EXPECT_EQ(keystrokes.requests.first().target, browser);
    EXPECT_TRUE(controller->hasPendingSelectionCopy());

    keystrokes.completeNext(true);
    EXPECT_EQ(posted, true);
    pasteboard.simulateTextCopy(QStringLiteral("the browser's selection"));
    EXPECT_TRUE(controller->captureSelectionCopyIfNeeded());
    EXPECT_EQ(events, QStringList{QStringLiteral("capture")});
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("Browser"));
}

TEST_F(SelectionCopyTest, AKeystrokeThatCouldNotBePostedDropsOnlyItsOwnRequest) {
    std::optional<bool> posted;
    controller->copySelection(browser, {}, [&](bool result) { posted = result; });
    keystrokes.completeNext(false);
    EXPECT_EQ(posted, false);
    EXPECT_FALSE(controller->hasPendingSelectionCopy());

    // A late answer about an earlier keystroke leaves a newer request alone.
    controller->copySelection(browser);
    controller->copySelection(editor);
    ASSERT_EQ(keystrokes.requests.size(), 2);
    keystrokes.completeNext(false);
    EXPECT_TRUE(controller->hasPendingSelectionCopy());
    keystrokes.completeNext(false);
    EXPECT_FALSE(controller->hasPendingSelectionCopy());
}

TEST_F(SelectionCopyTest, ATerminalsSelectionIsTakenFromPrimaryWithoutAKeystroke) {
    const RunningApplication terminal = testApplication(33, 6161, QStringLiteral("XTerm"), true);
    workspace.primarySelectionOwner = terminal.window;
    primarySelection.simulateTextCopy(QStringLiteral("ls -la /tmp"));
    std::optional<bool> posted;
    controller->copySelection(
        terminal, [this] { events.append(QStringLiteral("capture")); },
        [&](bool result) { posted = result; });
    ASSERT_TRUE(waitUntil([&] { return posted.has_value(); }));
    EXPECT_TRUE(*posted);
    EXPECT_TRUE(keystrokes.requests.isEmpty());
    EXPECT_EQ(pasteboard.contents().value(QString(pasteboardtype::utf8PlainText)), QByteArray("ls -la /tmp"));

    EXPECT_TRUE(controller->captureSelectionCopyIfNeeded());
    EXPECT_EQ(events, QStringList{QStringLiteral("capture")});
    ASSERT_EQ(history(), QStringList{QStringLiteral("ls -la /tmp")});
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("XTerm"));

    // Nothing selected: nothing to copy, and the request is dropped.
    primarySelection.simulateTextCopy(QString());
    posted.reset();
    controller->copySelection(terminal, {}, [&](bool result) { posted = result; });
    ASSERT_TRUE(waitUntil([&] { return posted.has_value(); }));
    EXPECT_FALSE(*posted);
    EXPECT_FALSE(controller->hasPendingSelectionCopy());
    EXPECT_EQ(store.entries().size(), 1);
}

// PRIMARY is whatever was selected last anywhere: from a terminal only its own selection
// is taken, and never one a password manager marked.
TEST_F(SelectionCopyTest, ATerminalsSelectionIsTakenOnlyWhenItIsItsOwnAndNotConcealed) {
    const RunningApplication terminal = testApplication(33, 6161, QStringLiteral("XTerm"), true);
    struct Case {
        const char* what;
        std::optional<quint64> owner;
        QMap<QString, QByteArray> selection;
    };
    const Case cases[] = {
        {"another program's older selection", 77, {{"public.utf8-plain-text", "old words elsewhere"}}},
        {"no owner at all", std::nullopt, {{"public.utf8-plain-text", "old words elsewhere"}}},
        {"a concealed selection",
         33,
         {{"public.utf8-plain-text", "hunter2"}, {QString(pasteboardtype::concealed), "secret"}}},
        {"a transient selection",
         33,
         {{"public.utf8-plain-text", "one-time code"}, {QString(pasteboardtype::transient), ""}}},
    };
    pasteboard.simulateTextCopy(QStringLiteral("on the clipboard before"));
    controller->poll();
    ASSERT_EQ(store.entries().size(), 1);
    for (const Case& c : cases) {
        workspace.primarySelectionOwner = c.owner;
        primarySelection.simulateCopy(c.selection);
        const qint64 before = pasteboard.changeCount();
        std::optional<bool> posted;
        controller->copySelection(terminal, {}, [&](bool result) { posted = result; });
        ASSERT_TRUE(waitUntil([&] { return posted.has_value(); })) << c.what;
        EXPECT_FALSE(controller->captureSelectionCopyIfNeeded(later(1s))) << c.what;
        EXPECT_FALSE(controller->hasPendingSelectionCopy()) << c.what;
        EXPECT_EQ(pasteboard.changeCount(), before) << c.what << ": the clipboard is left alone";
        EXPECT_EQ(history(), QStringList{QStringLiteral("on the clipboard before")}) << c.what;
    }
}

} // namespace
} // namespace corvalo
