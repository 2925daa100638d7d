// The application model: what it publishes, what start() and stop() switch on and off,
// the hot keys' handlers and fallback, and the tutorial events of recorded copies.
#include "AppModelHarness.h"
#include "Models/KeyText.h"
#include "RecordingPanelCoordinator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include "Clipboard/ClipboardContent.h"
#include "support/StoreFiles.h"

#include "Models/OnboardingSession.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {
namespace {

using testing::AppModelHarness;
using testing::RecordingPanelCoordinator;
using namespace corvalo::testing::hotkeys;

const ShortcutDescriptor controlShiftC = combo(VirtualKey::C, control | shift);
const ShortcutDescriptor optionSpace = combo(VirtualKey::Space, option);
const ShortcutDescriptor controlSemicolon = combo(VirtualKey::Semicolon, control);

// A model with a panel coordinator that records what it is asked.
class AppModelWithPanels : public ::testing::Test {
protected:
    void SetUp() override { model.setPanelCoordinator(&panels); }

    AppModelHarness harness;
    AppModel& model = *harness.model;
    RecordingPanelCoordinator panels;
};

TEST(AppModel, StartsWithNothingRunningAndTheInitialPublishedState) {
    AppModelHarness harness;
    AppModel& model = *harness.model;

    EXPECT_TRUE(model.hotKeyStatuses().empty());
    EXPECT_FALSE(model.lastErrorMessage().has_value());
    EXPECT_FALSE(model.historyPresentationID().isNull());
    EXPECT_FALSE(model.historyContentRefreshID().isNull());
    EXPECT_NE(model.historyPresentationID(), model.historyContentRefreshID());
    EXPECT_EQ(model.historySelectionMode(), HistorySelectionMode::copy);
    EXPECT_EQ(model.historyPresentationScope(), HistoryPresentationScope::all);
    EXPECT_FALSE(model.showsOnboardingLibraryGuidance());
    EXPECT_EQ(model.onboardingSession(), nullptr);
    EXPECT_EQ(model.panelCoordinator(), nullptr);

    EXPECT_FALSE(model.featuresStarted());
    EXPECT_FALSE(model.clipboardController().isWatching());
    EXPECT_TRUE(harness.grabber.grabAttempts.isEmpty());
    EXPECT_FALSE(harness.grabber.isListening());
    // The stores were opened: the settings file exists.
    EXPECT_TRUE(QFileInfo::exists(harness.home.dataFolder() + QStringLiteral("/settings.json")));
}

TEST(AppModel, PublishedPropertiesAreReadableByName) {
    AppModelHarness harness;
    AppModel& model = *harness.model;
    EXPECT_EQ(model.property("historyPresentationID").value<QUuid>(), model.historyPresentationID());
    EXPECT_EQ(model.property("historySelectionMode").value<HistorySelectionMode>(),
              HistorySelectionMode::copy);
    EXPECT_EQ(model.property("historyPresentationScope").value<HistoryPresentationScope>(),
              HistoryPresentationScope::all);
    EXPECT_FALSE(model.property("showsOnboardingLibraryGuidance").toBool());
    EXPECT_EQ(model.property("onboardingSession").value<OnboardingSession*>(), nullptr);
}

TEST(AppModel, StartWatchesAndRegistersTheFiveHotKeysOnce) {
    AppModelHarness harness;
    AppModel& model = *harness.model;
    QSignalSpy statusChanges(&model, &AppModel::hotKeyStatusesChanged);

    model.start();
    EXPECT_TRUE(model.featuresStarted());
    EXPECT_TRUE(model.clipboardController().isWatching());
    EXPECT_TRUE(harness.grabber.isListening());
    EXPECT_EQ(harness.grabber.held().size(), 5u);
    ASSERT_EQ(model.hotKeyStatuses().size(), 5u);
    for (const auto& [action, status] : model.hotKeyStatuses()) {
        EXPECT_EQ(status, HotKeyRegistrationStatus::registered()) << rawValue(action).toStdString();
    }
    EXPECT_EQ(statusChanges.count(), 1);

    const qsizetype attempts = harness.grabber.grabAttempts.size();
    model.start();
    EXPECT_EQ(harness.grabber.grabAttempts.size(), attempts) << "a second start changes nothing";
    EXPECT_EQ(statusChanges.count(), 1);
}

TEST(AppModel, StopEndsWatchingAndReleasesEveryHotKeyButKeepsTheStatuses) {
    AppModelHarness harness;
    AppModel& model = *harness.model;
    model.stop();
    EXPECT_TRUE(harness.grabber.grabAttempts.isEmpty()) << "a stop before the start does nothing";

    model.start();
    const HotKeyStatuses statuses = model.hotKeyStatuses();
    model.stop();
    EXPECT_FALSE(model.featuresStarted());
    EXPECT_FALSE(model.clipboardController().isWatching());
    EXPECT_TRUE(harness.grabber.held().empty());
    EXPECT_FALSE(harness.grabber.isListening());
    EXPECT_EQ(model.hotKeyStatuses(), statuses);
    model.stop();
    EXPECT_FALSE(model.featuresStarted());

    // A later start runs the whole start again.
    model.start();
    EXPECT_TRUE(model.clipboardController().isWatching());
    EXPECT_EQ(harness.grabber.held().size(), 5u);
}

TEST(AppModel, DestroyingAStartedModelReleasesTheHotKeys) {
    AppModelHarness harness;
    harness.model->start();
    harness.model.reset();
    EXPECT_TRUE(harness.grabber.held().empty());
    EXPECT_FALSE(harness.grabber.isListening());
}

TEST(AppModel, WhatWasCopiedBeforeLaunchIsNotRecordedButTheFirstCopyAfterIs) {
    AppModelHarness harness(QStringLiteral("copied before Corvalo started"));
    harness.model->start();
    harness.model->clipboardController().poll();
    EXPECT_TRUE(harness.model->clipboardStore().entries().isEmpty());

    harness.copyFromAnotherApplication(QStringLiteral("first copy"));
    ASSERT_EQ(harness.model->clipboardStore().entries().size(), 1);
    EXPECT_EQ(harness.model->clipboardStore().entries().first().text, QStringLiteral("first copy"));
}

TEST(AppModel, ThePracticeNoteCopiedAnywhereAdvancesTheTutorialOnlyWhenExact) {
    struct Case {
        QString text;
        bool isPracticeCopy;
    };
    const QList<Case> cases{
        {AppModel::onboardingPracticeText, true},
        {QStringLiteral("Corvalo practice note \u2014 copied and ready to find. "), false},
        {QStringLiteral("Corvalo practice note - copied and ready to find."), false},
        {QStringLiteral("Something else entirely"), false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.text.toStdString());
        AppModelHarness harness;
        AppModel& model = *harness.model;
        model.start();
        OnboardingSession* session = model.beginOnboarding(false);
        session->start();
        ASSERT_EQ(session->step(), OnboardingStep::practiceCopy);

        harness.copyFromAnotherApplication(testCase.text);
        ASSERT_EQ(model.clipboardStore().entries().size(), 1);
        const QUuid recorded = model.clipboardStore().entries().first().id;
        EXPECT_EQ(model.onboardingPracticeEntryID() == recorded, testCase.isPracticeCopy);
        EXPECT_EQ(session->step() == OnboardingStep::openLibrary, testCase.isPracticeCopy);
    }
}

TEST(AppModel, TheCopyCallbackIsInstalledAgainByAStartAfterAStop) {
    AppModelHarness harness;
    AppModel& model = *harness.model;
    model.start();
    model.stop();
    model.start();
    OnboardingSession* session = model.beginOnboarding(false);
    session->start();
    harness.copyFromAnotherApplication(AppModel::onboardingPracticeText);
    EXPECT_EQ(session->step(), OnboardingStep::openLibrary);
}

// The tutorial's copy button: the note goes to the clipboard as the program's own copy;
// only a copy that the history took counts for the tutorial.
TEST(AppModel, ThePracticeCopyCountsOnlyWhenTheHistoryTookIt) {
    struct Case {
        const char* name;
        qint64 storageBudgetBytes;
        bool clipboardRefuses;
        bool onClipboard;
        bool recorded;
    };
    const QList<Case> cases{
        {"recorded", AppSettings().storageBudgetBytes, false, true, true},
        {"over the storage budget", 10, false, true, false},
        {"clipboard refuses", AppSettings().storageBudgetBytes, true, false, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        AppModelHarness harness;
        AppModel& model = *harness.model;
        AppSettings settings = model.settingsStore().settings();
        settings.storageBudgetBytes = testCase.storageBudgetBytes;
        model.settingsStore().setSettings(settings);
        model.start();
        harness.copyFromAnotherApplication(QStringLiteral("an older copy"));
        OnboardingSession* session = model.beginOnboarding(false);
        session->start();
        harness.pasteboard.refusesWrites = testCase.clipboardRefuses;

        model.copyOnboardingPracticeText();
        model.clipboardController().poll();
        const QString onClipboard =
            QString::fromUtf8(harness.pasteboard.contents().value(QStringLiteral("public.utf8-plain-text")));
        EXPECT_EQ(onClipboard == AppModel::onboardingPracticeText, testCase.onClipboard);
        const QList<ClipboardEntry>& entries = model.clipboardStore().entries();
        const bool recorded = !entries.isEmpty() && entries.first().text == AppModel::onboardingPracticeText;
        EXPECT_EQ(recorded, testCase.recorded);
        if (recorded) {
            EXPECT_EQ(entries.first().sourceApplicationName, QStringLiteral("Corvalo"));
            EXPECT_EQ(model.onboardingPracticeEntryID(), entries.first().id);
            EXPECT_EQ(entries.size(), 2) << "the program's own copy is recorded once";
        } else {
            EXPECT_FALSE(model.onboardingPracticeEntryID().has_value());
        }
        EXPECT_EQ(session->step(),
                  testCase.recorded ? OnboardingStep::openLibrary : OnboardingStep::practiceCopy);
    }
}

TEST_F(AppModelWithPanels, HotKeysReachThePanelCoordinatorAndTheCaptureEntry) {
    model.start();
    const ShortcutMap& shortcuts = model.settingsStore().settings().shortcuts;
    const auto press = [&](ShortcutAction action) {
        ASSERT_TRUE(harness.grabber.press(shortcuts.at(action))) << rawValue(action).toStdString();
    };

    press(ShortcutAction::showClipboard);
    EXPECT_EQ(panels.selectionCopies, 1);

    press(ShortcutAction::pasteClipboard);
    press(ShortcutAction::showSnippets);
    ASSERT_EQ(panels.historyRequests.size(), 2);
    EXPECT_EQ(panels.historyRequests[0].mode, HistorySelectionMode::paste);
    EXPECT_EQ(panels.historyRequests[0].scope, HistoryPresentationScope::all);
    EXPECT_FALSE(panels.historyRequests[0].preservesSelectionCopyRequest);
    EXPECT_EQ(panels.historyRequests[1].mode, HistorySelectionMode::paste);
    EXPECT_EQ(panels.historyRequests[1].scope, HistoryPresentationScope::snippets);

    panels.requests.clear();
    press(ShortcutAction::captureScreenshot);
    press(ShortcutAction::captureOCR);
    EXPECT_EQ(panels.requests, QStringList({QStringLiteral("rememberExternalFrontmostApplication"),
                                            QStringLiteral("closeTransientPanels"),
                                            QStringLiteral("rememberExternalFrontmostApplication"),
                                            QStringLiteral("closeTransientPanels")}));
}

TEST(AppModel, WithoutAPanelCoordinatorTheHotKeysDoNothing) {
    AppModelHarness harness;
    AppModel& model = *harness.model;
    model.start();
    {
        RecordingPanelCoordinator gone;
        model.setPanelCoordinator(&gone);
    }
    EXPECT_EQ(model.panelCoordinator(), nullptr) << "the model never keeps its coordinator alive";
    for (const auto& [action, combination] : model.settingsStore().settings().shortcuts) {
        EXPECT_TRUE(harness.grabber.press(combination)) << rawValue(action).toStdString();
    }
    EXPECT_TRUE(model.featuresStarted());
}

TEST_F(AppModelWithPanels, ATakenDefaultForShowingTheClipboardIsReplacedAndTheToastSaysSo) {
    harness.grabber.takenByOthers.insert(controlShiftC);

    model.start();
    EXPECT_EQ(model.settingsStore().settings().shortcuts.at(ShortcutAction::showClipboard), optionSpace);
    EXPECT_EQ(model.hotKeyStatuses().at(ShortcutAction::showClipboard),
              HotKeyRegistrationStatus::registered());
    EXPECT_EQ(harness.grabber.held().size(), 5u);
    ASSERT_EQ(panels.toasts.size(), 1);
    EXPECT_EQ(panels.toasts[0].message,
              KeyText::isolated(QStringLiteral("⌃⇧C")) + QStringLiteral(" was already in use. Using ") +
                  KeyText::isolated(QStringLiteral("⌥Space")) + QStringLiteral(" instead."));
    EXPECT_EQ(panels.toasts[0].symbol, QStringLiteral("keyboard"));
    EXPECT_EQ(panels.toasts[0].style, ToastPresentationStyle::standard);
    ASSERT_TRUE(harness.grabber.press(optionSpace));
    EXPECT_EQ(panels.selectionCopies, 1) << "the replacement does what the default did";
}

TEST_F(AppModelWithPanels, WhenEveryFallbackIsTakenTheDefaultStaysAndNothingIsShown) {
    harness.grabber.takenByOthers = {controlShiftC, optionSpace, controlSemicolon};

    model.start();
    EXPECT_EQ(model.settingsStore().settings().shortcuts.at(ShortcutAction::showClipboard), controlShiftC);
    EXPECT_EQ(model.hotKeyStatuses().at(ShortcutAction::showClipboard),
              HotKeyRegistrationStatus::conflict(HotKeyGrabbing::takenCode));
    EXPECT_TRUE(panels.toasts.isEmpty());
}

TEST(AppModel, TheFallbackWithoutACoordinatorStillReplacesTheCombination) {
    AppModelHarness harness;
    harness.grabber.takenByOthers.insert(controlShiftC);
    harness.model->start();
    EXPECT_EQ(harness.model->settingsStore().settings().shortcuts.at(ShortcutAction::showClipboard),
              optionSpace);
}

TEST_F(AppModelWithPanels, UpdatingAShortcutRegistersAllFiveAgainWithWorkingHandlers) {
    model.start();
    const ShortcutDescriptor controlShiftP = combo(VirtualKey::P, control | shift);

    EXPECT_EQ(model.updateShortcut(controlShiftP, ShortcutAction::pasteClipboard),
              HotKeyRegistrationStatus::registered());
    EXPECT_EQ(model.settingsStore().settings().shortcuts.at(ShortcutAction::pasteClipboard), controlShiftP);
    EXPECT_EQ(harness.grabber.held().size(), 5u);
    ASSERT_TRUE(harness.grabber.press(controlShiftP));
    ASSERT_EQ(panels.historyRequests.size(), 1);
    EXPECT_EQ(panels.historyRequests[0].mode, HistorySelectionMode::paste);
}

TEST(AppModel, EachLibraryPresentationPublishesItsStateAndANewIdentifier) {
    AppModelHarness harness;
    AppModel& model = *harness.model;
    QSignalSpy identifiers(&model, &AppModel::historyPresentationIDChanged);
    QSignalSpy modes(&model, &AppModel::historySelectionModeChanged);
    QSignalSpy scopes(&model, &AppModel::historyPresentationScopeChanged);
    const QUuid before = model.historyPresentationID();

    model.beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::snippets, true);
    EXPECT_EQ(model.historySelectionMode(), HistorySelectionMode::paste);
    EXPECT_EQ(model.historyPresentationScope(), HistoryPresentationScope::snippets);
    EXPECT_TRUE(model.showsOnboardingLibraryGuidance());
    EXPECT_NE(model.historyPresentationID(), before);

    const QUuid first = model.historyPresentationID();
    model.beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::snippets, true);
    EXPECT_NE(model.historyPresentationID(), first) << "every presentation is new, even with the same state";
    EXPECT_EQ(identifiers.count(), 2);
    EXPECT_EQ(modes.count(), 1);
    EXPECT_EQ(scopes.count(), 1);
}

