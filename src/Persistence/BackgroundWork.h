#pragma once

#include "Models/FailedWork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <exception>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace corvalo {

namespace background_work {
// Logs that a task ended in an exception: the exception's type only, never its message,
// which may quote what the task was working on (copied text).
void noteException(const std::type_info* type);
} // namespace background_work

// Runs `work` on a worker thread and hands its result to `done` on the owner's thread.
// `done` always runs from the event loop, never inside the caller's turn, and never once
// the owner is gone. `work` must hold only copies: it shares nothing with the owner. An
// exception that leaves `work` ends neither the worker nor the program: it is logged and
// `done` receives the failed result of its type.
template <typename Work, typename Done> void runInBackground(QObject* owner, Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    auto guarded = [work = std::move(work)]() mutable -> Result {
        try {
            return work();
        } catch (const std::exception& exception) {
            background_work::noteException(&typeid(exception));
        } catch (...) {
            background_work::noteException(nullptr);
        }
        if constexpr (!std::is_void_v<Result>) {
            return FailedWork<Result>::result();
        }
    };
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>) {
                             done();
                         } else {
                             done(watcher->result());
                         }
                     });
    watcher->setFuture(QtConcurrent::run(std::move(guarded)));
}

// A promise that asynchronous steps pass along and finish once. Dropped unfinished (its
// owner went away first), its future ends cancelled.
template <typename T> class SharedPromise {
public:
    SharedPromise() : m_promise(std::make_shared<QPromise<T>>()) { m_promise->start(); }

    QFuture<T> future() const { return m_promise->future(); }
    void finish(T result) const {
        m_promise->addResult(std::move(result));
        m_promise->finish();
    }

private:
    std::shared_ptr<QPromise<T>> m_promise;
};

// Waits, at the end of the run, for the work still on the shared thread pool while the
// application object still delivers events. Once it is being destroyed Qt delivers no
// event in any thread, so a worker waiting in an event loop of its own (a model request
// that watches its cancellation) would never end, and the exit would hang. Main-thread
// events are processed meanwhile, since a worker may be waiting for the main thread.
inline void finishBackgroundWork(std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    QThreadPool* pool = QThreadPool::globalInstance();
    while (!pool->waitForDone(10) && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
    }
}

} // namespace corvalo
