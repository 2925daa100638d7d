#pragma once

#include "Capture/TaskCancellation.h"
#include "Models/Expected.h"
#include "Models/OCRError.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

namespace corvalo {

// How an asynchronous recognition step reports: once, on the main thread.
template <typename Result> using OCRCompletion = std::function<void(Expected<Result, OCRError>)>;
// The work of one request: starts it and reports through the completion.
template <typename Result> using OCRWork = std::function<void(OCRCompletion<Result>)>;
// Stores a result; an error when the store declined it.
template <typename Result> using OCRSave = std::function<std::optional<OCRError>(const Result&)>;

// Decides, per history item, which recognition requests may run and which may store
// their result. A background request gives way at once while the item has any request
// in flight; a foreground request always runs and makes itself the item's current one;
// only the current request stores its result. It never cancels anybody's work: a
// superseded request runs to its end and then fails as cancelled. Main thread only.
class OCRRequestCoordinator : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // One request. Without an item identifier nothing is arbitrated. `done` runs once
    // with the result (after `save` took it) or the error: a cancellation when the
    // request was refused, superseded or its task cancelled, else the error of `recognize`
    // or `save`. A refused request reports before this call returns.
    template <typename Result>
    void perform(const std::optional<QUuid>& entryID, bool isBackground, OCRWork<Result> recognize,
                 OCRSave<Result> save, OCRCompletion<Result> done, const TaskCancellation& task = {}) {
        if (task.isCancelled() || (entryID && isBackground && m_requests.contains(*entryID))) {
            done(OCRError::cancellation());
            return;
        }
        const QUuid token = QUuid::createUuid();
        if (entryID) {
            m_requests.insert(*entryID, token);
        }
        recognize([self = QPointer<OCRRequestCoordinator>(this), entryID, token, save = std::move(save),
                   done = std::move(done), task](Expected<Result, OCRError> outcome) {
            if (!self) {
                return;
            }
            // Every way out releases the item, unless a newer request holds it.
            const auto release = [&] {
                if (entryID && self->m_requests.value(*entryID) == token) {
                    self->m_requests.remove(*entryID);
                }
            };
            if (!outcome) {
                release();
                done(outcome.error());
                return;
            }
            if (task.isCancelled() || (entryID && self->m_requests.value(*entryID) != token)) {
                release();
                done(OCRError::cancellation());
                return;
            }
            std::optional<OCRError> refused = save(*outcome);
            release();
            if (refused) {
                done(*refused);
                return;
            }
            done(std::move(outcome));
        });
    }

    // Whether a request for the item is in flight.
    bool hasRequest(const QUuid& entryID) const { return m_requests.contains(entryID); }

private:
    // For each item with a request in flight, the token of the one that may store.
    QHash<QUuid, QUuid> m_requests;
};

} // namespace corvalo
