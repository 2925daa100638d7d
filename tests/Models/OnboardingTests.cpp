#include "Models/Onboarding.h"
#include "Models/OnboardingSession.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <vector>

namespace corvalo {
namespace {

using Status = OnboardingStatus;
using Basic = OnboardingBasicStep;
using Step = OnboardingStep;
using Event = OnboardingEvent;

OnboardingProgress progress(Status status, qint64 version, std::set<Basic> steps = {}) {
    return OnboardingProgress{status, version, std::move(steps)};
}

const OnboardingProgress fresh = progress(Status::notStarted, 1);

// Records what a session hands to its callback, and what it publishes.
struct Recorder {
    std::vector<OnboardingProgress> reported;
    std::vector<Step> steps;
    int progressSignals = 0;

    OnboardingSession::ProgressCallback callback() {
        return [this](const OnboardingProgress& p) { reported.push_back(p); };
    }
    void observe(OnboardingSession& session) {
        QObject::connect(&session, &OnboardingSession::stepChanged, [this](Step s) { steps.push_back(s); });
        QObject::connect(&session, &OnboardingSession::progressChanged,
                         [this](const OnboardingProgress&) { ++progressSignals; });
    }
};

TEST(OnboardingProgress, RawValuesAreTheCaseNames) {
    QStringList statuses;
    for (const Status status : allCases<Status>()) {
        statuses.append(rawValue(status));
    }
    EXPECT_EQ(statuses, (QStringList{"notStarted", "inProgress", "skipped", "completed"}));
    QStringList steps;
    for (const Basic step : allCases<Basic>()) {
        steps.append(rawValue(step));
    }
    EXPECT_EQ(steps, (QStringList{"practiceCopy", "libraryOpened", "historyItemReactivated"}));
}

TEST(OnboardingProgress, JSONWritesStepsInTheirOrderAndReadsRepeatsAsOne) {
    const OnboardingProgress done =
        progress(Status::inProgress, 1, {Basic::historyItemReactivated, Basic::practiceCopy});
    EXPECT_EQ(QJsonDocument(done.toJSON()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"completedBasicSteps":["practiceCopy","historyItemReactivated"],)"
                         R"("status":"inProgress","tutorialVersion":1})"));
    EXPECT_EQ(QJsonDocument(fresh.toJSON()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"completedBasicSteps":[],"status":"notStarted","tutorialVersion":1})"));
    EXPECT_EQ(*OnboardingProgress::fromJSON(done.toJSON()), done);

