// The tutorial as the user meets it: the real tutorial panel and library panel offscreen,
// shown by the real panel coordinator over the model harness.
#include "LibraryPanelFixture.h"

#include "Models/KeyText.h"
#include "Models/OnboardingSession.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/OnboardingRecopyBanner.h"
#include "UI/Onboarding/OnboardingPanel.h"
#include "UI/Onboarding/OnboardingView.h"

#include <QCloseEvent>
#include <QLabel>
#include <QSpontaneKeyEvent>

#include <functional>

namespace corvalo::testing {
namespace {

using Step = OnboardingStep;

class OnboardingTutorialTest : public LibraryPanelFixture {
public:
    void showTutorial(bool replay = false) {
        coordinator.showOnboarding(replay, nullptr);
        waitForTutorial();
    }
    void waitForTutorial() {
        ASSERT_NE(panel(), nullptr);
        // Visible, and with the keyboard: only then does it take its keys.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return panel()->isVisible() && panel()->isActiveWindow(); }, 2000));
        settle();
    }
    OnboardingPanel* panel() { return coordinator.onboardingPanel(); }
    OnboardingView* tutorial() { return qobject_cast<OnboardingView*>(panel()->view()); }
    OnboardingSession* session() { return harness.model->onboardingSession(); }
    // A key pressed while the tutorial has the keyboard.
    void pressInTutorial(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target =
            QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == panel()
                ? QApplication::focusWidget()
                : panel();
        press(target, key, modifiers);
    }
    OnboardingProgress stored() { return harness.model->settingsStore().settings().onboardingProgress; }
    void store(const OnboardingProgress& progress) {
        AppSettings settings = harness.model->settingsStore().settings();
        settings.onboardingProgress = progress;
        harness.model->settingsStore().setSettings(settings);
    }
    // The close button of the window's frame, as the window manager reports it.
    static void closeFromTheWindowManager(QWidget* window) {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::instance()->notify(window, &close); // sendEvent would drop the mark
    }
    bool libraryVisible() {
        return coordinator.historyPanel() != nullptr && coordinator.historyPanel()->isVisible();
    }
};

TEST_F(OnboardingTutorialTest, ReturnLeadsThroughTheWholeTourAndTheFocusGoesBackAtTheEnd) {
    harness.model->start();
    ASSERT_EQ(stored().status, OnboardingStatus::notStarted);
    showTutorial();
    EXPECT_EQ(panel()->objectName(), QStringLiteral("corvalo.onboarding"));
    EXPECT_EQ(panel()->size(), OnboardingPanel::contentSize);
    EXPECT_TRUE(coordinator.hasOnboardingKeyMonitor());
    EXPECT_EQ(tutorial()->progressLabel()->text(), QStringLiteral("Start"));
    EXPECT_EQ(tutorial()->backButton(), nullptr);
    EXPECT_EQ(tutorial()->rowPrimaryButton()->label().title, QStringLiteral("Start"));

    pressInTutorial(Qt::Key_Return);
    EXPECT_EQ(session()->step(), Step::practiceCopy);
    EXPECT_EQ(stored().status, OnboardingStatus::inProgress);
    EXPECT_EQ(tutorial()->progressLabel()->text(), QStringLiteral("1 / 3"));
    EXPECT_NE(tutorial()->backButton(), nullptr);
    EXPECT_EQ(tutorial()->rowPrimaryButton(), nullptr) << "the page holds the step's prominent button";
    EXPECT_EQ(tutorial()->pagePrimaryButton()->label().title, QStringLiteral("Copy practice text"));
    EXPECT_EQ(tutorial()->practiceNote()->text(), AppModel::onboardingPracticeText);

    pressInTutorial(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("Corvalo practice note \u2014 copied and ready to find."));
    const ClipboardEntry practice = harness.model->clipboardStore().entries().value(0);
    EXPECT_EQ(practice.text, AppModel::onboardingPracticeText);
    EXPECT_EQ(practice.sourceApplicationName, QStringLiteral("Corvalo"));
    EXPECT_EQ(session()->step(), Step::openLibrary);
    EXPECT_EQ(tutorial()->progressLabel()->text(), QStringLiteral("2 / 3"));
    EXPECT_EQ(tutorial()->shortcutText()->text(), KeyText::isolated(QStringLiteral("⌃⇧C")));

    // Open Library: the tutorial steps aside without giving the focus back.
    pressInTutorial(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(coordinator.historyPanel()));
    settle();
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_FALSE(coordinator.hasOnboardingKeyMonitor());
    EXPECT_EQ(session()->step(), Step::recopyFromLibrary);
    EXPECT_EQ(harness.model->historySelectionMode(), HistorySelectionMode::copy);
    EXPECT_TRUE(harness.model->showsOnboardingLibraryGuidance());
    EXPECT_TRUE(view()->recopyBanner()->isVisible());
    EXPECT_EQ(controller().listState().selectedID(), practice.id);

    // Escape in the library brings the tutorial back at the same step.
    press(Qt::Key_Escape);
    waitForTutorial();
    EXPECT_FALSE(libraryVisible());
    EXPECT_EQ(session()->step(), Step::recopyFromLibrary);
    EXPECT_EQ(tutorial()->progressLabel()->text(), QStringLiteral("3 / 3"));
    EXPECT_TRUE(harness.workspace.activations.isEmpty()) << "the focus stays with the program";

    // Choosing the practice note in the library ends the tour on the last page.
    pressInTutorial(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(coordinator.historyPanel()));
    settle();
    press(Qt::Key_Return);
    EXPECT_FALSE(libraryVisible());
    EXPECT_EQ(session()->step(), Step::done);
    waitForTutorial();
    EXPECT_EQ(tutorial()->progressLabel()->text(), QStringLiteral("Done"));
    EXPECT_EQ(tutorial()->cancelButton()->label().title, QStringLiteral("Close"));
    EXPECT_EQ(tutorial()->rowPrimaryButton()->label().title, QStringLiteral("Close"));
    EXPECT_EQ(stored().status, OnboardingStatus::completed);
    EXPECT_EQ(clipboardText(), AppModel::onboardingPracticeText);
    EXPECT_TRUE(harness.workspace.activations.isEmpty());

    pressInTutorial(Qt::Key_Return);
    EXPECT_FALSE(panel()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !harness.workspace.activations.isEmpty(); }, 2000));
    EXPECT_EQ(harness.workspace.activations.last(), editor) << "back where the user was when it opened";
    EXPECT_EQ(stored().status, OnboardingStatus::completed);
}

