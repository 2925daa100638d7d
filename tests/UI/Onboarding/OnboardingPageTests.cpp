#include "Application/OnboardingLibraryTransition.h"
#include "Models/KeyText.h"
#include "Models/ShortcutDescriptor.h"
#include "UI/Onboarding/OnboardingKeyboard.h"
#include "UI/Onboarding/OnboardingPage.h"
#include "support/TemporaryHome.h"
#include "support/TranslatedStringsBundle.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

using Command = OnboardingKeyboardCommand;
using Step = OnboardingStep;
using Element = OnboardingPage::Element;

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers super = Qt::MetaModifier;

const QList<Step> allSteps{Step::welcome, Step::practiceCopy, Step::openLibrary, Step::recopyFromLibrary,
                           Step::done};

// With Control held, X11 reports a letter's text as a control character.
LibraryKeyPress letter(char ch, Qt::KeyboardModifiers modifiers) {
    const QString text =
        modifiers.testFlag(Qt::ControlModifier) ? QString(QChar(ch - 'a' + 1)) : QString(QChar(ch));
    return LibraryKeyPress{Qt::Key_A + (ch - 'a'), modifiers, text};
}

TEST(OnboardingKeyboard, TakesItsKeysAndLetEverythingElsePass) {
    struct Case {
        const char* name;
        LibraryKeyPress press;
        std::optional<Command> command;
    };
    const QList<Case> cases{
        {"Return", {Qt::Key_Return, {}, QStringLiteral("\r")}, Command::advanceStep},
        {"keypad Enter", {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")}, Command::advanceStep},
        {"Escape", {Qt::Key_Escape, {}, QStringLiteral("\x1b")}, Command::skipTutorial},
        {"Ctrl+N", letter('n', ctrl), Command::advanceStep},
        {"Ctrl+P", letter('p', ctrl), Command::previousStep},
        {"Ctrl+W, the desktop's close key", letter('w', ctrl), Command::skipTutorial},
        {"Ctrl+Shift+W", letter('w', ctrl | shift), std::nullopt},
        {"Ctrl+N with Caps Lock", {Qt::Key_N, ctrl, QStringLiteral("\x0e")}, Command::advanceStep},
        {"Shift+Return", {Qt::Key_Return, shift, QStringLiteral("\r")}, std::nullopt},
        {"Ctrl+Return", {Qt::Key_Return, ctrl, QStringLiteral("\r")}, std::nullopt},
        {"Alt+Return", {Qt::Key_Return, alt, QStringLiteral("\r")}, std::nullopt},
        {"Super+Return", {Qt::Key_Return, super, QStringLiteral("\r")}, std::nullopt},
        {"Shift+Escape", {Qt::Key_Escape, shift, QStringLiteral("\x1b")}, std::nullopt},
        {"Ctrl+Escape", {Qt::Key_Escape, ctrl, QStringLiteral("\x1b")}, std::nullopt},
        {"Alt+Escape", {Qt::Key_Escape, alt, QStringLiteral("\x1b")}, std::nullopt},
        {"Super+Escape", {Qt::Key_Escape, super, QStringLiteral("\x1b")}, std::nullopt},
        {"Ctrl+Shift+N", letter('n', ctrl | shift), std::nullopt},
        {"Ctrl+Alt+P", letter('p', ctrl | alt), std::nullopt},
        {"n alone", letter('n', {}), std::nullopt},
        {"Space", {Qt::Key_Space, {}, QStringLiteral(" ")}, std::nullopt},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(onboardingKeyboardCommand(testCase.press), testCase.command) << testCase.name;
    }
}

TEST(OnboardingKeyboard, EachCommandActsByThePageShown) {
    using Action = OnboardingAction;
    const QMap<Step, QList<Action>> expected{
        // advance, back, skip
        {Step::welcome, {Action::start, Action::nothing, Action::skipAndClose}},
        {Step::practiceCopy, {Action::copyPracticeNote, Action::goBack, Action::skipAndClose}},
        {Step::openLibrary, {Action::openLibrary, Action::goBack, Action::skipAndClose}},
        {Step::recopyFromLibrary, {Action::openLibrary, Action::goBack, Action::skipAndClose}},
        {Step::done, {Action::close, Action::nothing, Action::skipAndClose}},
    };
    for (const Step step : allSteps) {
        const QList<Action> actions{onboardingAction(Command::advanceStep, step),
                                    onboardingAction(Command::previousStep, step),
                                    onboardingAction(Command::skipTutorial, step)};
        EXPECT_EQ(actions, expected.value(step)) << int(step);
    }
}

TEST(OnboardingPage, ProgressPagesAndControlsFollowTheStep) {
    struct Case {
        Step step;
        QString progress;
        QString title;
        QList<Element> elements;
        QString cancel;
        bool back;
        std::optional<QString> primary;
    };
    const QList<Case> cases{
        {Step::welcome,
         QStringLiteral("Start"),
         QStringLiteral("Your clipboard, ready when you are"),
         {},
         QStringLiteral("Later"),
         false,
         QStringLiteral("Start")},
        {Step::practiceCopy,
         QStringLiteral("1 / 3"),
         QStringLiteral("Copy a practice note"),
         {Element::practiceNote, Element::copyButton},
         QStringLiteral("Later"),
         true,
         std::nullopt},
        {Step::openLibrary,
         QStringLiteral("2 / 3"),
         QStringLiteral("Open your library"),
         {Element::shortcutCard, Element::openLibraryButton},
         QStringLiteral("Later"),
         true,
         std::nullopt},
        {Step::recopyFromLibrary,
         QStringLiteral("3 / 3"),
         QStringLiteral("Bring the note back"),
         {Element::shortcutCard, Element::openLibraryButton},
         QStringLiteral("Later"),
         true,
         std::nullopt},
        {Step::done,
         QStringLiteral("Done"),
         QStringLiteral("You\u2019re ready"),
         {Element::closingNote},
         QStringLiteral("Close"),
         false,
         QStringLiteral("Close")},
    };
    for (const Case& testCase : cases) {
        const bool canGoBack = testCase.step != Step::welcome && testCase.step != Step::done;
        const OnboardingPage::Content content = OnboardingPage::content(testCase.step);
        const OnboardingPage::Controls controls = OnboardingPage::controls(testCase.step, canGoBack);
        EXPECT_EQ(OnboardingPage::progressLabel(testCase.step), testCase.progress);
        EXPECT_EQ(content.title, testCase.title);
        EXPECT_FALSE(content.message.isEmpty());
        EXPECT_EQ(content.elements, testCase.elements) << int(testCase.step);
        EXPECT_EQ(controls.cancel.title, testCase.cancel);
        EXPECT_EQ(controls.cancel.key, QStringLiteral("Esc"));
        EXPECT_EQ(controls.back.has_value(), testCase.back);
        ASSERT_EQ(controls.primary.has_value(), testCase.primary.has_value()) << int(testCase.step);
        if (testCase.primary) {
            EXPECT_EQ(controls.primary->title, *testCase.primary);
            EXPECT_EQ(controls.primary->key, QStringLiteral("↩ · ⌃N"));
            // The row's prominent button does what Return does.
            EXPECT_EQ(controls.primaryAction, onboardingAction(Command::advanceStep, testCase.step));
        }
    }
    EXPECT_EQ(OnboardingPage::copyButton().key, QStringLiteral("↩ · ⌃N"));
    EXPECT_EQ(OnboardingPage::openLibraryButton().title, QStringLiteral("Open Library"));
}

// The library's banner and the tutorial's re-copy page say different things; a
// translation of one must not replace the other.
TEST(OnboardingPage, TheRecopyPageKeepsItsOwnTextBesideTheLibraryBanner) {
    corvalo::testing::TemporaryHome home;
    corvalo::testing::TranslatedStringsBundle bundle(
        {{QStringLiteral("de"),
          QJsonObject{{QStringLiteral("onboarding.recopy.message"),
                       QStringLiteral("Wähle die Übungsnotiz und drücke den Zeilenschalter.")}}}});
    bundle.setDisplayLanguage(QStringLiteral("de"));
    EXPECT_EQ(
        OnboardingPage::content(Step::recopyFromLibrary).message,
        QStringLiteral("In the library, select your practice note and press Return to copy it again. The "
                       "tutorial finishes as soon as the note is copied."));
}

TEST(OnboardingPage, TheShortcutCardShowsTheStoredLibraryShortcutOrNothing) {
    AppSettings settings;
    EXPECT_EQ(OnboardingPage::libraryShortcutText(settings), KeyText::isolated(QStringLiteral("⌃⇧C")));
    settings.shortcuts.erase(ShortcutAction::showClipboard);
    EXPECT_EQ(OnboardingPage::libraryShortcutText(settings), QString());
}

TEST(OnboardingLibraryTransition, TheTutorialTakesOnlyItsOwnLibraryAndDecidesWhatFollowsIt) {
    using After = OnboardingLibraryTransition::AfterLibrary;
    EXPECT_TRUE(
        OnboardingLibraryTransition::isGuided(HistorySelectionMode::copy, HistoryPresentationScope::all));
    EXPECT_FALSE(
        OnboardingLibraryTransition::isGuided(HistorySelectionMode::paste, HistoryPresentationScope::all));
    EXPECT_FALSE(OnboardingLibraryTransition::isGuided(HistorySelectionMode::copy,
                                                       HistoryPresentationScope::snippets));
    for (const Step step : allSteps) {
        const bool libraryStep = step == Step::openLibrary || step == Step::recopyFromLibrary;
        EXPECT_EQ(OnboardingLibraryTransition::takesLibraryFromTutorial(true, true, step), libraryStep);
        EXPECT_FALSE(OnboardingLibraryTransition::takesLibraryFromTutorial(true, false, step));
        EXPECT_FALSE(OnboardingLibraryTransition::takesLibraryFromTutorial(false, true, step));
    }
    EXPECT_EQ(OnboardingLibraryTransition::afterLibraryCloses(Step::recopyFromLibrary),
              After::showTutorialAgain);
    EXPECT_EQ(OnboardingLibraryTransition::afterLibraryCloses(Step::done), After::tutorialFinished);
    EXPECT_EQ(OnboardingLibraryTransition::afterLibraryCloses(Step::openLibrary), After::returnFocus);
    EXPECT_EQ(OnboardingLibraryTransition::afterLibraryCloses(std::nullopt), After::returnFocus);
}

} // namespace