    const auto repeated = OnboardingProgress::fromJSON(
        QJsonDocument::fromJson(
            R"({"status":"skipped","tutorialVersion":7,"completedBasicSteps":["libraryOpened","libraryOpened"]})")
            .object());
    ASSERT_TRUE(repeated);
    EXPECT_EQ(*repeated, progress(Status::skipped, 7, {Basic::libraryOpened}));
}

TEST(OnboardingProgress, EveryKeyIsRequiredAndMustNameKnownCases) {
    for (const char* json : {
             R"({"status":"completed","completedBasicSteps":[]})",
             R"({"tutorialVersion":1,"completedBasicSteps":[]})",
             R"({"status":"completed","tutorialVersion":1})",
             R"({"status":"completed","tutorialVersion":null,"completedBasicSteps":[]})",
             R"({"status":"Completed","tutorialVersion":1,"completedBasicSteps":[]})",
             R"({"status":"completed","tutorialVersion":1,"completedBasicSteps":["openLibrary"]})",
             R"({"status":"completed","tutorialVersion":"1","completedBasicSteps":[]})",
             R"({"status":"completed","tutorialVersion":1.5,"completedBasicSteps":[]})",
             R"({"status":"completed","tutorialVersion":1,"completedBasicSteps":"practiceCopy"})",
             R"({"status":"completed","tutorialVersion":1,"completedBasicSteps":[1]})",
             R"({"status":2,"tutorialVersion":1,"completedBasicSteps":[]})",
         }) {
        EXPECT_FALSE(OnboardingProgress::fromJSON(QJsonDocument::fromJson(json).object())) << json;
    }
    EXPECT_FALSE(OnboardingProgress::fromJSON(QJsonValue(QJsonArray())));
}

TEST(OnboardingSession, CreationResumesResetsOrCompletesByTheStoredProgress) {
    const std::set<Basic> all{Basic::practiceCopy, Basic::libraryOpened, Basic::historyItemReactivated};
    struct Case {
        const char* name;
        OnboardingProgress stored;
        bool replay;
        Step step;
        OnboardingProgress progress;
        int reports;
    };
    const Case cases[] = {
        {"not started", fresh, false, Step::welcome, fresh, 0},
        {"stale in progress", progress(Status::inProgress, 2, {Basic::practiceCopy, Basic::libraryOpened}),
         false, Step::welcome, fresh, 0},
        {"stale not started", progress(Status::notStarted, 0, {Basic::practiceCopy}), false, Step::welcome,
         fresh, 0},
        {"stale completed", progress(Status::completed, 2, {Basic::practiceCopy}), false, Step::welcome,
         progress(Status::completed, 2, {Basic::practiceCopy}), 0},
        {"stale skipped", progress(Status::skipped, 0), false, Step::welcome, progress(Status::skipped, 0),
         0},
        {"two steps done", progress(Status::inProgress, 1, {Basic::practiceCopy, Basic::libraryOpened}),
         false, Step::recopyFromLibrary,
         progress(Status::inProgress, 1, {Basic::practiceCopy, Basic::libraryOpened}), 0},
        {"library only", progress(Status::inProgress, 1, {Basic::libraryOpened}), false, Step::practiceCopy,
         progress(Status::inProgress, 1, {Basic::libraryOpened}), 0},
        {"copy only", progress(Status::inProgress, 1, {Basic::practiceCopy}), false, Step::openLibrary,
         progress(Status::inProgress, 1, {Basic::practiceCopy}), 0},
        {"all done", progress(Status::inProgress, 1, all), false, Step::done,
         progress(Status::completed, 1, all), 1},
        {"replay of all done", progress(Status::inProgress, 1, all), true, Step::welcome,
         progress(Status::inProgress, 1, all), 0},
        {"replay of stale", progress(Status::inProgress, 3, {Basic::practiceCopy}), true, Step::welcome,
         fresh, 0},
        {"completed", progress(Status::completed, 1, all), false, Step::welcome,
         progress(Status::completed, 1, all), 0},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        OnboardingSession session(c.stored, c.replay, recorder.callback());
        EXPECT_EQ(session.step(), c.step) << c.name;
        EXPECT_EQ(session.progress(), c.progress) << c.name;
        EXPECT_EQ(session.persistsProgress(), !c.replay) << c.name;
        ASSERT_EQ(int(recorder.reported.size()), c.reports) << c.name;
        if (c.reports > 0) {
            EXPECT_EQ(recorder.reported.back(), c.progress) << c.name;
        }
    }
}

TEST(OnboardingSession, AFirstRunWalksEveryPageAndReportsEachChange) {
    Recorder recorder;
    OnboardingSession session(fresh, false, recorder.callback());
    recorder.observe(session);

    session.start();
    EXPECT_EQ(session.step(), Step::practiceCopy);
    EXPECT_EQ(session.progress().status, Status::inProgress);

    // Events out of order are ignored, not remembered.
    EXPECT_FALSE(session.receive(Event::libraryOpened));
    EXPECT_FALSE(session.receive(Event::historyItemReactivated));
    EXPECT_EQ(session.step(), Step::practiceCopy);

    EXPECT_FALSE(session.receive(Event::practiceCopy));
    EXPECT_EQ(session.step(), Step::openLibrary);
    EXPECT_FALSE(session.receive(Event::practiceCopy));
    EXPECT_FALSE(session.receive(Event::libraryOpened));
    EXPECT_EQ(session.step(), Step::recopyFromLibrary);
    EXPECT_TRUE(session.receive(Event::historyItemReactivated));
    EXPECT_EQ(session.step(), Step::done);
    EXPECT_FALSE(session.receive(Event::historyItemReactivated)); // done is final

    const std::set<Basic> all{Basic::practiceCopy, Basic::libraryOpened, Basic::historyItemReactivated};
    EXPECT_EQ(session.progress(), progress(Status::completed, 1, all));
    const std::vector<OnboardingProgress> expectedReports{
        progress(Status::inProgress, 1),                                              // start
        progress(Status::inProgress, 1, {Basic::practiceCopy}),                       // first step
        progress(Status::inProgress, 1, {Basic::practiceCopy, Basic::libraryOpened}), // second step
        progress(Status::completed, 1, all),                                          // finish
    };
    EXPECT_EQ(recorder.reported, expectedReports);
    EXPECT_EQ(recorder.steps, (std::vector<Step>{Step::practiceCopy, Step::openLibrary,
                                                 Step::recopyFromLibrary, Step::done}));
    EXPECT_EQ(recorder.progressSignals, 4);
}

TEST(OnboardingSession, AStepRecordedBeforeStartingReportsTwice) {
    Recorder recorder;
    OnboardingSession session(fresh, false, recorder.callback());
    session.complete(Basic::libraryOpened);
    ASSERT_EQ(recorder.reported.size(), 2u);
    EXPECT_EQ(recorder.reported[0], progress(Status::inProgress, 1, {Basic::libraryOpened}));
    EXPECT_EQ(recorder.reported[1], recorder.reported[0]);
    EXPECT_EQ(session.step(), Step::welcome);
}

TEST(OnboardingSession, AReplayRunsEveryPageAndStoresNothing) {
    const std::set<Basic> all{Basic::practiceCopy, Basic::libraryOpened, Basic::historyItemReactivated};
    Recorder recorder;
    OnboardingSession session(progress(Status::completed, 1, all), true, recorder.callback());
    EXPECT_EQ(session.step(), Step::welcome);
    session.start();
    EXPECT_FALSE(session.receive(Event::practiceCopy));
    EXPECT_FALSE(session.receive(Event::libraryOpened));
    EXPECT_TRUE(session.receive(Event::historyItemReactivated));
    session.skip();
    EXPECT_TRUE(recorder.reported.empty());
    EXPECT_EQ(session.progress(), progress(Status::completed, 1, all));
}

TEST(OnboardingSession, SkippingMarksAnythingButACompletedTutorial) {
    Recorder recorder;
    OnboardingSession session(fresh, false, recorder.callback());
    session.start();
    EXPECT_FALSE(session.receive(Event::practiceCopy));
    session.skip();
    EXPECT_EQ(session.progress().status, Status::skipped);
    EXPECT_EQ(session.step(), Step::openLibrary); // the caller closes the window
    EXPECT_EQ(recorder.reported.back(), session.progress());

    // Steps recorded after a skip leave it skipped until the tutorial is finished.
    session.complete(Basic::libraryOpened);
    EXPECT_EQ(session.progress().status, Status::skipped);
    session.finish(Basic::historyItemReactivated);
    EXPECT_EQ(session.progress().status, Status::completed);

    const size_t reports = recorder.reported.size();
    session.skip();
    EXPECT_EQ(session.progress().status, Status::completed);
    EXPECT_EQ(recorder.reported.size(), reports);
}

TEST(OnboardingSession, FinishingAStaleSkippedTutorialStoresTheCurrentVersion) {
    Recorder recorder;
    OnboardingSession session(progress(Status::skipped, 0), false, recorder.callback());
    session.finish(Basic::historyItemReactivated);
    EXPECT_EQ(session.progress(), progress(Status::completed, 1, {Basic::historyItemReactivated}));
    EXPECT_EQ(session.step(), Step::done);
}

TEST(OnboardingSession, GoingBackMovesOnePageWithoutTouchingTheProgress) {
    Recorder recorder;
    OnboardingSession session(progress(Status::inProgress, 1, {Basic::practiceCopy, Basic::libraryOpened}),
                              false, recorder.callback());
    const std::pair<Step, bool> walk[] = {
        {Step::recopyFromLibrary, true}, {Step::openLibrary, true}, {Step::practiceCopy, true},
        {Step::welcome, false},          {Step::welcome, false},
    };
    for (const auto& [step, canGoBack] : walk) {
        EXPECT_EQ(session.step(), step);
        EXPECT_EQ(session.canGoBack(), canGoBack);
        session.goBack();
    }
    EXPECT_EQ(session.progress(),
              progress(Status::inProgress, 1, {Basic::practiceCopy, Basic::libraryOpened}));
    EXPECT_TRUE(recorder.reported.empty());

    // Start leaves only the welcome page; the steps already done stay done.
    session.start();
    EXPECT_EQ(session.step(), Step::practiceCopy);
    session.start();
    EXPECT_EQ(session.step(), Step::practiceCopy);
    EXPECT_TRUE(recorder.reported.empty()); // already in progress: nothing changed

    OnboardingSession done(
        progress(Status::inProgress, 1,
                 {Basic::practiceCopy, Basic::libraryOpened, Basic::historyItemReactivated}),
        false, nullptr);
    EXPECT_EQ(done.step(), Step::done);
    EXPECT_FALSE(done.canGoBack());
    done.goBack();
    EXPECT_EQ(done.step(), Step::done);
}

} // namespace
} // namespace corvalo