TEST_F(OnboardingTutorialTest, InTheGuidedLibraryOnlyThePracticeNoteEndsTheTour) {
    harness.model->start();
    harness.copyFromAnotherApplication(QStringLiteral("something else"));
    showTutorial();
    pressInTutorial(Qt::Key_Return);
    pressInTutorial(Qt::Key_Return);
    pressInTutorial(Qt::Key_Return);
    ASSERT_TRUE(libraryVisible());
    ASSERT_EQ(harness.model->clipboardStore().entries().size(), 2);

    // Another item is refused: the selection goes back to the practice note.
    press(Qt::Key_Down);
    EXPECT_NE(controller().listState().selectedID(), harness.model->onboardingPracticeEntryID());
    press(Qt::Key_Return);
    EXPECT_TRUE(libraryVisible());
    EXPECT_EQ(controller().listState().selectedID(), harness.model->onboardingPracticeEntryID());
    EXPECT_EQ(session()->step(), Step::recopyFromLibrary);
}

TEST_F(OnboardingTutorialTest, EscapeLaterAndTheWindowsCloseSkipButACompletedTutorialStaysCompleted) {
    harness.model->start();
    struct Case {
        const char* name;
        OnboardingStatus before;
        std::function<void(OnboardingTutorialTest&)> dismiss;
        OnboardingStatus after;
    };
    const QList<Case> cases{
        {"Escape on the welcome page", OnboardingStatus::notStarted,
         [](OnboardingTutorialTest& test) { test.pressInTutorial(Qt::Key_Escape); },
         OnboardingStatus::skipped},
        {"Later on the practice page", OnboardingStatus::notStarted,
         [](OnboardingTutorialTest& test) {
             test.pressInTutorial(Qt::Key_Return);
             test.tutorial()->cancelButton()->click();
         },
         OnboardingStatus::skipped},
        {"Ctrl+W, the desktop's close key, on the practice page", OnboardingStatus::notStarted,
         [](OnboardingTutorialTest& test) {
             test.pressInTutorial(Qt::Key_Return);
             test.pressInTutorial(Qt::Key_W, Qt::ControlModifier);
         },
         OnboardingStatus::skipped},
        {"the window manager's close", OnboardingStatus::inProgress,
         [](OnboardingTutorialTest& test) { closeFromTheWindowManager(test.panel()); },
         OnboardingStatus::skipped},
        {"Escape once completed", OnboardingStatus::completed,
         [](OnboardingTutorialTest& test) { test.pressInTutorial(Qt::Key_Escape); },
         OnboardingStatus::completed},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        store(OnboardingProgress{testCase.before, 1, {}});
        harness.workspace.activations.clear();
        harness.workspace.frontmost = editor;
        showTutorial();
        testCase.dismiss(*this);
        settle();
        EXPECT_FALSE(panel()->isVisible());
        EXPECT_FALSE(coordinator.hasOnboardingKeyMonitor());
        EXPECT_EQ(stored().status, testCase.after);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !harness.workspace.activations.isEmpty(); }, 2000));
        EXPECT_EQ(harness.workspace.activations.last(), editor);
    }
}

