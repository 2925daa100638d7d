#include "Capture/OCRRequestCoordinator.h"
#include "Capture/TextRecognitionAvailability.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

namespace corvalo {
namespace {

using Outcome = Expected<QString, OCRError>;

// Requests whose work the test finishes by hand, in any order, with what each stored and
// how each ended.
class CoordinatorTest : public ::testing::Test {
protected:
    struct Request {
        bool started = false;
        OCRCompletion<QString> finish;
        std::optional<Outcome> outcome;
    };

    OCRRequestCoordinator coordinator;
    const QUuid item = QUuid::createUuid();
    QStringList stored;
    std::optional<OCRError> saveError;

    // Starts a request; its work waits until `complete` is called with its index.
    int request(const std::optional<QUuid>& entryID, bool isBackground, const TaskCancellation& task = {}) {
        const int index = int(requests.size());
        requests.append(Request{});
        coordinator.perform<QString>(
            entryID, isBackground,
            [this, index](OCRCompletion<QString> finish) {
                requests[index].started = true;
                requests[index].finish = std::move(finish);
            },
            [this](const QString& result) -> std::optional<OCRError> {
                if (saveError) {
                    return saveError;
                }
                stored.append(result);
                return std::nullopt;
            },
            [this, index](Outcome outcome) { requests[index].outcome = std::move(outcome); }, task);
        return index;
    }

    void complete(int index, const Outcome& outcome) { requests[index].finish(outcome); }
    void complete(int index) { complete(index, QStringLiteral("result %1").arg(index)); }

    bool wasCancelled(int index) const {
        const auto& outcome = requests.at(index).outcome;
        return outcome && !outcome->ok() && outcome->error().isCancellation();
    }
    bool succeeded(int index) const {
        const auto& outcome = requests.at(index).outcome;
        return outcome && outcome->ok();
    }