TEST(AppModel, OnlyACopyPresentationOfEverythingCountsAsOpeningTheLibraryForTheTutorial) {
    struct Case {
        HistorySelectionMode mode;
        HistoryPresentationScope scope;
        bool advances;
    };
    for (const Case& testCase :
         {Case{HistorySelectionMode::copy, HistoryPresentationScope::all, true},
          Case{HistorySelectionMode::paste, HistoryPresentationScope::all, false},
          Case{HistorySelectionMode::copy, HistoryPresentationScope::snippets, false}}) {
        AppModelHarness harness;
        AppModel& model = *harness.model;
        model.start();
        OnboardingSession* session = model.beginOnboarding(false);
        session->start();
        harness.copyFromAnotherApplication(AppModel::onboardingPracticeText);
        ASSERT_EQ(session->step(), OnboardingStep::openLibrary);

        model.beginHistoryPresentation(testCase.mode, testCase.scope, false);
        EXPECT_EQ(session->step() == OnboardingStep::recopyFromLibrary, testCase.advances)
            << rawValue(testCase.mode).toStdString() << " " << rawValue(testCase.scope).toStdString();
    }
}

TEST_F(AppModelWithPanels, AFinishingTutorialEventShowsTheTutorialAgainOnTheNextTurn) {
    OnboardingSession* session = model.beginOnboarding(false);
    session->start();
    model.recordOnboardingEvent(OnboardingEvent::practiceCopy);
    model.recordOnboardingEvent(OnboardingEvent::libraryOpened);
    model.recordOnboardingEvent(OnboardingEvent::historyItemReactivated);
    ASSERT_EQ(session->step(), OnboardingStep::done);
    EXPECT_TRUE(panels.onboardingRequests.isEmpty()) << "not before the next turn of the event loop";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !panels.onboardingRequests.isEmpty(); }, 2000));
    EXPECT_TRUE(panels.onboardingRequests[0].first) << "shown as a replay of the running session";
    EXPECT_EQ(panels.onboardingRequests[0].second, session);
    EXPECT_EQ(model.settingsStore().settings().onboardingProgress.status, OnboardingStatus::completed);
}