TEST_F(OnboardingTutorialTest, ReturnAndEscapeWithModifiersPassOnWhileCtrlReturnPressesTheButton) {
    showTutorial();
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        pressInTutorial(Qt::Key_Escape, modifiers);
        pressInTutorial(Qt::Key_N, modifiers | Qt::ShiftModifier);
    }
    pressInTutorial(Qt::Key_Return, Qt::ShiftModifier);
    pressInTutorial(Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(session()->step(), Step::welcome);
    EXPECT_EQ(stored().status, OnboardingStatus::notStarted);

    // ⌘Return, as Ctrl+Return, is the prominent button's own key; ⌃N and ⌃P move on and back.
    pressInTutorial(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(session()->step(), Step::practiceCopy);
    pressInTutorial(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(session()->step(), Step::welcome);
    pressInTutorial(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(session()->step(), Step::welcome);
    pressInTutorial(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(session()->step(), Step::practiceCopy);
}

TEST_F(OnboardingTutorialTest, AReplayStartsOverAndStoresNothing) {
    harness.model->start();
    for (const OnboardingStatus status : {OnboardingStatus::skipped, OnboardingStatus::completed}) {
        SCOPED_TRACE(rawValue(status).toStdString());
        const OnboardingProgress before{status, 1, {OnboardingBasicStep::practiceCopy}};
        store(before);
        harness.model->replayOnboarding();
        waitForTutorial();
        EXPECT_EQ(session()->step(), Step::welcome);
        pressInTutorial(Qt::Key_Return);
        pressInTutorial(Qt::Key_Return);
        EXPECT_EQ(session()->step(), Step::openLibrary);
        pressInTutorial(Qt::Key_Escape);
        EXPECT_FALSE(panel()->isVisible());
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(OnboardingTutorialTest, ClosingTheGuidedLibraryActsAsEscapeAndTransientPanelsPutTheTutorialAway) {
    harness.model->start();
    showTutorial();
    pressInTutorial(Qt::Key_Return);
    pressInTutorial(Qt::Key_Return);
    pressInTutorial(Qt::Key_Return);
    ASSERT_TRUE(libraryVisible());
    ASSERT_EQ(coordinator.onboardingLibrarySession(), session());

    closeFromTheWindowManager(coordinator.historyPanel());
    waitForTutorial();
    EXPECT_FALSE(libraryVisible());
    EXPECT_EQ(session()->step(), Step::recopyFromLibrary);
    EXPECT_EQ(coordinator.onboardingLibrarySession(), nullptr);

    coordinator.closeTransientPanels();
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_FALSE(coordinator.hasOnboardingKeyMonitor());
    EXPECT_EQ(stored().status, OnboardingStatus::inProgress) << "put away, not skipped";

    // An ordinary presentation of the library afterwards is not the tutorial's.
    openLibrary(HistorySelectionMode::copy);
    EXPECT_FALSE(harness.model->showsOnboardingLibraryGuidance());
    EXPECT_FALSE(view()->recopyBanner()->isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel()->isVisible());
}

} // namespace
} // namespace corvalo::testing
