#include "UI/Sheets/OCRLanguageRetry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// The sheet's state over a recognise action the test finishes by hand.
class RetryStateTest : public ::testing::Test {
protected:
    struct Run {
        QString language;
        TaskCancellation task;
        std::function<void(std::optional<OCRError>)> done;
    };

    QList<Run> runs;
};

TEST_F(RetryStateTest, KeysMoveTheHighlightWithoutWrappingAndReturnStartsOneRunOnly) {
    OCRLanguageRetry retry(QStringList{"en-US", "ja-JP", "de-DE"},
                           [this](const QString& language, const TaskCancellation& task, auto done) {
                               runs.append(Run{language, task, std::move(done)});
                           });
    EXPECT_TRUE(retry.handleKey(Qt::Key_Up, Qt::NoModifier, {}));
    EXPECT_EQ(retry.selected(), 0);
    EXPECT_TRUE(retry.handleKey(Qt::Key_P, Qt::ControlModifier, QStringLiteral("\x10")));
    EXPECT_EQ(retry.selected(), 0);
    EXPECT_TRUE(retry.handleKey(Qt::Key_Down, Qt::NoModifier, {}));
    EXPECT_TRUE(retry.handleKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("N")));
    EXPECT_EQ(retry.selected(), 2);
    EXPECT_TRUE(retry.handleKey(Qt::Key_N, Qt::ControlModifier, QStringLiteral("n")));
    EXPECT_EQ(retry.selected(), 2) << "no wrapping at the end";
    EXPECT_FALSE(retry.handleKey(Qt::Key_N, Qt::NoModifier, QStringLiteral("n")));

    EXPECT_TRUE(retry.handleKey(Qt::Key_Return, Qt::NoModifier, {}));
    EXPECT_FALSE(retry.handleKey(Qt::Key_Return, Qt::NoModifier, {})) << "keys wait while a run is going";
    EXPECT_FALSE(retry.handleKey(Qt::Key_Up, Qt::NoModifier, {}));
    retry.select(0);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().language, QStringLiteral("de-DE"));
    EXPECT_EQ(retry.selected(), 2);
}

TEST_F(RetryStateTest, AFailureStaysOnTheSheetUntilTheNextRunAndASuccessClosesIt) {
    OCRLanguageRetry retry(QStringList{"en-US", "ja-JP"},
                           [this](const QString& language, const TaskCancellation& task, auto done) {
                               runs.append(Run{language, task, std::move(done)});
                           });
    QSignalSpy dismissed(&retry, &OCRLanguageRetry::dismissRequested);
    retry.run();
    runs.last().done(OCRError{OCRError::Code::noText, {}});
    EXPECT_EQ(retry.errorMessage(), QStringLiteral("No text found"));
    EXPECT_FALSE(retry.isRunning());
    EXPECT_EQ(dismissed.count(), 0);

    retry.select(1);
    retry.run();
    EXPECT_EQ(retry.errorMessage(), std::nullopt) << "a new run clears the message";
    runs.last().done(std::nullopt);
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(RetryStateTest, EscapeCancelsTheRunWhoseLateAnswerChangesNothing) {
    OCRLanguageRetry retry(QStringList{"en-US"},
                           [this](const QString& language, const TaskCancellation& task, auto done) {
                               runs.append(Run{language, task, std::move(done)});
                           });
    QSignalSpy dismissed(&retry, &OCRLanguageRetry::dismissRequested);
    retry.run();
    EXPECT_TRUE(retry.handleKey(Qt::Key_Escape, Qt::NoModifier, {}));
    EXPECT_TRUE(runs.first().task.isCancelled());
    EXPECT_EQ(dismissed.count(), 1);
    runs.first().done(OCRError{OCRError::Code::itemChanged, {}});
    EXPECT_EQ(retry.errorMessage(), std::nullopt);
    EXPECT_EQ(dismissed.count(), 1);

    OCRLanguageRetry empty(QStringList{},
                           [this](const QString& language, const TaskCancellation& task, auto done) {
                               runs.append(Run{language, task, std::move(done)});
                           });
    EXPECT_FALSE(empty.canRun());
    EXPECT_FALSE(empty.handleKey(Qt::Key_Return, Qt::NoModifier, {}));
    empty.run();
    EXPECT_EQ(runs.size(), 1);
}

TEST(OCRLanguageRetryNames, LanguagesAreNamedInTheDisplayLanguageElseByTheirIdentifier) {
    EXPECT_EQ(OCRLanguageRetry::displayName(QStringLiteral("ja-JP")), QStringLiteral("Japanese"));
    EXPECT_EQ(OCRLanguageRetry::displayName(QStringLiteral("en-US")), QStringLiteral("English"));
    EXPECT_TRUE(
        OCRLanguageRetry::displayName(QStringLiteral("zh-Hant")).startsWith(QStringLiteral("Chinese")));
    EXPECT_EQ(OCRLanguageRetry::displayName(QStringLiteral("qqq")), QStringLiteral("qqq"));
}

} // namespace
} // namespace corvalo