TEST(AppModel, TheTutorialOpensByItselfOnlyWhileNotStartedOrInProgress) {
    const QList<std::pair<OnboardingStatus, bool>> cases{{OnboardingStatus::notStarted, true},
                                                         {OnboardingStatus::inProgress, true},
                                                         {OnboardingStatus::skipped, false},
                                                         {OnboardingStatus::completed, false}};
    for (const auto& [status, presents] : cases) {
        AppModelHarness harness;
        AppSettings settings = harness.model->settingsStore().settings();
        settings.onboardingProgress.status = status;
        harness.model->settingsStore().setSettings(settings);
        EXPECT_EQ(harness.model->shouldAutomaticallyPresentOnboarding(), presents)
            << rawValue(status).toStdString();
    }
}

TEST(AppModel, ATutorialWhosePracticeCopyLeftTheHistoryStartsOver) {
    AppModelHarness harness;
    AppModel& model = *harness.model;
    AppSettings settings = model.settingsStore().settings();
    settings.onboardingProgress.status = OnboardingStatus::inProgress;
    settings.onboardingProgress.completedBasicSteps = {OnboardingBasicStep::practiceCopy};
    model.settingsStore().setSettings(settings);

    OnboardingSession* session = model.beginOnboarding(false);
    EXPECT_TRUE(model.settingsStore().settings().onboardingProgress.completedBasicSteps.empty());
    EXPECT_TRUE(session->progress().completedBasicSteps.empty());
    EXPECT_FALSE(model.onboardingPracticeEntryID().has_value());
    EXPECT_EQ(model.onboardingSession(), session);
}

