#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <optional>

namespace corvalo::testing {

// Runs blocking work on a thread of its own, as the program does, while this (main)
// thread keeps serving events: the fake server, main-thread callbacks, the driver.
template <typename Work> auto runOffMainThread(Work work) -> decltype(work()) {
    std::optional<decltype(work())> result;
    std::unique_ptr<QThread> thread(QThread::create([&] { result.emplace(work()); }));
    thread->start();
    while (!thread->isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    thread->wait();
    return std::move(*result);
}

// Serves events until the condition holds or the time is up; returns the condition.
template <typename Condition> bool waitUntil(Condition condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return condition();
}

} // namespace corvalo::testing
