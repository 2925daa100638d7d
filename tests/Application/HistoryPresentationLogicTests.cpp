// The show-clipboard hot key's polling decisions and the library panel's latency lines.
#include "Application/HistoryLatency.h"
#include "Application/SelectionCopyPolling.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

namespace corvalo {
namespace {

using Action = SelectionCopyPollingAction;

SelectionCopyPollingState runningState(const QUuid& id, bool hasAcquiredKey, std::optional<qint32> source) {
    SelectionCopyPollingState state;
    state.currentID = id;
    state.hasAcquiredKey = hasAcquiredKey;
    state.sourceProcessIdentifier = source;
    return state;
}

TEST(SelectionCopyPollingState, EachPollIsDecidedFromTheKeyWindowTheFrontmostApplicationAndTheDeadline) {
    const QUuid run = QUuid::createUuid();
    struct Case {
        const char* what;
        bool hasAcquiredKey;
        bool panelIsKey;
        std::optional<qint32> frontmost;
        bool expired;
        Action expected;
        bool stateResets;
    };
    const Case cases[] = {
        {"the panel is key", false, true, 4242, false, Action::captureNow, false},
        {"still key after the deadline", true, true, std::nullopt, true, Action::captureNow, false},
        {"not key yet, time left", false, false, 4242, false, Action::pollAgain, false},
        {"not key yet, time left, source gone", false, false, 777, false, Action::pollAgain, false},
        {"never key, expired, source in front", false, false, 4242, true, Action::captureOrdinary, true},
        {"never key, expired, another in front", false, false, 777, true, Action::giveUp, true},
        {"never key, expired, nothing in front", false, false, std::nullopt, true, Action::giveUp, true},
        {"was key and no longer is", true, false, 4242, false, Action::giveUp, true},
        {"was key, no longer, expired", true, false, 4242, true, Action::giveUp, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        SelectionCopyPollingState state = runningState(run, testCase.hasAcquiredKey, 4242);
        EXPECT_EQ(state.action(run, testCase.panelIsKey, testCase.frontmost, testCase.expired),
                  testCase.expected);
        if (testCase.stateResets) {
            EXPECT_EQ(state, SelectionCopyPollingState());
        } else {
            EXPECT_EQ(state.currentID, run);
            EXPECT_EQ(state.hasAcquiredKey, testCase.hasAcquiredKey || testCase.panelIsKey);
        }
    }

    // Without a known source, an expired request is given up rather than captured.
    SelectionCopyPollingState withoutSource = runningState(run, false, std::nullopt);
    EXPECT_EQ(withoutSource.action(run, false, 4242, true), Action::giveUp);
}

TEST(SelectionCopyPollingState, PollsOfAnEarlierRunAreStaleAndChangeNothing) {
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    SelectionCopyPollingState state = runningState(second, false, 4242);
    const SelectionCopyPollingState before = state;

    EXPECT_EQ(state.action(first, true, 4242, true), Action::stale);
    EXPECT_EQ(state, before);
    EXPECT_FALSE(state.finish(first));
    EXPECT_EQ(state, before);

    SelectionCopyPollingState idle;
    EXPECT_EQ(idle.action(first, true, 4242, false), Action::stale);
    EXPECT_FALSE(idle.finish(first));

    // Once the panel was key, polling goes on only while it stays key.
    EXPECT_EQ(state.action(second, true, 4242, false), Action::captureNow);
    EXPECT_EQ(state.action(second, true, 4242, false), Action::captureNow);
    EXPECT_TRUE(state.finish(second));
    EXPECT_EQ(state, SelectionCopyPollingState());
    EXPECT_EQ(state.action(second, true, 4242, false), Action::stale) << "a finished run is over";
}

TEST(HistoryLatency, LinesGiveTheMillisecondsSinceTheStartWithThreeDecimals) {
    using Line = HistoryLatency::Line;
    struct Case {
        Line line;
        quint64 startedAt;
        quint64 now;
        QByteArray expected;
    };
    const Case cases[] = {
        {Line::presentRequest, 1'000, 12'346'000, "CORVALO_HISTORY_PRESENT_REQUEST_MS 12.345\n"},
        {Line::keyReady, 5'000'000'000, 5'023'456'789, "CORVALO_HISTORY_KEY_READY_MS 23.457\n"},
        {Line::keyReadyTimeout, 0, 2'012'000'000, "CORVALO_HISTORY_KEY_READY_TIMEOUT_MS 2012.000\n"},
        {Line::keyReady, 700, 700, "CORVALO_HISTORY_KEY_READY_MS 0.000\n"},
        {Line::keyReady, 900, 100, "CORVALO_HISTORY_KEY_READY_MS 0.000\n"},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(HistoryLatency::line(testCase.line, testCase.startedAt, testCase.now), testCase.expected);
    }
}

TEST(HistoryLatency, TheDecimalPointIsAPointInEveryLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string cLocale = std::setlocale(LC_NUMERIC, nullptr);
    // Where the system has a German locale, the C library's numbers use a comma too.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QByteArray line = HistoryLatency::line(HistoryLatency::Line::presentRequest, 0, 1'500'000);
    std::setlocale(LC_NUMERIC, cLocale.c_str());
    QLocale::setDefault(before);
    EXPECT_EQ(line, "CORVALO_HISTORY_PRESENT_REQUEST_MS 1.500\n");
}

class LatencyEnvironment : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv("CORVALO_LOG_HISTORY_LATENCY"); }
};

TEST_F(LatencyEnvironment, OnlyExactlyOneTurnsTheLinesOnAndTheVariableIsReadEachTime) {
    qunsetenv("CORVALO_LOG_HISTORY_LATENCY");
    EXPECT_FALSE(HistoryLatency::logsHistoryLatency());
    for (const char* value : {"true", "01", "", " 1", "1 ", "yes", "2"}) {
        qputenv("CORVALO_LOG_HISTORY_LATENCY", value);
        EXPECT_FALSE(HistoryLatency::logsHistoryLatency()) << '"' << value << '"';
    }
    qputenv("CORVALO_LOG_HISTORY_LATENCY", "1");
    EXPECT_TRUE(HistoryLatency::logsHistoryLatency());
}

TEST_F(LatencyEnvironment, AReportGoesToStandardErrorOnlyWhileLoggingIsOn) {
    const quint64 start = HistoryLatency::nowNanoseconds();
    qputenv("CORVALO_LOG_HISTORY_LATENCY", "true");
    ::testing::internal::CaptureStderr();
    HistoryLatency::report(HistoryLatency::Line::keyReady, start);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    qputenv("CORVALO_LOG_HISTORY_LATENCY", "1");
    ::testing::internal::CaptureStderr();
    HistoryLatency::report(HistoryLatency::Line::keyReady, start);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(QByteArray::fromStdString(written).startsWith("CORVALO_HISTORY_KEY_READY_MS ")) << written;
    EXPECT_TRUE(QByteArray::fromStdString(written).endsWith('\n'));
    EXPECT_EQ(QByteArray::fromStdString(written).count('\n'), 1);
}

TEST(HistoryKeyReadyMeasurementState, AMeasurementIsConsumedOnceAndCancellingTakesEveryOneLeft) {
    HistoryKeyReadyMeasurementState state;
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    state.begin(first, 10);
    state.begin(second, 20);
    EXPECT_EQ(state.consume(first), 10u);
    EXPECT_EQ(state.consume(first), std::nullopt);
    EXPECT_TRUE(state.isPending(second));
    state.begin(first, 30);
    QList<quint64> left = state.takeAll();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (QList<quint64>{20, 30}));
    EXPECT_TRUE(state.isEmpty());
    EXPECT_EQ(state.consume(second), std::nullopt);
}

} // namespace
} // namespace corvalo
