// The library panel as the coordinator presents it, offscreen over the test doubles:
// where it opens and what it remembers, the copy of the selection before it opens, how a
// choice ends (also when the write fails or a copy of the selection is still pending),
// and the latency lines of a presentation that ends before the panel took keys.
#include "AppModelHarness.h"

#include "Application/PanelCoordinator.h"
#include "Application/PresenceWindows.h"
#include "Clipboard/ClipboardController.h"
#include "Persistence/UserDefaults.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/ToastPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace corvalo {
namespace {

const QString frameKey = QStringLiteral("Corvalo.HistoryPanel.v3");

class HistoryPanelPresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
        harness.workspace.frontmost = editor;
    }
    void TearDown() override { qunsetenv("CORVALO_LOG_HISTORY_LATENCY"); }

    std::unique_ptr<PanelCoordinator> makeCoordinator() {
        auto made = std::make_unique<PanelCoordinator>(
            *harness.model, PanelCoordinator::Platform{harness.workspace, harness.keystrokes, harness.trust});
        harness.model->setPanelCoordinator(made.get());
        return made;
    }
    void showToPaste() {
        coordinator->showHistory(HistorySelectionMode::paste, HistoryPresentationScope::all, std::nullopt,
                                 false);
    }
    QString toastMessage() {
        return coordinator->toastPanel() != nullptr ? coordinator->toastPanel()->message() : QString();
    }
    static QRect visibleScreen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The default size, held to the test screen (narrower than it).
    static QSize defaultSize() {
        return PanelCoordinator::historyPanelDefaultSize.boundedTo(visibleScreen().size());
    }

    const RunningApplication editor = testing::testApplication(0x400001, 4242, QStringLiteral("Editor"));
    testing::AppModelHarness harness;
    std::unique_ptr<PanelCoordinator> coordinator = makeCoordinator();
};

TEST_F(HistoryPanelPresentationTest, TheFirstPresentationCentresTheDefaultSizeThenTheUsersFrameIsKept) {
    showToPaste();
    HistoryPanel* panel = coordinator->historyPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), defaultSize());
    EXPECT_EQ(panel->minimumSize(), PanelCoordinator::historyPanelMinimumSize);
    EXPECT_EQ(panel->geometry().center(), visibleScreen().center());

    // The user moves and resizes it; the frame is remembered and used from then on.
    const QRect moved(visibleScreen().topLeft() + QPoint(30, 40), QSize(800, 520));
    panel->setGeometry(moved);
    panel->hide();
    EXPECT_EQ(UserDefaults::value(frameKey).toRect(), moved);
    showToPaste();
    EXPECT_EQ(panel->geometry(), moved) << "not centred again";
    EXPECT_EQ(coordinator->historyPanel(), panel) << "one panel for the run";

    // The next run opens it where it was left.
    coordinator.reset();
    coordinator = makeCoordinator();
    showToPaste();
    EXPECT_EQ(coordinator->historyPanel()->geometry(), moved);
}

TEST_F(HistoryPanelPresentationTest, AFrameTooSmallOrOffEveryScreenIsForgottenAndTheDefaultIsCentred) {
    const QRect screen = visibleScreen();
    for (const QRect& stored :
         {QRect(screen.topLeft(), QSize(700, 520)), QRect(screen.topLeft(), QSize(800, 400)),
          QRect(screen.right() + 5000, screen.top(), 900, 600)}) {
        UserDefaults::setValue(frameKey, stored);
        coordinator.reset();
        coordinator = makeCoordinator();
        showToPaste();
        HistoryPanel* panel = coordinator->historyPanel();
        EXPECT_EQ(panel->size(), defaultSize());
        EXPECT_EQ(panel->geometry().center(), screen.center());
        panel->hide();
        EXPECT_NE(UserDefaults::value(frameKey).toRect(), stored) << "the stale frame is gone";
    }
}