TEST(AppModel, ATutorialFindsItsPracticeCopyStillInTheHistory) {
    AppModelHarness harness;
    AppModel& model = *harness.model;
    model.start();
    harness.copyFromAnotherApplication(AppModel::onboardingPracticeText);
    const QUuid practice = model.clipboardStore().entries().first().id;
    harness.copyFromAnotherApplication(QStringLiteral("a later copy"));
    AppSettings settings = model.settingsStore().settings();
    settings.onboardingProgress.status = OnboardingStatus::inProgress;
    settings.onboardingProgress.completedBasicSteps = {OnboardingBasicStep::practiceCopy};
    model.settingsStore().setSettings(settings);

    model.beginOnboarding(false);
    EXPECT_EQ(model.onboardingPracticeEntryID(), practice);
    EXPECT_EQ(model.settingsStore().settings().onboardingProgress.completedBasicSteps,
              std::set<OnboardingBasicStep>{OnboardingBasicStep::practiceCopy});
}

TEST(AppModel, ErrorsAndContentRefreshesArePublished) {
    AppModelHarness harness;
    AppModel& model = *harness.model;
    QSignalSpy errors(&model, &AppModel::lastErrorMessageChanged);
    QSignalSpy refreshes(&model, &AppModel::historyContentRefreshIDChanged);
    const QUuid before = model.historyContentRefreshID();

    model.setLastErrorMessage(QStringLiteral("The screenshot could not be encoded as PNG."));
    model.renewHistoryContentRefreshID();
    EXPECT_EQ(model.lastErrorMessage(), QStringLiteral("The screenshot could not be encoded as PNG."));
    EXPECT_NE(model.historyContentRefreshID(), before);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(refreshes.count(), 1);
}