    QList<Request> requests;
};

TEST_F(CoordinatorTest, ABackgroundRequestGivesWayWhileTheItemIsBusyWithoutRunningItsWork) {
    const int first = request(item, true);
    const int refused = request(item, true);
    EXPECT_FALSE(requests.at(refused).started);
    EXPECT_TRUE(wasCancelled(refused));

    complete(first);
    EXPECT_TRUE(succeeded(first));
    EXPECT_EQ(stored, QStringList{"result 0"});
    EXPECT_FALSE(coordinator.hasRequest(item));

    // Once the item is idle again a background request is admitted.
    const int again = request(item, true);
    EXPECT_TRUE(requests.at(again).started);
}

TEST_F(CoordinatorTest, AForegroundRequestSupersedesWhicheverOfTheTwoFinishesFirst) {
    for (const bool backgroundFinishesFirst : {true, false}) {
        stored.clear();
        requests.clear();
        const int background = request(item, true);
        const int foreground = request(item, false);
        ASSERT_TRUE(requests.at(foreground).started);
        if (backgroundFinishesFirst) {
            complete(background);
            complete(foreground);
        } else {
            complete(foreground);
            complete(background);
        }
        EXPECT_TRUE(wasCancelled(background)) << backgroundFinishesFirst;
        EXPECT_TRUE(succeeded(foreground)) << backgroundFinishesFirst;
        EXPECT_EQ(stored, QStringList{"result 1"}) << backgroundFinishesFirst;
        EXPECT_FALSE(coordinator.hasRequest(item));
    }
}

TEST_F(CoordinatorTest, ASupersededRequestNeverTouchesTheEntryOfALaterRequest) {
    const int superseded = request(item, false);
    const int later = request(item, false);
    complete(later);
    // The item is idle while the superseded work still runs: a background request is let in.
    const int background = request(item, true);
    ASSERT_TRUE(requests.at(background).started);

    complete(superseded);
    EXPECT_TRUE(wasCancelled(superseded));
    EXPECT_TRUE(coordinator.hasRequest(item)) << "the background request still holds the item";
    complete(background);
    EXPECT_EQ(stored, (QStringList{"result 1", "result 2"}));
    EXPECT_FALSE(coordinator.hasRequest(item));
}

TEST_F(CoordinatorTest, RequestsWithoutAnItemAreNeverArbitrated) {
    const int busy = request(item, false);
    const int first = request(std::nullopt, true);
    const int second = request(std::nullopt, true);
    complete(second);
    complete(first);
    EXPECT_TRUE(succeeded(first));
    EXPECT_TRUE(succeeded(second));
    EXPECT_EQ(stored, (QStringList{"result 2", "result 1"}));
    EXPECT_TRUE(coordinator.hasRequest(item));
    complete(busy);
}

TEST_F(CoordinatorTest, ACancelledTaskEndsAsCancelledAndLeavesNoEntry) {
    TaskCancellation cancelledBefore;
    cancelledBefore.cancel();
    const int early = request(item, false, cancelledBefore);
    EXPECT_FALSE(requests.at(early).started);
    EXPECT_TRUE(wasCancelled(early));
    EXPECT_FALSE(coordinator.hasRequest(item));

    TaskCancellation task;
    const int running = request(item, false, task);
    task.cancel();
    complete(running);
    EXPECT_TRUE(wasCancelled(running));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_FALSE(coordinator.hasRequest(item));
}

TEST_F(CoordinatorTest, FailuresOfTheWorkOrTheStoreReachTheCallerAndReleaseTheItem) {
    const int failing = request(item, false);
    complete(failing, OCRError{OCRError::Code::engineFailed, QStringLiteral("broken")});
    ASSERT_TRUE(requests.at(failing).outcome);
    EXPECT_EQ(requests.at(failing).outcome->error().code, OCRError::Code::engineFailed);
    EXPECT_FALSE(coordinator.hasRequest(item));

    saveError = OCRError{OCRError::Code::itemChanged, {}};
    const int declined = request(item, false);
    complete(declined);
    ASSERT_TRUE(requests.at(declined).outcome);
    EXPECT_EQ(requests.at(declined).outcome->error().code, OCRError::Code::itemChanged);
    EXPECT_FALSE(coordinator.hasRequest(item));
}

} // namespace
} // namespace corvalo

namespace corvalo {
namespace {

// The engine that could not be loaded stays the state until a recognition shows it loaded:
// a reading, or a failure from inside the engine. Other failures say nothing of it.
TEST(TextRecognitionAvailability, UnavailableUntilARecognitionReachesTheEngine) {
    const OCRError notLoaded{OCRError::Code::engineUnavailable, QStringLiteral("/x/module.so: No such file")};
    struct Case {
        const char* what;
        Expected<OCRResult, OCRError> outcome;
        bool stillUnavailable;
    };
    const QList<Case> cases{
        {"a reading", OCRResult{QStringLiteral("text"), std::nullopt, std::nullopt}, false},
        {"a failure inside the engine", OCRError{OCRError::Code::engineFailed, QStringLiteral("bad image")}, false},
        {"a cancellation", OCRError{OCRError::Code::cancelled, {}}, true},
        {"a missing image", OCRError{OCRError::Code::fileReadNoSuchFile, {}}, true},
        {"the module missing again", notLoaded, true},
    };
    for (const Case& c : cases) {
        TextRecognitionAvailability availability;
        availability.record(notLoaded);
        ASSERT_EQ(availability.unavailable(), std::optional<OCRError>(notLoaded)) << c.what;
        int restored = 0;
        QObject::connect(&availability, &TextRecognitionAvailability::restored, [&] { ++restored; });
        availability.record(c.outcome);
        EXPECT_EQ(availability.unavailable().has_value(), c.stillUnavailable) << c.what;
        EXPECT_EQ(restored, c.stillUnavailable ? 0 : 1) << c.what;
    }
}

} // namespace
} // namespace corvalo