TEST_F(HistoryPanelPresentationTest, ResettingTheLayoutForgetsTheFrameAndSaysSo) {
    showToPaste();
    coordinator->historyPanel()->setGeometry(QRect(visibleScreen().topLeft(), QSize(800, 500)));
    coordinator->historyPanel()->hide();
    coordinator->resetWindowLayout();
    EXPECT_EQ(coordinator->historyPanel()->size(), defaultSize());
    EXPECT_EQ(UserDefaults::value(frameKey).toRect().size(), defaultSize());
    EXPECT_EQ(toastMessage(), QStringLiteral("Window layout reset"));
}

TEST_F(HistoryPanelPresentationTest, AChoiceThatPastesHidesTheLibraryAndPastesIntoTheApplicationItCameFrom) {
    showToPaste();
    bool written = false;
    coordinator->completeHistorySelectionIfWritten(std::nullopt, [&] { return written = true; });
    EXPECT_TRUE(written);
    EXPECT_FALSE(coordinator->historyPanel()->isVisible());
    EXPECT_FALSE(coordinator->returnApplication().has_value()) << "the application is given back";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.keystrokes.requests.isEmpty(); }, 2000));
    EXPECT_EQ(harness.workspace.activations.last(), editor);
    EXPECT_EQ(harness.keystrokes.requests.first().keystroke, Keystroke::paste);
    EXPECT_EQ(harness.keystrokes.requests.first().target, editor);

    // Opened to copy: the focus goes back without a paste.
    coordinator->showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    coordinator->completeHistorySelectionIfWritten(std::nullopt, [] { return true; });
    QTest::qWait(200);
    EXPECT_EQ(harness.workspace.activations.last(), editor);
    EXPECT_EQ(harness.keystrokes.requests.size(), 1);
}

TEST_F(HistoryPanelPresentationTest, AWriteThatFailsKeepsTheLibraryOpenAndTheApplicationToReturnTo) {
    showToPaste();
    coordinator->completeHistorySelectionIfWritten(true, [] { return false; });
    EXPECT_TRUE(coordinator->historyPanel()->isVisible());
    EXPECT_EQ(toastMessage(), QStringLiteral("The item could not be copied."));
    EXPECT_EQ(coordinator->returnApplication(), editor);
    QTest::qWait(200);
    for (const RunningApplication& activated : harness.workspace.activations) {
        EXPECT_TRUE(activated.isThisProcess) << "only the library itself was brought forward";
    }
    EXPECT_TRUE(harness.keystrokes.requests.isEmpty());
}

// Qt reports the program inactive a moment after the library was hidden, even when it was
// shown again meanwhile: the library goes only when the X server gave the keyboard to
// another window.
TEST_F(HistoryPanelPresentationTest, TheLibraryGoesWhenTheProgramIsInactiveAndAnotherWindowHasTheKeyboard) {
    showToPaste();
    QWidget* panel = coordinator->historyPanel();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    const RunningApplication library = testing::testApplication(panel->winId(), 0, QStringLiteral("Corvalo"));
    struct Case {
        const char* name;
        std::optional<RunningApplication> withTheKeyboard;
        bool staysOpen;
    };
    // The keyboard on no window: a window manager may leave it so after another window of
    // the program closed; nobody turned elsewhere.
    for (const Case& row :
         {Case{"the library has the keyboard", library, true}, Case{"no window has it", std::nullopt, true},
          Case{"another application has it", editor, false}}) {
        SCOPED_TRACE(row.name);
        harness.workspace.frontmost = row.withTheKeyboard;
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_EQ(panel->isVisible(), row.staysOpen);
    }
}

TEST_F(HistoryPanelPresentationTest, AChoiceIsWrittenOnlyOnceTheCopyOfTheSelectionHasBeenRecorded) {
    ClipboardController& watcher = harness.model->clipboardController();
    watcher.beginSelectionCopy(ClipboardSourceMetadata::of(editor), std::chrono::milliseconds(750));
    coordinator->showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, true);
    QStringList order;
    coordinator->completeHistorySelectionIfWritten(std::nullopt, [&] {
        order.append(QStringLiteral("write"));
        return harness.model->clipboardController().copyText(QStringLiteral("Chosen")).isWritten();
    });
    EXPECT_TRUE(order.isEmpty()) << "waits for the copy of the selection";
    EXPECT_TRUE(coordinator->historyPanel()->isVisible());

    harness.pasteboard.simulateTextCopy(QStringLiteral("The selection"));
    ASSERT_TRUE(watcher.captureSelectionCopyIfNeeded());
    EXPECT_EQ(order, QStringList{QStringLiteral("write")});
    EXPECT_EQ(harness.model->clipboardStore().entries().first().text, QStringLiteral("The selection"));
    EXPECT_FALSE(coordinator->historyPanel()->isVisible());
}