TEST_F(AppModelWithPanels, AHistoryThatCannotBeSavedIsReportedOnceAndKeptInMemory) {
    model.start();
    const QString history = QDir(harness.home.dataFolder()).filePath(QStringLiteral("clipboard.json"));
    model.clipboardStore().waitForSaves();
    ASSERT_TRUE(QFile::remove(history));
    ASSERT_TRUE(QDir().mkpath(QDir(history).filePath(QStringLiteral("occupied")))); // saves fail
    harness.copyFromAnotherApplication(QStringLiteral("first"));
    harness.copyFromAnotherApplication(QStringLiteral("second"));
    model.clipboardStore().waitForSaves();

    ASSERT_EQ(panels.toasts.size(), 1);
    // Why, too: the file in the data folder and the system's reason.
    const QString message = panels.toasts.first().message;
    EXPECT_TRUE(message.startsWith(QStringLiteral("The clipboard history could not be saved (~/")) &&
                message.contains(QStringLiteral("clipboard.json")) &&
                message.endsWith(QStringLiteral("). It is kept until Corvalo quits.")))
        << message.toStdString();
    EXPECT_EQ(model.clipboardStore().entries().size(), 2);
    model.stop();
}

// A link where the data folder belongs that leads to a folder others can write: the start
// says which folder is not used and why, once a run, starts no tutorial, and the copies of
// the run stay in memory without anything written behind the link.
TEST(AppModel, ADataFolderLinkThatIsNotFollowedIsNamedInANoticeAndLeftAlone) {
    QString target;
    AppModelHarness harness(std::nullopt, [&](const testing::TemporaryHome& home) {
        target = QDir(home.path()).filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0777), 0);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(home.dataFolder()).constData()),
                  0);
    });
    AppModel& model = *harness.model;
    RecordingPanelCoordinator panels;
    model.setPanelCoordinator(&panels);
    EXPECT_FALSE(model.shouldAutomaticallyPresentOnboarding());

    model.start();
    harness.copyFromAnotherApplication(QStringLiteral("kept in memory"));
    model.clipboardStore().waitForSaves();

    ASSERT_EQ(panels.toasts.size(), 1);
    EXPECT_EQ(panels.toasts[0].message,
              QStringLiteral("~/.local/share/org.corvalo.Corvalo is not used as Corvalo’s data folder: it is a "
                             "link to ~/shared, a folder that others can write to. No history or settings are "
                             "read from it, and nothing is saved in this run."));
    EXPECT_EQ(panels.toasts[0].style, ToastPresentationStyle::extended);
    EXPECT_EQ(model.clipboardStore().entries().size(), 1);
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(QFileInfo(harness.home.dataFolder()).isSymLink());

    model.stop();
    model.start();
    EXPECT_EQ(panels.toasts.size(), 1) << "said once a run";
    model.stop();
}

