#pragma once

#include "Models/Expected.h"
#include "Persistence/EncodedRecordList.h"
#include "Persistence/FileError.h"
#include "Persistence/RecordListFile.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

// Saves a list of records to its file on one background thread, so the owner's thread
// never encodes or writes a long history: it hands over the records' elements
// (EncodedRecordList), and the writer encodes those not written yet and copies the others
// from the file they were written to. Saves are coalesced: a list scheduled while an
// earlier one still waits replaces it, and the lists reach the file in the order they were
// scheduled, so the newest state is always written last. Each save is the same
// atomic, private replacement RecordListFile makes. Results come back on the owner's
// thread, from its event loop. Used from the owner's thread only.
template <typename Record> class RecordListWriter {
public:
    using Result = Expected<void, FileError>;
    using Done = std::function<void(const Result&)>;
    using Elements = typename EncodedRecordList<Record>::Elements;

    RecordListWriter(QObject* owner, RecordListFile<Record> file) : m_owner(owner), m_file(std::move(file)) {
        m_thread.setMaxThreadCount(1);
    }
    // Waits for what is scheduled to reach the file.
    ~RecordListWriter() { waitForIdle(); }
    RecordListWriter(const RecordListWriter&) = delete;
    RecordListWriter& operator=(const RecordListWriter&) = delete;

    const RecordListFile<Record>& file() const { return m_file; }

    // Schedules a save of the list; `done` runs once the list, or a newer one that
    // replaced it before it was started, was written or failed.
    void save(Elements records, Done done = {}) {
        if (!m_queue.empty() && m_queue.back().records) {
            m_queue.back().records = std::move(records);
        } else {
            m_queue.push_back(Job{std::move(records), {}, {}});
        }
        if (done) {
            m_queue.back().dones.push_back(std::move(done));
        }
        startNext();
    }

    // Runs `task` on the writer's thread after every save scheduled before it (renaming a
    // prepared file over the list's file, for instance).
    void run(std::function<Result()> task, Done done = {}) {
        m_queue.push_back(Job{std::nullopt, std::move(task), {}});
        if (done) {
            m_queue.back().dones.push_back(std::move(done));
        }
        startNext();
    }

    // Whether nothing is being written or waiting to be.
    bool isIdle() const { return !m_inFlight && m_queue.empty(); }
    // Whether a save or task waits behind the one being written.
    bool hasQueuedWork() const { return !m_queue.empty(); }

    // Blocks until everything scheduled reached the file, running the results' callbacks.
    void waitForIdle() {
        while (!isIdle()) {
            if (m_inFlight) {
                m_inFlight->future.waitForFinished();
                finish(m_inFlight);
            } else {
                startNext();
            }
        }
    }

    // Encodes and writes the list at once, on the calling thread, after everything
    // scheduled before.
    Result saveNow(const Elements& records) {
        waitForIdle();
        return write(m_file, records);
    }

private:
    struct Job {
        std::optional<Elements> records;
        std::function<Result()> task;
        std::vector<Done> dones;
    };
    struct InFlight {
        QFuture<Result> future;
        std::vector<Done> dones;
        bool finished = false;
    };

    static Result write(const RecordListFile<Record>& file, const Elements& records) {
        return EncodedRecordList<Record>::save(file.path(), records);
    }

    void startNext() {
        if (m_inFlight || m_queue.empty()) {
            return;
        }
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        auto inFlight = std::make_shared<InFlight>();
        inFlight->dones = std::move(job.dones);
        if (job.records) {
            inFlight->future =
                QtConcurrent::run(&m_thread, [file = m_file, records = std::move(*job.records)] {
                    return write(file, records);
                });
        } else {
            inFlight->future = QtConcurrent::run(&m_thread, std::move(job.task));
        }
        m_inFlight = inFlight;
        auto* watcher = new QFutureWatcher<Result>(m_owner);
        QObject::connect(watcher, &QFutureWatcherBase::finished, m_owner, [this, watcher, inFlight] {
            watcher->deleteLater();
            finish(inFlight);
        });
        watcher->setFuture(inFlight->future);
    }

    void finish(std::shared_ptr<InFlight> inFlight) {
        if (inFlight->finished) {
            return;
        }
        inFlight->finished = true;
        if (m_inFlight == inFlight) {
            m_inFlight.reset();
        }
        const Result result = inFlight->future.result();
        // Released as soon as they ran: they may hold what must go now (a pending file).
        const std::vector<Done> dones = std::exchange(inFlight->dones, {});
        for (const Done& done : dones) {
            done(result);
        }
        startNext();
    }

    QObject* const m_owner;
    const RecordListFile<Record> m_file;
    std::deque<Job> m_queue;
    std::shared_ptr<InFlight> m_inFlight;
    QThreadPool m_thread; // last: it ends first
};

} // namespace corvalo
