#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <utility>

namespace corvalo {

// How a store opens its history file: read on the caller's thread before the constructor
// returns, or on a worker while the program starts.
enum class HistoryOpening { now, inBackground };

// A history file read on a worker: `finish` hears what was read on the owner's thread,
// once, from the event loop or from `finishNow`, whichever comes first. `read` must hold
// only copies: it shares nothing with the owner.
template <typename Read> class BackgroundHistoryRead {
public:
    bool isRunning() const { return m_watcher != nullptr; }

    template <typename Work> void start(QObject* owner, Work read, std::function<void(Read)> finish) {
        m_finish = std::move(finish);
        m_watcher = new QFutureWatcher<Read>(owner);
        QObject::connect(m_watcher, &QFutureWatcherBase::finished, owner, [this] { finishNow(); });
        m_watcher->setFuture(QtConcurrent::run(std::move(read)));
    }

    // Waits for the read, when one is running, and hands its result over at once.
    void finishNow() {
        if (!m_watcher) {
            return;
        }
        QFutureWatcher<Read>* const watcher = std::exchange(m_watcher, nullptr);
        watcher->disconnect();
        watcher->waitForFinished();
        Read read = watcher->result();
        watcher->deleteLater(); // this may run inside its own signal
        std::exchange(m_finish, nullptr)(std::move(read));
    }

private:
    QFutureWatcher<Read>* m_watcher = nullptr; // a child of the owner, while the file is read
    std::function<void(Read)> m_finish;
};

} // namespace corvalo