// settings.json as a hand edit may leave it, next to a history of 3,000 copies.
TEST(AppModel, ASettingsFileThatCannotBeReadWholeNeverCostsTheHistory) {
    constexpr int recordCount = 3000;
    const struct {
        const char* what;
        QByteArray settingsJSON;
        qint64 ageDays; // of the newest record
        qint64 appliedLimit;
        QString toastPart;
    } cases[] = {
        {"a switch of the wrong type", R"({"captureSourceContext": "yes", "clipboardLimit": 5000})", 0, 5000,
         QStringLiteral("captureSourceContext: true")},
        {"an unreadable limit", R"({"clipboardLimit": "5000", "schemaVersion": 5})", 0, AppSettings::noLimit,
         QStringLiteral("clipboardLimit: 500")},
        {"an unreadable retention", R"({"clipboardLimit": 5000, "clipboardRetentionDays": "forever"})", 200,
         5000, QStringLiteral("clipboardRetentionDays: 90")},
        {"a bad custom action", R"({"clipboardLimit": 5000, "customActions": [{"name": 1}]})", 0, 5000,
         QStringLiteral("customActions")},
        {"no JSON object at all", R"({"clipboardLimit": 5000,)", 0, AppSettings::noLimit,
         QStringLiteral("settings.json could not be read;")},
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        QString settingsPath;
        QString historyPath;
        AppModelHarness harness(std::nullopt, [&](const testing::TemporaryHome& home) {
            ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
            settingsPath = QDir(home.dataFolder()).filePath(QStringLiteral("settings.json"));
            historyPath = QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json"));
            QFile settingsFile(settingsPath);
            ASSERT_TRUE(settingsFile.open(QIODevice::WriteOnly));
            settingsFile.write(testCase.settingsJSON);
            QJsonArray history;
            for (int index = 0; index < recordCount; ++index) {
                const QString text = QStringLiteral("copy %1").arg(index);
                ClipboardEntry entry;
                entry.id = QUuid::createUuid();
                entry.kind = ClipboardEntryKind::text;
                entry.contentHash = ClipboardContent::hash(text.toUtf8());
                entry.createdAt = now.addDays(-testCase.ageDays).addSecs(-index);
                entry.text = text;
                entry.storageBytes = text.toUtf8().size();
                history.append(entry.toJson());
            }
            ASSERT_TRUE(testing::writeJSONArray(historyPath, history));
        });
        AppModel& model = *harness.model;
        RecordingPanelCoordinator panels;
        model.setPanelCoordinator(&panels);
        const QByteArray settingsBefore = testing::readFile(settingsPath);

        model.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.clipboardStore().isOpen(); }, 10000));
        harness.copyFromAnotherApplication(QStringLiteral("a copy made after the start"));
        model.clipboardStore().waitForSaves();

        EXPECT_EQ(model.clipboardStore().entries().size(), recordCount + 1);
        EXPECT_EQ(testing::readJSONArray(historyPath).size(), recordCount + 1);
        EXPECT_EQ(testing::readFile(settingsPath), settingsBefore);
        EXPECT_EQ(model.settingsStore().settings().appliedClipboardLimit(), testCase.appliedLimit);
        ASSERT_EQ(panels.toasts.size(), 1);
        EXPECT_TRUE(panels.toasts[0].message.contains(testCase.toastPart))
            << panels.toasts[0].message.toStdString();

        model.stop();
        model.start();
        EXPECT_EQ(panels.toasts.size(), 1) << "said once a run";
    }
}

} // namespace
} // namespace corvalo