TEST_F(HistoryPanelPresentationTest, TheShowClipboardHotKeyOpensTheLibraryOnceTheCopyKeystrokeWentOut) {
    coordinator->copySelectionAndShowHistory();
    ASSERT_EQ(harness.keystrokes.requests.size(), 1);
    EXPECT_EQ(harness.keystrokes.requests.first().keystroke, Keystroke::copy);
    EXPECT_EQ(harness.keystrokes.requests.first().target, editor);
    EXPECT_EQ(coordinator->historyPanel(), nullptr) << "the source must still be active for the keystroke";
    EXPECT_TRUE(harness.model->clipboardController().hasPendingSelectionCopy());

    harness.keystrokes.completeNext(true);
    ASSERT_NE(coordinator->historyPanel(), nullptr);
    EXPECT_TRUE(coordinator->historyPanel()->isVisible());
    EXPECT_EQ(harness.model->historySelectionMode(), HistorySelectionMode::copy);
    EXPECT_EQ(coordinator->returnApplication(), editor);
    EXPECT_TRUE(coordinator->selectionCopyPolling().currentID.has_value());

    // The copy arrives; a poll records it under the source's name and ends the run.
    harness.pasteboard.simulateTextCopy(QStringLiteral("Selected words"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator->selectionCopyPolling().currentID; }, 2000));
    EXPECT_EQ(harness.model->clipboardStore().entries().first().text, QStringLiteral("Selected words"));
    EXPECT_EQ(harness.model->clipboardStore().entries().first().sourceApplicationName,
              QStringLiteral("Editor"));
}

TEST_F(HistoryPanelPresentationTest, AKeystrokeThatCouldNotGoOutStillOpensTheLibraryAndALaterPressWins) {
    coordinator->copySelectionAndShowHistory();
    coordinator->copySelectionAndShowHistory();
    ASSERT_EQ(harness.keystrokes.requests.size(), 2);
    harness.keystrokes.completeNext(true); // the first press's keystroke: a stale run
    EXPECT_EQ(coordinator->historyPanel(), nullptr);
    harness.keystrokes.completeNext(false);
    ASSERT_NE(coordinator->historyPanel(), nullptr);
    EXPECT_TRUE(coordinator->historyPanel()->isVisible());
    EXPECT_FALSE(harness.model->clipboardController().hasPendingSelectionCopy());
    EXPECT_FALSE(coordinator->selectionCopyPolling().currentID.has_value());

    // Without permission to post keys nothing is asked of the source.
    harness.trust.trusted = false;
    coordinator->copySelectionAndShowHistory();
    EXPECT_EQ(harness.keystrokes.requests.size(), 0);
    EXPECT_FALSE(harness.model->clipboardController().hasPendingSelectionCopy());
    EXPECT_TRUE(coordinator->historyPanel()->isVisible());
}

TEST_F(HistoryPanelPresentationTest, ClosingTheLibraryBeforeItTookKeysEndsItsMeasurementAsATimeout) {
    qputenv("CORVALO_LOG_HISTORY_LATENCY", "1");
    ::testing::internal::CaptureStderr();
    showToPaste();
    coordinator->dismissHistoryAndRestoreFocus();
    QTest::qWait(100);
    const QByteArray written = QByteArray::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(written.contains("CORVALO_HISTORY_PRESENT_REQUEST_MS ")) << written.toStdString();
    EXPECT_TRUE(written.contains("CORVALO_HISTORY_KEY_READY_TIMEOUT_MS ")) << written.toStdString();
    EXPECT_FALSE(written.contains("CORVALO_HISTORY_KEY_READY_MS ")) << written.toStdString();
}

} // namespace
} // namespace corvalo
