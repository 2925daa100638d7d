// A task that throws on a worker ends neither the worker nor the program: its owner hears
// of a failed result of the task's type, and the log names the exception's type only.
#include "Persistence/BackgroundWork.h"

#include "Models/OCRError.h"
#include "Persistence/FileError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace corvalo {
namespace {

// Runs the event loop until `done` holds, as the program's owner does.
template <typename Done> bool waitFor(const Done& done) {
    QDeadlineTimer deadline(30'000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// What a message handler heard while it was installed. The tasks log from the workers,
// several at once.
class LogLines {
public:
    LogLines() { m_previous = qInstallMessageHandler(&LogLines::take); }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    static QStringList& lines() {
        static QStringList heard;
        return heard;
    }

private:
    static void take(QtMsgType, const QMessageLogContext&, const QString& message) {
        static QMutex appending;
        const QMutexLocker locked(&appending);
        lines().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

TEST(RunInBackground, ATaskThatThrowsGivesItsOwnerAFailedResult) {
    QObject owner;
    LogLines log;
    LogLines::lines().clear();

    std::optional<std::optional<int>> optional;
    runInBackground(
        &owner,
        []() -> std::optional<int> {
            std::vector<int> none;
            return none.at(3); // std::out_of_range, as the barcode library throws
        },
        [&](std::optional<int> result) { optional = result; });

    std::optional<Expected<int, FileError>> file;
    runInBackground(
        &owner, []() -> Expected<int, FileError> { throw std::runtime_error("copied secret text"); },
        [&](Expected<int, FileError> result) { file = std::move(result); });

    std::optional<Expected<QString, OCRError>> recognition;
    runInBackground(
        &owner, []() -> Expected<QString, OCRError> { throw 42; },
        [&](Expected<QString, OCRError> result) { recognition = std::move(result); });

    bool voidDone = false;
    runInBackground(
        &owner, [] { throw std::logic_error("nothing to answer"); }, [&] { voidDone = true; });

    std::optional<QImage> image;
    runInBackground(
        &owner, []() -> QImage { throw std::bad_alloc(); }, [&](QImage result) { image = result; });

    std::optional<bool> answered;
    runInBackground(
        &owner, [] { return true; }, [&](bool result) { answered = result; });

    ASSERT_TRUE(waitFor([&] { return optional && file && recognition && voidDone && image && answered; }));
    EXPECT_EQ(*optional, std::nullopt);
    ASSERT_FALSE(file->ok());
    EXPECT_EQ(file->error().kind, FileError::Kind::WriteUnknown);
    ASSERT_FALSE(recognition->ok());
    EXPECT_EQ(recognition->error().code, OCRError::Code::engineFailed);
    EXPECT_TRUE(image->isNull());
    EXPECT_TRUE(*answered); // a task that answers is unchanged

    const QString logged = LogLines::lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral("std::out_of_range"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("std::runtime_error"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("unknown type"))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("copied secret text"))) << logged.toStdString();
}

} // namespace
} // namespace corvalo
